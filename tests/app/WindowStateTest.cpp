/*
 * Runs the program as a separate process in a freshly wiped home folder, writes a chosen
 * "Application" state into its settings file first, and reads back the state the program saved
 * when it quit. runWithStoredState sets the order of steps. It stores the state, starts the
 * program, waits for the window, and waits for a maximise request when full screen is stored. It
 * then waits for the audio device to start, asks the program to quit and loads the file. A
 * parameterised suite pairs each stored text with the attributes expected afterwards, in order, so
 * defaults, replaced values and kept attributes all show.
 */
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "support/X11Windows.h"

#include <gtest/gtest.h>

namespace
{
// XML storage lets an element be stored whole; a negative delay means nothing is written until
// save() is called explicitly.
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return options;
}

/** Stores an element, or a text that is not XML as it stands. */
void storeWindowState (const juce::File& settingsFile, const juce::String& state)
{
    // The home was just deleted, so the folder must exist before save() can write the file.
    settingsFile.getParentDirectory().createDirectory();
    juce::PropertiesFile settings (settingsFile, settingsOptions());

    // Text that parses is stored as a nested element; anything else, as in the not_xml case, is
    // stored as plain text, so the program meets a value it cannot read as XML.
    if (auto element = juce::parseXML (state))
        settings.setValue ("Application", element.get());
    else
        settings.setValue ("Application", state);

    // A failing ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_TRUE (settings.save());
}

std::unique_ptr<juce::XmlElement> loadWindowState (const juce::File& settingsFile)
{
    juce::PropertiesFile settings (settingsFile, settingsOptions());
    // Gives null when the key is missing or its value is not XML, which the test checks for.
    return settings.getXmlValue ("Application");
}

/** The attributes of an element as "name=value" in their order. */
juce::StringArray attributesOf (const juce::XmlElement& element)
{
    // Kept in the element's own order, because the test compares the lists position by position.
    juce::StringArray attributes;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        attributes.add (element.getAttributeName (i) + "=" + element.getAttributeValue (i));
    return attributes;
}

/** Runs the program once with the given stored state (none when empty) and returns the
    state it stored when it quit. */
std::unique_ptr<juce::XmlElement> runWithStoredState (const juce::String& name, const juce::String& storedState)
{
    // Each case gets a home named after it, deleted first, so no settings from another run can
    // leak in.
    auto home = TestEnvironment::getHome().getChildFile (name);
    home.deleteRecursively();
    AppProcess app (home);

    // An empty text stands for a first start: no settings file is written at all.
    if (storedState.isNotEmpty())
        storeWindowState (app.getSettingsFile(), storedState);

    // Set up before the program starts, so it is already listening when the window appears.
    X11Windows::MaximiseRequests maximiseRequests;
    EXPECT_TRUE (app.start());

    // A stored full-screen state returns once the window is shown.
    EXPECT_TRUE (TestEnvironment::waitUntil ("the program's window shown", [&]
                                             { return app.findShownWindow().has_value(); }));

    // Only the exact stored value "1" is waited on; the full_screen_two case stores "2" and
    // expects 0 back.
    if (storedState.contains ("WindowFullScreen=\"1\""))
    {
        EXPECT_TRUE (TestEnvironment::waitUntil ("the program's window to ask to be maximised", [&]
                                                 { return maximiseRequests.hasSeenOneFrom (app.getProcessId()); }));
    }

    // The program quits once it has opened its devices too.
    EXPECT_TRUE (app.waitForLogLine ("RTL: Audio Device about to start"));

    // Quit is requested only after the device log line, so the saved state comes from a fully
    // started program; the output is printed if it does not exit with 0.
    app.requestQuit();
    EXPECT_EQ (app.waitForExit (20000), 0) << app.getOutput();
    // Read after exit, so the file holds what the program saved while quitting.
    return loadWindowState (app.getSettingsFile());
}
} // namespace

