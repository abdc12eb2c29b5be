#include "app/AudioDeviceThread.h"
#include "app/TamberloApplication.h"
#include "engine/SimulatedLoopbackDevice.h"
#include "support/ApplicationProbe.h"
#include "support/CpuStarvation.h"
#include "support/DeviceSelectorWait.h"
#include "support/SweepTesterProbe.h"
#include "support/TestEnvironment.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace
{
/** What the slow driver calls of a test saw: how many there were, how many ran on the
    message thread, and how many found the message thread waiting for them. */
struct DriverCallWatch
{
    std::atomic<int> calls { 0 };
    std::atomic<int> onMessageThread { 0 };
    std::atomic<int> heldTheMessageThread { 0 };
};

/** A driver call that lasts the given time. Off the message thread it also posts a message
    and waits for it to run: a message thread that waits for the call (behind a lock that
    the call's thread holds) cannot answer, and the call notes that after a bound far
    beyond its own length, whatever the machine's load. */
void slowDriverCall (int durationMs, DriverCallWatch& watch)
{
    if (durationMs <= 0)
        return;

    ++watch.calls;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        ++watch.onMessageThread;
        juce::Thread::sleep (durationMs);
        return;
    }

    const auto started = juce::Time::getMillisecondCounter();
    auto answered = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync ([answered]
                                     { answered->signal(); });

    if (! answered->wait (20000))
        ++watch.heldTheMessageThread;

    const auto elapsed = (int) (juce::Time::getMillisecondCounter() - started);
    if (elapsed < durationMs)
        juce::Thread::sleep (durationMs - elapsed);
}

/** A device type with the device names a test gives it, whose devices are simulated
    loops; it notes every device it creates, as "output|input". */
class NamedDeviceType final : public juce::AudioIODeviceType
{
public:
    NamedDeviceType (const juce::String& name, juce::StringArray outputs, juce::StringArray inputs, juce::StringArray& creationLog)
        : juce::AudioIODeviceType (name), outputNames (std::move (outputs)), inputNames (std::move (inputs)), created (creationLog)
    {
    }

    void scanForDevices() override { slowDriverCall (scanDelayMs, slowCalls); }
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? inputNames : outputNames; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device == nullptr ? -1 : getDeviceNames (asInput).indexOf (device->getName());
    }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // JUCE also makes devices with one side only, to list their channels; a device with
        // both sides is the one that the device manager opens.
        if (outputName.isNotEmpty() && inputName.isNotEmpty())
            slowDriverCall (openDelayMs, slowCalls);

        created.add (outputName + "|" + inputName);
        SimulatedLoopbackSettings settings;
        settings.deviceName = outputName.isNotEmpty() ? outputName : inputName;
        return new SimulatedLoopbackDevice (getTypeName(), settings);
    }

    juce::StringArray outputNames, inputNames;
    /** How long a driver takes to scan, and to open a device. */
    int scanDelayMs = 0;
    int openDelayMs = 0;
    DriverCallWatch slowCalls;

private:
    juce::StringArray& created;
};

/** A 20 ms timer on the message thread that notes the longest gap between its ticks. */
class TickGaps final : private juce::Timer
{
public:
    TickGaps()
    {
        lastTickMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (20);
    }

    ~TickGaps() override { stopTimer(); }

    double longestGapMs() const { return longestMs; }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestMs = juce::jmax (longestMs, now - lastTickMs);
        lastTickMs = now;
    }

    double lastTickMs = 0.0;
    double longestMs = 0.0;
};

juce::StringArray openedDevices (const juce::StringArray& created)
{
    juce::StringArray opened;
    for (const auto& creation : created)
        if (! creation.startsWith ("|") && ! creation.endsWith ("|"))
            opened.add (creation);
    return opened;
}

// Plain strings: parameters outlive JUCE's leak detectors.
using Names = std::vector<std::string>;

juce::StringArray toStringArray (const Names& names)
{
    juce::StringArray array;
    for (const auto& name : names)
        array.add (name);
    return array;
}

struct StartupCase
{
    const char* name;
    std::vector<std::tuple<const char*, Names, Names>> types;
    const char* expectedType;
    const char* expectedDevice;
    /** The devices opened, as "output|input", in order. */
    Names expectedOpens;
};

void PrintTo (const StartupCase& c, std::ostream* os) { *os << c.name; }
std::string caseName (const testing::TestParamInfo<StartupCase>& param) { return param.param.name; }

