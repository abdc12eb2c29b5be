#include "core/DefaultApplication.h"

#include <sys/wait.h>
#include <unistd.h>

bool openWithDefaultApplication (const juce::File& fileOrFolder)
{
    std::string opener = "xdg-open";
    std::string path = fileOrFolder.getFullPathName().toStdString();
    char* arguments[] = { opener.data(), path.data(), nullptr };

    // The opener runs in a grandchild, so it outlives nothing of ours and leaves no zombie.
    const auto child = ::fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        ::setsid();

        if (::fork() == 0)
        {
            ::execvp (opener.c_str(), arguments);
            ::_exit (127);
        }

        ::_exit (0);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
