#pragma once

#include "engine/SimulatedLoopbackSettings.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

/** A simulated audio device whose every output channel is wired back to the input
    channel of the same index: after one buffer plus the loop delay, with the loop's
    gain, polarity and added noise. Inputs without an active output of the same index
    carry only the noise.

    Its callbacks run on its own thread, at the pace of the sample rate or as fast as
    possible. Everything a test may change or provoke while the device runs (the loop,
    the reported latencies, under/overruns, a restart, stop or error, holding the stream
    at a sample) can be called from any thread.
*/
class SimulatedLoopbackDevice final : public juce::AudioIODevice,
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

    //==============================================================================
    void setLoopDelay (int samples);
    void setLoopGain (float gain);
    void setPolarityInverted (bool shouldInvert);
    void setNoiseRms (float rms);
    /** A negative latency reports the loop's own share (see SimulatedLoopbackSettings). */
    void setReportedLatencies (int inputSamples, int outputSamples);
    void setRealTimePace (bool shouldRunInRealTime);

    /** Counts more buffer under/overruns, as a driver does after a dropout. */
    void addXRuns (int count);

    /** Before its next block the device thread announces a restart to the callback
        (a new start notification) and then goes on playing. */
    void requestRestart();
    /** Before its next block the device thread stops: the callback gets the stop
        notification and no further blocks. */
    void requestStop();
    /** Before its next block the device thread reports an error and goes on playing. */
    void requestError (const juce::String& message);

    /** Stops delivering blocks once the stream has reached the given sample (counted
        since the device was opened); a negative value lets it run freely. */
    void holdAtSample (juce::int64 sample);
    /** Samples delivered since the device was opened. */
    juce::int64 getSampleClock() const noexcept;
    /** True when the stream waits at its hold point. */
    bool isHeld() const noexcept;

private:
    void run() override;
    void handleRequests();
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

    std::atomic<int> loopDelay, inputLatency, outputLatency, xRuns { 0 };
    std::atomic<float> loopGain, noiseRms;
    std::atomic<bool> invertPolarity, realTimePace;
    std::atomic<bool> restartRequested { false }, stopRequested { false }, errorRequested { false };
    juce::String requestedError;
    juce::CriticalSection requestLock;
    std::atomic<juce::int64> sampleClock { 0 }, holdSample { -1 };
    std::atomic<bool> waitingAtHold { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedLoopbackDevice)
};
