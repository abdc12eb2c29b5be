#pragma once

#include "core/FileReplacement.h"
#include "engine/RtlResult.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/** A logged result. It is never changed once made (an edit replaces it), so the rows and
    the snapshots being saved on another thread share it without a copy or a lock. */
using SharedResult = std::shared_ptr<const RtlResult>;

/** What the archive is to hold: the table's header layout and every row, taken on the
    message thread at one moment, and the number of the last change it holds. It shares
    the rows' records, so it costs a pointer a row, and the archive is written from it
    while the table goes on changing. */
struct ArchiveSnapshot
{
    juce::String headerState;
    std::vector<SharedResult> rows;
    juce::uint64 changeNumber = 0;
};

/** Writes snapshots of the results log into its archive on a thread of its own, so that
    the message thread never waits for a save.

    One save runs at a time. A snapshot handed over while one is being written waits, and
    a later one takes its place: the last state handed over is always the one written last.
*/
class ArchiveSaver final
{
public:
    /** How one save ended, and the number of the last change that it holds. */
    struct Outcome
    {
        juce::Result result;
        juce::uint64 changeNumber;
    };

    /** Counts the steps of a save, from the rows turned into text to the bytes written
        and made durable; it moves on as long as the save makes progress. */
    using Progress = FileReplacement::Progress;

    /** Turns a snapshot into the archive's bytes, handing them to the output piece by
        piece as they are made, and counting its steps. */
    using Renderer = std::function<void (const ArchiveSnapshot&, Progress&, const FileReplacement::Output&)>;

    /** Starts the saving thread; the outcome of every save is handed to onFinished on that thread. */
    ArchiveSaver (const juce::File& archive, Renderer renderer, std::function<void (const Outcome&)> onFinished);

    /** Writes what was handed over, without a time limit, then ends the thread. */
    ~ArchiveSaver();

    /** Before it is first replaced, the archive is kept aside (see UnreadableArchive), as
        it held something that could not be read; until that works no save replaces it. */
    void keepAsideBeforeFirstSave (const juce::String& problem);

    /** Hands a snapshot over to be written, in place of one still waiting. */
    void save (ArchiveSnapshot snapshot);

    /** Waits until everything handed over is written. Gives up, returning false, only when
        the save in hand made no progress for the given time (a file system that hangs). */
    bool waitUntilWritten (int stallLimitMilliseconds);

private:
    void run();
    juce::Result write (const ArchiveSnapshot& snapshot);
    bool isIdle() const { return ! pending.has_value() && ! writing; }

    const juce::File archiveFile;
    const Renderer render;
    const std::function<void (const Outcome&)> finished;

    std::mutex lock;
    std::condition_variable changed;
    std::optional<ArchiveSnapshot> pending;
    bool writing = false;
    bool ending = false;
    juce::String keepAsideProblem;
    Progress progress { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArchiveSaver)
};
