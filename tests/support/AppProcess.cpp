#include "support/AppProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

AppProcess::AppProcess (const juce::File& homeFolder)
    : home (homeFolder), outputFile (homeFolder.getChildFile ("tamberlo-output.txt"))
{
    home.createDirectory();
}

AppProcess::~AppProcess()
{
    if (isRunning())
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

bool AppProcess::start()
{
    juce::StringArray environment;

    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        const juce::String entry (*variable);

        if (! entry.startsWith ("HOME=") && ! entry.startsWith ("XDG_CONFIG_HOME="))
            environment.add (entry);
    }

    environment.add ("HOME=" + home.getFullPathName());
    environment.add ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName());

    std::vector<std::string> environmentStrings;
    for (const auto& entry : environment)
        environmentStrings.push_back (entry.toStdString());

    std::vector<char*> environmentPointers;
    for (auto& entry : environmentStrings)
        environmentPointers.push_back (entry.data());
    environmentPointers.push_back (nullptr);

    std::string program = TAMBERLO_APP_PATH;
    std::string output = outputFile.getFullPathName().toStdString();
    char* arguments[] = { program.data(), nullptr };

    pid = ::fork();

    if (pid == 0)
    {
        const auto fd = ::open (output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2 (fd, STDOUT_FILENO);
        ::dup2 (fd, STDERR_FILENO);
        ::execve (program.c_str(), arguments, environmentPointers.data());
        ::_exit (127);
    }

    return pid > 0;
}

void AppProcess::requestQuit()
{
    if (pid > 0)
        ::kill (pid, SIGINT);
}

bool AppProcess::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;
    const auto result = ::waitpid (pid, &status, WNOHANG);

    if (result == 0)
        return true;

    if (result == pid)
        exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;

    pid = -1;
    return false;
}

int AppProcess::waitForExit (int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            pid = -1;
            return -1;
        }

        juce::Thread::sleep (10);
    }

    return exitStatus;
}

juce::String AppProcess::getOutput() const { return outputFile.loadFileAsString(); }

juce::File AppProcess::getDataFolder() const { return home.getChildFile (".config/Tamberlo"); }
juce::File AppProcess::getDebugLog() const { return getDataFolder().getChildFile ("Tamberlo application log.txt"); }
juce::File AppProcess::getSettingsFile() const { return getDataFolder().getChildFile ("Tamberlo.settings"); }
