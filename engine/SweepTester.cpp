#include "engine/SweepTester.h"

#include "engine/Correlation.h"
#include "engine/CorrelationChart.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int pollIntervalMs = 50;
// A device that delivers no audio block for this long has stopped, whatever it says.
constexpr double noAudioTimeoutMs = 3000.0;
constexpr double normalTestSeconds = 0.5;
constexpr double extendedTestSeconds = 5.0;

// Longest timed part of a test that the sample counters can hold with room to spare.
constexpr double maxTimedLengthSamples = (double) (std::numeric_limits<int>::max() / 4);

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
    const double timedLength = (extendedMode ? extendedTestSeconds : normalTestSeconds) * sampleRate.load();
    const int newTestLength = timedLength < maxTimedLengthSamples ? (int) timedLength + patternLength : 0;

    // Below about 132 Hz (and at 0 Hz, before any device has started) the pattern would
    // not fit in the test; such a test could neither play it nor ever complete.
    if (newTestLength - newTestLength / 4 < patternLength)
    {
        {
            const juce::ScopedLock sl (stateLock);
            running = false;
            restartPending = false;
        }

        stopTimer();
        logMeasurement ("RTL: Test not started: the sample rate of " + juce::String (sampleRate.load()) + " Hz does not fit the test signal");
        publishDeviceResult (&RtlResult::deviceError);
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
        {
            const juce::ScopedLock sl (stateLock);
            running = false;
            restartPending = false;
        }

        stopTimer();
        logMeasurement ("RTL: Test not started: the audio device is stopped");
        publishDeviceResult (&RtlResult::deviceStopped);
        return;
    }

    const juce::ScopedLock sl (lock);

    testLength = newTestLength;
    captureBuffer.setSize (juce::jmax (1, numInputChannels.load()), testLength, false, false, true);
    captureBuffer.clear();
    generateTestSignal();
    playPosition = 0;
    recordPosition.store (0, std::memory_order_release);

    {
        const juce::ScopedLock stateSl (stateLock);
        running = true;
        restartPending = false;
    }

    xrunCountAtStart = -2;
    glitchDetected = false;
    lastPolledRecordPosition = 0;
    lastAudioSeenMs = juce::Time::getMillisecondCounterHiRes();

    {
        const juce::ScopedLock deviceSl (deviceLock);

        if (device != nullptr)
            xrunCountAtStart = device->getXRunCount();
    }

    startTimer (pollIntervalMs);
}

void SweepTester::generateTestSignal()
{
    const float amplitude = dbToGain (testLevelDb);
    patternStart = testLength / 4;

    testSignal.setSize (1, testLength, false, false, true);
    testSignal.clear();
    auto* signal = testSignal.getWritePointer (0);

    const int numLobes = (int) pulseBoundaries.size();

    for (int lobe = 0; lobe < numLobes; ++lobe)
    {
        const int lobeStart = patternStart + pulseBoundaries[(size_t) lobe];
        const int lobeEnd = patternStart + (lobe + 1 < numLobes ? pulseBoundaries[(size_t) lobe + 1] : patternLength);
        const int lobeLength = lobeEnd - lobeStart;
        const float polarity = lobe % 2 == 0 ? amplitude : -amplitude;

        for (int f = 0; f < lobeLength; ++f)
            signal[lobeStart + f] = (float) std::sin (f * (2.0 * juce::MathConstants<double>::pi / (2.0 * lobeLength))) * polarity;
    }
}

