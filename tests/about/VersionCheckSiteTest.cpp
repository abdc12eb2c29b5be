#include "LocalWebServer.h"
#include "UnfinishedSite.h"
#include "support/AlertWindows.h"
#include "support/TestEnvironment.h"
#include "ui/AboutComponent.h"
#include "ui/VersionCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace
{
const juce::String versionFile = VersionCheck::versionFilePath;

const juce::String upToDate = "Application is up to date";
const juce::String newer = "Newer version of application is available from website\n(url at bottom of this page)";
const juce::String notReleased = "This version of the application han't been released yet";
const juce::String noReply = "Couldn't retrieve version details from website";

struct SiteCase
{
    const char* what;
    std::optional<juce::String> publishedText; // none: the site has no version file
    juce::MessageBoxIconType expectedIcon;
    juce::String expectedMessage;
};

juce::TextButton& findCheckButton (AboutComponent& about)
{
    for (auto* child : about.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Check Version")
            return *button;

    throw std::runtime_error ("the About tab has no \"Check Version\" button");
}

bool anyBoxOpen() { return ! AlertWindows::findOpen().empty(); }
bool noBoxOpen() { return AlertWindows::findOpen().empty(); }

/** Expects the check to have opened one box, titled "Version check", with the given icon
    and message and an "OK" button, and closes it with that button. */
void expectBox (juce::MessageBoxIconType expectedIcon, const juce::String& expectedMessage)
{
    ASSERT_TRUE (TestEnvironment::waitUntil ("a message box", anyBoxOpen));

    const auto boxes = AlertWindows::findOpen();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Version check");
    EXPECT_EQ (boxes[0].message, expectedMessage);
    EXPECT_EQ (boxes[0].icon, expectedIcon);

    EXPECT_TRUE (AlertWindows::pressButton ("OK"));
    EXPECT_TRUE (TestEnvironment::waitUntil ("the box to close", noBoxOpen));
    AlertWindows::closeAll();
}

class VersionCheckAgainstSite : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.isRunning()) << "the local web server did not start"; }
    void TearDown() override { AlertWindows::closeAll(); }

    LocalWebServer server;
};
} // namespace

TEST_F (VersionCheckAgainstSite, tellsEachOutcomeInOneBox)
{
    const SiteCase cases[] = {
        { "same version", juce::String ("1.0.8\n"), juce::MessageBoxIconType::InfoIcon, upToDate },
        { "newer version", juce::String ("1.1.0"), juce::MessageBoxIconType::WarningIcon, newer },
        { "older version", juce::String ("0.9.9"), juce::MessageBoxIconType::WarningIcon, notReleased },
        { "empty file", juce::String(), juce::MessageBoxIconType::WarningIcon, noReply },
        // The error page's "404 Not Found" would read as version 404.0.404.
        { "no file", std::nullopt, juce::MessageBoxIconType::WarningIcon, noReply },
    };

    // One tab for every case: each check after the first starts once the one before it ended.
    AboutComponent about { server.getAddress() };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.publishedText.has_value())
            server.serveFile (versionFile, *c.publishedText);
        else
            server.removeFile (versionFile);

        findCheckButton (about).triggerClick();
        expectBox (c.expectedIcon, c.expectedMessage);
    }
}

TEST_F (VersionCheckAgainstSite, reportsASiteThatIsDown)
{
    server.serveFile (versionFile, "1.0.8");
    server.stop();

    AboutComponent about { server.getAddress() };
    about.checkForNewVersion();
    expectBox (juce::MessageBoxIconType::WarningIcon, noReply);
}

namespace
{
/** Sets an environment variable for the life of the object and then restores it. */
class ScopedEnvironmentVariable final
{
public:
    ScopedEnvironmentVariable (const char* variableName, const juce::String& value)
        : name (variableName), previous (read (std::getenv (variableName)))
    {
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    static std::optional<std::string> read (const char* value)
    {
        return value == nullptr ? std::nullopt : std::optional<std::string> (value);
    }

    const char* name;
    std::optional<std::string> previous;
};

struct UnansweredCase
{
    const char* what;
    juce::String replyStart;
    bool throughProxy; // the site is the proxy that every https request goes through
};

const UnansweredCase unansweredCases[] = {
    { "a site that takes the request and never answers", {}, false },
    { "a proxy that takes the request and never answers", {}, true },
    { "a site that sends its headers and stalls", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\n", false },
};

juce::String siteAddressFor (const UnansweredCase& c, const UnfinishedSite& site)
{
    return c.throughProxy ? AboutComponent::getWebsiteAddress() : site.getAddress();
}

/** Whether the thread of this name sits in a system call that waits for sockets. */
bool isWaitingForASocket (const juce::String& threadName)
{
    // select, poll, pselect6 and ppoll on x86-64.
    const juce::StringArray waitingCalls { "7", "23", "270", "271" };

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == threadName)
            return waitingCalls.contains (task.getChildFile ("syscall").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).trim());

