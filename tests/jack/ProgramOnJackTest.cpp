#include "app/TamberloApplication.h"
#include "support/AlertWindows.h"
#include "support/AppProcess.h"
#include "support/ApplicationProbe.h"
#include "support/ChildProcesses.h"
#include "support/DeviceSelectorWait.h"
#include "support/ExpectedJuceAssertion.h"
#include "support/TestEnvironment.h"
#include "tests/jack/CleanMeasurement.h"
#include "tests/jack/JackServer.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
bool programPortsExist()
{
    const auto ports = ChildProcesses::runAndRead ({ "jack_lsp" }, 5000);
    return ports.contains ("Tamberlo:in_1") && ports.contains ("Tamberlo:out_1");
}

/** The program in this process, from its initialise() to its shutdown(), which runs however
    the test ends: JUCE asserts when the application goes without it. The test's server goes
    on first, should the test have left it stopped, as a shutdown held inside JACK would end
    the test program. */
class ProgramInThisProcess final
{
public:
    explicit ProgramInThisProcess (JackServer& serverOfTheTest) : server (serverOfTheTest) { app.initialise ({}); }

    ~ProgramInThisProcess()
    {
        server.resume();
        AlertWindows::closeAll();
        app.shutdown();
    }

    TamberloApplication app;
    const ApplicationProbe<TamberloApplication> probe { app };

private:
    JackServer& server;

    JUCE_DECLARE_NON_COPYABLE (ProgramInThisProcess)
};

/** Waits for the program's start and makes JACK its device type: a machine with a sound
    card opens that first. */
testing::AssertionResult startOnJack (const ProgramInThisProcess& program)
{
    const auto& probe = program.probe;

    if (auto started = waitForDeviceSelector (probe.mainComponent().getMainTab()); ! started)
        return started;

    if (probe.deviceManager().getCurrentAudioDeviceType() != "JACK")
        probe.deviceManager().setCurrentAudioDeviceType ("JACK", true);

    if (probe.deviceManager().getCurrentAudioDeviceType() != "JACK")
        return testing::AssertionFailure() << "the device type is " << probe.deviceManager().getCurrentAudioDeviceType();

    return testing::AssertionSuccess();
}

/** Clicks "Measure RTL" and waits for the result; nothing when the click started none or
    no result came (a failure is reported). */
std::optional<RtlResult> measureFromTheButton (MainTab& tab)
{
    AlertWindows::closeAll();
    tab.getMeasureButton().onClick();

    if (tab.getMeasureButton().isEnabled())
    {
        ADD_FAILURE() << "the button stayed enabled after the click";
        return std::nullopt;
    }

    if (auto ended = TestEnvironment::waitUntil ("the result to enable the button again", [&]
                                                 { return tab.getMeasureButton().isEnabled(); });
        ! ended)
    {
        ADD_FAILURE() << ended.message();
        return std::nullopt;
    }

    return tab.getCurrentResult();
}

/** The debug log's closing lines, which only the program's shutdown writes. */
juce::String closingLines() { return "Shutting down app\r\n" + juce::String::repeatedString ("*", 58); }
} // namespace

// With a JACK server running and no sound card, the program opens JACK at start, and
// quitting it at any moment of its start leaves nothing behind.
TEST (ProgramOnJack, OpensTheJackDeviceAtStartAndQuitsCleanly)
{
    JackServer server ("tamberlo-test-program", 48000, 256);
    ASSERT_TRUE (server.isRunning());

    {
        AppProcess app (TestEnvironment::getHome().getChildFile ("jack-start"));
        ASSERT_TRUE (app.start());
        EXPECT_TRUE (TestEnvironment::waitUntil ("the program's JACK ports", programPortsExist))
            << app.getOutput() << app.getDebugLog().loadFileAsString();
        app.requestQuit();
        EXPECT_EQ (app.waitForExit (TestEnvironment::defaultTimeoutMs), 0) << app.getOutput();
    }

    EXPECT_TRUE (TestEnvironment::waitUntil ("the program's JACK ports to go", []
                                             { return ! programPortsExist(); }));

    for (auto delayMs : { 50, 500, 2000 })
    {
        SCOPED_TRACE (delayMs);
        auto home = TestEnvironment::getHome().getChildFile ("jack-quit-" + juce::String (delayMs));
        AppProcess app (home);
        ASSERT_TRUE (app.start());
        ASSERT_TRUE (app.waitForLogLine ("Log started: "));
        juce::Thread::sleep (delayMs);
        app.requestQuit();
        EXPECT_EQ (app.waitForExit (TestEnvironment::defaultTimeoutMs), 0) << app.getOutput();
        EXPECT_TRUE (app.getDebugLog().loadFileAsString().contains ("Shutting down app"));
    }
}

