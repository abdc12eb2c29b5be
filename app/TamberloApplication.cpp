#include "app/TamberloApplication.h"

#include "app/SettingsFileCheck.h"
#include "core/AppInfo.h"
#include "core/FileReplacement.h"
#include "ui/MainComponent.h"
#include "ui/WindowsAudioWarning.h"

#include <cstdlib>
#include <iostream>

namespace
{
// How long the end waits for a driver call that sits still (neither runs nor waits for a
// processor; see ThreadActivity): the start-up's, the device's close.
constexpr int driverStillWaitMs = 2000;
// How long the message thread may sit still before beginning the quit that a signal asks
// for, before the program ends without it.
constexpr int quitBeginTimeoutMs = 5000;
// How long a quit waits for a save of the results archive that makes no progress at all
// (a file system that hangs); a save that moves on is waited for however long it takes.
constexpr int archiveSaveStallMs = 10000;
} // namespace

TamberloApplication::TamberloApplication()
{
    sweepTester.onWindowsAudioDevice = showWindowsAudioWarning;
}

const juce::String TamberloApplication::getApplicationName() { return AppInfo::name; }
const juce::String TamberloApplication::getApplicationVersion() { return AppInfo::version; }

// JUCE's own single-instance lock is one file shared by every user of the machine;
// initialise() applies a per-user lock instead.
bool TamberloApplication::moreThanOneInstanceAllowed() { return true; }

void TamberloApplication::anotherInstanceStarted (const juce::String&) {}

void TamberloApplication::systemRequestedQuit() { ProgramEnd::quit(); }

void TamberloApplication::initialise (const juce::String&)
{
    // A logout or kill (SIGTERM), or the end of the terminal that started the program
    // (SIGHUP), quits as the window's close button does.
    quitSignals = std::make_unique<QuitSignals> ([this]
                                                 { systemRequestedQuit(); },
                                                 [this]
                                                 { programEnd.endNow (ProgramEnd::ExitCode::messageThreadStuck,
                                                                      "the message thread sat idle for "
                                                                          + juce::String (quitBeginTimeoutMs / 1000)
                                                                          + " s without beginning the quit that a signal asked for"); },
                                                 quitBeginTimeoutMs);

    instanceLock = std::make_unique<SingleInstanceLock> (AppInfo::dataFolder().getChildFile (AppInfo::instanceLockFileName));

    if (instanceLock->getState() == SingleInstanceLock::State::heldByAnotherInstance)
    {
        // Another instance of this user's runs: end at once, touching nothing.
        ProgramEnd::quit();
        return;
    }

    if (! instanceLock->isHeld())
    {
        refuseToStart (instanceLock->getProblem());
        return;
    }

    const juce::String appName { AppInfo::name };
    logger = ClearableFileLogger::createInDataFolder (AppInfo::debugLogFileName);
    juce::Logger::setCurrentLogger (logger.get());
    programEnd.setDebugLog (logger.get());

    // From here on a lost display has a log to write its end to.
    lostDisplay = std::make_unique<LostDisplay> ([this]
                                                 { endWithoutTheDisplay(); });

    if (! LostDisplay::isConnected())
        programEnd.endNow (ProgramEnd::ExitCode::displayLost, "no connection to the display could be made");

    removeLeftoverTemporaryFiles();

    juce::PropertiesFile::Options options;
    options.applicationName = appName;
    options.filenameSuffix = AppInfo::settingsFileSuffix;
    // An absolute folder keeps the settings beside the logs.
    options.folderName = AppInfo::dataFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    appProperties.setStorageParameters (options);
    SettingsFileCheck::setAsideWhenUnsafe (options.getDefaultFile(), juce::Time::getCurrentTime());

    audioStartup.launchSoon();

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Its archive is read while the window already shows.
    resultsLog = std::make_unique<LogTableData>();
    measurementsLog = ClearableFileLogger::createInDataFolder (AppInfo::measurementsLogFileName);
    mainWindow = std::make_unique<MainWindow> (sweepTester, deviceManager, *resultsLog, *measurementsLog, logger.get(), *appProperties.getUserSettings());
}

void TamberloApplication::refuseToStart (const juce::String& lockProblem)
{
    const auto message = "The lock file that keeps a second copy of the program from writing the same files could not be taken, "
                         + lockProblem + ".\n\n" + AppInfo::name + " does not start. Remove the cause and start it again.";

    std::cerr << message << std::endl;
    ProgramEnd::refuseToStart();

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (juce::String (AppInfo::name) + " cannot start")
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  [] (int)
                                  { ProgramEnd::quit(); });
}

