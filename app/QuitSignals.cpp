#include "app/QuitSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
// The handler can reach only what is global; one QuitSignals object lives at a time.
std::atomic<int> signalPipeWriteEnd { -1 };
} // namespace

QuitSignals::QuitSignals (std::function<void()> quitRequest) : requestQuit (std::move (quitRequest))
{
    int ends[2];

    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    signalPipeWriteEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (
        readEnd, [this] (int)
        { readPendingSignals(); },
        POLLIN);

    struct sigaction action
    {
    };
    action.sa_handler = handleSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGINT, &action, &previousInterruptAction);
    ::sigaction (SIGTERM, &action, &previousTerminateAction);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;

    ::sigaction (SIGINT, &previousInterruptAction, nullptr);
    ::sigaction (SIGTERM, &previousTerminateAction, nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (signalPipeWriteEnd.exchange (-1));
    ::close (readEnd);
}

void QuitSignals::handleSignal (int)
{
    const int savedErrno = errno;
    const char byte = 'q';

    // A full pipe already holds a request, so a write that fails loses nothing.
    if (const int writeEnd = signalPipeWriteEnd.load(); writeEnd >= 0)
    {
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
    }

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
