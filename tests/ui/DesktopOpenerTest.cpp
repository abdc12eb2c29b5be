#include "core/DesktopOpener.h"
#include "support/TestEnvironment.h"
#include "ui/AboutComponent.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <unistd.h>

namespace
{
/** A stand-in for xdg-open on PATH that writes down, for each start, its argument, its
    process id and its parent's, and the signals it ignores and holds back. */
class RecordingOpener final
{
public:
    RecordingOpener()
    {
        const auto bin = TestEnvironment::getHome().getChildFile ("recording-bin");
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n"
                                "{ printf 'argument %s\\npid %s\\nparent %s\\n' \"$1\" \"$$\" \"$PPID\"; grep -E '^Sig(Ign|Blk):' /proc/$$/status; } > '"
                                    + record.getFullPathName() + ".part'\n"
                                    + "mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                false,
                                false,
                                "\n");
        script.setExecutePermission (true);
        record.deleteFile();
        ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~RecordingOpener() { ::setenv ("PATH", previousPath.toRawUTF8(), 1); }

    /** What the opener wrote, by name ("argument", "pid", "parent", "SigIgn:", "SigBlk:"). */
    juce::StringPairArray waitForRecord() const
    {
        EXPECT_TRUE (TestEnvironment::waitUntil ("the opener's record", [this]
                                                 { return record.existsAsFile(); }));
        juce::StringPairArray values;

        for (const auto& line : juce::StringArray::fromLines (record.loadFileAsString()))
        {
            const auto name = line.initialSectionNotContaining (" \t");

            if (name.isNotEmpty())
                values.set (name, line.substring (name.length()).trim());
        }

        return values;
    }

private:
    const juce::String previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    juce::File record = TestEnvironment::getHome().getChildFile ("opener-record.txt");
};

/** The signals of a /proc mask that belong to the program, without those that the C library
    keeps for itself below SIGRTMIN (it leaves them ignored in a spawned child, and sets them
    up itself where it needs them). */
juce::uint64 signalsOfTheProgram (const juce::String& hexMask)
{
    auto mask = (juce::uint64) hexMask.getHexValue64();

    for (int signalNumber = 32; signalNumber < SIGRTMIN; ++signalNumber)
        mask &= ~((juce::uint64) 1 << (signalNumber - 1));

    return mask;
}

/** True while the process is a child of this one that nothing has reaped. */
bool isUnreapedChildOfOurs (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), false);
    return fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid();
}

/** The program's own signal state while it opens: SIGPIPE ignored (see LostDisplay) and a
    signal held back on the opening thread. */
class ProgramSignalState final
{
public:
    ProgramSignalState()
    {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        ::sigaction (SIGPIPE, &ignore, &previousPipeAction);

        sigset_t held;
        sigemptyset (&held);
        sigaddset (&held, SIGUSR1);
        ::pthread_sigmask (SIG_BLOCK, &held, &previousMask);
    }

    ~ProgramSignalState()
    {
        ::pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
        ::sigaction (SIGPIPE, &previousPipeAction, nullptr);
    }

private:
    struct sigaction previousPipeAction
    {
    };
    sigset_t previousMask {};
};

struct OpenCase
{
    const char* name;
    juce::String expectedArgument;
    std::function<void()> open;
};
} // namespace

// Whatever the program ignores or holds back, what it opens starts with every signal's
// default action and none held back, gets the path or address as its one argument, and is
// reaped once it ends: the files and folders that the log tab opens, and the About tab's link.
TEST (DesktopOpener, TheOpenerStartsWithDefaultSignalsAndIsReaped)
{
    const auto file = TestEnvironment::getHome().getChildFile ("results file.csv");
    ASSERT_TRUE (file.create());
    AboutComponent about;

    const OpenCase cases[] = {
        { "a file", file.getFullPathName(), [&]
          { EXPECT_TRUE (openWithDefaultApplication (file)); } },
        { "the About tab's link", AboutComponent::getWebsiteAddress(), [&]
          {
              for (auto* child : about.getChildren())
                  if (auto* link = dynamic_cast<juce::HyperlinkButton*> (child))
                      link->triggerClick();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const RecordingOpener opener;
        {
            const ProgramSignalState programState;
            c.open();
            ASSERT_TRUE (TestEnvironment::runPostedMessages());
        }

        const auto record = opener.waitForRecord();
        EXPECT_EQ (record["argument"], c.expectedArgument);
        EXPECT_EQ (signalsOfTheProgram (record["SigIgn:"]), 0u) << record["SigIgn:"];
        EXPECT_EQ (signalsOfTheProgram (record["SigBlk:"]), 0u) << record["SigBlk:"];

        const auto pid = record["pid"].getIntValue();
        const auto parent = record["parent"].getIntValue();
        ASSERT_GT (pid, 0);
        EXPECT_TRUE (TestEnvironment::waitUntil ("the opener, and what started it, reaped", [&]
                                                 { return ! isUnreapedChildOfOurs (pid) && ! isUnreapedChildOfOurs (parent); }));
    }
}
