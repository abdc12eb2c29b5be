// How long the audio callback waits while a test starts: the longest single block of a
// thread that runs the engine's callback back to back while the message thread starts a
// test whose size differs from the previous one (so its signal and capture are new). The
// block's own work is a copy of its inputs and outputs; the rest is the wait for the lock
// that a start holds. Run by hand (figures vary with the machine), in a Release build:
// build-release/benchmarks/TestStartBenchmark

#include "JuceBenchmarkMain.h"
#include "engine/SweepTester.h"
#include "support/FaultInjectingLoopbackDeviceType.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr int blockSize = 256;

/** Drops the engine's log lines. */
struct SilentLogger final : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

/** An engine on a simulated device of the given rate and inputs that stands still, and a
    thread of our own that plays the audio thread, timing each block. */
class StartRig
{
public:
    StartRig (double sampleRate, int numInputs)
    {
        juce::Logger::setCurrentLogger (&logger);

        FaultInjectingLoopbackDevice::Settings settings;
        settings.realTimePace = false;
        // The device's own thread delivers nothing: the thread below is the audio thread.
        settings.holdAtSample = 0;
        settings.sampleRates = { 48000.0, 96000.0, 192000.0 };
        settings.inputChannelNames.clear();

        for (int channel = 1; channel <= numInputs; ++channel)
            settings.inputChannelNames.add ("In " + juce::String (channel));

        manager.addAudioDeviceType (std::make_unique<FaultInjectingLoopbackDeviceType> (settings));
        manager.setCurrentAudioDeviceType (SimulatedLoopbackDeviceType::defaultTypeName, false);

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = settings.deviceName;
        setup.sampleRate = sampleRate;
        setup.bufferSize = blockSize;
        setup.inputChannels.setRange (0, numInputs, true);
        setup.outputChannels.setRange (0, 1, true);
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        openError = manager.setAudioDeviceSetup (setup, true);
        manager.addAudioCallback (&engine);

        inputs.setSize (numInputs, blockSize);
        inputs.clear();
        outputs.setSize (1, blockSize);
        audioThread = std::thread ([this]
                                   { playBlocks(); });
    }

    ~StartRig()
    {
        stopAudio = true;
        audioThread.join();
        manager.removeAudioCallback (&engine);
        manager.closeAudioDevice();
        juce::Logger::setCurrentLogger (nullptr);
    }

    /** Starts a test and returns the longest block, in seconds, from the start's beginning
        until a block has begun and ended after it. */
    double startAndTimeLongestBlock()
    {
        longestBlockNs = 0;
        engine.startMeasurement();
        const auto blocksAfterStart = blocksDone.load() + 2;

        while (blocksDone.load() < blocksAfterStart)
            std::this_thread::yield();

        return (double) longestBlockNs.load() * 1.0e-9;
    }

    SilentLogger logger;
    juce::AudioDeviceManager manager;
    SweepTester engine { manager };
    juce::String openError;

private:
    void playBlocks()
    {
        const juce::AudioIODeviceCallbackContext context;

        while (! stopAudio)
        {
            const auto begin = std::chrono::steady_clock::now();
            engine.audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), inputs.getNumChannels(), outputs.getArrayOfWritePointers(), outputs.getNumChannels(), blockSize, context);
            const auto took = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - begin).count();

            if (took > longestBlockNs.load())
                longestBlockNs = took;

            ++blocksDone;
        }
    }

    juce::AudioBuffer<float> inputs, outputs;
    std::atomic<bool> stopAudio { false };
    std::atomic<juce::int64> longestBlockNs { 0 };
    std::atomic<juce::int64> blocksDone { 0 };
    std::thread audioThread;
};

void longestBlockDuringAStart (benchmark::State& state)
{
    StartRig rig ((double) state.range (0), (int) state.range (1));

    if (rig.openError.isNotEmpty())
    {
        state.SkipWithError (rig.openError.toRawUTF8());
        return;
    }

    const bool extended = state.range (2) != 0;
    double longest = 0.0;

    for (auto _ : state)
    {
        // A test of the other length first, so that the timed start makes its buffers anew.
        rig.engine.setExtendedMode (! extended);
        rig.startAndTimeLongestBlock();
        rig.engine.setExtendedMode (extended);
        const auto seconds = rig.startAndTimeLongestBlock();
        longest = juce::jmax (longest, seconds);
        state.SetIterationTime (seconds);
    }

    state.counters["longestBlockMs"] = longest * 1000.0;
}
} // namespace

BENCHMARK (longestBlockDuringAStart)
    ->ArgNames ({ "rate", "inputs", "extended" })
    ->Args ({ 48000, 1, 0 })
    ->Args ({ 48000, 1, 1 })
    ->Args ({ 96000, 8, 1 })
    ->Args ({ 192000, 32, 1 })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (5);

int main (int argc, char** argv) { return runBenchmarksWithJuce (argc, argv); }