// One case: its name, which also names the home folder and the test, the stored text, and the
// expected "name=value" attributes in order.
struct WindowStateCase
{
    const char* name;
    const char* stored;
    std::vector<juce::String> expected;
};

// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo (const WindowStateCase& c, std::ostream* os) { *os << c.name; }

// gtest accepts only letters, digits and underscores in these names, so each case name must keep
// to them and be unique.
std::string caseName (const testing::TestParamInfo<WindowStateCase>& param) { return param.param.name; }

class WindowState : public testing::TestWithParam<WindowStateCase>
{
};

TEST_P (WindowState, IsRestoredAndStoredAgainAtExit)
{
    const auto& c = GetParam();
    const auto state = runWithStoredState (c.name, c.stored);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "Application");
    EXPECT_EQ (attributesOf (*state), juce::StringArray (c.expected.data(), (int) c.expected.size()));
}

// Stored attributes keep their place, and missing ones are appended after them. In order_kept, for
// example, WindowFullScreen=0 comes last. As a float, 1e300 overflows to infinity and 1e-300
// underflows to zero, and both come back as 1.0 like 0, -2 and nan, while 0.5 is kept.
INSTANTIATE_TEST_SUITE_P (
    Settings,
    WindowState,
    testing::Values (
        WindowStateCase { "first_start", "", { "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0", "DesktopScaleFactor=1.0" } },
        WindowStateCase { "too_small", R"(<Application WindowWidth="500" WindowHeight="300"/>)", { "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0", "DesktopScaleFactor=1.0" } },
        WindowStateCase { "too_wide", R"(<Application WindowWidth="20000" WindowHeight="700"/>)", { "WindowWidth=10000", "WindowHeight=700", "WindowFullScreen=0", "DesktopScaleFactor=1.0" } },
        WindowStateCase { "full_screen", R"(<Application WindowWidth="900" WindowHeight="700" WindowFullScreen="1"/>)", { "WindowWidth=900", "WindowHeight=700", "WindowFullScreen=1", "DesktopScaleFactor=1.0" } },
        WindowStateCase { "full_screen_two", R"(<Application WindowWidth="900" WindowHeight="700" WindowFullScreen="2"/>)", { "WindowWidth=900", "WindowHeight=700", "WindowFullScreen=0", "DesktopScaleFactor=1.0" } },
        WindowStateCase { "order_kept", R"(<Application DesktopScaleFactor="1.5" Extra="x" WindowHeight="700" WindowWidth="900"/>)", { "DesktopScaleFactor=1.5", "Extra=x", "WindowHeight=700", "WindowWidth=900", "WindowFullScreen=0" } },
        WindowStateCase { "zoom_outside_limits", R"(<Application DesktopScaleFactor="0.5"/>)", { "DesktopScaleFactor=0.5", "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0" } },
        WindowStateCase { "zoom_zero", R"(<Application DesktopScaleFactor="0"/>)", { "DesktopScaleFactor=1.0", "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0" } },
        WindowStateCase { "zoom_negative", R"(<Application DesktopScaleFactor="-2"/>)", { "DesktopScaleFactor=1.0", "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0" } },
        WindowStateCase { "zoom_not_a_number", R"(<Application DesktopScaleFactor="nan"/>)", { "DesktopScaleFactor=1.0", "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0" } },
        WindowStateCase { "zoom_infinite_as_float", R"(<Application DesktopScaleFactor="1e300"/>)", { "DesktopScaleFactor=1.0", "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0" } },
        WindowStateCase { "zoom_zero_as_float", R"(<Application DesktopScaleFactor="1e-300"/>)", { "DesktopScaleFactor=1.0", "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0" } },
        WindowStateCase { "not_xml", "<Application WindowWidth=", { "WindowWidth=840", "WindowHeight=640", "WindowFullScreen=0", "DesktopScaleFactor=1.0" } }),
    caseName);
