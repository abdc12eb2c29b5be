#include "core/DesktopOpener.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
/** Spawn attributes that give the child every signal's default action, an empty signal
    mask and a session of its own, apart from this program's terminal. */
class DefaultSignalState final
{
public:
    DefaultSignalState()
    {
        posix_spawnattr_init (&attributes);

        sigset_t all;
        sigfillset (&all);
        posix_spawnattr_setsigdefault (&attributes, &all);

        sigset_t none;
        sigemptyset (&none);
        posix_spawnattr_setsigmask (&attributes, &none);

        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    }

    ~DefaultSignalState() { posix_spawnattr_destroy (&attributes); }

    const posix_spawnattr_t* get() const noexcept { return &attributes; }

    DefaultSignalState (const DefaultSignalState&) = delete;
    DefaultSignalState& operator= (const DefaultSignalState&) = delete;

private:
    posix_spawnattr_t attributes {};
};

/** Waits for the child's end on a thread of its own, so that it leaves no zombie and the
    caller never waits for it. */
void reapWhenItEnds (pid_t child)
{
    std::thread ([child]
                 {
                     int status = 0;

                     while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
                     {
                     } })
        .detach();
}
} // namespace

juce::Result openWithDefaultApplication (const juce::File& fileOrFolder)
{
    return openWithDefaultApplication (fileOrFolder.getFullPathName());
}

juce::Result openWithDefaultApplication (const juce::String& pathOrAddress)
{
    std::string opener = "xdg-open";
    std::string argument = pathOrAddress.toStdString();
    char* arguments[] = { opener.data(), argument.data(), nullptr };

    const DefaultSignalState attributes;
    pid_t child = -1;

    if (const int error = ::posix_spawnp (&child, opener.c_str(), nullptr, attributes.get(), arguments, environ); error != 0)
        return juce::Result::fail ("could not start xdg-open: " + juce::String (std::strerror (error)));

    reapWhenItEnds (child);
    return juce::Result::ok();
}