    return false;
}

/** Posts a message and waits until the message thread has handled it; then says whether
    the site still holds the check's connection, which it does only while the check runs. */
testing::AssertionResult messageHandledWhileSiteHolds (const UnfinishedSite& site)
{
    auto handled = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([handled]
                                     { *handled = true; });

    if (auto wait = TestEnvironment::waitUntil ("a message posted during the check to be handled", [handled]
                                                { return handled->load(); });
        ! wait)
        return wait;

    if (! site.isHoldingAClient())
        return testing::AssertionFailure() << "the message thread handled the message only after the check had ended";

    return testing::AssertionSuccess();
}
} // namespace

TEST (VersionCheckWithoutAnswer, keepsTheWindowAnsweringAndGivesUpAfterTheTimeout)
{
    for (const auto& c : unansweredCases)
    {
        SCOPED_TRACE (c.what);
        UnfinishedSite site (c.replyStart, UnfinishedSite::Then::stalls);
        ScopedEnvironmentVariable proxy ("https_proxy", c.throughProxy ? site.getAddress() : juce::String());
        AboutComponent about { siteAddressFor (c, site) };
        auto& button = findCheckButton (about);

        const auto clicked = juce::Time::getMillisecondCounterHiRes();
        button.triggerClick();

        ASSERT_TRUE (TestEnvironment::waitUntil ("the site to take the check's connection", [&site]
                                                 { return site.getConnectionCount() > 0; }));
        EXPECT_TRUE (messageHandledWhileSiteHolds (site));

        // A second click while the check runs starts no second one.
        EXPECT_FALSE (button.isEnabled());
        button.triggerClick();
        about.checkForNewVersion();
        ASSERT_TRUE (TestEnvironment::runPostedMessages());

        expectBox (juce::MessageBoxIconType::WarningIcon, noReply);
        const auto tookMs = juce::Time::getMillisecondCounterHiRes() - clicked;

        EXPECT_GE (tookMs, VersionCheck::timeoutMs) << "the check gave up before its time-out";
        EXPECT_LT (tookMs, VersionCheck::timeoutMs + 10000) << "the check went on long after its time-out";
        EXPECT_EQ (site.getConnectionCount(), 1);
        EXPECT_TRUE (button.isEnabled());
        EXPECT_TRUE (TestEnvironment::waitUntil ("the site to see the check leave", [&site]
                                                 { return ! site.isHoldingAClient(); }));
    }
}

TEST (VersionCheckWithoutAnswer, givesUpTheCheckWhenTheTabGoes)
{
    for (const auto& c : unansweredCases)
    {
        SCOPED_TRACE (c.what);
        UnfinishedSite site (c.replyStart, UnfinishedSite::Then::stalls);
        ScopedEnvironmentVariable proxy ("https_proxy", c.throughProxy ? site.getAddress() : juce::String());
        auto about = std::make_unique<AboutComponent> (siteAddressFor (c, site));

        findCheckButton (*about).triggerClick();
        ASSERT_TRUE (TestEnvironment::waitUntil ("the site to take the check's connection", [&site]
                                                 { return site.isHoldingAClient(); }));

        // Cancelling the check must also end a wait for the site that is already under way.
        ASSERT_TRUE (TestEnvironment::waitUntil ("the check's thread to wait for the site", []
                                                 { return isWaitingForASocket (PublishedVersionFetch::threadName); }));

        // A quit destroys the tab: that must end the check at once, not at its time-out.
        const auto destroying = juce::Time::getMillisecondCounterHiRes();
        about.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - destroying, VersionCheck::timeoutMs / 2);

        EXPECT_TRUE (TestEnvironment::waitUntil ("the site to see the check leave", [&site]
                                                 { return ! site.isHoldingAClient(); }));
        ASSERT_TRUE (TestEnvironment::runPostedMessages());
        EXPECT_TRUE (noBoxOpen()) << "the check reported after its tab was gone";
    }
}

TEST (VersionCheckWithCutOffReply, countsAReplyThatEndsEarlyAsNoReply)
{
    // A six-byte version file announced, "11" of it sent.
    const juce::String cutOffReply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\n11";

    for (const auto then : { UnfinishedSite::Then::closes, UnfinishedSite::Then::stalls })
    {
        SCOPED_TRACE (then == UnfinishedSite::Then::closes ? "connection closed" : "connection stalled");
        UnfinishedSite site (cutOffReply, then);
        AboutComponent about { site.getAddress() };
        about.checkForNewVersion();
        expectBox (juce::MessageBoxIconType::WarningIcon, noReply);
    }
}