// From the "Measure RTL" button to the panel and the table, on a bare JACK loop: the
// round trip is one period. A period this long is one that a busy machine seldom delays
// the server by.
TEST (ProgramOnJack, MeasureRtlFromTheButtonOnAJackLoop)
{
    constexpr int period = 1024;
    JackServer server ("tamberlo-test-button", 48000, period);
    ASSERT_TRUE (server.isRunning());

    const ProgramInThisProcess program (server);
    const auto& probe = program.probe;
    ASSERT_TRUE (startOnJack (program));
    auto& tab = probe.mainComponent().getMainTab();

    // Only the loop may feed the input. JUCE restarts the device, later, when the set of its
    // connected ports changes: the loop is connected before the system's capture is taken
    // away, so the input is never without a connection and no restart follows.
    ASSERT_TRUE (server.connect ("Tamberlo:out_1", "Tamberlo:in_1"));
    ASSERT_TRUE (server.disconnect ("system:capture_1", "Tamberlo:in_1"));

    RtlResult result;
    ASSERT_TRUE (measureUntilNoXrun (
        server, [&]
        { return measureFromTheButton (tab); },
        result));

    EXPECT_TRUE (result.validMeasurement);
    EXPECT_EQ (result.latencySamples, period);
    EXPECT_EQ (tab.getResultPanel().getRtlSamplesLabel().getText(), juce::String (period));
    EXPECT_EQ (tab.getResultPanel().getBufferSizeLabel().getText(), juce::String (period));

    // Every measurement is a row of the table; the rows are sorted, so the clean one is looked for.
    const auto& table = probe.resultsLog();
    juce::StringArray rtlCells;

    for (int row = 0; row < table.getNumRows(); ++row)
        rtlCells.add (table.getCellTextById (row, 18));

    EXPECT_TRUE (rtlCells.contains (juce::String (period))) << rtlCells.joinIntoString (", ");
}