class AudioStartup : public testing::TestWithParam<StartupCase>
{
protected:
    /** Starts the application as JUCE would, waits for the device selector, and returns
        whether it appeared. */
    bool startAndWaitForSelector()
    {
        app.initialise ({});
        return waitForDeviceSelector (probe.mainComponent().getMainTab());
    }

    void TearDown() override { app.shutdown(); }

    TamberloApplication app;
    ApplicationProbe<TamberloApplication> probe { app };
    juce::StringArray created;
};
} // namespace

TEST_P (AudioStartup, OpensTheDefaultDevicesOfThePreferredType)
{
    const auto& c = GetParam();

    for (const auto& [typeName, outputs, inputs] : c.types)
        probe.deviceManager().addDeviceType (std::make_unique<NamedDeviceType> (typeName, toStringArray (outputs), toStringArray (inputs), created));

    ASSERT_TRUE (startAndWaitForSelector());

    auto* device = probe.deviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (probe.deviceManager().getCurrentAudioDeviceType(), c.expectedType);
    EXPECT_EQ (device->getName(), c.expectedDevice);
    EXPECT_EQ (openedDevices (created), toStringArray (c.expectedOpens));

    const auto setup = probe.deviceManager().getAudioDeviceSetup();
    EXPECT_EQ (setup.inputChannels.countNumberOfSetBits(), 1);
    EXPECT_EQ (setup.outputChannels.countNumberOfSetBits(), 1);

    // The engine heard the device start before any block reached it.
    EXPECT_GE (SweepTesterProbe (probe.sweepTester()).recordPosition(), 0);
    EXPECT_FALSE (probe.mainComponent().getMainTab().isInitialising());
}

INSTANTIATE_TEST_SUITE_P (
    Branches,
    AudioStartup,
    testing::Values (
        StartupCase { "koord_output_opens_the_first_type_then_switches",
                      { { "Other", { "Main out" }, { "Main in" } }, { "ASIO", { "Card", "my kOORD box" }, { "Card in" } } },
                      "ASIO",
                      "Card",
                      { "Main out|Main in", "Card|Card in" } },
        StartupCase { "flex_output_takes_the_same_branch",
                      { { "Other", { "Main out" }, { "Main in" } }, { "ASIO", { "FLEX 8" }, { "FLEX 8" } } },
                      "ASIO",
                      "FLEX 8",
                      { "Main out|Main in", "FLEX 8|FLEX 8" } },
        StartupCase { "koord_among_inputs_only_switches_first",
                      { { "Other", { "Main out" }, { "Main in" } }, { "ASIO", { "Card" }, { "Koord in" } } },
                      "ASIO",
                      "Card",
                      { "Card|Koord in" } },
        StartupCase { "koord_in_another_type_switches_first",
                      { { "Other", { "Koord out" }, { "Main in" } }, { "ASIO", { "Card" }, { "Card in" } } },
                      "ASIO",
                      "Card",
                      { "Card|Card in" } },
        StartupCase { "without_asio_the_first_type_with_devices",
                      { { "Empty", {}, {} }, { "Other", { "Main out" }, { "Main in" } } },
                      "Other",
                      "Main out",
                      { "Main out|Main in" } }),
    caseName);

