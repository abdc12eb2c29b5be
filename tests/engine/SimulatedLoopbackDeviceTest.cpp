/*
 * Tests the simulated loopback device and its type. An impulse played on an output must come back
 * on an input after one buffer plus the configured loop delay, scaled by the gain and inverted on
 * request. The device must report the names, rates, sizes and latencies it was given, and run its
 * audio thread under its own name. The fault-injecting variant must count the xruns it is handed,
 * and a measurement at real-time pace must take at least the time its samples stand for. The
 * impulse test turns real-time pace off, then polls the probe's atomic count until the whole
 * recording is filled before it closes the device and reads it.
 */
#include "engine/SimulatedLoopbackDevice.h"
#include "engine/SimulatedLoopbackDeviceType.h"
#include "support/FaultInjectingLoopbackDeviceType.h"
#include "support/TestEnvironment.h"
#include "tests/engine/LoopbackRig.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The return must land inside the recording: the latest case puts it at 1000 + 32 + 3000 = 4032,
// well below recordLength.
constexpr int impulseAt = 1000;
constexpr int recordLength = 8192;

/** Sends one impulse on every output at a known sample and records every input. */
class ImpulseProbe final : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs,
                                           int numInputs,
                                           float* const* outputs,
                                           int numOutputs,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // Recording starts at 0 in audioDeviceAboutToStart, so the count recorded so far is also
        // the stream index of this block's first sample.
        const int position = recorded.load();
        // Stops the recording at recordLength; e.g. position 8000 with 256-sample blocks records
        // 192, and every later block records 0.
        const int numToRecord = juce::jlimit (0, numSamples, recordLength - position);

        for (int channel = 0; channel < numInputs; ++channel)
            recording.copyFrom (channel, position, inputs[channel], numToRecord);

        // Outputs are cleared on every block, even after the recording is full, so each block
        // plays silence except the one holding the impulse.
        for (int channel = 0; channel < numOutputs; ++channel)
        {
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);

            // Only the block whose span covers impulseAt writes it; e.g. with 64-sample blocks,
            // the block at position 960 sets its sample 40.
            if (impulseAt >= position && impulseAt < position + numSamples)
                outputs[channel][impulseAt - position] = 0.5f;
        }

        // Stored after the copies, so a test thread that sees recordLength through this atomic
        // also sees the samples.
        recorded = position + numToRecord;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        // Keeps at least one channel even when no input is active.
        recording.setSize (juce::jmax (1, device->getActiveInputChannels().countNumberOfSetBits()), recordLength);
        recording.clear();
        recorded = 0;
    }

    void audioDeviceStopped() override {}

    /** Sample index and value of the largest magnitude of an input. */
    std::pair<int, float> loudestSample (int channel) const
    {
        const auto* samples = recording.getReadPointer (channel);
        // Compares magnitudes so that an inverted, negative impulse is still found; on ties the
        // first sample wins.
        const auto loudest = std::max_element (samples, samples + recordLength, [] (float a, float b)
                                               { return std::abs (a) < std::abs (b); });
        return { (int) (loudest - samples), *loudest };
    }

    juce::AudioBuffer<float> recording;
    // Atomic because the audio thread writes it while the test thread polls it.
    std::atomic<int> recorded { 0 };
};

struct LoopCase
{
    const char* name;
    int bufferSize;
    int loopDelay;
    float gain;
    bool inverted;
};

// Lets gtest print a case by its name.
std::ostream& operator<< (std::ostream& stream, const LoopCase& loopCase)
{
    return stream << loopCase.name;
}

// E.g. "LongDelay": an impulse at 1000 returns at 1000 + 32 + 3000 = 4032, and "Inverted" expects
// 0.5 × 0.5 × -1 = -0.25.
const LoopCase loopCases[] = {
    { "NoDelayBeyondTheBuffer", 64, 0, 1.0f, false },
    { "LongDelay", 32, 3000, 1.0f, false },
    { "LargeBuffer", 2048, 7, 0.25f, false },
    { "Inverted", 256, 100, 0.5f, true },
};

class LoopImpulse : public testing::TestWithParam<LoopCase>
{
};
} // namespace

