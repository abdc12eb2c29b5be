/*
 * Runs one latency test at a time across three threads. startMeasurement builds a fresh signal and
 * capture on the message thread and swaps them in under lock. The audio callback then plays the
 * signal on every output and records the inputs until both positions reach their ends. The 50 ms
 * timer watches the record position and, once the capture is full, has it analysed and published.
 * The timer and the device notifications all end a test by clearing running under stateLock, and
 * whichever clears it first decides the outcome. Records made off the message thread wait in
 * pendingResult until resultHandOver passes them on.
 */
#include "engine/SweepTester.h"

#include "engine/CaptureAnalysis.h"

#include <limits>

namespace
{
// Period of the timer that watches a running test; it also sets how finely the no-audio timeout is
// checked.
constexpr int pollIntervalMs = 50;
// A device that delivers no audio block for this long has stopped, whatever it says.
constexpr double noAudioTimeoutMs = 3000.0;
// Timed lengths in seconds, multiplied by the sample rate; the pattern's own length is added on
// top.
constexpr double normalTestSeconds = 0.5;
constexpr double extendedTestSeconds = 5.0;

// Longest timed part of a test that the sample counters can hold with room to spare.
constexpr int maxTimedLengthSamples = std::numeric_limits<int>::max() / 4;

// Maps a key in deviceProperties to the RtlResult field that makeDeviceResult fills from it.
struct CoreAudioProperty
{
    const char* key;
    int RtlResult::*field;
};

const CoreAudioProperty coreAudioProperties[] = {
    { "inputDeviceLatency", &RtlResult::coreAudioDeviceInputLatency },
    { "inputSafetyOffset", &RtlResult::coreAudioInputSafetyOffset },
    { "inputBufferFrameSize", &RtlResult::coreAudioInputBufferFrameSize },
    { "inputStreamLatency", &RtlResult::coreAudioInputStreamLatency },
    { "outputDeviceLatency", &RtlResult::coreAudioDeviceOutputLatency },
    { "outputSafetyOffset", &RtlResult::coreAudioOutputSafetyOffset },
    { "outputBufferFrameSize", &RtlResult::coreAudioOutputBufferFrameSize },
    { "outputStreamLatency", &RtlResult::coreAudioOutputStreamLatency },
};
} // namespace

SweepTester::SweepTester (juce::AudioDeviceManager& manager) : deviceManager (manager)
{
    deviceManager.addChangeListener (this);
}

// The audio callback is removed first, so no block can reach this object while it is being torn
// down.
SweepTester::~SweepTester()
{
    // Nothing of the device manager may reach the engine once it is gone.
    deviceManager.removeAudioCallback (this);
    deviceManager.removeChangeListener (this);
    stopTimer();
}

//==============================================================================
void SweepTester::setExtendedMode (bool shouldUseExtendedMode)
{
    extendedMode = shouldUseExtendedMode;
}

void SweepTester::startMeasurement()
{
    // For example, in normal mode at 48000 Hz this is 24000 samples, so the test holds 24000
    // samples plus one pattern.
    const double timedLength = (extendedMode ? extendedTestSeconds : normalTestSeconds) * sampleRate.load();
    const int patternLength = TestSignal::patternLength;
    // A timed length too large for the counters gives 0, which the check below then refuses.
    const int newTestLength = timedLength < (double) maxTimedLengthSamples ? (int) timedLength + patternLength : 0;

    // Below about 132 Hz (and at 0 Hz, before any device has started) the pattern would
    // not fit in the test; such a test could neither play it nor ever complete.
    if (newTestLength - newTestLength / 4 < patternLength)
    {
        endWithoutStarting ("the sample rate of " + juce::String (sampleRate.load()) + " Hz does not fit the test signal", &RtlResult::deviceError);
        return;
    }

    bool hasStartedDevice = false;

    {
        const juce::ScopedLock deviceSl (deviceLock);
        hasStartedDevice = device != nullptr;
    }

    // The device has stopped (a driver or server that went away, say) and nothing would
    // ever fill the capture: the test ends at once, as a stop during it would end it.
    if (! hasStartedDevice)
    {
        endWithoutStarting ("the audio device is stopped", &RtlResult::deviceStopped);
        return;
    }

    // Made before the lock is taken: at a high rate with many inputs, the allocation and
    // the signal take many blocks, and the audio callback would wait for them.
    auto nextSignal = std::make_unique<TestSignal>();
    nextSignal->generate (newTestLength);
    // At least one channel, so the capture can be indexed even when no input is active.
    auto nextCapture = std::make_unique<juce::AudioBuffer<float>> (juce::jmax (1, numInputChannels.load()), newTestLength);
    nextCapture->clear();

    // The poll's state is reset before running is set, so the first poll sees a fresh watch with
    // no earlier movement.
    glitchDetected = false;
    lastPolledRecordPosition = 0;
    lastAudioSeenMs = juce::Time::getMillisecondCounterHiRes();

    // Counted from before the swap, so that a dropout from here to the test's end is flagged.
    {
        const juce::ScopedLock deviceSl (deviceLock);
        // -2 marks that no device was seen; when the capture completes, timerCallback treats that
        // as a dropout.
        xrunCountAtStart = device != nullptr ? device->getXRunCount() : -2;
    }

    {
        // Taking lock here means no audio block can run between the swap and the position reset,
        // so no block plays or records across two tests.
        const juce::ScopedLock sl (lock);
        std::swap (testSignal, nextSignal);
        std::swap (captureBuffer, nextCapture);
        playPosition = 0;
        recordPosition.store (0, std::memory_order_release);

        const juce::ScopedLock stateSl (stateLock);
        running = true;
        restartPending = false;
    }

    // The previous test's signal and capture are freed as this returns, outside the lock.
    startTimer (pollIntervalMs);
}

