#include "support/ChildProcesses.h"

#include "core/DefaultSignalState.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ChildProcesses
{
pid_t start (const juce::StringArray& arguments, const juce::File& outputFile, const juce::File& errorFile)
{
    // The child is killed when this process ends, however it ends (a crash, a time-out's
    // kill, an exit from inside JUCE), so no program or server of a test outlives it.
    std::vector<std::string> strings { "setpriv", "--pdeathsig", "KILL", "--" };
    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto pathOf = [] (const juce::File& file)
    { return file == juce::File() ? std::string ("/dev/null") : file.getFullPathName().toStdString(); };
    const auto outputPath = pathOf (outputFile);
    const auto errorPath = pathOf (errorFile);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errorFile != juce::File() && errorFile == outputFile)
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // The child starts with every signal's default action and none held back, as from a
    // desktop, however the test program itself was started (a script's background job
    // ignores SIGINT, which the program would then keep ignoring).
    const DefaultSignalState attributes (DefaultSignalState::Session::inherited);

    pid_t pid = -1;
    const int error = posix_spawnp (&pid, argv[0], &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    return error == 0 ? pid : -1;
}

int waitForExit (pid_t pid, int timeoutMs)
{
    if (pid <= 0)
        return -1;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        int status = 0;
        const auto ended = ::waitpid (pid, &status, WNOHANG);

        if (ended == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

        if (ended < 0 || juce::Time::getMillisecondCounter() >= deadline)
            return -1;

        juce::Thread::sleep (5);
    }
}

bool hasEnded (pid_t pid)
{
    siginfo_t info {};
    return ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

int run (const juce::StringArray& arguments, int timeoutMs)
{
    const auto pid = start (arguments);
    const int exitCode = waitForExit (pid, timeoutMs);

    if (exitCode < 0)
        stop (pid, 1000);

    return exitCode;
}

juce::String runAndRead (const juce::StringArray& arguments, int timeoutMs)
{
    const juce::TemporaryFile output;
    const auto pid = start (arguments, output.getFile());
    const int exitCode = waitForExit (pid, timeoutMs);

    if (exitCode != 0)
    {
        stop (pid, 1000);
        return {};
    }

    return output.getFile().loadFileAsString();
}

void stop (pid_t pid, int timeoutMs)
{
    if (pid <= 0)
        return;

    ::kill (pid, SIGTERM);

    if (waitForExit (pid, timeoutMs) < 0)
    {
        ::kill (pid, SIGKILL);
        waitForExit (pid, 2000);
    }
}
} // namespace ChildProcesses
