/*
 * A simulated audio device whose own thread plays the hardware. Each block, it fills the inputs
 * with a delayed, scaled copy of what the outputs wrote earlier plus uniform noise, passes them to
 * the installed callback, then records the callback's outputs into a per-channel ring buffer. open
 * chooses the channels, rate and buffer size, sizes the blocks and the history, resets the noise
 * and the clock, and starts the thread. start and stop swap the callback under callbackLock, and
 * close stops both the callback and the thread. Input channel n hears the loop only while output
 * channel n is active.
 */
#include "engine/SimulatedLoopbackDevice.h"

#include <cmath>

namespace
{
// Example: rates 44100, 48000 and 96000 with 50000 wanted give 48000. On a tie the earlier value
// stays, since only a strictly smaller distance replaces it. A wanted value of 0 or below picks
// the fallback if it is offered, or else the first value.
template <typename Value>
Value nearestAvailable (const juce::Array<Value>& available, Value wanted, Value fallback)
{
    if (available.isEmpty())
        return fallback;

    if (wanted <= 0)
        return available.contains (fallback) ? fallback : available.getFirst();

    auto nearest = available.getFirst();

    for (auto value : available)
        if (std::abs ((double) value - (double) wanted) < std::abs ((double) nearest - (double) wanted))
            nearest = value;

    return nearest;
}

// Clears every bit from numExisting up to the highest set bit. Example: bits 0, 1 and 5 with 4
// channels clear a range of length 2 from bit 4, which leaves bits 0 and 1.
juce::BigInteger limitToChannels (juce::BigInteger channels, int numExisting)
{
    channels.setRange (numExisting, juce::jmax (0, channels.getHighestBit() + 1 - numExisting), false);
    return channels;
}
} // namespace

SimulatedLoopbackDevice::SimulatedLoopbackDevice (const juce::String& deviceTypeName, const SimulatedLoopbackSettings& initialSettings)
    : juce::AudioIODevice (initialSettings.deviceName, deviceTypeName),
      // Linux keeps at most 15 characters of a thread's name, and with a longer one the
      // thread would go on with the name of the thread that opened the device.
      juce::Thread ("Simulated audio"),
      settings (initialSettings),
      noise (initialSettings.noiseSeed)
{
}

SimulatedLoopbackDevice::~SimulatedLoopbackDevice()
{
    // Stops the callback and the thread before the members that run and processBlock read are
    // destroyed.
    close();
}

//==============================================================================
juce::StringArray SimulatedLoopbackDevice::getOutputChannelNames() { return settings.outputChannelNames; }
juce::StringArray SimulatedLoopbackDevice::getInputChannelNames() { return settings.inputChannelNames; }
juce::Array<double> SimulatedLoopbackDevice::getAvailableSampleRates() { return settings.sampleRates; }
juce::Array<int> SimulatedLoopbackDevice::getAvailableBufferSizes() { return settings.bufferSizes; }
int SimulatedLoopbackDevice::getDefaultBufferSize() { return settings.defaultBufferSize; }

