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

    for (auto* name : { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS" })
    {
        auto options = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable (name, {}), ":", {});
        options.removeEmptyStrings();

        for (auto& option : options)
        {
            if (option.startsWith ("suppressions="))
            {
                const juce::File original (option.fromFirstOccurrenceOf ("=", false, false));
                const auto copy = folder.getChildFile (juce::String (name) + "-" + original.getFileName());
                original.copyFileTo (copy);
                option = "suppressions=" + copy.getFullPathName();
            }
        }

        if (! options.isEmpty())
            assignments.add (juce::String (name) + "=" + options.joinIntoString (":"));
    }

    return assignments;
}
} // namespace

testing::AssertionResult runThisTestAsNobody()
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();

    // The build folder may lie where nobody may enter: the copy lies in a folder of its own.
    const auto folder = TestEnvironment::getHome().getChildFile ("unprivileged");
    const auto program = folder.getChildFile ("test-program");
    const auto output = TestEnvironment::getHome().getChildFile ("unprivileged-output.txt");

    if (! folder.createDirectory() || ! juce::File::getSpecialLocation (juce::File::currentExecutableFile).copyFileTo (program))
        return testing::AssertionFailure() << "could not copy the test program to " << folder.getFullPathName();

    for (const auto& f : { TestEnvironment::getHome(), folder, program })
        f.setExecutePermission (true);

    // Without a display: the run reads and writes files only.
    juce::StringArray command { "setpriv", "--reuid=" + juce::String (nobodyId), "--regid=" + juce::String (nobodyId), "--clear-groups", "env", "-u", "DISPLAY" };
    command.addArray (sanitizerOptionsFor (folder));
    command.add (program.getFullPathName());
    command.add (juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name());

    const auto pid = ChildProcesses::start (command, output, true);
    const auto exitCode = ChildProcesses::waitForExit (pid, runTimeoutMs);

    if (exitCode < 0)
        ChildProcesses::stop (pid, 1000);

    if (exitCode != 0)
        return testing::AssertionFailure() << "the run as nobody ended with " << exitCode << ":\n"
                                           << output.loadFileAsString();

    return testing::AssertionSuccess();
}
