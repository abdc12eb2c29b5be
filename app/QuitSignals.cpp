#include "app/QuitSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
// The handler can reach only what is global; one QuitSignals object lives at a time.
std::atomic<int> signalPipeWriteEnd { -1 };
std::atomic<int> watchdogPipeWriteEnd { -1 };

/** A pipe whose write end never blocks (the signal handler writes to it); the read end
    blocks unless asked not to. Returns false when there is none. */
bool makePipe (int ends[2], bool nonBlockingRead)
{
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return false;

    ::fcntl (ends[1], F_SETFL, O_NONBLOCK);

    if (nonBlockingRead)
        ::fcntl (ends[0], F_SETFL, O_NONBLOCK);

    return true;
}

// The signals that ask the program to quit.
constexpr int quitSignalNumbers[] = { SIGINT, SIGTERM, SIGHUP };

sigset_t quitSignalSet()
{
    sigset_t signals;
    sigemptyset (&signals);

    for (const auto signalNumber : quitSignalNumbers)
        sigaddset (&signals, signalNumber);

    return signals;
}

void writeByte (const std::atomic<int>& writeEnd)
{
    const char byte = 'q';

    // A full pipe already holds a request, so a write that fails loses nothing.
    if (const int end = writeEnd.load(); end >= 0)
    {
        [[maybe_unused]] const auto written = ::write (end, &byte, 1);
    }
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> quitRequest, std::function<void()> lastResortToRun, int quitBeginTimeoutMs)
    : requestQuit (std::move (quitRequest)),
      lastResort (std::move (lastResortToRun)),
      quitBeginTimeout (quitBeginTimeoutMs)
{
    int ends[2];
    int watchdogEnds[2];

    if (! makePipe (ends, true))
        return;

    if (! makePipe (watchdogEnds, false))
    {
        ::close (ends[0]);
        ::close (ends[1]);
        return;
    }

    hasMessageThreadClock = ::pthread_getcpuclockid (::pthread_self(), &messageThreadClock) == 0;
    readEnd = ends[0];
    signalPipeWriteEnd = ends[1];
    watchdogReadEnd = watchdogEnds[0];
    watchdogPipeWriteEnd = watchdogEnds[1];

    juce::LinuxEventLoop::registerFdCallback (
        readEnd, [this] (int)
        { readPendingSignals(); },
        POLLIN);

    watchdog = std::thread ([this]
                            { watchForAStuckQuit(); });

    struct sigaction action
    {
    };
    action.sa_handler = handleSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGINT, &action, &previousInterruptAction);
    ::sigaction (SIGTERM, &action, &previousTerminateAction);
    ::sigaction (SIGHUP, &action, &previousHangUpAction);

    // A signal held back while the program started reaches the handler now.
    const auto signals = quitSignalSet();
    ::pthread_sigmask (SIG_UNBLOCK, &signals, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    ::sigaction (SIGINT, &previousInterruptAction, nullptr);
    ::sigaction (SIGTERM, &previousTerminateAction, nullptr);
    ::sigaction (SIGHUP, &previousHangUpAction, nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (signalPipeWriteEnd.exchange (-1));
    ::close (readEnd);

    // A closed pipe ends the watchdog's wait for a signal, the event its wait for the quit.
    ::close (watchdogPipeWriteEnd.exchange (-1));
    endWatchdogWait();
    watchdog.join();
    ::close (watchdogReadEnd);
}

void QuitSignals::holdUntilHandled()
{
    const auto signals = quitSignalSet();
    ::pthread_sigmask (SIG_BLOCK, &signals, nullptr);
}

void QuitSignals::ignoreFromNowOn()
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);

    for (const auto signalNumber : quitSignalNumbers)
        ::sigaction (signalNumber, &ignore, nullptr);
}

bool QuitSignals::beginQuit()
{
    auto expected = Closer::none;
    const bool quitCloses = closer.compare_exchange_strong (expected, Closer::quit) || expected == Closer::quit;
    endWatchdogWait();
    return quitCloses;
}

void QuitSignals::handleSignal (int)
{
    const int savedErrno = errno;
    writeByte (signalPipeWriteEnd);
    writeByte (watchdogPipeWriteEnd);
    errno = savedErrno;
}

void QuitSignals::readPendingSignals()
{
    char bytes[64];
    bool received = false;

    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
        received = true;

    if (received && requestQuit != nullptr)
        requestQuit();
}

void QuitSignals::watchForAStuckQuit()
{
    char byte = 0;
    ssize_t bytesRead = 0;

    do
        bytesRead = ::read (watchdogReadEnd, &byte, 1);
    while (bytesRead < 0 && errno == EINTR);

    // No signal came before this object went.
    if (bytesRead <= 0)
        return;

    // A thread stuck in a call that never returns sleeps; one busy with work uses the
    // processor, if only a share of it on a machine whose every core is busy.
    const auto busyTimeNs = (juce::int64) quitBeginTimeout * 1000000 / 20;

    for (auto timeBefore = messageThreadTime();;)
    {
        {
            std::unique_lock<std::mutex> guard (quitLock);

            if (quitChanged.wait_for (guard, std::chrono::milliseconds (quitBeginTimeout), [this]
                                      { return quitHasBegun; }))
                return;
        }

        const auto timeNow = messageThreadTime();

        if (timeNow - timeBefore < busyTimeNs)
            break;

        timeBefore = timeNow;
    }

    auto expected = Closer::none;
    if (closer.compare_exchange_strong (expected, Closer::lastResort) && lastResort != nullptr)
        lastResort();
}

void QuitSignals::endWatchdogWait()
{
    {
        const std::lock_guard<std::mutex> guard (quitLock);
        quitHasBegun = true;
    }

    quitChanged.notify_all();
}

juce::int64 QuitSignals::messageThreadTime() const
{
    timespec time {};

    if (! hasMessageThreadClock || ::clock_gettime (messageThreadClock, &time) != 0)
        return 0;

    return (juce::int64) time.tv_sec * 1000000000 + time.tv_nsec;
}