// A server that ends while the program is idle leaves the device manager holding a
// closed device: "Measure RTL" still ends, with a record of the stopped device, and
// "Reset audio device" finds the server once it is back.
TEST (ProgramOnJack, EndedServerEndsTheMeasurementAndResetFindsItAgain)
{
    JackServer server ("tamberlo-test-ended", 48000, 256);
    ASSERT_TRUE (server.isRunning());

    const ProgramInThisProcess program (server);
    const auto& probe = program.probe;
    ASSERT_TRUE (startOnJack (program));
    auto& tab = probe.mainComponent().getMainTab();
    ASSERT_NE (probe.deviceManager().getCurrentAudioDevice(), nullptr);

    const auto debugLogContains = [&] (const juce::String& text)
    { return probe.debugLog().getLogFile().loadFileAsString().contains (text); };

    {
        // JUCE's JACK client asserts that its server ended with a zero status, but libjack
        // always reports a failure status when the server goes away. The client reports
        // the assertion before it stops the device, so it is in before the engine hears.
        // The line is the one in our patched copy of the JACK device.
        const ExpectedJuceAssertion serverGone ("juce_linux_JackAudio.cpp:558");
        server.stop();
        ASSERT_TRUE (TestEnvironment::waitUntil ("the engine to hear that the device stopped with its server", [&]
                                                 { return debugLogContains ("RTL: Audio Device stopped"); }));
    }

    // Nothing can be measured on the ended server: the click does nothing, and no record
    // of a test that never ran reaches the table.
    AlertWindows::closeAll();
    tab.getMeasureButton().onClick();
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    ASSERT_TRUE (TestEnvironment::runPostedMessages());
    EXPECT_TRUE (tab.getMeasureButton().isEnabled());
    EXPECT_EQ (tab.getBusyOverlay().getParentComponent(), nullptr);
    EXPECT_EQ (probe.resultsLog().getNumRows(), 0);
    EXPECT_TRUE (AlertWindows::findOpen().empty());

    // A look for devices while the server is away (the device selector's, when the user
    // picks the type again) leaves JACK's list empty.
    auto* jackType = probe.deviceManager().getCurrentDeviceTypeObject();
    jackType->scanForDevices();
    ASSERT_TRUE (jackType->getDeviceNames (false).isEmpty());

    ASSERT_TRUE (server.restart());
    tab.getResetDeviceButton().onClick();
    EXPECT_EQ (probe.deviceManager().getCurrentAudioDeviceType(), "JACK");
    ASSERT_NE (probe.deviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (probe.deviceManager().getCurrentAudioDevice()->isPlaying());
    EXPECT_TRUE (TestEnvironment::waitUntil ("the program's JACK ports on the new server", programPortsExist));

    // The main tab measures on the new device.
    tab.getMeasureButton().onClick();
    ASSERT_TRUE (TestEnvironment::waitUntil ("the measurement on the new server to end", [&]
                                             { return tab.getMeasureButton().isEnabled(); }));
    EXPECT_FALSE (tab.getCurrentResult().deviceStopped);
    EXPECT_FALSE (tab.getCurrentResult().deviceError);
    EXPECT_EQ (probe.resultsLog().getNumRows(), 1);
}

// A server that answers nobody holds the start-up thread inside JACK: the window stays
// usable, and the start-up goes on once the server does.
TEST (ProgramOnJack, StoppedServerLeavesTheLogTabUsable)
{
    JackServer server ("tamberlo-test-stopped", 48000, 256);
    ASSERT_TRUE (server.isRunning());
    server.pause();

    const ProgramInThisProcess program (server);
    auto& mainComponent = program.probe.mainComponent();

    mainComponent.getTabs().getTabbedButtonBar().getTabButton (1)->triggerClick();
    // The server stays stopped until the test lets it go on: the tab opens meanwhile or never.
    EXPECT_TRUE (TestEnvironment::waitUntil ("the Log tab to open", [&]
                                             { return mainComponent.getTabs().getCurrentTabIndex() == 1; }));
    EXPECT_TRUE (mainComponent.getMainTab().isInitialising());

    server.resume();
    EXPECT_TRUE (TestEnvironment::waitUntil ("the start-up to go on", [&]
                                             { return mainComponent.getMainTab().getDeviceSelector() != nullptr; }));
}

// The real program, started while the server answers nobody, still quits on an interrupt,
// through its shutdown, once its start-up has sat still in JACK for 2 s, and says that it
// left its device unclosed.
TEST (ProgramOnJack, InterruptWhileTheServerIsStoppedEndsTheProgramInOrder)
{
    JackServer server ("tamberlo-test-interrupt", 48000, 256);
    ASSERT_TRUE (server.isRunning());
    server.pause();

    AppProcess app (TestEnvironment::getHome().getChildFile ("jack-stopped"));
    ASSERT_TRUE (app.start());
    ASSERT_TRUE (app.waitForLogLine ("Log started: "));
    // Its first step looks for the devices of every type, JACK's among them, where it stays.
    ASSERT_TRUE (TestEnvironment::waitUntil ("the program's audio start-up thread", [&]
                                             { return app.hasThread ("Audio start-up"); }));

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (TestEnvironment::defaultTimeoutMs), 3) << app.getOutput();

    const auto log = app.getDebugLog().loadFileAsString();
    EXPECT_TRUE (log.contains ("Program ends without a full shutdown (exit code 3): the audio start-up was still inside a driver call after 2 s; "
                               "skipped: the audio device's close\r\n"
                               + closingLines()))
        << log;
    server.resume();
}

// A server that stops answering under the running program would hold the close of its
// device for ever: an interrupt still ends the program, through its shutdown, and says
// that it left the close unfinished.
TEST (ProgramOnJack, InterruptAfterTheServerStoppedUnderTheProgramEndsItInOrder)
{
    JackServer server ("tamberlo-test-interrupt-running", 48000, 256);
    ASSERT_TRUE (server.isRunning());

    AppProcess app (TestEnvironment::getHome().getChildFile ("jack-running"));
    ASSERT_TRUE (app.start());
    ASSERT_TRUE (TestEnvironment::waitUntil ("the program's JACK ports", programPortsExist))
        << app.getOutput() << app.getDebugLog().loadFileAsString();
    server.pause();

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (TestEnvironment::defaultTimeoutMs), 4) << app.getOutput();

    const auto log = app.getDebugLog().loadFileAsString();
    EXPECT_TRUE (log.contains ("Program ends without a full shutdown (exit code 4): the audio device's close was still inside a driver call "
                               "after 2 s; skipped: the end of the audio device's close\r\n"
                               + closingLines()))
        << log;
    server.resume();
}

