#pragma once

#include "core/DeferredCall.h"
#include "engine/RtlResult.h"
#include "engine/TestSignal.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

/** The measurement engine and its cycle: plays the test signal on every active output,
    records every active input, has the capture analysed (CaptureAnalysis) and publishes
    each result through its change broadcaster. It is the device manager's audio callback
    and listens to its changes.

    Threads: the audio thread runs only the block callback; the device notifications
    arrive on whichever thread makes the device manager send them; everything else,
    including reading the result after a change message, happens on the message thread.
*/
class SweepTester final : public juce::AudioIODeviceCallback,
                          public juce::Timer,
                          public juce::ChangeBroadcaster,
                          public juce::ChangeListener
{
public:
    /** Registers with the given device manager. */
    explicit SweepTester (juce::AudioDeviceManager& manager);
    /** Leaves the device manager's audio callbacks and change listeners. */
    ~SweepTester() override;

    //==============================================================================
    /** Starts a test, or starts the running one again from its first sample. */
    void startMeasurement();
    /** The next test uses the extended length. */
    void setExtendedMode (bool shouldUseExtendedMode);

    /** The latest published result: read it on the message thread after a change message. */
    const RtlResult& getResult() const noexcept { return result; }

    /** Called on the message thread, once per engine, when the current device is a Windows
        Audio one, whose latency is rarely consistent: the owner tells the user. */
    std::function<void()> onWindowsAudioDevice; // NOLINT(misc-non-private-member-variables-in-classes): a callback its owner sets

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannelsInBlock,
                                           float* const* outputChannelData,
                                           int numOutputChannelsInBlock,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* newDevice) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& errorMessage) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    /** Writes "RTL Measurement: " and the text as one line of the debug log. */
    static void logMeasurement (const juce::String& text);

    /** True while a test is capturing. */
    bool isRunning() const noexcept { return running.load(); }

private:
    // Tests read the signal, the capture and the record position through a probe of their own.
    friend class SweepTesterProbe;

    //==============================================================================
    /** Ends a test that cannot begin: logs why and publishes a device record with the flag set. */
    void endWithoutStarting (const juce::String& reason, bool RtlResult::*flag);
    /** The device part of a record; without device data when no device is open. */
    RtlResult makeDeviceResult();
    /** The name of the physical input behind a capture channel; empty for none. */
    juce::String getActiveInputChannelName (int index);
    /** Has the completed capture analysed into a record and logs the analysis. */
    RtlResult analyseCapture();
    void refreshDeviceProperties();
    bool endTestIfRunning();
    void publish (RtlResult record);
    void publishDeviceResult (bool RtlResult::*flag);
    void takePendingResult();

    juce::AudioDeviceManager& deviceManager;

    juce::DynamicObject deviceProperties;
    // Cleared at the stop notification, so no record is made from a device that is gone.
    juce::AudioIODevice* device = nullptr;
    juce::CriticalSection deviceLock;

    // Each start makes both anew and swaps them in under the lock, so the audio callback
    // never waits for an allocation or for the signal to be built.
    std::unique_ptr<TestSignal> testSignal = std::make_unique<TestSignal>();
    std::unique_ptr<juce::AudioBuffer<float>> captureBuffer = std::make_unique<juce::AudioBuffer<float>> (1, 1);
    std::atomic<int> playPosition { 0 };
    std::atomic<int> recordPosition { -1 };
    juce::CriticalSection lock;
    std::atomic<double> sampleRate { 0.0 };

    // A test ends exactly once, whichever of the poll and the notifications gets there
    // first: they change these two together under stateLock. The audio thread only reads.
    std::atomic<bool> running { false };
    bool restartPending = false;
    juce::CriticalSection stateLock;

    std::atomic<bool> extendedMode { false };
    int xrunCountAtStart = -2;
    // The poll's watch on the audio blocks: where the capture stood and when it last moved.
    int lastPolledRecordPosition = 0;
    double lastAudioSeenMs = 0.0;
    bool glitchDetected = false;
    std::atomic<int> numInputChannels { 0 };
    std::atomic<int> numOutputChannels { 0 };
    bool windowsAudioWarningShown = false;

    RtlResult result;

    // A record published from a thread other than the message thread waits here.
    std::optional<RtlResult> pendingResult;
    juce::CriticalSection pendingResultLock;
    DeferredCall resultHandOver { [this]
                                  { takePendingResult(); sendChangeMessage(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SweepTester)
};
