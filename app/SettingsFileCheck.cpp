#include "app/SettingsFileCheck.h"

#include "core/KeptAsideName.h"
#include "core/SafeXml.h"
#include "ui/KeptAsideNotice.h"

namespace SettingsFileCheck
{
namespace
{
/** Why the file cannot be read safely; empty when it can. JUCE parses every stored value
    as XML when it saves the settings, so the values are checked as well. */
juce::String findProblem (const juce::File& settingsFile)
{
    const auto reading = SafeXml::readFile (settingsFile, maximumSettingsBytes);

    if (reading.root == nullptr)
        return reading.problem;

    for (auto* value : reading.root->getChildIterator())
        if (const auto valueReading = SafeXml::readText (value->getStringAttribute ("val"), maximumSettingsBytes);
            valueReading.verdict == SafeXml::Verdict::refused)
            return "a value " + valueReading.problem;

    return {};
}
} // namespace

bool setAsideWhenUnsafe (const juce::File& settingsFile, juce::Time now)
{
    const auto problem = findProblem (settingsFile);

    if (problem.isEmpty())
        return false;

    const auto keptAs = chooseNameForKeptCopy (settingsFile, now);

    if (! settingsFile.moveFileTo (keptAs))
    {
        juce::Logger::writeToLog ("Settings file could not be read (" + problem + ") nor moved to \""
                                  + keptAs.getFullPathName() + "\"");
        return false;
    }

    juce::Logger::writeToLog ("Settings file could not be read (" + problem + "); kept it as \""
                              + keptAs.getFullPathName() + "\" and started with default settings");
    showKeptAsideNotice ("The settings file", problem, keptAs, "The program starts with its default settings.");
    return true;
}
} // namespace SettingsFileCheck
