#pragma once

#include "engine/SweepTester.h"

/** Reads what the engine keeps to itself: the signal of its latest start, what that test
    captured, and how far the capture has got. Read the signal and the capture while no
    test runs, or with the device held, as the audio thread writes the capture. */
class SweepTesterProbe final
{
public:
    explicit SweepTesterProbe (const SweepTester& engineToRead) : engine (engineToRead) {}

    const TestSignal& testSignal() const noexcept { return *engine.testSignal; }
    const juce::AudioBuffer<float>& capture() const noexcept { return *engine.captureBuffer; }
    /** Index of the next capture sample to write; -1 before the first device start. */
    int recordPosition() const noexcept { return engine.recordPosition.load (std::memory_order_acquire); }

private:
    const SweepTester& engine;

    JUCE_DECLARE_NON_COPYABLE (SweepTesterProbe)
};
