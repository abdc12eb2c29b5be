#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

/** JUCE's timer thread wakes for every timer of the program that is due: while it sleeps,
    no timer runs and the idle program costs the machine nothing. Its wake-ups are read from
    the kernel's count of the times it went to sleep. */
namespace TimerThreadSleep
{
/** Runs the message loop until the timer thread has slept for the quiet time in a row; the
    failure names what was awaited and how often the thread woke meanwhile. */
testing::AssertionResult waitForQuiet (const juce::String& whatShouldBeIdle, int quietMilliseconds = 500);
} // namespace TimerThreadSleep
