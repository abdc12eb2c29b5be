#include "results/ArchiveSaver.h"
#include "ResultsTestSupport.h"
#include "core/FileReplacement.h"
#include "support/SaveFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace
{
/** Renders a snapshot as its change number, holding the first render until released. */
class HeldRenderer
{
public:
    void operator() (const ArchiveSnapshot& snapshot, const FileReplacement::Output& output)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            rendered.add (juce::String (snapshot.changeNumber));
        }

        if (! entered.exchange (true))
            while (! released)
                std::this_thread::yield();

        const auto text = std::to_string (snapshot.changeNumber);
        output (text.data(), text.size());
    }

    juce::StringArray getRendered() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return rendered;
    }

    std::atomic<bool> entered { false };
    std::atomic<bool> released { false };

private:
    mutable std::mutex lock;
    juce::StringArray rendered;
};

ArchiveSnapshot snapshotOfChange (juce::uint64 changeNumber)
{
    ArchiveSnapshot snapshot;
    snapshot.changeNumber = changeNumber;
    return snapshot;
}
} // namespace

// While one save is written, the changes made meanwhile wait; only the last of them needs
// writing, and it must be written, or the archive lacks the newest change for good.
TEST (ArchiveSaver, SnapshotsHandedOverDuringASaveEndInTheLastOne)
{
    ScratchFolder folder;
    HeldRenderer renderer;
    ArchiveSaver saver (
        folder.archive(), [&renderer] (const ArchiveSnapshot& snapshot, ArchiveSaver::Progress&, const FileReplacement::Output& output)
        { renderer (snapshot, output); },
        nullptr);

    saver.save (snapshotOfChange (1));
    ASSERT_TRUE (TestEnvironment::waitWithoutMessages ("the first save to be under way", [&]
                                                       { return renderer.entered.load(); }));

    for (juce::uint64 change = 2; change <= 4; ++change)
        saver.save (snapshotOfChange (change));

    renderer.released = true;
    ASSERT_TRUE (saver.waitUntilWritten (TestEnvironment::defaultTimeoutMs));

    EXPECT_EQ (folder.archive().loadFileAsString(), "4");
    EXPECT_EQ (renderer.getRendered(), juce::StringArray ({ "1", "4" }));
}

// The bytes themselves take time on a slow disk: each part written, and each part made
// durable, shows that the save still moves.
TEST (FileReplacementProgress, MovesOnWithEveryPartWrittenAndMadeDurable)
{
    ScratchFolder folder;
    const std::string bytes (20 * 1024 * 1024, 'x');
    FileReplacement::Progress progress { 0 };

    ASSERT_TRUE (FileReplacement::replaceContents (folder.archive(), bytes.data(), bytes.size(), &progress).wasOk());

    EXPECT_EQ (folder.archive().getSize(), (juce::int64) bytes.size());
    // A step at least every 256 kB.
    EXPECT_GE (progress.load(), bytes.size() / (256 * 1024));
}

// The archive's text is written as it is made: a disk that refuses it part-way leaves the
// old archive as it was and no temporary file, and the rest of the text is not made.
TEST (ArchiveSaving, AWriteRefusedPartWayLeavesTheOldArchiveWholeAndStopsTheText)
{
    SaveFault fault (SaveFault::Kind::fullFileSystem);
    ASSERT_TRUE (fault.whyUnavailable().isEmpty()) << fault.whyUnavailable();
    writeLargeArchive (fault.archive(), 10);
    const auto before = fault.archive().loadFileAsString();
    fault.apply();

    // About 4.7 MB, far more than the disk takes.
    constexpr int numRows = 5000;
    const auto snapshot = makeNumberedSnapshot (numRows);
    ArchiveSaver::Progress rowsWritten { 0 };
    const auto result = FileReplacement::replaceContents (fault.archive(), [&snapshot, &rowsWritten] (const FileReplacement::Output& output)
                                                          { LogTableData::writeArchiveText (snapshot, rowsWritten, output); });

    ASSERT_TRUE (result.failed());
    const auto reasons = fault.expectedReasons();
    EXPECT_TRUE (std::any_of (reasons.begin(), reasons.end(), [&result] (const juce::String& reason)
                              { return result.getErrorMessage().contains (reason); }))
        << result.getErrorMessage();
    EXPECT_LT (rowsWritten.load(), (juce::uint64) numRows / 2);
    EXPECT_TRUE (fault.archive().loadFileAsString() == before) << "the old archive is whole";

    for (const auto& entry : juce::RangedDirectoryIterator (fault.archive().getParentDirectory(), false))
        EXPECT_FALSE (FileReplacement::isTemporaryFileName (entry.getFile().getFileName())) << entry.getFile().getFileName();
}
