/*
 * Drives the engine's measurement cycle over the loopback rig. A restart, stop or error during a
 * test must end it with exactly one record that carries device data and a single flag but no
 * analysis, while the same events outside a test only log. Further tests cover an xrun, a start
 * during a running test, the extended capture length, starts the engine refuses, a device that
 * delivers nothing, the idle callback and an engine destroyed mid-test. Holds on the simulated
 * stream and waits that run no messages fix the engine's state before its record is delivered.
 */
#include "support/EngineResults.h"
#include "support/SweepTesterProbe.h"
#include "support/TestEnvironment.h"
#include "tests/engine/LoopbackRig.h"

#include <gtest/gtest.h>

namespace
{
/** A loop at 48000 Hz whose pattern returns after 300 samples. */
LoopbackRig::Setup loopOf300()
{
    LoopbackRig::Setup setup;
    // One buffer plus the loop delay is the simulated round trip: 256 + 44 = 300 samples at the
    // default buffer size.
    setup.settings.loopDelaySamples = 300 - setup.bufferSize;
    // The reported latencies also sum to 300; the event tests read the input one back as 150 from
    // the record.
    setup.settings.inputLatencySamples = 150;
    setup.settings.outputLatencySamples = 150;
    return setup;
}

/** A record that a device event ended: device data and one flag, no analysis. */
void expectNoAnalysis (const RtlResult& r)
{
    // Each value expected here is RtlResult's default, as RtlResultTest checks, so the analysis
    // fields were left untouched.
    EXPECT_EQ (r.latencySamples, -1);
    EXPECT_EQ (r.returnLevelDb, -200.0f);
    EXPECT_EQ (r.noiseFloorDb, -250.0f);
    EXPECT_EQ (r.correlationFactor, 0.0f);
    EXPECT_EQ (r.activeInput, "N/A");
    EXPECT_FALSE (r.validMeasurement);
    EXPECT_FALSE (r.suspectResult);
    EXPECT_FALSE (r.xRunOccurred);
    EXPECT_FALSE (r.extendedMode);
    // Summing the three flags as integers demands exactly one, not merely at least one.
    EXPECT_EQ ((int) r.deviceRestarted + (int) r.deviceStopped + (int) r.deviceError, 1);
}

struct DeviceEventCase
{
    const char* name;
    std::function<void (FaultInjectingLoopbackDevice&)> provoke;
    // Pointer to the bool member of the record that this event must set, read back with r.*flag.
    bool RtlResult::*flag;
    const char* logLine;
};

std::ostream& operator<< (std::ostream& stream, const DeviceEventCase& eventCase)
{
    return stream << eventCase.name;
}

// During a test each log line carries the "RTL Measurement: " prefix; the same events outside a
// test log without it, as EventsOutsideATestOnlyLog checks.
const DeviceEventCase deviceEventCases[] = {
    { "Restart", [] (auto& device)
      { device.requestRestart(); },
      &RtlResult::deviceRestarted,
      "RTL Measurement: RTL: Audio Device about to start or restart during test" },
    { "Stop", [] (auto& device)
      { device.requestStop(); },
      &RtlResult::deviceStopped,
      "RTL Measurement: RTL: Audio Device stopped during test" },
    { "Error", [] (auto& device)
      { device.requestError ("Lost the clock"); },
      &RtlResult::deviceError,
      "RTL Measurement: RTL: Audio Device error while running test: Lost the clock" },
};

class DeviceEventDuringTest : public testing::TestWithParam<DeviceEventCase>
{
};
} // namespace

TEST_P (DeviceEventDuringTest, EndsTheTestWithAFlaggedRecord)
{
    const auto& eventCase = GetParam();

    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    const int before = rig.getNumResults();
    rig.engine().startMeasurement();
    // Running 4096 samples puts the test well into its 24200-sample capture, so the event lands
    // while it still runs.
    ASSERT_TRUE (rig.advance (4096));
    ASSERT_TRUE (rig.engine().isRunning());

    eventCase.provoke (rig.device());
    ASSERT_TRUE (rig.waitForResult (before));

    const auto& r = rig.engine().getResult();
    expectNoAnalysis (r);
    EXPECT_TRUE (r.*eventCase.flag);
    EXPECT_EQ (r.deviceName, "Loopback");
    EXPECT_EQ (r.sampleRateHz, 48000.0);
    EXPECT_EQ (r.bufferSizeSamples, 256);
    EXPECT_EQ (r.deviceInputLatencySamples, 150);
    EXPECT_EQ (r.numInputs, 1);
    EXPECT_TRUE (rig.log().getLines().contains (eventCase.logLine));

    // The test is over: no second record follows.
    ASSERT_TRUE (rig.waitUntilQuiet());
    // After the queue is quiet the count has grown by exactly one: the flagged record ends the
    // test and no analysis record follows.
    EXPECT_EQ (rig.getNumResults(), before + 1);
    EXPECT_FALSE (rig.engine().isRunning());
}