TEST (AudioStartupWithSlowDrivers, TheWindowKeepsRunningAndTheOutcomeStaysTheSame)
{
    TamberloApplication app;
    const ApplicationProbe probe (app);
    juce::StringArray created;
    auto type = std::make_unique<NamedDeviceType> ("Slow", juce::StringArray { "Slow out" }, juce::StringArray { "Slow in" }, created);
    type->scanDelayMs = 1500;
    type->openDelayMs = 1500;
    const auto& slowCalls = type->slowCalls;
    probe.deviceManager().addDeviceType (std::move (type));

    app.initialise ({});
    TickGaps gaps; // from the moment the window is up
    auto& mainComponent = probe.mainComponent();
    auto& mainTab = mainComponent.getMainTab();

    // A click on the Log tab is handled while the main tab still waits for the drivers.
    mainComponent.getTabs().getTabbedButtonBar().getTabButton (1)->triggerClick();
    ASSERT_TRUE (TestEnvironment::waitUntil ("the Log tab to open", [&]
                                             { return mainComponent.getTabs().getCurrentTabIndex() == 1; }));
    ASSERT_TRUE (mainTab.isInitialising());

    ASSERT_TRUE (waitForDeviceSelector (mainTab));
    ASSERT_TRUE (probe.finishAudioStartup (0));

    // The scan and the open, each 1500 ms long, ran on the start-up thread while the
    // message thread went on; the selector, built on the message thread, scanned nothing.
    EXPECT_EQ (slowCalls.calls.load(), 2);
    EXPECT_EQ (slowCalls.onMessageThread.load(), 0);
    EXPECT_EQ (slowCalls.heldTheMessageThread.load(), 0);
    RecordProperty ("longestTickGapMs", juce::String (gaps.longestGapMs(), 1).toStdString());

    ASSERT_NE (probe.deviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (probe.deviceManager().getCurrentAudioDeviceType(), "Slow");
    EXPECT_EQ (probe.deviceManager().getCurrentAudioDevice()->getName(), "Slow out");
    EXPECT_EQ (openedDevices (created), juce::StringArray { "Slow out|Slow in" });
    EXPECT_EQ (SweepTesterProbe (probe.sweepTester()).recordPosition(), 0);
    EXPECT_FALSE (mainTab.isInitialising());

    // Later scans are the user's: "Reset audio device" looks for devices again.
    mainTab.getResetDeviceButton().onClick();
    EXPECT_EQ (slowCalls.onMessageThread.load(), 1);

    app.shutdown();
}

TEST (AudioStartupWithoutDevices, StillRegistersTheEngineAndCreatesTheSelector)
{
    TamberloApplication app;
    const ApplicationProbe probe (app);
    juce::StringArray created;
    auto type = std::make_unique<NamedDeviceType> ("Empty", juce::StringArray(), juce::StringArray(), created);
    auto* emptyType = type.get();
    probe.deviceManager().addDeviceType (std::move (type));

    app.initialise ({});
    ASSERT_TRUE (waitForDeviceSelector (probe.mainComponent().getMainTab()));
    EXPECT_EQ (probe.deviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (probe.mainComponent().getMainTab().getMeasureButton().isEnabled());
    EXPECT_EQ (SweepTesterProbe (probe.sweepTester()).recordPosition(), -1);

    // A device that appears later reaches the engine, which is registered all the same.
    emptyType->outputNames = { "Late" };
    emptyType->inputNames = { "Late" };
    probe.deviceManager().initialiseWithDefaultDevices (1, 1);
    ASSERT_NE (probe.deviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (SweepTesterProbe (probe.sweepTester()).recordPosition(), 0);

    app.shutdown();
}

TEST (AudioStartupOnThisMachine, WithoutACardOrServerOpensTheSimulatedLoopback)
{
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
    ::setenv ("JACK_DEFAULT_SERVER", "tamberlo-no-such-server", 1);

    TamberloApplication app;
    const ApplicationProbe probe (app);
    app.initialise ({});
    ASSERT_TRUE (waitForDeviceSelector (probe.mainComponent().getMainTab()));

    juce::StringArray typeNames;
    for (auto* type : probe.deviceManager().getAvailableDeviceTypes())
        typeNames.add (type->getTypeName());
    EXPECT_EQ (typeNames.indexOf ("Simulated loopback"), typeNames.size() - 1);

    // Only where ALSA lists no device (no sound card) is the simulated one chosen.
    if (probe.deviceManager().getAvailableDeviceTypes()[0]->getDeviceNames (false).isEmpty())
    {
        EXPECT_EQ (probe.deviceManager().getCurrentAudioDeviceType(), "Simulated loopback");
    }

    app.shutdown();
}

// The end's bound on a driver call counts only the time in which the call sits still: one
// stuck in the driver is given up after the bound, one that a busy machine holds back
// from the processor (it needs 15 ms of it, which take a second or more here) is waited for.
TEST (AudioDeviceThreadBound, GivesUpOnlyOnACallThatSitsStill)
{
    {
        juce::WaitableEvent driverAnswers;
        AudioDeviceThread stuck ("Stuck driver", [&]
                                 { driverAnswers.wait (TestEnvironment::defaultTimeoutMs); });
        ASSERT_TRUE (stuck.start());
        EXPECT_FALSE (stuck.finish (200));
        driverAnswers.signal();
        EXPECT_TRUE (stuck.finish (-1));
    }

    {
        AudioDeviceThread starved ("Starved driver", []
                                   {
                                       const CpuStarvation starvation;
                                       CpuStarvation::useProcessorTime (std::chrono::milliseconds (15)); });
        ASSERT_TRUE (starved.start());
        EXPECT_TRUE (starved.finish (200));
    }
}
