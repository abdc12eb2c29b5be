#include "app/QuitSignals.h"

#include "app/ThreadActivity.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <unistd.h>

namespace
{
// The handler can reach only what is global; one QuitSignals object lives at a time.
std::atomic<int> signalPipeWriteEnd { -1 };
std::atomic<int> watchdogPipeWriteEnd { -1 };

// The quit signals that were ignored when the process started, noted before anything (JUCE
// catches SIGINT as it starts) could change their actions.
sigset_t ignoredAtStart {};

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

// How often the watchdog looks at the message thread while it waits for the quit.
constexpr std::chrono::milliseconds watchdogLookInterval { 50 };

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
      quitBeginTimeout (quitBeginTimeoutMs),
      messageThreadId (::gettid())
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

    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);

    for (size_t i = 0; i < std::size (quitSignalNumbers); ++i)
    {
        const auto signalNumber = quitSignalNumbers[i];
        ::sigaction (signalNumber, nullptr, &previousActions[i]);

        // The one who started the program chose to ignore it, and it stays ignored.
        if (previousActions[i].sa_handler == SIG_IGN || sigismember (&ignoredAtStart, signalNumber) == 1)
            previousActions[i] = ignore;

        ::sigaction (signalNumber, previousActions[i].sa_handler == SIG_IGN ? &ignore : &action, nullptr);
    }

    // A signal held back while the program started reaches the handler now.
    const auto signals = quitSignalSet();
    ::pthread_sigmask (SIG_UNBLOCK, &signals, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    for (size_t i = 0; i < std::size (quitSignalNumbers); ++i)
        ::sigaction (quitSignalNumbers[i], &previousActions[i], nullptr);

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

    sigemptyset (&ignoredAtStart);

    for (const auto signalNumber : quitSignalNumbers)
    {
        struct sigaction action
        {
        };

        if (::sigaction (signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            sigaddset (&ignoredAtStart, signalNumber);
    }
}

void QuitSignals::ignoreFromNowOn()
{
    // A handler that does nothing, not SIG_IGN: an ignored signal passes on to every program
    // started from now on, and a QuitSignals made later would take it for the choice of the
    // one who started the program.
    struct sigaction doNothing
    {
    };
    doNothing.sa_handler = [] (int) {};
    sigemptyset (&doNothing.sa_mask);
    doNothing.sa_flags = SA_RESTART;

    for (const auto signalNumber : quitSignalNumbers)
        ::sigaction (signalNumber, &doNothing, nullptr);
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

    // The message thread is stuck only when it neither runs nor waits for a processor: a
    // busy machine makes it slow, never still.
    ThreadActivity messageThread (messageThreadId);

    for (;;)
    {
        {
            std::unique_lock<std::mutex> guard (quitLock);

            if (quitChanged.wait_for (guard, watchdogLookInterval, [this]
                                      { return quitHasBegun; }))
                return;
        }

        if (messageThread.hasBeenStillFor (quitBeginTimeout))
            break;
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
