#include "core/DesktopOpener.h"

#include "core/DefaultSignalState.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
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

    const DefaultSignalState attributes (DefaultSignalState::Session::ownSession);
    pid_t child = -1;

    if (const int error = ::posix_spawnp (&child, opener.c_str(), nullptr, attributes.get(), arguments, environ); error != 0)
        return juce::Result::fail ("could not start xdg-open: " + juce::String (std::strerror (error)));

    reapWhenItEnds (child);
    return juce::Result::ok();
}