juce::String SimulatedLoopbackDevice::open (const juce::BigInteger& inputChannels,
                                            const juce::BigInteger& outputChannels,
                                            double sampleRate,
                                            int bufferSizeSamples)
{
    // Closing first stops the thread, so the blocks, indexes and history below are never resized
    // while processBlock is reading them.
    close();

    activeInputs = limitToChannels (inputChannels, settings.inputChannelNames.size());
    activeOutputs = limitToChannels (outputChannels, settings.outputChannelNames.size());
    currentSampleRate = nearestAvailable (settings.sampleRates, sampleRate, 48000.0);
    currentBufferSize = nearestAvailable (settings.bufferSizes, bufferSizeSamples, settings.defaultBufferSize);

    inputIndexes.clear();
    outputIndexes.clear();

    for (int channel = 0; channel < settings.inputChannelNames.size(); ++channel)
        if (activeInputs[channel])
            inputIndexes.add (channel);

    for (int channel = 0; channel < settings.outputChannelNames.size(); ++channel)
        if (activeOutputs[channel])
            outputIndexes.add (channel);

    // Each block keeps at least one channel so it exists even with nothing active; the pointer
    // arrays below hold only the active channels.
    inputBlock.setSize (juce::jmax (1, inputIndexes.size()), currentBufferSize);
    outputBlock.setSize (juce::jmax (1, outputIndexes.size()), currentBufferSize);
    inputBlock.clear();
    outputBlock.clear();

    inputPointers.clearQuick();
    outputPointers.clearQuick();

    for (int i = 0; i < inputIndexes.size(); ++i)
        inputPointers.add (inputBlock.getReadPointer (i));

    for (int i = 0; i < outputIndexes.size(); ++i)
        outputPointers.add (outputBlock.getWritePointer (i));

    // One history per output channel, long enough for the delay plus a buffer on each side.
    const int historyLength = juce::nextPowerOfTwo (juce::jmax (0, settings.loopDelaySamples) + 2 * currentBufferSize + 1);
    loopHistory.setSize (juce::jmax (1, settings.outputChannelNames.size()), historyLength);
    loopHistory.clear();
    // Example: a delay of 100 with 256-sample buffers needs 100 + 512 + 1 = 613 samples, which
    // rounds up to 1024, so the mask is 1023 and indexes wrap with a bitwise and.
    historyMask = historyLength - 1;

    // Reseeding makes each opening give the same noise sequence for the same settings.
    noise.setSeed (settings.noiseSeed);
    sampleClock = 0;
    deviceIsOpen = true;
    lastError.clear();
    startThread();
    return {};
}

void SimulatedLoopbackDevice::close()
{
    stop();
    stopThread (5000);
    deviceIsOpen = false;
}

bool SimulatedLoopbackDevice::isOpen() { return deviceIsOpen; }

// The new callback is told audioDeviceAboutToStart before it is installed under the lock, so
// processBlock never reaches it unprepared. Asking again for the current callback does nothing,
// and any other callback first has the previous one removed through stop.
void SimulatedLoopbackDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! deviceIsOpen || newCallback == nullptr)
        return;

    {
        const juce::ScopedLock sl (callbackLock);

        if (callback == newCallback)
            return;
    }

    stop();
    newCallback->audioDeviceAboutToStart (this);

    const juce::ScopedLock sl (callbackLock);
    callback = newCallback;
}

// The callback is taken out under the lock but told it stopped outside the lock. Once the swap is
// done, processBlock cannot call it again.
void SimulatedLoopbackDevice::stop()
{
    juce::AudioIODeviceCallback* previous = nullptr;

    {
        const juce::ScopedLock sl (callbackLock);
        std::swap (previous, callback);
    }

    if (previous != nullptr)
        previous->audioDeviceStopped();
}

bool SimulatedLoopbackDevice::isPlaying()
{
    const juce::ScopedLock sl (callbackLock);
    return callback != nullptr;
}

juce::String SimulatedLoopbackDevice::getLastError() { return lastError; }
int SimulatedLoopbackDevice::getCurrentBufferSizeSamples() { return currentBufferSize; }
double SimulatedLoopbackDevice::getCurrentSampleRate() { return currentSampleRate; }
int SimulatedLoopbackDevice::getCurrentBitDepth() { return settings.bitDepth; }
juce::BigInteger SimulatedLoopbackDevice::getActiveOutputChannels() const { return activeOutputs; }
juce::BigInteger SimulatedLoopbackDevice::getActiveInputChannels() const { return activeInputs; }
// A negative setting reports a default instead: the loop delay for the output, and one buffer for
// the input, which matches the extra buffer processBlock inserts.
int SimulatedLoopbackDevice::getOutputLatencyInSamples()
{
    const int reported = settings.outputLatencySamples;
    return reported >= 0 ? reported : settings.loopDelaySamples;
}

int SimulatedLoopbackDevice::getInputLatencyInSamples()
{
    const int reported = settings.inputLatencySamples;
    return reported >= 0 ? reported : currentBufferSize;
}