// Clears restartPending as well, so a later poll cannot report a restart for the test that was
// refused.
void SweepTester::endWithoutStarting (const juce::String& reason, bool RtlResult::*flag)
{
    {
        const juce::ScopedLock sl (stateLock);
        running = false;
        restartPending = false;
    }

    stopTimer();
    logMeasurement ("RTL: Test not started: " + reason);
    publishDeviceResult (flag);
}

//==============================================================================
void SweepTester::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                    int numInputChannelsInBlock,
                                                    float* const* outputChannelData,
                                                    int numOutputChannelsInBlock,
                                                    int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    // The same lock startMeasurement takes for its swap, so this block sees one consistent signal,
    // capture and pair of positions.
    const juce::ScopedLock sl (lock);

    if (! running.load())
    {
        // Outside a test every output is silenced, so the device never plays stale buffer
        // contents.
        for (int channel = numOutputChannelsInBlock; --channel >= 0;)
            if (outputChannelData[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);

        return;
    }

    // Both positions stop at the end of what they index: past it nothing is recorded and
    // only silence is played, and a test that waits long for its poll cannot overflow them.
    const int record = recordPosition.load (std::memory_order_relaxed);
    // For example, with a capture of 1000 samples, a record position of 900 and a 256-sample
    // block, 100 samples are recorded and every later block records none.
    const int numToRecord = juce::jlimit (0, numSamples, captureBuffer->getNumSamples() - record);
    // Inputs beyond the capture's channels are dropped; the capture was sized from the active
    // input count when the test began.
    const int numCaptureChannels = juce::jmin (numInputChannelsInBlock, captureBuffer->getNumChannels());

    for (int channel = numCaptureChannels; --channel >= 0;)
        if (inputChannelData[channel] != nullptr && numToRecord > 0)
            captureBuffer->copyFrom (channel, record, inputChannelData[channel], numToRecord);

    const int play = playPosition.load (std::memory_order_relaxed);
    const int numToPlay = juce::jlimit (0, numSamples, testSignal->getLength() - play);

    // Every output plays channel 0 of the signal, so the analysis can find the loop on whichever
    // output is cabled back.
    for (int channel = numOutputChannelsInBlock; --channel >= 0;)
    {
        if (auto* output = outputChannelData[channel])
        {
            if (numToPlay > 0)
                juce::FloatVectorOperations::copy (output, testSignal->getSamples().getReadPointer (0, play), numToPlay);

            // The tail of the block after the signal's end, or the whole block once the signal is
            // finished, is filled with silence.
            juce::FloatVectorOperations::clear (output + numToPlay, numSamples - numToPlay);
        }
    }

    playPosition.store (play + numToPlay, std::memory_order_relaxed);
    // Publishes the samples just captured to the poll, which reads this with acquire.
    recordPosition.store (record + numToRecord, std::memory_order_release);
}