//==============================================================================
void SweepTester::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                    int numInputChannelsInBlock,
                                                    float* const* outputChannelData,
                                                    int numOutputChannelsInBlock,
                                                    int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    const juce::ScopedLock sl (lock);

    if (! running.load())
    {
        for (int channel = numOutputChannelsInBlock; --channel >= 0;)
            if (outputChannelData[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);

        return;
    }

    // Both positions stop at the end of what they index: past it nothing is recorded and
    // only silence is played, and a test that waits long for its poll cannot overflow them.
    const int record = recordPosition.load (std::memory_order_relaxed);
    const int numToRecord = juce::jlimit (0, numSamples, captureBuffer.getNumSamples() - record);
    const int numCaptureChannels = juce::jmin (numInputChannelsInBlock, captureBuffer.getNumChannels());

    for (int channel = numCaptureChannels; --channel >= 0;)
        if (inputChannelData[channel] != nullptr && numToRecord > 0)
            captureBuffer.copyFrom (channel, record, inputChannelData[channel], numToRecord);

    const int play = playPosition.load (std::memory_order_relaxed);
    const int numToPlay = juce::jlimit (0, numSamples, testLength - play);

    for (int channel = numOutputChannelsInBlock; --channel >= 0;)
    {
        if (auto* output = outputChannelData[channel])
        {
            if (numToPlay > 0)
                juce::FloatVectorOperations::copy (output, testSignal.getReadPointer (0, play), numToPlay);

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
    bool captureComplete = false;
    bool cutOff = false;
    bool silentDevice = false;

    {
        const juce::ScopedLock sl (stateLock);

        if (running)
        {
            const int position = recordPosition.load (std::memory_order_acquire);

            if (position < captureBuffer.getNumSamples())
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();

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

            running = false;
            captureComplete = ! silentDevice;
        }
        else
        {
            cutOff = restartPending;
            restartPending = false;
        }
    }

    if (captureComplete)
    {
        const juce::ScopedLock sl (deviceLock);
        glitchDetected = xrunCountAtStart == -2 || (device != nullptr && device->getXRunCount() != xrunCountAtStart);
    }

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

    sampleRate = newDevice->getCurrentSampleRate();
    numInputChannels = newDevice->getActiveInputChannels().countNumberOfSetBits();
    numOutputChannels = newDevice->getActiveOutputChannels().countNumberOfSetBits();
    playPosition = 0;
    recordPosition.store (0, std::memory_order_release);
}

void SweepTester::audioDeviceStopped()
{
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
        pendingResult = std::move (record);
    }

    resultHandOver.trigger();
}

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

            if (r.deviceTypeName == "CoreAudio")
                for (const auto& property : coreAudioProperties)
                    if (deviceProperties.hasProperty (property.key))
                        r.*property.field = (int) deviceProperties.getProperty (property.key);

            r.bitDepth = device->getCurrentBitDepth();
        }
    }

    r.sampleRateHz = sampleRate.load();
    r.dateTime = juce::Time::getCurrentTime();
    r.numInputs = numInputChannels.load();
    r.numOutputs = numOutputChannels.load();
    return r;
}

RtlResult SweepTester::analyseCapture()
{
    RtlResult r = makeDeviceResult();
    const int reportedRoundTrip = r.deviceOutputLatencySamples + r.deviceInputLatencySamples;

    const int captureLength = captureBuffer.getNumSamples();
    const int windowStart = patternStart - 1;
    const int windowEnd = juce::jmin (captureLength, patternStart + reportedRoundTrip * searchWindowFactor + patternLength);

    std::vector<float> noiseFloors, returnLevels;
    std::vector<CorrelationResult> correlations;
    std::vector<float> lags; // one buffer for every channel: a long window is costly to allocate
    int bestChannel = -1;
    float bestPeak = -1.0f;

    for (int channel = 0; channel < captureBuffer.getNumChannels(); ++channel)
    {
        const auto* samples = captureBuffer.getReadPointer (channel);
        noiseFloors.push_back (gainToDb (computeRms (samples, patternStart - 1)));
        returnLevels.push_back (measureReturnLevel (samples, windowStart, windowEnd));

        logMeasurement ("Auto-correlation detection method, reported RTL = " + juce::String (reportedRoundTrip)
                        + ", return level = " + juce::String (returnLevels.back(), 1)
                        + "dB, noise floor = " + juce::String (noiseFloors.back(), 1) + "dB");

        correlations.push_back (correlateChannel (samples, windowStart, windowEnd, channel, lags));

        if (correlations.back().peak > bestPeak)
        {
            bestChannel = channel;
            bestPeak = correlations.back().peak;
        }
    }

    const bool hasChannel = bestChannel >= 0;
    const CorrelationResult best = hasChannel ? correlations[(size_t) bestChannel] : CorrelationResult {};

    r.xRunOccurred = glitchDetected;
    r.returnLevelDb = hasChannel ? returnLevels[(size_t) bestChannel] : 0.0f;
    r.noiseFloorDb = hasChannel ? noiseFloors[(size_t) bestChannel] : 0.0f;
    r.correlationFactor = hasChannel ? best.peak : 0.0f;
    r.activeInput = getActiveInputChannelName (bestChannel);
    r.extendedMode = extendedMode;

    if (r.returnLevelDb > r.noiseFloorDb + minSignalToNoiseDb && hasChannel && best.delay > 0 && ! glitchDetected)
    {
        r.latencySamples = best.delay;
        r.validMeasurement = true;
    }

    r.suspectResult = r.latencySamples < 0
                      || r.latencySamples < (int) (reportedRoundTrip * 0.99)
                      || r.latencySamples > (int) (reportedRoundTrip * 1.25)
                      || best.numPeaks > 3;
    return r;
}

