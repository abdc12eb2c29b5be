/*
 * Wraps a juce::AudioDeviceManager holding one fault-injecting loopback device, with the engine
 * registered as its audio callback and an EngineResults counter of its change messages. open must
 * come first; measure, holdNow and advance then steer the stream by moving the sample at which the
 * device holds, and wait on the device or on the result count.
 */
#include "tests/engine/LoopbackRig.h"

#include "support/FaultInjectingLoopbackDeviceType.h"
#include "support/TestEnvironment.h"

FaultInjectingLoopbackDevice::Settings LoopbackRig::fastSettings()
{
    FaultInjectingLoopbackDevice::Settings settings;
    settings.realTimePace = false;
    // Every test begins at the stream's first sample, so its noise is the same at every run.
    settings.holdAtSample = 0;
    return settings;
}

// Members initialise in declaration order, so deviceManager exists before the tester takes it, and
// results is built on the finished tester.
LoopbackRig::LoopbackRig() : tester (std::make_unique<SweepTester> (deviceManager)),
                             results (std::make_unique<EngineResults> (*tester))
{
}

LoopbackRig::~LoopbackRig()
{
    // These resets run before the device closes, results ahead of the tester it refers to; left to
    // member destruction, both would outlive closeAudioDevice.
    results = nullptr;
    tester = nullptr;
    deviceManager.closeAudioDevice();
}

juce::String LoopbackRig::open (const Setup& setup)
{
    deviceManager.addAudioDeviceType (std::make_unique<FaultInjectingLoopbackDeviceType> (setup.settings));
    deviceManager.setCurrentAudioDeviceType (SimulatedLoopbackDeviceType::defaultTypeName, false);

    juce::AudioDeviceManager::AudioDeviceSetup deviceSetup;
    deviceSetup.outputDeviceName = setup.settings.deviceName;
    deviceSetup.inputDeviceName = setup.settings.deviceName;
    deviceSetup.sampleRate = setup.sampleRate;
    deviceSetup.bufferSize = setup.bufferSize;
    deviceSetup.inputChannels = setup.inputs;
    deviceSetup.outputChannels = setup.outputs;
    deviceSetup.useDefaultInputChannels = false;
    deviceSetup.useDefaultOutputChannels = false;

    const auto error = deviceManager.setAudioDeviceSetup (deviceSetup, true);

    // The engine joins the device only when no error came back; a failed open just returns the
    // text.
    if (error.isEmpty())
        deviceManager.addAudioCallback (tester.get());

    // Lets the device manager's own change message reach the engine before the test begins.
    EXPECT_TRUE (TestEnvironment::runPostedMessages());
    return error;
}

FaultInjectingLoopbackDevice& LoopbackRig::device()
{
    auto* current = dynamic_cast<FaultInjectingLoopbackDevice*> (deviceManager.getCurrentAudioDevice());
    jassert (current != nullptr);
    return *current;
}

testing::AssertionResult LoopbackRig::waitForResult (int numResultsBefore, int timeoutMs)
{
    return results->waitForMoreThan (numResultsBefore, timeoutMs);
}

std::optional<RtlResult> LoopbackRig::measure (int timeoutMs)
{
    const int before = results->count();
    tester->startMeasurement();
    // Releases the hold that fastSettings puts at sample 0, so the capture starts on the device's
    // first sample.
    device().holdAtSample (-1);

    if (! waitForResult (before, timeoutMs))
        return std::nullopt;

    return tester->getResult();
}

testing::AssertionResult LoopbackRig::holdNow()
{
    device().holdAtSample (device().getSampleClock());
    return TestEnvironment::waitUntil ("the simulated stream to stand", [this]
                                       { return device().isHeld(); });
}

testing::AssertionResult LoopbackRig::advance (int numSamples)
{
    // For example, a clock at 0 and 4096 samples sets the hold at 4096; the wait ends once the
    // device reports itself held.
    const auto target = device().getSampleClock() + numSamples;
    device().holdAtSample (target);
    return TestEnvironment::waitUntil ("the simulated stream to stand at sample " + juce::String (target), [this]
                                       { return device().isHeld(); });
}
