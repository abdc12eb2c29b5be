/*
 * Waits, through TestEnvironment::waitUntil, until JUCE's timer thread has not gone to sleep again
 * for the quiet time. Each poll reads the thread's voluntary switch count, and any change to it
 * starts the quiet time over.
 */
#include "support/TimerThreadSleep.h"

#include "support/TestEnvironment.h"

namespace
{
/** How often the thread named "JUCE Timer" of this process went to sleep of its own accord;
    0 while JUCE has not started it. */
juce::int64 timerThreadSleeps()
{
    // Each directory under /proc/self/task is one thread and its comm file holds the thread's
    // name; the first thread with that name is the one read.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
            continue;

        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }

    return 0;
}
} // namespace

testing::AssertionResult TimerThreadSleep::waitForQuiet (const juce::String& whatShouldBeIdle, int quietMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();
    const auto firstCount = timerThreadSleeps();
    auto lastCount = firstCount;
    auto lastWakeUp = start;

    auto quiet = TestEnvironment::waitUntil (
        "JUCE's timer thread to sleep for " + juce::String (quietMilliseconds) + " ms in a row with " + whatShouldBeIdle, [&]
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (const auto count = timerThreadSleeps(); count != lastCount)
            {
                lastCount = count;
                lastWakeUp = now;
            }

            // If the count last changed at 1200 ms and it is now 1750, then 550 ≥ 500 and the wait
            // ends; the counters are unsigned, so the subtraction stays right when the counter
            // wraps.
            return now - lastWakeUp >= (juce::uint32) quietMilliseconds; });

    if (! quiet)
        return quiet << " (it woke " << lastCount - firstCount << " times in "
                     << (juce::int64) (juce::Time::getMillisecondCounter() - start) << " ms)";

    return quiet;
}