float SweepTester::measureReturnLevel (const float* samples, int start, int end) const
{
    const auto numLargest = pulseBoundaries.size();

    // The largest magnitudes so far, largest first; the window itself is never copied.
    std::vector<float> largest;
    largest.reserve (numLargest + 1);

    for (int i = juce::jmax (0, start); i < end; ++i)
    {
        const float magnitude = std::abs (samples[i]);

        if (largest.size() == numLargest && ! (magnitude > largest.back()))
            continue;

        largest.insert (std::upper_bound (largest.begin(), largest.end(), magnitude, std::greater<float>()), magnitude);

        if (largest.size() > numLargest)
            largest.pop_back();
    }

    float sum = 0.0f;

    for (const float magnitude : largest)
        sum += magnitude;

    // An empty window has no level: it reads as silence rather than as 0 / 0.
    const float mean = largest.empty() ? 0.0f : sum / (float) largest.size();
    return gainToDb (mean) - testLevelDb;
}

CorrelationResult SweepTester::correlateChannel (const float* samples, int start, int end, int channel, std::vector<float>& lags) const
{
    const int numLags = juce::jmax (0, end - start);
    lags.resize ((size_t) numLags);
    correlateWithPattern (testSignal.getReadPointer (0, patternStart), patternLength, samples, testLength, start, numLags, lags.data());

    float peak = numLags > 0 ? std::abs (lags[0]) : 0.0f;
    int peakIndex = -1;
    float sum = 0.0f;

    for (int i = 0; i < numLags; ++i)
    {
        sum += lags[(size_t) i];

        if (std::abs (lags[(size_t) i]) > peak)
        {
            peak = std::abs (lags[(size_t) i]);
            peakIndex = i;
        }
    }

    const float average = numLags > 0 ? sum / (float) numLags : 0.0f;

    // With a peak of 0 nothing can be normalised: every lag then counts as no correlation.
    int numPeaks = 0;

    for (auto& lag : lags)
    {
        lag = peak > 0.0f ? lag / peak : 0.0f;

        if (std::abs (lag) > peakThreshold)
            ++numPeaks;
    }

    const juce::String channelText ("Ch = " + juce::String (channel));
    logMeasurement (channelText + ", correlation avg = " + juce::String (average, 5)
                    + ", correlation peak = " + juce::String (peak, 5)
                    + ", correlation peak index = " + juce::String (peakIndex)
                    + ", number of peaks = " + juce::String (numPeaks)
                    + ", test pattern start = " + juce::String (patternStart)
                    + ", test pattern length = " + juce::String (patternLength));

    const juce::String chartPrefix (channelText + ", correlation chart: ");

    if (peakIndex > 1 && peakIndex < numLags && peak > 1.0f)
    {
        const int delay = peakIndex - 1;
        logMeasurement (channelText + ", measured RTL = " + juce::String (delay));
        logCorrelationChart (chartPrefix, lags, delay - patternLength / 2, patternLength);
        return { delay, peak, numPeaks };
    }

    logMeasurement (channelText + ", correlation failed - no RTL measurement");
    logCorrelationChart (chartPrefix, lags, 0, numLags);
    return {};
}

void SweepTester::logCorrelationChart (const juce::String& prefix, const std::vector<float>& normalisedLags, int first, int count) const
{
    logMeasurement (prefix + makeCorrelationChart (normalisedLags.data(), (int) normalisedLags.size(), first, count, peakThreshold));
}

juce::String SweepTester::getActiveInputChannelName (int index)
{
    const juce::ScopedLock sl (deviceLock);

    if (index < 0 || device == nullptr)
        return {};

    const auto activeInputs = device->getActiveInputChannels();
    int count = 0;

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
