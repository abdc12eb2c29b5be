/*
 * Runs every archive save on one worker thread, fed through a single pending slot that lock guards
 * and changed signals. save() fills the slot, and run() empties it, writes with the lock released
 * and then counts progress. waitUntilWritten() watches that counter to tell a slow save from a
 * stalled one. The destructor sets ending, yet run() still writes a snapshot that is pending
 * before it returns.
 */
#include "results/ArchiveSaver.h"

#include "core/FileReplacement.h"
#include "results/UnreadableArchive.h"

#include <chrono>

ArchiveSaver::ArchiveSaver (const juce::File& archive, Renderer renderer, std::function<void (const Outcome&)> onFinished)
    : archiveFile (archive), render (std::move (renderer)), finished (std::move (onFinished))
{
    // Members are all initialised before the constructor's body runs, so the thread sees them set
    // when run() starts.
    thread = std::thread ([this]
                          { run(); });
}

ArchiveSaver::~ArchiveSaver()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        ending = true;
    }

    changed.notify_all();
    thread.join();
}

void ArchiveSaver::keepAsideBeforeFirstSave (const juce::String& problem)
{
    const std::lock_guard<std::mutex> guard (lock);
    keepAsideProblem = problem;
}

void ArchiveSaver::save (ArchiveSnapshot snapshot)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending = std::move (snapshot);
    }

    changed.notify_all();
}

bool ArchiveSaver::waitUntilWritten (int stallLimitMilliseconds)
{
    const auto stallLimit = std::chrono::milliseconds (stallLimitMilliseconds);
    std::unique_lock<std::mutex> guard (lock);
    auto lastProgress = progress.load();
    auto lastMove = std::chrono::steady_clock::now();

    while (! isIdle())
    {
        changed.wait_for (guard, std::chrono::milliseconds (100));

        if (const auto now = progress.load(); now != lastProgress)
        {
            lastProgress = now;
            lastMove = std::chrono::steady_clock::now();
        }
        else if (std::chrono::steady_clock::now() - lastMove > stallLimit)
        {
            // The counter stood still past the limit; a save that ended during this last wait
            // still counts as written.
            return isIdle();
        }
    }

    return true;
}

void ArchiveSaver::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        changed.wait (guard, [this]
                      { return pending.has_value() || ending; });

        // Ending with nothing pending is the only way out, so a snapshot handed over before the
        // destructor is still written.
        if (! pending.has_value())
            return;

        const auto snapshot = std::move (*pending);
        pending.reset();
        writing = true;
        // The write runs unlocked, so save() can replace the pending snapshot meanwhile without
        // waiting for the disk.
        guard.unlock();

        const Outcome outcome { write (snapshot), snapshot.changeNumber };

        if (outcome.result.failed())
            juce::Logger::writeToLog ("Results archive could not be saved, " + outcome.result.getErrorMessage());

        if (finished != nullptr)
            finished (outcome);

        guard.lock();
        writing = false;
        // Counting each finished save and notifying lets waitUntilWritten see the idle state at
        // once rather than at its next 100 ms poll.
        ++progress;
        changed.notify_all();
    }
}

juce::Result ArchiveSaver::write (const ArchiveSnapshot& snapshot)
{
    juce::String problem;
    {
        const std::lock_guard<std::mutex> guard (lock);
        problem = keepAsideProblem;
    }

    if (problem.isNotEmpty())
    {
        if (! keepUnreadableArchiveAside (archiveFile, juce::Time::getCurrentTime(), problem))
            return juce::Result::fail ("the unreadable archive could not be kept aside");

        const std::lock_guard<std::mutex> guard (lock);
        keepAsideProblem.clear();
    }

    return FileReplacement::replaceContents (
        archiveFile, [this, &snapshot] (const FileReplacement::Output& output)
        { render (snapshot, progress, output); },
        &progress);
}