// A server that comes up after the program has started is found when the user picks JACK
// in the device selector: its default devices open.
TEST (ProgramOnJack, PickingJackInTheSelectorFindsAServerStartedAfterTheProgram)
{
    JackServer server ("tamberlo-test-late", 48000, 256);
    ASSERT_TRUE (server.isRunning());
    server.stop();

    const ProgramInThisProcess program (server);
    const auto& probe = program.probe;
    auto& mainTab = probe.mainComponent().getMainTab();
    ASSERT_TRUE (waitForDeviceSelector (mainTab));
    ASSERT_NE (probe.deviceManager().getCurrentAudioDeviceType(), "JACK");

    ASSERT_TRUE (server.restart());

    // The user picks JACK in the selector's list of device types.
    juce::ComboBox* typeList = nullptr;
    std::function<void (juce::Component&)> findTypeList = [&] (juce::Component& component)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&component); box != nullptr && box->indexOfItemId (1) >= 0)
            for (int i = 0; i < box->getNumItems(); ++i)
                if (box->getItemText (i) == "JACK")
                    typeList = box;

        for (auto* child : component.getChildren())
            findTypeList (*child);
    };
    findTypeList (*mainTab.getDeviceSelector());
    ASSERT_NE (typeList, nullptr);

    for (int i = 0; i < typeList->getNumItems(); ++i)
        if (typeList->getItemText (i) == "JACK")
            typeList->setSelectedItemIndex (i);

    EXPECT_TRUE (TestEnvironment::waitUntil ("the server's device open in the program", [&]
                                             {
                                                 auto* device = probe.deviceManager().getCurrentAudioDevice();
                                                 return probe.deviceManager().getCurrentAudioDeviceType() == "JACK" && device != nullptr
                                                        && device->getName() == "system" && device->isPlaying(); }));
    EXPECT_TRUE (TestEnvironment::waitUntil ("the program's JACK ports", programPortsExist));
}

namespace
{
/** The selector's lists whose entries include this text: the device type list for "JACK",
    the output and input device lists for "system". */
std::vector<juce::ComboBox*> findListsOffering (juce::Component& selector, const juce::String& entry)
{
    std::vector<juce::ComboBox*> lists;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        if (auto* list = dynamic_cast<juce::ComboBox*> (&component))
            for (int i = 0; i < list->getNumItems(); ++i)
                if (list->getItemText (i) == entry)
                    lists.push_back (list);

        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (selector);
    return lists;
}

/** Picks the entry in the list, as the user does from its menu: a list ignores a pick of
    the entry it already shows. */
void pick (juce::ComboBox& list, const juce::String& entry)
{
    for (int i = 0; i < list.getNumItems(); ++i)
        if (list.getItemText (i) == entry)
            list.setSelectedId (list.getItemId (i));
}

/** Stops the server under the running program and waits for the box that tells the user. */
testing::AssertionResult stopServerAndSeeTheWarning (JackServer& server)
{
    AlertWindows::closeAll();
    // JUCE's JACK client asserts on the failure status that libjack reports when the
    // server goes away (see EndedServerEndsTheMeasurementAndResetFindsItAgain).
    const ExpectedJuceAssertion serverGone ("juce_linux_JackAudio.cpp:558");
    server.stop();

    const auto warned = TestEnvironment::waitUntil ("the box that says the device has gone", []
                                                    {
                                                        const auto boxes = AlertWindows::findOpen();
                                                        return boxes.size() == 1 && boxes[0].title == "Tamberlo"
                                                               && boxes[0].icon == juce::MessageBoxIconType::WarningIcon
                                                               && boxes[0].message == "The audio device \"system\" (JACK) has stopped: its driver or server "
                                                                                      "has gone away.\n\nOnce it is back, pick the device type or the device "
                                                                                      "again in the list."; });
    AlertWindows::closeAll();
    return warned;
}
} // namespace

