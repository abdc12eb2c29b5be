#pragma once

#include "engine/SweepTester.h"
#include "support/EngineResults.h"
#include "support/FaultInjectingLoopbackDevice.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <optional>

/** A device manager with one simulated loopback device that the test can hold, step and
    make fail, the engine registered as its audio callback as the program does it, and
    the engine's log lines collected. */
class LoopbackRig final
{
public:
    /** What to open: the device's settings and the set-up asked of the device manager. */
    struct Setup
    {
        FaultInjectingLoopbackDevice::Settings settings = fastSettings();
        double sampleRate = 48000.0;
        int bufferSize = 256;
        juce::BigInteger inputs = 1;
        juce::BigInteger outputs = 1;
    };

    /** Default device settings, at the fast pace that tests use, held at the first sample. */
    static FaultInjectingLoopbackDevice::Settings fastSettings();

    LoopbackRig();
    ~LoopbackRig();

    /** Opens the device and registers the engine; returns the device manager's error text. */
    juce::String open (const Setup& setup);

    FaultInjectingLoopbackDevice& device();
    SweepTester& engine() { return *tester; }
    juce::AudioDeviceManager& manager() { return deviceManager; }
    LogCapture& log() { return logCapture; }

    /** Change messages the engine has sent so far. */
    int getNumResults() const noexcept { return results->count(); }
    /** Runs the message loop until the engine has sent more change messages than before,
        or the time-out passes. */
    testing::AssertionResult waitForResult (int numResultsBefore, int timeoutMs = TestEnvironment::defaultTimeoutMs);
    /** Waits until no result is on its way (see EngineResults::waitUntilQuiet). */
    testing::AssertionResult waitUntilQuiet() { return results->waitUntilQuiet(); }
    /** Starts a test and waits for its result; empty when none arrived in time. */
    std::optional<RtlResult> measure (int timeoutMs = TestEnvironment::defaultTimeoutMs);

    /** Holds the stream where it is now and waits until it stands. */
    testing::AssertionResult holdNow();
    /** Lets the stream run for the given number of samples and waits until it stands again. */
    testing::AssertionResult advance (int numSamples);

private:
    LogCapture logCapture;
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<SweepTester> tester;
    std::unique_ptr<EngineResults> results;
};