// The simulated loop never drops a block.
int SimulatedLoopbackDevice::getXRunCount() const noexcept { return 0; }

//==============================================================================
void SimulatedLoopbackDevice::run()
{
    double nextBlockDueMs = juce::Time::getMillisecondCounterHiRes();

    // While beforeBlock returns false or no callback is installed, the thread waits in 1 ms steps
    // and the sample clock does not advance.
    while (! threadShouldExit())
    {
        if (! beforeBlock() || ! isPlaying())
        {
            wait (1);
            continue;
        }

        processBlock();
        waitForNextBlock (nextBlockDueMs);
    }
}

void SimulatedLoopbackDevice::processBlock()
{
    const int numSamples = currentBufferSize;
    const auto clock = sampleClock.load();
    const int delay = settings.loopDelaySamples;
    const float gain = settings.invertPolarity ? -settings.loopGain : settings.loopGain;
    const float rms = settings.noiseRms;

    for (int i = 0; i < inputIndexes.size(); ++i)
    {
        const int physical = inputIndexes.getUnchecked (i);
        const bool looped = activeOutputs[physical];
        // The channel index is clamped only to stay inside the history. Whenever the clamp changes
        // it, that input's output is not active, so looped is false and the history is not read.
        const float* history = loopHistory.getReadPointer (juce::jmin (physical, loopHistory.getNumChannels() - 1));
        float* input = inputBlock.getWritePointer (i);

        for (int s = 0; s < numSamples; ++s)
        {
            // One buffer passes before an output sample can reach an input.
            const auto source = clock + s - numSamples - delay;
            // The source is negative during the first buffer plus the delay, and those samples
            // return silence instead of unwritten history. A negative gain inverts the loop's
            // polarity.
            const float returned = looped && source >= 0 ? history[source & historyMask] * gain : 0.0f;
            input[s] = returned + nextNoise (rms);
        }
    }

    prepareInputs (inputBlock, clock);

    {
        const juce::ScopedLock sl (callbackLock);

        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inputPointers.getRawDataPointer(),
                                                        inputPointers.size(),
                                                        outputPointers.getRawDataPointer(),
                                                        outputPointers.size(),
                                                        numSamples,
                                                        {});
    }

    for (int i = 0; i < outputIndexes.size(); ++i)
    {
        // Each output is stored at the same clock positions as the inputs of its block, so a
        // sample written at clock t comes back in the input at t plus one buffer plus the delay.
        float* history = loopHistory.getWritePointer (outputIndexes.getUnchecked (i));
        const float* output = outputBlock.getReadPointer (i);

        for (int s = 0; s < numSamples; ++s)
            history[(clock + s) & historyMask] = output[s];
    }

    sampleClock = clock + numSamples;
}

// The deadline is carried across calls and advanced by exact block durations, so rounding each
// wait up to whole milliseconds does not add up over many blocks.
void SimulatedLoopbackDevice::waitForNextBlock (double& nextBlockDueMs)
{
    const double nowMs = juce::Time::getMillisecondCounterHiRes();

    // After a pause, or in the fast pace, the clock starts again from now instead of catching up.
    if (! settings.realTimePace || nextBlockDueMs < nowMs - longestCatchUpMs)
        nextBlockDueMs = nowMs;

    if (! settings.realTimePace)
        return;

    // Example: 480 samples at 48000 Hz move the deadline by 10 ms per block.
    nextBlockDueMs += 1000.0 * currentBufferSize / currentSampleRate;

    if (nextBlockDueMs > nowMs)
        wait ((int) std::ceil (nextBlockDueMs - nowMs));
}

float SimulatedLoopbackDevice::nextNoise (float rms)
{
    // Uniform noise of the given RMS spans plus and minus the RMS times the square root of 3.
    return rms > 0.0f ? (noise.nextFloat() * 2.0f - 1.0f) * rms * 1.7320508f : 0.0f;
}
