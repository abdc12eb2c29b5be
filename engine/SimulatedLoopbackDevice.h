#pragma once

#include "engine/SimulatedLoopbackSettings.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

/** A simulated audio device whose every output channel is wired back to the input
    channel of the same index: after one buffer plus the loop delay, with the loop's
    gain, polarity and added noise. Inputs without an active output of the same index
    carry only the noise.

    Its callbacks run on its own thread, at the pace of the sample rate or as fast as
    possible. A type derived from it may pause the stream between blocks, change the
    inputs of a block and pass notifications to the callback.
*/
class SimulatedLoopbackDevice : public juce::AudioIODevice,
                                private juce::Thread
{
public:
    SimulatedLoopbackDevice (const juce::String& deviceTypeName, const SimulatedLoopbackSettings& settings);
    ~SimulatedLoopbackDevice() override;

    //==============================================================================
    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open (const juce::BigInteger& inputChannels,
                       const juce::BigInteger& outputChannels,
                       double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

    /** At the sample rate's pace, a stream that fell behind by up to this long catches up
        with its clock at once; further behind, the clock starts again from the moment. */
    static constexpr double longestCatchUpMs = 100.0;

protected:
    //==============================================================================
    /** Called on the device thread before each block, and every millisecond while the
        stream waits: the block follows only when this returns true and a callback is
        started. */
    virtual bool beforeBlock() { return true; }
    /** Called on the device thread with the inputs of a block before the callback gets
        them: its first channels carry the active inputs in order. firstSample is the
        block's place on the sample clock. */
    virtual void prepareInputs (juce::AudioBuffer<float>& inputs, juce::int64 firstSample) { juce::ignoreUnused (inputs, firstSample); }

    /** Samples delivered since the device was opened. */
    juce::int64 getSampleClock() const noexcept { return sampleClock; }

    /** Hands the started callback, if there is one, to the given function, under the lock
        that start and stop take. */
    template <typename Use>
    void withStartedCallback (Use&& use)
    {
        const juce::ScopedLock sl (callbackLock);

        if (callback != nullptr)
            use (*callback);
    }

private:
    void run() override;
    void processBlock();
    void waitForNextBlock (double& nextBlockDueMs);
    float nextNoise (float rms);

    const SimulatedLoopbackSettings settings;

    juce::BigInteger activeInputs, activeOutputs;
    double currentSampleRate = 0.0;
    int currentBufferSize = 0;
    bool deviceIsOpen = false;
    juce::String lastError;

    // The device thread's own buffers, sized by open().
    juce::AudioBuffer<float> inputBlock, outputBlock, loopHistory;
    juce::Array<const float*> inputPointers;
    juce::Array<float*> outputPointers;
    juce::Array<int> inputIndexes, outputIndexes;
    int historyMask = 0;
    juce::Random noise;

    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;

    std::atomic<juce::int64> sampleClock { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedLoopbackDevice)
};
