#include "app/ThreadActivity.h"

#include <unistd.h>

ThreadActivity::ThreadActivity (pid_t threadId)
    : taskFolder ("/proc/self/task/" + juce::String (threadId) + "/"),
      last (read()),
      lastMovedMs (juce::Time::getMillisecondCounterHiRes())
{
}

ThreadActivity ThreadActivity::ofCallingThread() { return ThreadActivity (::gettid()); }

bool ThreadActivity::hasBeenStillFor (int milliseconds)
{
    const auto now = read();
    const auto nowMs = juce::Time::getMillisecondCounterHiRes();

    if (now.readable && (now.runnable || now.ranNs != last.ranNs || now.waitedNs != last.waitedNs))
        lastMovedMs = nowMs;

    last = now;
    return nowMs - lastMovedMs >= milliseconds;
}

ThreadActivity::Reading ThreadActivity::read() const
{
    Reading reading;

    // "time on a processor, time waiting on a run queue, number of time slices"
    const auto times = juce::StringArray::fromTokens (juce::File (taskFolder + "schedstat").loadFileAsString(), false);

    // "tid (name) state ...": the name may hold blanks and parentheses, the state follows the last ")".
    const auto stat = juce::File (taskFolder + "stat").loadFileAsString();
    const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart();

    if (times.size() < 2 || state.isEmpty())
        return reading;

    reading.ranNs = (juce::uint64) times[0].getLargeIntValue();
    reading.waitedNs = (juce::uint64) times[1].getLargeIntValue();
    reading.runnable = state[0] == 'R';
    reading.readable = true;
    return reading;
}