// A server that stops under the program: the user is told once, and once the server is back,
// picking JACK again in the list of types, or its device in the device list, finds it and
// opens the device on it.
TEST (ProgramOnJack, AStoppedServerIsToldAndPickingJackOrItsDeviceAgainFindsItBack)
{
    JackServer server ("tamberlo-test-back", 48000, 256);
    ASSERT_TRUE (server.isRunning());

    const ProgramInThisProcess program (server);
    const auto& probe = program.probe;
    ASSERT_TRUE (startOnJack (program));
    auto& selector = *probe.mainComponent().getMainTab().getDeviceSelector();
    const auto opensOnTheServer = [&]
    {
        return TestEnvironment::waitUntil ("the server's device open in the program, with its ports", [&]
                                           {
                                               auto* device = probe.deviceManager().getCurrentAudioDevice();
                                               return probe.deviceManager().getCurrentAudioDeviceType() == "JACK" && device != nullptr
                                                      && device->getName() == "system" && device->isPlaying()
                                                      && ! device->getActiveInputChannels().isZero()
                                                      && ! device->getActiveOutputChannels().isZero() && programPortsExist(); });
    };

    for (const auto* picked : { "the device type", "the output device" })
    {
        SCOPED_TRACE (juce::String ("picking ") + picked);
        ASSERT_TRUE (stopServerAndSeeTheWarning (server));
        ASSERT_TRUE (server.restart());

        if (juce::String (picked) == "the device type")
        {
            const auto typeLists = findListsOffering (selector, "JACK");
            ASSERT_EQ (typeLists.size(), 1u);
            pick (*typeLists[0], "JACK");
        }
        else
        {
            // The output device list comes first.
            const auto deviceLists = findListsOffering (selector, "system");
            ASSERT_EQ (deviceLists.size(), 2u);
            pick (*deviceLists[0], "system");
        }

        EXPECT_TRUE (opensOnTheServer());
        EXPECT_TRUE (AlertWindows::findOpen().empty());
    }
}

// A server that stops during a measurement is told in one box, the one about the loss, which
// the mouse closes; meanwhile the selector makes up no sample rate for the ended server.
TEST (ProgramOnJack, AServerStoppedDuringAMeasurementIsToldInOneBox)
{
    JackServer server ("tamberlo-test-one-box", 48000, 256);
    ASSERT_TRUE (server.isRunning());

    const ProgramInThisProcess program (server);
    const auto& probe = program.probe;
    ASSERT_TRUE (startOnJack (program));
    auto& tab = probe.mainComponent().getMainTab();
    tab.getExtendedModeToggle().setToggleState (true, juce::dontSendNotification);
    tab.extendedModeClicked();
    AlertWindows::closeAll();
    tab.getMeasureButton().onClick();
    ASSERT_FALSE (tab.getMeasureButton().isEnabled());

    const auto lossIsTold = []
    {
        const auto boxes = AlertWindows::findOpen();
        return std::any_of (boxes.begin(), boxes.end(), [] (const AlertWindows::Box& box)
                            { return box.message.contains ("(JACK) has stopped"); });
    };

    {
        // See EndedServerEndsTheMeasurementAndResetFindsItAgain.
        const ExpectedJuceAssertion serverGone ("juce_linux_JackAudio.cpp:558");
        server.stop();
        ASSERT_TRUE (TestEnvironment::waitUntil ("the stopped measurement in the table and the box about the loss", [&]
                                                 { return probe.resultsLog().getNumRows() == 1 && tab.getMeasureButton().isEnabled() && lossIsTold(); }));
    }

    EXPECT_TRUE (tab.getCurrentResult().deviceStopped);
    EXPECT_EQ (AlertWindows::findOpen().size(), 1u);

    std::function<bool (juce::Component&)> showsARate = [&] (juce::Component& component)
    {
        if (auto* list = dynamic_cast<juce::ComboBox*> (&component); list != nullptr && list->getText().endsWith (" Hz"))
            return true;

        for (auto* child : component.getChildren())
            if (showsARate (*child))
                return true;

        return false;
    };
    EXPECT_FALSE (showsARate (*tab.getDeviceSelector()));

    EXPECT_TRUE (AlertWindows::clickButton ("OK"));
    EXPECT_TRUE (TestEnvironment::waitUntil ("every box to close after one click", []
                                             { return AlertWindows::findOpen().empty(); }));
}
