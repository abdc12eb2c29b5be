#include "results/ArchiveSaver.h"
#include "ResultsTestSupport.h"
#include "core/FileReplacement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace
{
/** Renders a snapshot as its change number, holding the first render until released. */
class HeldRenderer
{
public:
    std::string operator() (const ArchiveSnapshot& snapshot, ArchiveSaver::Progress&)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            rendered.add (juce::String (snapshot.changeNumber));
        }

        if (! entered.exchange (true))
            while (! released)
                std::this_thread::yield();

        return std::to_string (snapshot.changeNumber);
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
        folder.archive(), [&renderer] (const ArchiveSnapshot& snapshot, ArchiveSaver::Progress& progress)
        { return renderer (snapshot, progress); },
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
