#pragma once

#include "engine/SimulatedLoopbackDevice.h"

#include <atomic>

/** The simulated loopback device with what tests provoke in it: holding the stream at a
    sample, under/overruns, a restart, stop or error, and a sample that arrives as NaN on
    every input. Its switches can be used from any thread while the device runs. */
class FaultInjectingLoopbackDevice final : public SimulatedLoopbackDevice
{
public:
    /** The loop, and the faults that a newly opened device begins with. */
    struct Settings : SimulatedLoopbackSettings
    {
        /** Sample, counted by the device's sample clock, that every input carries as NaN
            in place of its value (negative: none): a driver that delivers garbage. */
        juce::int64 nonFiniteInputSample = -1;
        /** Sample at which a newly opened device holds its stream (negative: none). */
        juce::int64 holdAtSample = -1;
    };

    FaultInjectingLoopbackDevice (const juce::String& deviceTypeName, const Settings& settings);
    ~FaultInjectingLoopbackDevice() override;

    juce::String open (const juce::BigInteger& inputChannels,
                       const juce::BigInteger& outputChannels,
                       double sampleRate,
                       int bufferSizeSamples) override;
    int getXRunCount() const noexcept override;
    bool isOpen() override;

    //==============================================================================
    /** Counts more buffer under/overruns, as a driver does after a dropout. */
    void addXRuns (int count);

    /** Before its next block the device thread announces a restart to the callback
        (a new start notification) and then goes on playing. */
    void requestRestart();
    /** Before its next block the device thread stops: the callback gets the stop
        notification and no further blocks. */
    void requestStop();
    /** Before its next block the device thread closes the device, as a JACK client does
        when its server goes away: it is no longer open, and the callback gets the stop
        notification and no further blocks. Only a new open makes it play again. */
    void requestLoss();
    /** Before its next block the device thread reports an error and goes on playing. */
    void requestError (const juce::String& message);

    /** Stops delivering blocks once the stream has reached the given sample (counted
        since the device was opened); a negative value lets it run freely. */
    void holdAtSample (juce::int64 sample);
    using SimulatedLoopbackDevice::getSampleClock;
    /** True when the stream waits at its hold point. */
    bool isHeld() const noexcept;

private:
    bool beforeBlock() override;
    void prepareInputs (juce::AudioBuffer<float>& inputs, juce::int64 firstSample) override;
    void handleRequests();

    const juce::int64 holdAtOpen, nonFiniteInputSample;

    std::atomic<int> xRuns { 0 };
    std::atomic<bool> restartRequested { false }, stopRequested { false }, errorRequested { false };
    std::atomic<bool> lossRequested { false }, lost { false };
    juce::String requestedError;
    juce::CriticalSection requestLock;
    std::atomic<juce::int64> holdSample { -1 };
    std::atomic<bool> waitingAtHold { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaultInjectingLoopbackDevice)
};
