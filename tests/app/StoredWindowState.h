#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

/** The window's state in the program's settings file, as the window tests store and read it. */
namespace StoredWindowState
{
/** How long a test waits for the program's window to show or change. */
inline constexpr int windowTimeoutMs = 20000;

/** A point on the header band, where a double click resets the zoom. */
inline const juce::Point<int> headerPoint { 300, 20 };

inline juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return options;
}

inline std::unique_ptr<juce::XmlElement> load (const juce::File& settingsFile)
{
    juce::PropertiesFile settings (settingsFile, settingsOptions());
    return settings.getXmlValue ("Application");
}

inline void store (const juce::File& settingsFile, const juce::String& state)
{
    settingsFile.getParentDirectory().createDirectory();
    juce::PropertiesFile settings (settingsFile, settingsOptions());
    const auto element = juce::parseXML (state);
    ASSERT_NE (element, nullptr);
    settings.setValue ("Application", element.get());
    ASSERT_TRUE (settings.save());
}
} // namespace StoredWindowState
