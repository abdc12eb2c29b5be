#include "core/DesktopOpener.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Reads the errno that a failed exec reports through the pipe; 0 when the pipe closed
    empty, which means the exec succeeded. */
int readExecError (int fd)
{
    int error = 0;

    for (;;)
    {
        const auto n = ::read (fd, &error, sizeof (error));

        if (n < 0 && errno == EINTR)
            continue;

        return n == (ssize_t) sizeof (error) ? error : 0;
    }
}
} // namespace

juce::Result openWithDefaultApplication (const juce::File& fileOrFolder)
{
    std::string opener = "xdg-open";
    std::string path = fileOrFolder.getFullPathName().toStdString();
    char* arguments[] = { opener.data(), path.data(), nullptr };

    // The exec's outcome comes back through a pipe that closes on a successful exec.
    int execPipe[2];

    if (::pipe2 (execPipe, O_CLOEXEC) != 0)
        return juce::Result::fail ("could not start xdg-open: " + juce::String (std::strerror (errno)));

    // The opener runs in a grandchild, so it outlives nothing of ours and leaves no zombie.
    const auto child = ::fork();

    if (child < 0)
    {
        const int error = errno;
        ::close (execPipe[0]);
        ::close (execPipe[1]);
        return juce::Result::fail ("could not start xdg-open: " + juce::String (std::strerror (error)));
    }

    if (child == 0)
    {
        ::setsid();

        const auto grandchild = ::fork();

        if (grandchild == 0)
        {
            ::execvp (opener.c_str(), arguments);
            const int error = errno;
            [[maybe_unused]] const auto written = ::write (execPipe[1], &error, sizeof (error));
            ::_exit (127);
        }

        ::_exit (grandchild > 0 ? 0 : 1);
    }

    ::close (execPipe[1]);
    int status = 0;
    ::waitpid (child, &status, 0);
    const int execError = readExecError (execPipe[0]);
    ::close (execPipe[0]);

    if (execError != 0)
        return juce::Result::fail ("could not start xdg-open: " + juce::String (std::strerror (execError)));

    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return juce::Result::fail ("could not start xdg-open");

    return juce::Result::ok();
}
