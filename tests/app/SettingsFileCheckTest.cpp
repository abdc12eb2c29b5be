/*
 * Checks that a settings file that cannot be read is moved aside to a copy named "Tamberlo -
 * unreadable…", with one warning box naming that copy and the default settings, and that a
 * readable file stays where it is with no box. setAsideWhenUnsafe returns true only when it moved
 * the file.
 */
#include "app/SettingsFileCheck.h"
#include "support/AlertWindows.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (SettingsFileCheck, ASettingsFileSetAsideIsToldNamingTheCopy)
{
    const auto settings = TestEnvironment::getHome().getChildFile ("Tamberlo.settings");
    // Two root elements make this text fail to parse as XML, and the copy must hold it byte for
    // byte.
    const juce::String unreadable = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PROPERTIES/>\r\n<PROPERTIES/>\r\n";
    ASSERT_TRUE (settings.replaceWithText (unreadable));

    ASSERT_TRUE (SettingsFileCheck::setAsideWhenUnsafe (settings, juce::Time::getCurrentTime()));
    EXPECT_FALSE (settings.exists());

    const auto kept = TestEnvironment::getHome().findChildFiles (juce::File::findFiles, false, "Tamberlo - unreadable*");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), unreadable);

    // The box may show only once queued messages run, so the test waits for one box and then runs
    // what is still queued before it asserts there is exactly one.
    ASSERT_TRUE (TestEnvironment::waitUntil ("the box telling of the kept copy", []
                                             { return ! AlertWindows::findOpen().empty(); }));
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    const auto boxes = AlertWindows::findOpen();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "The settings file could not be read");
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (boxes[0].message.contains (kept[0].getFullPathName())) << boxes[0].message;
    EXPECT_TRUE (boxes[0].message.contains ("default settings")) << boxes[0].message;
    // Closed here so that the readable case below starts with no box open.
    AlertWindows::closeAll();

    // A readable file stays, and nothing is said.
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PROPERTIES/>\r\n"));
    EXPECT_FALSE (SettingsFileCheck::setAsideWhenUnsafe (settings, juce::Time::getCurrentTime()));
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_TRUE (AlertWindows::findOpen().empty());
    EXPECT_TRUE (settings.existsAsFile());
}