//==============================================================================
void SweepTester::timerCallback()
{
    // The outcome is decided under stateLock, but logging and publishing happen after it is
    // released.
    bool captureComplete = false;
    bool cutOff = false;
    bool silentDevice = false;

    {
        const juce::ScopedLock sl (stateLock);

        if (running)
        {
            const int position = recordPosition.load (std::memory_order_acquire);

            // A full capture skips the silence check and falls through to complete the test.
            if (position < captureBuffer->getNumSamples())
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();

                // Movement since the last poll restarts the 3-second silence clock, so only a
                // stream that has fully stalled counts as silent.
                if (position != lastPolledRecordPosition)
                {
                    lastPolledRecordPosition = position;
                    lastAudioSeenMs = now;
                    return;
                }

                if (now - lastAudioSeenMs < noAudioTimeoutMs)
                    return;

                silentDevice = true;
            }

            // Reached either with a full capture or with a stalled one; clearing running here
            // keeps a notification arriving afterwards from ending this test a second time.
            running = false;
            captureComplete = ! silentDevice;
        }
        else
        {
            // Not running means a notification ended the test. Only a restart, marked by
            // audioDeviceAboutToStart, is still published here, and only once.
            cutOff = restartPending;
            restartPending = false;
        }
    }

    if (captureComplete)
    {
        const juce::ScopedLock sl (deviceLock);
        // A dropout counts when no device was seen at the start or when the device's xrun count
        // has changed since the test began.
        glitchDetected = xrunCountAtStart == -2 || (device != nullptr && device->getXRunCount() != xrunCountAtStart);
    }

    // The test is over in every branch, so polling stops before the outcome is published.
    stopTimer();

    if (silentDevice)
    {
        logMeasurement ("RTL: Audio Device delivered no audio during test");
        publishDeviceResult (&RtlResult::deviceStopped);
    }
    else if (captureComplete)
        publish (analyseCapture());
    else if (cutOff)
        publishDeviceResult (&RtlResult::deviceRestarted);
}

// The device is recorded before the test state is checked, so a restart record made later
// describes the new device.
void SweepTester::audioDeviceAboutToStart (juce::AudioIODevice* newDevice)
{
    {
        const juce::ScopedLock sl (deviceLock);
        device = newDevice;
    }

    bool duringTest = false;

    {
        const juce::ScopedLock sl (stateLock);
        duringTest = running;

        // A restart during a test invalidates its capture; the next poll turns restartPending into
        // a deviceRestarted record.
        if (duringTest)
        {
            running = false;
            restartPending = true;
        }
    }

    if (duringTest)
        logMeasurement ("RTL: Audio Device about to start or restart during test");
    else
        juce::Logger::writeToLog ("RTL: Audio Device about to start or restart");

    // The next startMeasurement sizes its test and its capture from these values.
    sampleRate = newDevice->getCurrentSampleRate();
    numInputChannels = newDevice->getActiveInputChannels().countNumberOfSetBits();
    numOutputChannels = newDevice->getActiveOutputChannels().countNumberOfSetBits();
    playPosition = 0;
    recordPosition.store (0, std::memory_order_release);
}

void SweepTester::audioDeviceStopped()
{
    // Only the caller that actually ended a running test publishes a record; otherwise the stop is
    // just logged.
    if (endTestIfRunning())
    {
        logMeasurement ("RTL: Audio Device stopped during test");
        stopTimer();
        publishDeviceResult (&RtlResult::deviceStopped);
    }
    else
    {
        juce::Logger::writeToLog ("RTL: Audio Device stopped");
    }

    // The device may be deleted once it has stopped.
    const juce::ScopedLock sl (deviceLock);
    device = nullptr;
}

void SweepTester::audioDeviceError (const juce::String& errorMessage)
{
    if (endTestIfRunning())
    {
        logMeasurement ("RTL: Audio Device error while running test: " + errorMessage);
        stopTimer();
        publishDeviceResult (&RtlResult::deviceError);
    }
    else
    {
        juce::Logger::writeToLog ("RTL: Audio Device error: " + errorMessage);
    }
}

// Returns whether a test was running, and leaves running false either way.
bool SweepTester::endTestIfRunning()
{
    const juce::ScopedLock sl (stateLock);
    const bool wasRunning = running;
    running = false;
    return wasRunning;
}

void SweepTester::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* manager = dynamic_cast<juce::AudioDeviceManager*> (source);

    if (manager == nullptr)
        return;

    // The warning is raised at most once for the lifetime of this engine, on the first change that
    // shows a device whose type name contains "Windows".
    if (! windowsAudioWarningShown)
    {
        if (auto* current = manager->getCurrentAudioDevice(); current != nullptr && current->getTypeName().containsIgnoreCase ("Windows"))
        {
            windowsAudioWarningShown = true;

            if (onWindowsAudioDevice != nullptr)
                onWindowsAudioDevice();
        }
    }

    refreshDeviceProperties();
}

void SweepTester::refreshDeviceProperties()
{
    // Only CoreAudio devices have these properties, and nothing on this platform reads them.
    const juce::ScopedLock sl (deviceLock);
    deviceProperties.clear();
}