TEST_P (LoopImpulse, ReturnsAnImpulseAfterOneBufferAndTheDelay)
{
    const auto& loopCase = GetParam();

    SimulatedLoopbackSettings settings;
    // Off, so the blocks are not held to audio time and the recording fills quickly.
    settings.realTimePace = false;
    settings.loopDelaySamples = loopCase.loopDelay;
    settings.loopGain = loopCase.gain;
    settings.invertPolarity = loopCase.inverted;

    SimulatedLoopbackDeviceType type (settings);
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("", ""));
    ASSERT_NE (device, nullptr);
    // Both inputs, but only the second output: the first input carries nothing back.
    ASSERT_EQ (device->open (0b11, 0b10, 48000.0, loopCase.bufferSize), "");

    ImpulseProbe probe;
    device->start (&probe);
    ASSERT_TRUE (TestEnvironment::waitUntil ("the whole impulse response recorded", [&]
                                             { return probe.recorded == recordLength; }));
    // Closed before the recording is read, so the audio thread no longer writes it.
    device->close();

    // Channel 1 is the second input, fed by the second output, the only one opened.
    const auto [index, value] = probe.loudestSample (1);
    EXPECT_EQ (index, impulseAt + loopCase.bufferSize + loopCase.loopDelay);
    EXPECT_EQ (value, 0.5f * loopCase.gain * (loopCase.inverted ? -1.0f : 1.0f));
    // The first input must stay silent, since nothing plays back into it.
    EXPECT_EQ (probe.recording.getMagnitude (0, 0, recordLength), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (SimulatedLoopbackDevice, LoopImpulse, testing::ValuesIn (loopCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

TEST (SimulatedLoopbackDevice, ReportsWhatItWasGiven)
{
    SimulatedLoopbackSettings settings;
    settings.deviceName = "Bench loop";
    settings.inputChannelNames = { "A", "B", "C" };
    settings.outputChannelNames = { "X" };
    settings.sampleRates = { 44100.0, 96000.0 };
    settings.bufferSizes = { 64, 128 };
    settings.defaultBufferSize = 128;
    settings.bitDepth = 16;
    settings.loopDelaySamples = 40;

    SimulatedLoopbackDeviceType type (settings, "Test type");
    EXPECT_EQ (type.getTypeName(), "Test type");
    EXPECT_EQ (type.getDeviceNames (false), juce::StringArray ("Bench loop"));
    // A device name other than its own yields no device.
    EXPECT_EQ (type.createDevice ("Another device", ""), nullptr);

    std::unique_ptr<SimulatedLoopbackDevice> device (dynamic_cast<SimulatedLoopbackDevice*> (type.createDevice ("Bench loop", "Bench loop")));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "Test type");
    EXPECT_EQ (device->getInputChannelNames(), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (device->getOutputChannelNames(), juce::StringArray ("X"));
    EXPECT_EQ (device->getAvailableSampleRates(), (juce::Array<double> { 44100.0, 96000.0 }));
    EXPECT_EQ (device->getAvailableBufferSizes(), (juce::Array<int> { 64, 128 }));
    EXPECT_EQ (device->getDefaultBufferSize(), 128);

    // Channels it does not have are left out; rates and sizes snap to the nearest offered.
    ASSERT_EQ (device->open (0b11110, 0b11, 88200.0, 70), "");
    // Inputs 1 to 4 were asked for, but only A, B and C exist, so only 1 and 2 remain (0b110). Of
    // outputs 0 and 1 only X exists.
    EXPECT_EQ (device->getActiveInputChannels(), juce::BigInteger (0b110));
    EXPECT_EQ (device->getActiveOutputChannels(), juce::BigInteger (0b1));
    // 88200 lies 7800 from 96000 but 44100 from 44100.
    EXPECT_EQ (device->getCurrentSampleRate(), 96000.0);
    // 70 lies 6 from 64 and 58 from 128.
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 64);
    EXPECT_EQ (device->getCurrentBitDepth(), 16);

    // By default it reports its own round trip: one buffer in, the loop delay out.
    EXPECT_EQ (device->getInputLatencyInSamples(), 64);
    EXPECT_EQ (device->getOutputLatencyInSamples(), 40);
    EXPECT_EQ (device->getXRunCount(), 0);
    device->close();

    // Given latencies, it reports those instead.
    settings.inputLatencySamples = 300;
    settings.outputLatencySamples = 200;
    SimulatedLoopbackDeviceType reportingType (settings);
    std::unique_ptr<juce::AudioIODevice> reporting (reportingType.createDevice ("", ""));
    ASSERT_NE (reporting, nullptr);
    // The given values come back unchanged, not the buffer size and loop delay.
    ASSERT_EQ (reporting->open (0b1, 0b1, 96000.0, 64), "");
    EXPECT_EQ (reporting->getInputLatencyInSamples(), 300);
    EXPECT_EQ (reporting->getOutputLatencyInSamples(), 200);
    reporting->close();
}

namespace
{
/** Notes the thread that runs its blocks. */
class ThreadProbe final : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int, const juce::AudioIODeviceCallbackContext&) override
    {
        // SYS_gettid gives the kernel thread id, which names the /proc/self/task entry read below.
        threadId = (int) ::syscall (SYS_gettid);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    // Stays 0 until the first block runs, which is what the test waits for.
    std::atomic<int> threadId { 0 };
};
} // namespace

// The audio thread carries a name of its own, not that of the thread that opened the device
// (Linux gives a new thread its creator's name, and keeps a name that is too long unset).
TEST (SimulatedLoopbackDevice, ItsAudioThreadCarriesItsOwnName)
{
    SimulatedLoopbackDeviceType type;
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("", ""));
    ASSERT_NE (device, nullptr);
    ThreadProbe probe;

    // Opens and starts from a thread named otherwise, so an audio thread that inherited its
    // creator's name would show "Audio start-up".
    std::thread opener ([&]
                        {
                            juce::Thread::setCurrentThreadName ("Audio start-up");
                            ASSERT_EQ (device->open (0b1, 0b1, 48000.0, 256), "");
                            device->start (&probe); });
    opener.join();

    ASSERT_TRUE (TestEnvironment::waitUntil ("a block on the device's thread", [&]
                                             { return probe.threadId.load() != 0; }));
    // The kernel keeps the thread's name in comm with a trailing newline, which trimEnd removes.
    const juce::File comm ("/proc/self/task/" + juce::String (probe.threadId.load()) + "/comm");
    // "Simulated audio" is 15 characters, the longest name the kernel's comm can hold.
    EXPECT_EQ (comm.loadFileAsString().trimEnd(), "Simulated audio");
    device->close();
}

