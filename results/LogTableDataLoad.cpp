#include "results/LogTableData.h"

#include <chrono>

void LogTableData::startLoad()
{
    loaded = false;
    load = std::make_shared<BackgroundLoad>();

    // The thread reaches the log only through the trigger, and never once the log has
    // given it up: from then on it touches nothing but the state that it holds itself.
    loader = std::thread ([this, state = load, archive = archiveFile]
                          {
                              auto contents = std::make_unique<ArchiveContents> (readArchive (archive, state->stopRequested, &state->rowsRead));
                              const std::lock_guard<std::mutex> guard (state->lock);
                              state->contents = std::move (contents);
                              state->hasEnded = true;
                              state->ended.notify_all();

                              if (! state->givenUp)
                                  loadedCall.trigger(); });
}

void LogTableData::takeInArchive (ArchiveContents contents)
{
    if (! contents.readable)
    {
        unreadableArchiveProblem = contents.problem;
        unreadableArchiveCopy = contents.keptCopy;

        // Until a copy is kept, no save may replace the archive. Once it is kept, what
        // could be read replaces it, or every start would find it unreadable again.
        if (! contents.keptAside)
            saver.keepAsideBeforeFirstSave (contents.problem);
        else
            saveArchive();
    }

    // A layout that the user chose while the archive loaded stays.
    if (contents.hasHeader && headerState.isEmpty())
        headerState = contents.headerState;

    // A Clear while the archive loaded cleared its rows too; results added meanwhile stay,
    // and take their places among its rows.
    if (contents.hasRows && ! clearedWhileLoading)
    {
        const bool resultsAdded = ! rows.empty();
        rows.insert (rows.begin(), contents.rows.begin(), contents.rows.end());
        rowsInSortOrder = false;

        if (resultsAdded)
            sortRows (sortColumnIndex, sortForwards);
    }

    clearedWhileLoading = false;
}

void LogTableData::takeInBackgroundLoad()
{
    // A load that the quit ended already leaves a trigger behind.
    if (load == nullptr)
        return;

    std::unique_ptr<ArchiveContents> contents;
    {
        const std::lock_guard<std::mutex> guard (load->lock);

        if (! load->hasEnded)
            return;

        contents = std::move (load->contents);
    }

    loader.join();
    load = nullptr;

    if (contents == nullptr || contents->stopped)
        return;

    takeInArchive (std::move (*contents));
    loaded = true;

    if (saveAskedFor)
        snapshotCall.trigger();

    if (onLoaded != nullptr)
        onLoaded();
}

bool LogTableData::waitForLoader (int stallLimitMilliseconds)
{
    const auto stallLimit = std::chrono::milliseconds (stallLimitMilliseconds);
    std::unique_lock<std::mutex> guard (load->lock);
    auto lastRowsRead = load->rowsRead.load();
    auto lastMove = std::chrono::steady_clock::now();

    while (! load->hasEnded)
    {
        load->ended.wait_for (guard, std::chrono::milliseconds (100));

        if (const auto now = load->rowsRead.load(); now != lastRowsRead)
        {
            lastRowsRead = now;
            lastMove = std::chrono::steady_clock::now();
        }
        else if (! load->hasEnded && std::chrono::steady_clock::now() - lastMove > stallLimit)
        {
            load->givenUp = true;
            return false;
        }
    }

    return true;
}

bool LogTableData::endLoad (int stallLimitMilliseconds)
{
    if (load == nullptr)
        return true;

    // Without a change meanwhile the archive already holds everything: the rows need not
    // come in, and nothing more is saved.
    const bool rowsNeeded = saveAskedFor;

    if (! rowsNeeded)
        load->stopRequested = true;

    if (! waitForLoader (stallLimitMilliseconds))
    {
        // A read that hangs holds its thread for as long as the file system does.
        loader.detach();
        load = nullptr;
        juce::Logger::writeToLog ("Results archive's load was given up, it read no row for " + juce::String (stallLimitMilliseconds / 1000) + " s; "
                                  + (rowsNeeded ? "this run's changes are not saved, as the archive's rows did not come in"
                                                : "the archive stays as it is"));
        return ! rowsNeeded;
    }

    if (rowsNeeded)
    {
        takeInBackgroundLoad();
        return true;
    }

    loader.join();
    const bool stopped = load->contents != nullptr && load->contents->stopped;
    const auto rowsRead = load->rowsRead.load();
    load = nullptr;

    if (stopped)
        juce::Logger::writeToLog ("Results archive's load stopped after " + juce::String (rowsRead)
                                  + " rows, as nothing had changed; the archive stays as it is");

    return true;
}
