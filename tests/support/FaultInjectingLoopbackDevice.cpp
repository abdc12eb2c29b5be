/*
 * Adds faults to the simulated loopback device. Test threads set them through atomic switches, and
 * the device thread carries them out in beforeBlock ahead of each block: restart and error notices
 * to the started callback, stop, loss, and a hold at a sample-clock position. prepareInputs also
 * overwrites one chosen sample with NaN on every channel. After a loss the device reports itself
 * closed until open is called again.
 */
#include "support/FaultInjectingLoopbackDevice.h"

#include <limits>

FaultInjectingLoopbackDevice::FaultInjectingLoopbackDevice (const juce::String& deviceTypeName, const Settings& initialSettings)
    : SimulatedLoopbackDevice (deviceTypeName, initialSettings),
      holdAtOpen (initialSettings.holdAtSample),
      nonFiniteInputSample (initialSettings.nonFiniteInputSample)
{
}

FaultInjectingLoopbackDevice::~FaultInjectingLoopbackDevice()
{
    // The device thread asks this object before every block: it must end while this is whole.
    close();
}

juce::String FaultInjectingLoopbackDevice::open (const juce::BigInteger& inputChannels,
                                                 const juce::BigInteger& outputChannels,
                                                 double sampleRate,
                                                 int bufferSizeSamples)
{
    // The hold is in place before the device thread starts, so not one block slips past it.
    close();
    // Each open re-arms the hold from the settings and clears an earlier loss, so a lost device
    // can play again.
    holdSample = holdAtOpen;
    lost = false;
    return SimulatedLoopbackDevice::open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);
}

int FaultInjectingLoopbackDevice::getXRunCount() const noexcept { return xRuns; }
bool FaultInjectingLoopbackDevice::isOpen() { return ! lost && SimulatedLoopbackDevice::isOpen(); }

//==============================================================================
void FaultInjectingLoopbackDevice::addXRuns (int count) { xRuns += count; }

void FaultInjectingLoopbackDevice::requestRestart() { restartRequested = true; }
void FaultInjectingLoopbackDevice::requestStop() { stopRequested = true; }
void FaultInjectingLoopbackDevice::requestLoss() { lossRequested = true; }

void FaultInjectingLoopbackDevice::requestError (const juce::String& message)
{
    {
        const juce::ScopedLock sl (requestLock);
        // The lock guards the string, which no atomic can carry; the flag is raised only after the
        // message is stored, so the device thread finds the message whenever it sees the flag.
        requestedError = message;
    }

    errorRequested = true;
}

void FaultInjectingLoopbackDevice::holdAtSample (juce::int64 sample) { holdSample = sample; }

bool FaultInjectingLoopbackDevice::isHeld() const noexcept
{
    const auto hold = holdSample.load();
    // waitingAtHold is set only while the device is playing, so a stopped device past its hold
    // point does not count as held.
    return waitingAtHold && hold >= 0 && getSampleClock() >= hold;
}

//==============================================================================
bool FaultInjectingLoopbackDevice::beforeBlock()
{
    handleRequests();

    const auto hold = holdSample.load();
    // For example, with a hold at 1024 and the clock at 1024 this returns false and the block is
    // withheld; a negative hold never holds.
    const bool held = hold >= 0 && getSampleClock() >= hold;
    waitingAtHold = held && isPlaying();
    return ! held;
}

void FaultInjectingLoopbackDevice::prepareInputs (juce::AudioBuffer<float>& inputs, juce::int64 firstSample)
{
    // firstSample is the clock value of the buffer's first sample: with NaN set for 1000 and a
    // block starting at 960, offset 40 is overwritten; blocks that do not contain sample 1000 are
    // untouched.
    const auto offset = nonFiniteInputSample - firstSample;

    if (nonFiniteInputSample < 0 || offset < 0 || offset >= inputs.getNumSamples())
        return;

    for (int channel = 0; channel < inputs.getNumChannels(); ++channel)
        inputs.setSample (channel, (int) offset, std::numeric_limits<float>::quiet_NaN());
}

void FaultInjectingLoopbackDevice::handleRequests()
{
    // exchange clears each flag as it reads it, so every request is carried out once, before the
    // next block after it was set.
    if (restartRequested.exchange (false))
        withStartedCallback ([this] (juce::AudioIODeviceCallback& started)
                             { started.audioDeviceAboutToStart (this); });

    if (errorRequested.exchange (false))
    {
        juce::String message;

        {
            const juce::ScopedLock sl (requestLock);
            message = requestedError;
        }

        withStartedCallback ([&message] (juce::AudioIODeviceCallback& started)
                             { started.audioDeviceError (message); });
    }

    if (stopRequested.exchange (false))
        stop();

    if (lossRequested.exchange (false))
    {
        lost = true;
        stop();
    }
}