TEST (FaultInjectingLoopbackDevice, CountsTheUnderrunsItIsGiven)
{
    FaultInjectingLoopbackDeviceType type;
    std::unique_ptr<FaultInjectingLoopbackDevice> device (dynamic_cast<FaultInjectingLoopbackDevice*> (type.createDevice ("", "")));
    ASSERT_NE (device, nullptr);

    EXPECT_EQ (device->getXRunCount(), 0);
    // The count given to addXRuns is what getXRunCount then reports.
    device->addXRuns (2);
    EXPECT_EQ (device->getXRunCount(), 2);
}

TEST (SimulatedLoopbackDevice, MeasuresAtRealTimePace)
{
    LoopbackRig::Setup setup;
    setup.settings = FaultInjectingLoopbackDevice::Settings();
    setup.settings.loopDelaySamples = 100;

    LoopbackRig rig;
    ASSERT_EQ (rig.open (setup), "");
    // The sample clock before and after tells how many samples the measurement played.
    const auto clockBefore = rig.device().getSampleClock();
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto result = rig.measure();
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->latencySamples, 356);
    EXPECT_TRUE (result->validMeasurement);
    EXPECT_FALSE (result->suspectResult);

    // At real-time pace the stream is never ahead of its clock: all but the first block took
    // their time, less what a stream that a busy machine had held back caught up at once.
    const auto samplesPlayed = rig.device().getSampleClock() - clockBefore;
    // More than one buffer must have played for the time bound below to mean anything.
    ASSERT_GT (samplesPlayed, setup.bufferSize);
    // Converts the samples beyond two buffers to milliseconds at the setup's rate, less the most
    // the stream may catch up at once; e.g. 48000 samples at 48000 Hz with 256-sample buffers need
    // about 989 ms minus longestCatchUpMs.
    EXPECT_GE (elapsedMs, (double) (samplesPlayed - 2 * setup.bufferSize) * 1000.0 / setup.sampleRate - SimulatedLoopbackDevice::longestCatchUpMs);
}
