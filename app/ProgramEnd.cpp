#include "app/ProgramEnd.h"

#include "core/ClearableFileLogger.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>

namespace
{
// How long a second thread that ends the program waits for the first one's end: writing
// two log lines takes far less, unless the file system hangs.
constexpr std::chrono::seconds otherEndWait { 5 };

juce::String skippedPart (ProgramEnd::ExitCode code)
{
    switch (code)
    {
        case ProgramEnd::ExitCode::messageThreadStuck:
            return "the whole shutdown: the archive's last save, the window's state and the audio device's close";
        case ProgramEnd::ExitCode::startupStuck:
            return "the audio device's close";
        case ProgramEnd::ExitCode::deviceCloseStuck:
            return "the end of the audio device's close";
        case ProgramEnd::ExitCode::archiveSaveStalled:
            return "the archive's last save and the audio device's close";
        case ProgramEnd::ExitCode::displayLost:
            return "the window's close, which needs the display";
        case ProgramEnd::ExitCode::ordinary:
        case ProgramEnd::ExitCode::refusedToStart:
        case ProgramEnd::ExitCode::archiveNotSaved:
            break;
    }

    return "nothing";
}
} // namespace

void ProgramEnd::setDebugLog (ClearableFileLogger* log) noexcept { debugLog = log; }

void ProgramEnd::quit() { juce::JUCEApplicationBase::quit(); }

void ProgramEnd::refuseToStart()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue ((int) ExitCode::refusedToStart);
}

void ProgramEnd::markArchiveNotSaved (const juce::File& measurementsLog)
{
    if (auto* log = debugLog.load())
        log->logMessage ("Results archive lacks this run's last changes, as its save failed (exit code "
                         + juce::String ((int) ExitCode::archiveNotSaved) + "); this run's results are in the measurements log \""
                         + measurementsLog.getFullPathName() + "\"");

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue ((int) ExitCode::archiveNotSaved);
}

void ProgramEnd::writeClosingLines()
{
    if (auto* log = debugLog.load())
    {
        log->logMessage ("Shutting down app");
        log->logMessage ("**********************************************************\n\n");
    }
}

void ProgramEnd::endNow (ExitCode code, const juce::String& reason)
{
    // The process ends with the first caller's _Exit; a second caller waits for it, and
    // ends the process itself should the first one be held up.
    if (ending.try_lock_for (otherEndWait))
    {
        if (auto* log = debugLog.load())
            log->logMessage ("Program ends without a full shutdown (exit code " + juce::String ((int) code) + "): " + reason
                             + "; skipped: " + skippedPart (code));

        writeClosingLines();
    }

    std::_Exit ((int) code);
}
