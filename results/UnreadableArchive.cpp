#include "results/UnreadableArchive.h"

juce::File chooseNameForKeptCopy (const juce::File& archive, juce::Time whenKept)
{
    const auto base = archive.getFileNameWithoutExtension() + " - unreadable, kept "
                      + whenKept.formatted ("%Y-%m-%d %H-%M-%S");
    const auto extension = archive.getFileExtension();

    auto copy = archive.getSiblingFile (base + extension);

    for (int number = 2; copy.exists(); ++number)
        copy = archive.getSiblingFile (base + " (" + juce::String (number) + ")" + extension);

    return copy;
}

namespace
{
/** Copies a file whole into a new file; a partial copy is removed. */
bool copyWhole (const juce::File& source, const juce::File& target)
{
    juce::FileInputStream in (source);

    if (! in.openedOk())
        return false;

    {
        juce::FileOutputStream out (target);

        if (! out.openedOk())
            return false;

        const auto written = out.writeFromInputStream (in, -1);
        out.flush();

        if (written == in.getTotalLength() && out.getStatus().wasOk())
            return true;
    }

    target.deleteFile();
    return false;
}
} // namespace

bool keepUnreadableArchiveAside (const juce::File& archive, juce::Time whenKept, const juce::String& problem, juce::File* keptAs)
{
    if (! archive.existsAsFile() || archive.getSize() == 0)
        return true;

    const auto copy = chooseNameForKeptCopy (archive, whenKept);

    if (copyWhole (archive, copy))
    {
        juce::Logger::writeToLog ("Results archive could not be read"
                                  + (problem.isEmpty() ? juce::String() : " (" + problem + ")")
                                  + "; kept it as \""
                                  + copy.getFullPathName() + "\" before writing a new one");

        if (keptAs != nullptr)
            *keptAs = copy;

        return true;
    }

    juce::Logger::writeToLog ("Results archive could not be read, nor copied to \""
                              + copy.getFullPathName() + "\"; it is left unchanged");
    return false;
}
