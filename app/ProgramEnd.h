#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

class ClearableFileLogger;

/** Every way the program ends goes through here.

    Ordinary ends run JUCE's whole shutdown (TamberloApplication::shutdown): the window
    writes its state to the settings and goes, the start-up thread is stopped, the results
    archive's load is stopped or its last save finished, the audio device is closed and the
    debug log gets its closing lines.
    - The window's close button, and the window destroyed from outside the program (a tool
      that closes windows): quit(), exit code 0.
    - SIGINT, SIGTERM or SIGHUP (see QuitSignals): quit() on the message thread, exit code 0.
    - Another instance of this user's already runs: quit() before anything is opened or
      written, exit code 0.
    - The instance lock cannot be taken: refuseToStart(), then quit() once the user has read
      why; nothing is opened or written; exit code 1 (ExitCode::refusedToStart).
    - A quit whose last save of the results archive failed (a full disk, a folder that
      cannot be written), tried once more at the quit: the whole shutdown runs, and
      markArchiveNotSaved() says in the debug log that the archive lacks this run's
      results, which the measurements log holds; exit code 7 (ExitCode::archiveNotSaved).

    Ends cut short, because a call that never returns would hold the program for ever, skip
    part of that shutdown: endNow() writes a debug-log line saying what is skipped, then the
    closing lines, and ends the process at once, without destroying anything. The bounds of
    the first three count only the time in which the thread they wait for sits still, neither
    running nor waiting for a processor (see ThreadActivity): a busy machine slows an end
    down, it never cuts it short.
    - ExitCode::messageThreadStuck (2): after a signal the message thread sat still for 5 s
      without beginning the quit, held inside a driver call; QuitSignals' watchdog ends the
      program. It skips all of the shutdown: the start-up thread, the archive's last save,
      the window's state and the device's close.
    - ExitCode::startupStuck (3): at the quit the start-up thread sits still inside a driver
      call for 2 s. The archive and the window's state are saved; the device's close is
      skipped.
    - ExitCode::deviceCloseStuck (4): the audio device's close sits still for 2 s. Everything
      is saved; the close is left unfinished.
    - ExitCode::archiveSaveStalled (5): the results archive's last save makes no progress for
      10 s (a file system that hangs); the old archive stays whole. The window's state is
      saved, as the window goes before the wait; the device's close is skipped.
    - ExitCode::displayLost (6): the connection to the X server broke (the server gone,
      xkill, a desktop's force-quit; see LostDisplay), or none could be made at start.
      Nothing may ask the display anything again, so the window is not closed: the
      archive's last save is finished, the window's state is written as last seen, and the
      audio device is closed, each within the bounds of the ordinary end (a part that does
      not finish in time is named in the line).

    Outside the program's hands: a crash or SIGKILL ends the process where it stands, with
    no shutdown and no lines.
*/
class ProgramEnd final
{
public:
    enum class ExitCode
    {
        ordinary = 0,
        refusedToStart = 1,
        messageThreadStuck = 2,
        startupStuck = 3,
        deviceCloseStuck = 4,
        archiveSaveStalled = 5,
        displayLost = 6,
        archiveNotSaved = 7
    };

    ProgramEnd() = default;

    /** The debug log that the closing lines and the lines of an end cut short go to; none
        before it opens. */
    void setDebugLog (ClearableFileLogger* log) noexcept;

    /** An ordinary end: JUCE's message loop stops and the whole shutdown runs. */
    static void quit();

    /** Makes the coming end report that the program could not start. */
    static void refuseToStart();

    /** Makes the coming end report that the results archive lacks this run's last
        changes, and says so in the debug log, naming the measurements log that holds the
        results. */
    void markArchiveNotSaved (const juce::File& measurementsLog);

    /** The debug log's closing lines, the last that an ordinary end writes. */
    void writeClosingLines();

    /** Ends the process now, with the given code, after a debug-log line with the reason
        and what is skipped, and the closing lines. Any thread may call it; when two do, the
        first one's lines are written and the second waits for its end, a bounded time. */
    [[noreturn]] void endNow (ExitCode code, const juce::String& reason);

private:
    std::atomic<ClearableFileLogger*> debugLog { nullptr };
    std::timed_mutex ending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramEnd)
};
