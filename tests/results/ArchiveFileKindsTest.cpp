#include "ResultsTestSupport.h"
#include "results/LogTableData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct stat statusOf (const juce::File& file)
{
    struct stat status
    {
    };
    ::stat (file.getFullPathName().toRawUTF8(), &status);
    return status;
}

/** What stands in the archive's place, and how to see that it is still there unchanged. */
struct NonRegularCase
{
    const char* name;
    std::function<bool (const ScratchFolder&)> make;
    std::function<bool (const ScratchFolder&)> isUnchanged;
};

bool makeFifo (const juce::File& file) { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }

bool isFifo (const juce::File& file) { return S_ISFIFO (statusOf (file).st_mode); }
} // namespace

// A FIFO, a device, a folder, or a link to one of them, in the archive's place: nothing
// waits on it, nothing is written into or over it, and the reason is kept to be told.
TEST (ArchiveFileKinds, AnythingButARegularFileIsNeitherReadNorKeptNorReplaced)
{
    std::vector<NonRegularCase> cases {
        { "a FIFO",
          [] (const ScratchFolder& f)
          { return makeFifo (f.archive()); },
          [] (const ScratchFolder& f)
          { return isFifo (f.archive()); } },
        { "a link to a FIFO",
          [] (const ScratchFolder& f)
          { return makeFifo (f.file ("fifo")) && f.file ("fifo").createSymbolicLink (f.archive(), false); },
          [] (const ScratchFolder& f)
          { return f.archive().isSymbolicLink() && isFifo (f.file ("fifo")); } },
        { "a folder",
          [] (const ScratchFolder& f)
          { return f.archive().createDirectory().wasOk() && f.archive().getChildFile ("inside").replaceWithText ("x"); },
          [] (const ScratchFolder& f)
          { return f.archive().isDirectory() && f.archive().getChildFile ("inside").loadFileAsString() == "x"; } },
    };

    if (::geteuid() == 0)
        cases.push_back ({ "a link to a device",
                           [] (const ScratchFolder& f)
                           { return makeNullDeviceNode (f.file ("device")) && f.file ("device").createSymbolicLink (f.archive(), false); },
                           [] (const ScratchFolder& f)
                           { return S_ISCHR (statusOf (f.file ("device")).st_mode); } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScratchFolder folder;
        ASSERT_TRUE (c.make (folder));
        const auto filesBefore = folder.files().size();

        const LogCapture log;
        LogTableData data (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (data));
        EXPECT_EQ (data.getNumRows(), 0);
        EXPECT_TRUE (data.getUnreadableArchiveProblem().contains ("not a regular file")) << data.getUnreadableArchiveProblem();
        EXPECT_EQ (data.getUnreadableArchiveCopy(), juce::File());

        std::vector<bool> saved;
        data.onSaveFinished = [&saved] (const juce::Result& outcome, juce::uint64)
        { saved.push_back (outcome.wasOk()); };
        data.addResult (RtlResult());
        data.finishSaving();

        EXPECT_TRUE (c.isUnchanged (folder));
        EXPECT_EQ (folder.files().size(), filesBefore) << "no kept copy, no temporary file left";
        ASSERT_EQ (saved.size(), 1u);
        EXPECT_FALSE (saved[0]);
        EXPECT_EQ (data.getNumRows(), 1) << "the new result stays in the table";
        EXPECT_FALSE (log.getLinesStartingWith ("Results archive could not be read").isEmpty());
    }
}

// The kept file is the archive itself under a second name: its mode, its owner and no
// extra space; the archive then gets its new contents with the same mode.
TEST (ArchiveFileKinds, AnUnreadableArchiveIsKeptAsItIsWithItsMode)
{
    const ScratchFolder folder;
    ASSERT_TRUE (folder.archive().replaceWithText ("history that is no XML"));
    ASSERT_EQ (::chmod (folder.archive().getFullPathName().toRawUTF8(), 0600), 0);
    const auto original = statusOf (folder.archive());

    const LogCapture log;
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    const auto kept = data.getUnreadableArchiveCopy();
    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (kept.loadFileAsString(), "history that is no XML");
    EXPECT_EQ (statusOf (kept).st_mode & 07777, 0600u);
    EXPECT_EQ (statusOf (kept).st_ino, original.st_ino) << "the same file, not a copy";

    data.addResult (RtlResult());
    data.finishSaving();
    EXPECT_EQ (kept.loadFileAsString(), "history that is no XML");
    EXPECT_EQ (loadLog (folder.archive())->getNumRows(), 1);
    EXPECT_EQ (statusOf (folder.archive()).st_mode & 07777, 0600u);
}

// Where the archive lies on another file system than its link, it cannot be kept under a
// second name beside the link: it is copied, and the copy keeps its mode.
TEST (ArchiveFileKinds, AnArchiveThatCanOnlyBeCopiedKeepsItsModeInTheCopy)
{
    const ScratchFolder folder;
    const auto elsewhere = juce::File ("/dev/shm").getChildFile ("tamberlo-test-" + juce::Uuid().toString());

    if (! elsewhere.createDirectory() || statusOf (elsewhere).st_dev == statusOf (folder.file ({})).st_dev)
    {
        elsewhere.deleteRecursively();
        GTEST_SKIP() << "needs a second file system in /dev/shm";
    }

    const auto original = elsewhere.getChildFile ("archive.xml");
    ASSERT_TRUE (original.replaceWithText ("history that is no XML"));
    ASSERT_EQ (::chmod (original.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (original.createSymbolicLink (folder.archive(), false));

    const LogCapture log;
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    const auto kept = data.getUnreadableArchiveCopy();
    EXPECT_EQ (kept.getParentDirectory(), folder.archive().getParentDirectory());
    EXPECT_EQ (kept.loadFileAsString(), "history that is no XML");
    EXPECT_EQ (statusOf (kept).st_mode & 07777, 0600u);
    data.finishSaving();
    EXPECT_EQ (kept.loadFileAsString(), "history that is no XML") << "the save that replaces the archive leaves the copy";
    elsewhere.deleteRecursively();
}

// A sparse file of a gigabyte of zero bytes: refused at its first byte, and kept aside
// without a gigabyte of copy.
TEST (ArchiveFileKinds, AHugeSparseFileIsRefusedAndKeptWithoutACopy)
{
    const ScratchFolder folder;
    {
        const int fd = ::open (folder.archive().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::ftruncate (fd, juce::int64 { 1 } << 30), 0);
        ::close (fd);
    }

    const auto archiveInode = statusOf (folder.archive()).st_ino;
    const LogCapture log;
    const LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    EXPECT_EQ (data.getNumRows(), 0);
    EXPECT_FALSE (data.getUnreadableArchiveProblem().isEmpty());

    const auto kept = data.getUnreadableArchiveCopy();
    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (kept.getSize(), juce::int64 { 1 } << 30);
    EXPECT_EQ (statusOf (kept).st_ino, archiveInode);
}