INSTANTIATE_TEST_SUITE_P (SimulatedLoop, DeviceEventDuringTest, testing::ValuesIn (deviceEventCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

TEST (MeasurementCycle, EventsOutsideATestOnlyLog)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");
    // Releases the stream with no test started, so the events below meet an idle engine.
    rig.device().holdAtSample (-1);

    rig.device().requestError ("Hiccup");
    rig.device().requestRestart();
    rig.device().requestStop();

    // The stop is requested last; the test waits for its line and then checks the other two.
    ASSERT_TRUE (TestEnvironment::waitUntil ("the line \"RTL: Audio Device stopped\"", [&]
                                             { return rig.log().getLines().contains ("RTL: Audio Device stopped"); }));
    const auto lines = rig.log().getLines();
    EXPECT_TRUE (lines.contains ("RTL: Audio Device error: Hiccup"));
    EXPECT_TRUE (lines.contains ("RTL: Audio Device about to start or restart"));
    // None of the lines carries the prefix used while a test runs.
    EXPECT_EQ (rig.log().getLinesStartingWith ("RTL Measurement: ").size(), 0);

    ASSERT_TRUE (rig.waitUntilQuiet());
    EXPECT_EQ (rig.getNumResults(), 0);
}

TEST (MeasurementCycle, UnderrunDuringTestIsAGlitch)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    const int before = rig.getNumResults();
    rig.engine().startMeasurement();
    // The xrun is added before the hold is released, so it falls inside the test's capture.
    rig.device().addXRuns (1);
    rig.device().holdAtSample (-1);
    ASSERT_TRUE (rig.waitForResult (before));

    const auto& r = rig.engine().getResult();
    EXPECT_TRUE (r.xRunOccurred);
    EXPECT_FALSE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, -1);
    EXPECT_TRUE (r.suspectResult);
    EXPECT_GT (r.correlationFactor, 50.0f); // the return itself was clean
    EXPECT_FALSE (r.deviceRestarted || r.deviceStopped || r.deviceError);

    // An under/overrun before the test does not count against the next one.
    const auto next = rig.measure();
    ASSERT_TRUE (next.has_value());
    EXPECT_FALSE (next->xRunOccurred);
    EXPECT_EQ (next->latencySamples, 300);
}

TEST (MeasurementCycle, StartingAgainDuringATestBeginsAtSampleZero)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    rig.engine().startMeasurement();
    // Well past the pattern, which is played from sample 6050.
    ASSERT_TRUE (rig.advance (12000));
    // The capture has already recorded past the pattern when the second start comes.
    ASSERT_GE (SweepTesterProbe (rig.engine()).recordPosition(), 12000);

    const int before = rig.getNumResults();
    rig.engine().startMeasurement();
    // The second start resets the record position to 0 without ending the run.
    EXPECT_EQ (SweepTesterProbe (rig.engine()).recordPosition(), 0);
    EXPECT_TRUE (rig.engine().isRunning());

    rig.device().holdAtSample (-1);
    ASSERT_TRUE (rig.waitForResult (before));
    // before was counted after the first start, so a single new record means the interrupted test
    // produced none of its own.
    EXPECT_EQ (rig.getNumResults(), before + 1);

    const auto& r = rig.engine().getResult();
    EXPECT_TRUE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, 300);
}

TEST (MeasurementCycle, CompleteTestRecordsTheWholeCapture)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    rig.engine().setExtendedMode (true);
    const auto extended = rig.measure();
    ASSERT_TRUE (extended.has_value());
    // An extended capture records 240200 samples, ten times the 24200 of a normal one checked
    // below, and still finds the 300-sample return.
    EXPECT_EQ (SweepTesterProbe (rig.engine()).recordPosition(), 240200);
    EXPECT_TRUE (extended->extendedMode);
    EXPECT_EQ (extended->latencySamples, 300);

    rig.engine().setExtendedMode (false);
    const auto normal = rig.measure();
    ASSERT_TRUE (normal.has_value());
    EXPECT_EQ (SweepTesterProbe (rig.engine()).recordPosition(), 24200);
    EXPECT_FALSE (normal->extendedMode);
    EXPECT_EQ (normal->latencySamples, 300);
}

