#include "LocalWebServer.h"
#include "support/AlertWindows.h"
#include "support/TestEnvironment.h"
#include "ui/AboutComponent.h"
#include "ui/VersionCheck.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
constexpr int boxTimeoutMs = 2000;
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

bool anyBoxOpen() { return ! AlertWindows::findOpen().empty(); }
bool noBoxOpen() { return AlertWindows::findOpen().empty(); }

/** Expects the check to have opened one box, titled "Version check", with the given icon
    and message and an "OK" button, and closes it with that button. */
void expectBox (juce::MessageBoxIconType expectedIcon, const juce::String& expectedMessage)
{
    ASSERT_TRUE (TestEnvironment::waitUntil (anyBoxOpen, boxTimeoutMs)) << "no message box";

    const auto boxes = AlertWindows::findOpen();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Version check");
    EXPECT_EQ (boxes[0].message, expectedMessage);
    EXPECT_EQ (boxes[0].icon, expectedIcon);

    EXPECT_TRUE (AlertWindows::pressButton ("OK"));
    EXPECT_TRUE (TestEnvironment::waitUntil (noBoxOpen, boxTimeoutMs));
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

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.publishedText.has_value())
            server.serveFile (versionFile, *c.publishedText);
        else
            server.removeFile (versionFile);

        AboutComponent::checkForNewVersion (server.getAddress());
        expectBox (c.expectedIcon, c.expectedMessage);
    }
}

TEST_F (VersionCheckAgainstSite, reportsASiteThatIsDown)
{
    server.serveFile (versionFile, "1.0.8");
    server.stop();

    AboutComponent::checkForNewVersion (server.getAddress());
    expectBox (juce::MessageBoxIconType::WarningIcon, noReply);
}

TEST_F (VersionCheckAgainstSite, runsFromTheAboutTabsButton)
{
    server.serveFile (versionFile, "1.0.10");
    AboutComponent about { server.getAddress() };

    juce::TextButton* checkButton = nullptr;

    for (auto* child : about.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Check Version")
            checkButton = button;

    ASSERT_NE (checkButton, nullptr);
    checkButton->triggerClick();
    expectBox (juce::MessageBoxIconType::WarningIcon, newer);
}

TEST (VersionCheckWithoutAnswer, givesUpOnASiteThatNeverAnswers)
{
    // Listens but never accepts: the connection opens and no reply ever comes.
    juce::StreamingSocket silentSite;
    ASSERT_TRUE (silentSite.createListener (0, "127.0.0.1"));

    AboutComponent::checkForNewVersion ("http://127.0.0.1:" + juce::String (silentSite.getBoundPort()));
    expectBox (juce::MessageBoxIconType::WarningIcon, noReply);
}

namespace
{
/** A site that announces a six-byte version file, sends only "11" of it and then either
    closes the connection or stalls until it is ended. */
class CutOffSite final : public juce::Thread
{
public:
    explicit CutOffSite (bool closeEarly) : juce::Thread ("cut-off site"), closes (closeEarly)
    {
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~CutOffSite() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    juce::String getAddress() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }

    void run() override
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr)
            return;

        juce::String request;
        char buffer[1024];

        while (! request.contains ("\r\n\r\n") && ! threadShouldExit())
        {
            const auto got = connection->read (buffer, (int) sizeof (buffer), false);

            if (got <= 0)
                return;

            request += juce::String (buffer, (size_t) got);
        }

        const juce::String reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\n11";
        connection->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());

        if (! closes)
            while (! threadShouldExit())
                wait (20);
    }

private:
    juce::StreamingSocket listener;
    bool closes;
};
} // namespace

TEST (VersionCheckWithCutOffReply, countsAReplyThatEndsEarlyAsNoReply)
{
    for (const bool closeEarly : { true, false })
    {
        SCOPED_TRACE (closeEarly ? "connection closed" : "connection stalled");
        CutOffSite site (closeEarly);
        AboutComponent::checkForNewVersion (site.getAddress());
        expectBox (juce::MessageBoxIconType::WarningIcon, noReply);
    }
}
