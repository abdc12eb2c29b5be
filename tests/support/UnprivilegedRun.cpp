/*
 * Runs a copy of the test program as uid and gid 65534 through setpriv, after copying it into a
 * folder under the test's HOME. The command starts with setpriv's arguments and, when any
 * sanitizer options are set, an env with those options rewritten to name suppression files copied
 * into the same folder. runThisTestAsNobody adds env -u DISPLAY, the copy and a filter for the
 * current test, waits for the child and fails with its output file when the exit code is not 0.
 */
#include "support/UnprivilegedRun.h"

#include "support/ChildProcesses.h"
#include "support/TestEnvironment.h"

namespace
{
constexpr int nobodyId = 65534;
constexpr int runTimeoutMs = 120000;

/** The sanitizers' options of this run, with their suppression files copied into the folder,
    where nobody may read them. */
juce::StringArray sanitizerOptionsFor (const juce::File& folder)
{
    juce::StringArray assignments;

    for (auto* name : { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
    {
        auto options = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable (name, {}), ":", {});
        // Empty pieces from a leading, trailing or doubled ':' are dropped before the options are
        // joined again.
        options.removeEmptyStrings();

        for (auto& option : options)
        {
            if (option.startsWith ("suppressions="))
            {
                const juce::File original (option.fromFirstOccurrenceOf ("=", false, false));
                // The variable's name goes in front of the copy's name so that two sanitizers'
                // files with the same name stay apart: ASAN_OPTIONS with suppressions=/x/s.txt
                // gives folder/ASAN_OPTIONS-s.txt.
                const auto copy = folder.getChildFile (juce::String (name) + "-" + original.getFileName());
                original.copyFileTo (copy);
                option = "suppressions=" + copy.getFullPathName();
            }
        }

        // An unset or empty variable adds no assignment.
        if (! options.isEmpty())
            assignments.add (juce::String (name) + "=" + options.joinIntoString (":"));
    }

    return assignments;
}
} // namespace

ProgramStart startACopyAsNobody (const juce::File& program)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("unprivileged");
    const auto copy = folder.getChildFile (program.getFileName());

    if (! folder.createDirectory() || ! program.copyFileTo (copy))
        return { {}, {} };

    // Each folder on the path and the copy itself must be executable to the user the run switches
    // to.
    for (const auto& f : { TestEnvironment::getHome(), folder, copy })
        f.setExecutePermission (true);

    ProgramStart start { { "setpriv", "--reuid=" + juce::String (nobodyId), "--regid=" + juce::String (nobodyId), "--clear-groups" }, copy };

    if (const auto options = sanitizerOptionsFor (folder); ! options.isEmpty())
    {
        start.commandPrefix.add ("env");
        start.commandPrefix.addArray (options);
    }

    return start;
}

testing::AssertionResult runThisTestAsNobody()
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const auto output = TestEnvironment::getHome().getChildFile ("unprivileged-output.txt");
    const auto start = startACopyAsNobody (juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    if (! start.program.existsAsFile())
        return testing::AssertionFailure() << "could not copy the test program into " << TestEnvironment::getHome().getFullPathName();

    // Without a display: the run reads and writes files only.
    auto command = start.commandPrefix;
    command.addArray ({ "env", "-u", "DISPLAY", start.program.getFullPathName() });
    command.add (juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name());

    const auto pid = ChildProcesses::start (command, output, output);
    const auto exitCode = ChildProcesses::waitForExit (pid, runTimeoutMs);

    // A negative result is taken as a child still running; it is stopped, with 1000 ms to end.
    if (exitCode < 0)
        ChildProcesses::stop (pid, 1000);

    // Any code other than 0, a negative one included, fails and carries the child's whole output
    // file.
    if (exitCode != 0)
        return testing::AssertionFailure() << "the run as nobody ended with " << exitCode << ":\n"
                                           << output.loadFileAsString();

    return testing::AssertionSuccess();
}
