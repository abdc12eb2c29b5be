#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/types.h>

/** Turns SIGINT, SIGTERM and SIGHUP into the program's ordinary quit request.

    A signal handler may do almost nothing, so it only writes a byte into two pipes. The
    message loop watches one and makes the request on the message thread, at once, even
    while it sleeps waiting for events. A watchdog thread watches the other: should the
    quit not begin (beginQuit()) while the message thread sits still for the given time
    (see ThreadActivity), because it is stuck inside a driver call that hangs, it runs the
    last resort on its own thread. A message thread that runs, or waits for a processor on
    a busy machine, is busy with work that ends, and the watchdog waits for it.
    While this object lives it replaces the handlers that were there before, and it puts
    them back when it goes. A signal that was ignored when it came is left ignored: the
    one who started the program chose so (nohup ignores SIGHUP, a script's background job
    SIGINT).

    The program holds the three signals back from its first moment (holdUntilHandled()),
    so one that comes while it starts waits for this object instead of ending the program
    by the signal's default action.
*/
class QuitSignals final
{
public:
    /** Installs the handlers; made on the message thread, which the watchdog follows. The request runs on the message thread, the last resort on the
        watchdog's thread. */
    QuitSignals (std::function<void()> quitRequest, std::function<void()> lastResortToRun, int quitBeginTimeoutMs);
    ~QuitSignals();

    /** Holds SIGINT, SIGTERM and SIGHUP back from the calling thread and from every thread
        that it starts from now on, until a QuitSignals object takes them; meanwhile a signal
        waits. Notes which of them are ignored, to leave them so. Called first thing in the
        process, before any other thread exists and before JUCE catches SIGINT. */
    static void holdUntilHandled();

    /** The three signals do nothing from now on: once the program's shutdown is over, a
        quit has nothing left to do, and the program ends as it would have anyway. */
    static void ignoreFromNowOn();

    /** The quit calls this as it begins. Returns true when the last resort will never
        run, false when it already runs (and the quit must leave everything to it). */
    bool beginQuit();

private:
    enum class Closer
    {
        none,
        quit,
        lastResort
    };

    static void handleSignal (int signalNumber);
    void readPendingSignals();
    void watchForAStuckQuit();
    /** Ends the watchdog's wait: the quit began, or this object goes. */
    void endWatchdogWait();

    std::function<void()> requestQuit;
    std::function<void()> lastResort;
    const int quitBeginTimeout;
    const pid_t messageThreadId;
    int readEnd = -1;
    int watchdogReadEnd = -1;
    std::atomic<Closer> closer { Closer::none };
    std::mutex quitLock;
    std::condition_variable quitChanged;
    bool quitHasBegun = false;
    std::thread watchdog;
    /** The actions that were there before, for each of the quit signals. */
    struct sigaction previousActions[3] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuitSignals)
};