//==============================================================================
void SweepTester::publish (RtlResult record)
{
    // On the message thread the record replaces the result at once. From any other thread it is
    // stored, and resultHandOver later moves it into the result and sends the change message.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // An earlier record still on its way from another thread must not overwrite this one.
        takePendingResult();
        result = std::move (record);
        sendChangeMessage();
        return;
    }

    {
        const juce::ScopedLock sl (pendingResultLock);
        // A newer record overwrites one that has not yet been handed over, so only the latest is
        // delivered.
        pendingResult = std::move (record);
    }

    resultHandOver.trigger();
}

// Moves a waiting record into the result and empties the slot, so the same record is never taken
// twice.
void SweepTester::takePendingResult()
{
    const juce::ScopedLock sl (pendingResultLock);

    if (pendingResult.has_value())
    {
        result = std::move (*pendingResult);
        pendingResult.reset();
    }
}

void SweepTester::publishDeviceResult (bool RtlResult::*flag)
{
    // A device-only record whose single flag names the reason the test ended or never began.
    auto record = makeDeviceResult();
    record.*flag = true;
    publish (std::move (record));
}

void SweepTester::logMeasurement (const juce::String& text)
{
    juce::Logger::writeToLog ("RTL Measurement: " + text);
}

//==============================================================================
RtlResult SweepTester::makeDeviceResult()
{
    RtlResult r;

    {
        const juce::ScopedLock sl (deviceLock);

        if (device != nullptr)
        {
            r.deviceTypeName = device->getTypeName();
            r.deviceName = device->getName();
            r.bufferSizeSamples = device->getCurrentBufferSizeSamples();
            r.deviceInputLatencySamples = device->getInputLatencyInSamples();
            r.deviceOutputLatencySamples = device->getOutputLatencyInSamples();

            // Properties are copied only for CoreAudio devices, and only the keys present, so any
            // missing key keeps the field's default.
            if (r.deviceTypeName == "CoreAudio")
                for (const auto& property : coreAudioProperties)
                    if (deviceProperties.hasProperty (property.key))
                        r.*property.field = (int) deviceProperties.getProperty (property.key);

            r.bitDepth = device->getCurrentBitDepth();
        }
    }

    // These come from the atomics set at device start, so they are filled even when no device is
    // open.
    r.sampleRateHz = sampleRate.load();
    r.dateTime = juce::Time::getCurrentTime();
    r.numInputs = numInputChannels.load();
    r.numOutputs = numOutputChannels.load();
    return r;
}

RtlResult SweepTester::analyseCapture()
{
    RtlResult r = makeDeviceResult();
    // Two latencies of a driver's choosing may not even add up inside an int.
    const juce::int64 reportedRoundTrip = (juce::int64) r.deviceOutputLatencySamples + r.deviceInputLatencySamples;
    // Where to look for the returned signal is derived from the device's reported round trip and
    // the capture length.
    const auto window = CaptureAnalysis::searchWindowFor (*testSignal, reportedRoundTrip, captureBuffer->getNumSamples());
    const auto outcome = CaptureAnalysis::analyse (*captureBuffer, *testSignal, window, reportedRoundTrip, glitchDetected);

    for (const auto& line : outcome.logLines)
        logMeasurement (line);

    r.xRunOccurred = glitchDetected;
    r.returnLevelDb = outcome.returnLevelDb;
    r.noiseFloorDb = outcome.noiseFloorDb;
    r.correlationFactor = outcome.correlationFactor;
    // The analysis reports a capture channel index, which is translated here into the device's own
    // input name.
    r.activeInput = getActiveInputChannelName (outcome.bestChannel);
    r.extendedMode = extendedMode;
    r.latencySamples = outcome.latencySamples;
    r.validMeasurement = outcome.validMeasurement;
    r.suspectResult = outcome.suspectResult;
    return r;
}

juce::String SweepTester::getActiveInputChannelName (int index)
{
    const juce::ScopedLock sl (deviceLock);

    if (index < 0 || device == nullptr)
        return {};

    const auto activeInputs = device->getActiveInputChannels();
    int count = 0;

    // Capture channels follow the set bits in order. For example, with inputs 1 and 3 active,
    // index 1 is the second set bit, so the name of input 3 is returned.
    for (int bit = 0; bit <= activeInputs.getHighestBit(); ++bit)
    {
        if (! activeInputs[bit])
            continue;

        if (count == index)
            return device->getInputChannelNames()[bit];

        ++count;
    }

    return {};
}