TEST (MeasurementCycle, RestartOfADeviceThatIsThenClosedGivesARecordWithoutDevice)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    const int before = rig.getNumResults();
    rig.engine().startMeasurement();
    rig.device().requestRestart();
    // Waits without delivering messages: the engine has ended the test, but the poll that reports
    // the restart has not run yet.
    ASSERT_TRUE (TestEnvironment::waitWithoutMessages ("the restart to end the test", [&]
                                                       { return ! rig.engine().isRunning(); }));

    // The device goes away before the poll reports the restart.
    rig.manager().closeAudioDevice();
    ASSERT_TRUE (rig.waitForResult (before));

    const auto& r = rig.engine().getResult();
    expectNoAnalysis (r);
    EXPECT_TRUE (r.deviceRestarted);
    // With the device closed, name, type and buffer size read empty or 0, while the sample rate
    // still shows 48000.
    EXPECT_TRUE (r.deviceName.isEmpty());
    EXPECT_TRUE (r.deviceTypeName.isEmpty());
    EXPECT_EQ (r.bufferSizeSamples, 0);
    EXPECT_EQ (r.sampleRateHz, 48000.0);
}

TEST (MeasurementCycle, ATestStartedBeforeAnEarlierRestartWasReportedIsNotReportedAsRestarted)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    // A restart ends the first test; the second begins before the poll has reported it.
    rig.engine().startMeasurement();
    rig.device().requestRestart();
    ASSERT_TRUE (TestEnvironment::waitWithoutMessages ("the restart to end the test", [&]
                                                       { return ! rig.engine().isRunning(); }));
    const int before = rig.getNumResults();
    rig.engine().startMeasurement();

    // A device error ends the second test while a poll is already under way.
    rig.device().requestError ("Lost the clock");
    ASSERT_TRUE (TestEnvironment::waitWithoutMessages ("the error to end the test", [&]
                                                       { return ! rig.engine().isRunning(); }));
    // Calls the engine's poll directly, standing in for a timer tick already under way when the
    // error ended the test.
    rig.engine().timerCallback();

    ASSERT_TRUE (rig.waitForResult (before));
    ASSERT_TRUE (rig.waitUntilQuiet());
    // Exactly one record follows the count taken before the second start, although both tests
    // ended: it carries the second test's error and not the first test's restart.
    EXPECT_EQ (rig.getNumResults(), before + 1);
    EXPECT_TRUE (rig.engine().getResult().deviceError);
    EXPECT_FALSE (rig.engine().getResult().deviceRestarted);
}

TEST (MeasurementCycle, StartWithoutAnyDeviceIsRefusedAtOnce)
{
    // The log capture exists before the engine, so the refusal line is collected.
    LogCapture log;
    juce::AudioDeviceManager manager;
    SweepTester engine (manager);

    EngineResults results (engine);

    engine.startMeasurement();
    EXPECT_FALSE (engine.isRunning());
    // The refusal still sends a record, with the error flag and a sample rate of 0.
    ASSERT_TRUE (results.waitForMoreThan (0));

    const auto& r = engine.getResult();
    expectNoAnalysis (r);
    EXPECT_TRUE (r.deviceError);
    EXPECT_EQ (r.sampleRateHz, 0.0);
    EXPECT_TRUE (r.deviceName.isEmpty());
    EXPECT_EQ (log.getLinesStartingWith ("RTL Measurement: RTL: Test not started").size(), 1);

    ASSERT_TRUE (results.waitUntilQuiet());
    EXPECT_EQ (results.count(), 1);
}

TEST (MeasurementCycle, IdleEngineWritesSilence)
{
    juce::AudioDeviceManager manager;
    SweepTester engine (manager);

    juce::AudioBuffer<float> inputs (2, 64), outputs (3, 64);
    inputs.clear();
    for (int channel = 0; channel < outputs.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (outputs.getWritePointer (channel), 0.5f, 64);

    // A null output pointer in the middle: the engine must skip it, so channel 1 keeps its 0.5
    // while channels 0 and 2 are zeroed.
    float* outputPointers[] = { outputs.getWritePointer (0), nullptr, outputs.getWritePointer (2) };
    // Called directly with 2 inputs, 3 outputs and 64 samples, outside any device and before any
    // test.
    engine.audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), 2, outputPointers, 3, 64, {});

    EXPECT_EQ (outputs.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (outputs.getMagnitude (1, 0, 64), 0.5f);
    EXPECT_EQ (outputs.getMagnitude (2, 0, 64), 0.0f);
}

