#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>

/** Turns SIGINT and SIGTERM into the program's ordinary quit request.

    A signal handler may do almost nothing, so it only writes a byte into a pipe; the
    message loop watches that pipe and makes the request on the message thread, at once,
    even while it sleeps waiting for events. While this object lives it replaces the
    handlers that were there before, and it puts them back when it goes.
*/
class QuitSignals final
{
public:
    /** Installs the handlers; the request runs on the message thread. */
    explicit QuitSignals (std::function<void()> quitRequest);
    ~QuitSignals();

private:
    static void handleSignal (int signalNumber);
    void readPendingSignals();

    std::function<void()> requestQuit;
    int readEnd = -1;
    struct sigaction previousInterruptAction
    {
    };
    struct sigaction previousTerminateAction
    {
    };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuitSignals)
};