void TamberloApplication::removeLeftoverTemporaryFiles()
{
    // Only the program's own files are saved through temporary files: the user's files in
    // the folder are not ours to clean up, whatever their names.
    const juce::StringArray ownFiles { LogTableData::getDefaultArchiveFile().getFileName(),
                                       AppInfo::settingsFileName,
                                       AppInfo::debugLogFileName,
                                       AppInfo::measurementsLogFileName,
                                       AppInfo::exportFileWildcard };
    FileReplacement::removeLeftoverTemporaryFiles (AppInfo::dataFolder(), ownFiles);

    // An archive linked into another folder saves there; only its own leftovers go.
    const auto archive = FileReplacement::followSymbolicLinks (LogTableData::getDefaultArchiveFile());

    if (archive.getParentDirectory() != AppInfo::dataFolder())
        FileReplacement::removeLeftoverTemporaryFiles (archive.getParentDirectory(), { archive.getFileName() });
}

void TamberloApplication::shutdown() { endInOrder (EndCause::quit); }

void TamberloApplication::endWithoutTheDisplay()
{
    // Everything is saved and closed already.
    if (hasShutDown)
        std::_Exit ((int) ProgramEnd::ExitCode::ordinary);

    endInOrder (EndCause::displayLost);
}

void TamberloApplication::endInOrder (EndCause cause)
{
    const bool displayLost = cause == EndCause::displayLost;

    // A step that cannot finish (a driver or a file system that hangs) ends a quit at once,
    // with that step's own code: what came before it is saved. After the display is lost
    // the end goes on with the steps that follow, and names the ones left unfinished.
    juce::StringArray unfinished;
    const auto cannotFinish = [&] (ProgramEnd::ExitCode code, const juce::String& what)
    {
        if (! displayLost)
            programEnd.endNow (code, what);

        unfinished.add (what);
    };

    // The watchdog already ends the program (see QuitSignals): nothing may go from under
    // it, so this thread ends it too, and whichever comes first writes the log's lines.
    if (quitSignals != nullptr && ! quitSignals->beginQuit())
        programEnd.endNow (ProgramEnd::ExitCode::messageThreadStuck,
                           displayLost ? "the display was lost after the watchdog had given up on the quit"
                                       : "the quit began after the watchdog had given up on it");

    if (mainWindow != nullptr)
    {
        if (displayLost)
        {
            // The window cannot be closed without the display; its state is written as last seen.
            mainWindow->saveLastKnownState();
        }
        else
        {
            // The window goes at once, whatever the end waits for below; a note still in its
            // editor goes into the results log first.
            mainWindow->storeEditsInProgress();
            mainWindow = nullptr;
        }
    }

    const bool startupEnded = audioStartup.finish (driverStillWaitMs);

    // Every result and change the archive lacks is written before the program ends; a load
    // that nothing changed meanwhile just stops. A save that hangs keeps the old archive
    // whole (it is replaced only once written).
    if (resultsLog != nullptr)
    {
        // A failed save would be told in a box on a display that may be gone; the debug log
        // has its line all the same.
        if (displayLost)
            resultsLog->onSaveFinished = nullptr;

        if (! resultsLog->finishSaving (archiveSaveStallMs))
        {
            const auto stall = "made no progress for " + juce::String (archiveSaveStallMs / 1000) + " s";
            juce::Logger::writeToLog ("Results archive could not be saved, its save " + stall);
            cannotFinish (ProgramEnd::ExitCode::archiveSaveStalled, "the results archive's save " + stall);
        }
    }

    if (resultsLog != nullptr && resultsLog->lacksChanges())
        programEnd.markArchiveNotSaved (measurementsLog->getLogFile());

    // What the device's close reports stays out of the debug log, whose closing lines come last.
    juce::Logger::setCurrentLogger (nullptr);

    if (! displayLost)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // A driver that hangs (a JACK server that answers nobody) holds for ever whatever calls
    // it: the start-up thread, which still uses the device manager, or the device's close.
    // The settings and the archive are written, so end here rather than wait.
    const auto driverWait = juce::String (driverStillWaitMs / 1000) + " s";

    if (! startupEnded)
    {
        cannotFinish (ProgramEnd::ExitCode::startupStuck, "the audio start-up was still inside a driver call after " + driverWait);
    }
    else
    {
        // The thread stays until the end, which a close held by the driver reaches without
        // waiting for it (its destructor would).
        AudioDeviceThread closing ("Audio close", [this]
                                   { deviceManager.closeAudioDevice(); });

        if (! (closing.start() && closing.finish (driverStillWaitMs)))
            cannotFinish (ProgramEnd::ExitCode::deviceCloseStuck, "the audio device's close was still inside a driver call after " + driverWait);
    }

    if (displayLost)
        programEnd.endNow (ProgramEnd::ExitCode::displayLost,
                           "the connection to the display was lost" + (unfinished.isEmpty() ? juce::String() : "; " + unfinished.joinIntoString ("; ")));

    programEnd.writeClosingLines();
    quitSignals = nullptr;
    hasShutDown = true;
    // Everything is saved and closed; the program ends with its ordinary code whatever comes.
    QuitSignals::ignoreFromNowOn();
}

void TamberloApplication::createDeviceSelector()
{
    if (mainWindow != nullptr)
        mainWindow->createDeviceSelector();
}