TEST (MeasurementCycle, EngineLeavesTheDeviceManagerWhenDestroyedDuringATest)
{
    /** Another callback of the device manager, which counts what reaches it. */
    struct Probe final : public juce::AudioIODeviceCallback
    {
        // The counters are atomic because the test reads them while the device calls these methods
        // off the test's thread.
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int, const juce::AudioIODeviceCallbackContext&) override { ++blocks; }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; }
        void audioDeviceStopped() override {}

        std::atomic<int> blocks { 0 }, starts { 0 };
    };

    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    auto engine = std::make_unique<SweepTester> (rig.manager());
    // Swaps the rig's engine for a fresh one that will be destroyed while its test runs.
    rig.manager().removeAudioCallback (&rig.engine());
    rig.manager().addAudioCallback (engine.get());
    engine->startMeasurement();
    rig.device().holdAtSample (-1);
    // Destroys the engine mid-test; everything below checks that nothing reaches it afterwards.
    engine = nullptr;

    Probe probe;
    rig.manager().addAudioCallback (&probe);
    const auto linesBefore = rig.log().getLines();

    // The device keeps delivering blocks, a restart and change messages with nobody to reach.
    const int blocksBefore = probe.blocks;
    ASSERT_TRUE (TestEnvironment::waitUntil ("more blocks from the device", [&]
                                             { return probe.blocks > blocksBefore + 10; }));
    const int startsBefore = probe.starts;
    rig.device().requestRestart();
    ASSERT_TRUE (TestEnvironment::waitUntil ("the device's restart", [&]
                                             { return probe.starts > startsBefore; }));
    rig.manager().sendChangeMessage();
    ASSERT_TRUE (TestEnvironment::runPostedMessages());

    // An unchanged log shows the destroyed engine handled none of the blocks, the restart or the
    // change message.
    EXPECT_EQ (rig.log().getLines(), linesBefore);
    rig.manager().removeAudioCallback (&probe);
}

TEST (MeasurementCycle, StartOnAStoppedDeviceEndsAtOnceWithAStoppedRecord)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    // The device stops while no test runs, as a JACK server that goes away stops it, and
    // the device manager still holds it.
    rig.device().requestStop();
    ASSERT_TRUE (TestEnvironment::waitUntil ("the stop notification", [&]
                                             { return rig.log().getLines().contains ("RTL: Audio Device stopped"); }));
    // The device stays the current one, so the engine finds a device, but a stopped one.
    ASSERT_NE (rig.manager().getCurrentAudioDevice(), nullptr);

    const int before = rig.getNumResults();
    rig.engine().startMeasurement();
    // It never ran: its record comes without the wait for audio that a started test has.
    EXPECT_FALSE (rig.engine().isRunning());
    ASSERT_TRUE (rig.waitForResult (before)) << "waited for the record of the refused test";

    const auto& r = rig.engine().getResult();
    expectNoAnalysis (r);
    EXPECT_TRUE (r.deviceStopped);
    EXPECT_EQ (r.sampleRateHz, 48000.0);
    // Exactly one refusal line, naming the stopped device as the reason.
    EXPECT_EQ (rig.log().getLinesStartingWith ("RTL Measurement: RTL: Test not started: the audio device is stopped").size(), 1);
}

TEST (MeasurementCycle, DeviceThatDeliversNoAudioEndsTheTestWithAStoppedRecord)
{
    LoopbackRig rig;
    ASSERT_EQ (rig.open (loopOf300()), "");

    // The device stays held at its first sample: it is open and started, but no block comes.
    const int before = rig.getNumResults();
    rig.engine().startMeasurement();
    // The engine did start the test; it is the absence of blocks that must end it.
    ASSERT_TRUE (rig.engine().isRunning());
    ASSERT_TRUE (rig.waitForResult (before)) << "waited for the record of the silent device";

    const auto& r = rig.engine().getResult();
    expectNoAnalysis (r);
    EXPECT_TRUE (r.deviceStopped);
    EXPECT_EQ (r.deviceName, "Loopback");
    EXPECT_FALSE (rig.engine().isRunning());
    // The reason is logged once, and the record still names the open device, unlike a refused
    // start.
    EXPECT_EQ (rig.log().getLinesStartingWith ("RTL Measurement: RTL: Audio Device delivered no audio during test").size(), 1);
}
