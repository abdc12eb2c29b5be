/*
 * Runs the application as a child process whose HOME and XDG_CONFIG_HOME point at a test folder,
 * so its logs and settings land there, with stdout and stderr sent together to one file in that
 * folder. pid holds the child while it may be running. It is set to -1 once isRunning or
 * waitForExit has reaped the child, and the exit code is kept in exitStatus, so later calls return
 * that code instead of waiting. Other helpers read the output file, the debug log and /proc while
 * the process lives.
 */
#include "support/AppProcess.h"

#include "support/ChildProcesses.h"
#include "support/X11Windows.h"

#include <csignal>

AppProcess::AppProcess (const juce::File& homeFolder)
    : home (homeFolder), outputFile (homeFolder.getChildFile ("tamberlo-output.txt"))
{
    // The folder must exist before the child's output file can be created in it.
    home.createDirectory();
}

AppProcess::~AppProcess()
{
    // A child that is still running is killed outright and reaped, with a wait of at most five
    // seconds.
    if (isRunning())
    {
        ::kill (pid, SIGKILL);
        ChildProcesses::waitForExit (pid, 5000);
    }
}

bool AppProcess::start (const juce::StringArray& commandPrefix, const juce::File& program)
{
    // env runs the program with this HOME.
    auto command = commandPrefix;
    command.addArray ({ "env",
                        "HOME=" + home.getFullPathName(),
                        "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
                        program.getFullPathName() });
    // Passing outputFile for both streams makes stderr a duplicate of stdout in the same file.
    pid = ChildProcesses::start (command, outputFile, outputFile);
    return pid > 0;
}

void AppProcess::requestQuit() { sendSignal (SIGINT); }

void AppProcess::sendSignal (int signalNumber)
{
    if (pid > 0)
        ::kill (pid, signalNumber);
}

bool AppProcess::isRunning()
{
    if (pid <= 0)
        return false;

    const auto exitCode = ChildProcesses::waitForExit (pid, 0);

    // A zero-time wait returns -1 both for a running child and for a failed waitpid; kill with
    // signal 0 tells them apart by checking that the process still exists.
    if (exitCode < 0 && ::kill (pid, 0) == 0)
        return true;

    // ChildProcesses reports a signal as 128 plus its number, so codes of 128 and above become -1,
    // and a failed wait's -1 stays -1.
    exitStatus = exitCode < 128 ? exitCode : -1;
    pid = -1;
    return false;
}

int AppProcess::waitForExit (int timeoutMilliseconds)
{
    if (pid <= 0)
        return exitStatus;

    const auto exitCode = ChildProcesses::waitForExit (pid, timeoutMilliseconds);

    // A child still running at the deadline is killed and reaped.
    if (exitCode < 0)
    {
        ::kill (pid, SIGKILL);
        ChildProcesses::waitForExit (pid, 5000);
    }

    // For example, exit code 3 stays 3, while a SIGKILL comes back as 137 and becomes -1.
    exitStatus = exitCode >= 0 && exitCode < 128 ? exitCode : -1;
    pid = -1;
    return exitStatus;
}

testing::AssertionResult AppProcess::waitForLogLine (const juce::String& text, int timeoutMilliseconds) const
{
    return TestEnvironment::waitUntil (
        "the line \"" + text + "\" in " + getDebugLog().getFullPathName(),
        [&]
        { return getDebugLog().loadFileAsString().contains (text); },
        timeoutMilliseconds);
}

bool AppProcess::hasThread (const juce::String& name) const
{
    if (pid <= 0)
        return false;

    const juce::File tasks ("/proc/" + juce::String (pid) + "/task");

    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trimEnd() == name.substring (0, 15))
            return true;

    return false;
}

std::optional<juce::Rectangle<int>> AppProcess::findShownWindow() const
{
    if (pid <= 0)
        return std::nullopt;

    return X11Windows::findShownWindowOf (pid);
}

juce::String AppProcess::getOutput() const { return outputFile.loadFileAsString(); }

juce::StringArray AppProcess::findProblemReports() const
{
    const auto output = getOutput();
    juce::StringArray reports;

    for (auto* report : { "AddressSanitizer", "LeakSanitizer", "runtime error", "JUCE Assertion failure", "Leaked objects" })
        if (output.contains (report))
            reports.add (report);

    return reports;
}

// This path follows from the XDG_CONFIG_HOME that start sets.
juce::File AppProcess::getDataFolder() const { return home.getChildFile (".config/Tamberlo"); }
juce::File AppProcess::getDebugLog() const { return getDataFolder().getChildFile ("Tamberlo application log.txt"); }
juce::File AppProcess::getSettingsFile() const { return getDataFolder().getChildFile ("Tamberlo.settings"); }
