#include "app/TamberloApplication.h"

#include "app/SettingsFileCheck.h"
#include "core/AppInfo.h"
#include "core/FileReplacement.h"
#include "results/LogTableData.h"
#include "ui/MainComponent.h"
#include "ui/WindowsAudioWarning.h"

#include <cstdlib>
#include <iostream>

namespace
{
constexpr int audioStartupDelayMs = 10;
// How long a quit waits for a driver call that may hang: the start-up, the device's close.
constexpr int driverExitWaitMs = 2000;
// How long the message thread may take to begin the quit that a signal asks for, while it
// uses no processor time, before the program ends without it.
constexpr int quitBeginTimeoutMs = 5000;
// How long a quit waits for a save of the results archive that makes no progress at all
// (a file system that hangs); a save that moves on is waited for however long it takes.
constexpr int archiveSaveStallMs = 30000;
const juce::String asioTypeName { "ASIO" };

/** False once shutdown has asked the start-up thread to give up its remaining steps. */
bool mayContinueStartup() { return ! juce::Thread::currentThreadShouldExit(); }
} // namespace

TamberloApplication::TamberloApplication()
{
    sweepTester.onWindowsAudioDevice = showWindowsAudioWarning;
}

TamberloApplication* TamberloApplication::getApp()
{
    return dynamic_cast<TamberloApplication*> (juce::JUCEApplication::getInstance());
}

const juce::String TamberloApplication::getApplicationName() { return AppInfo::name; }
const juce::String TamberloApplication::getApplicationVersion() { return AppInfo::version; }

// JUCE's own single-instance lock is one file shared by every user of the machine;
// initialise() applies a per-user lock instead.
bool TamberloApplication::moreThanOneInstanceAllowed() { return true; }

void TamberloApplication::anotherInstanceStarted (const juce::String&) {}

void TamberloApplication::systemRequestedQuit() { quit(); }

void TamberloApplication::initialise (const juce::String&)
{
    // A logout or kill (SIGTERM), or the end of the terminal that started the program
    // (SIGHUP), quits as the window's close button does.
    quitSignals = std::make_unique<QuitSignals> ([this]
                                                 { systemRequestedQuit(); },
                                                 [this]
                                                 { endWithoutTheMessageThread(); },
                                                 quitBeginTimeoutMs);

    instanceLock = std::make_unique<SingleInstanceLock> (AppInfo::dataFolder().getChildFile (".instance.lock"));

    if (instanceLock->getState() == SingleInstanceLock::State::heldByAnotherInstance)
    {
        // Another instance of this user's runs: end at once, touching nothing.
        quit();
        return;
    }

    if (! instanceLock->isHeld())
    {
        refuseToStart (instanceLock->getProblem());
        return;
    }

    const juce::String appName { AppInfo::name };
    logger = ClearableFileLogger::createInDataFolder (appName + " application log.txt");
    juce::Logger::setCurrentLogger (logger.get());

    removeLeftoverTemporaryFiles();

    juce::PropertiesFile::Options options;
    options.applicationName = appName;
    options.filenameSuffix = ".settings";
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

    audioStartupDelay.triggerAfter (audioStartupDelayMs);

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    mainWindow = std::make_unique<MainWindow>();
}

void TamberloApplication::refuseToStart (const juce::String& lockProblem)
{
    const auto message = "The lock file that keeps a second copy of the program from writing the same files could not be taken, "
                         + lockProblem + ".\n\n" + AppInfo::name + " does not start. Remove the cause and start it again.";

    std::cerr << message << std::endl;
    setApplicationReturnValue (1);

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (juce::String (AppInfo::name) + " cannot start")
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  [] (int)
                                  { quit(); });
}

void TamberloApplication::removeLeftoverTemporaryFiles()
{
    // Only the program's own files are saved through temporary files: the user's files in
    // the folder are not ours to clean up, whatever their names.
    const juce::String appName { AppInfo::name };
    const juce::StringArray ownFiles { LogTableData::getDefaultArchiveFile().getFileName(),
                                       appName + ".settings",
                                       appName + " application log.txt",
                                       appName + " measurements log.txt",
                                       appName + " Results ????????_????.csv" };
    FileReplacement::removeLeftoverTemporaryFiles (AppInfo::dataFolder(), ownFiles);

    // An archive linked into another folder saves there; only its own leftovers go.
    const auto archive = FileReplacement::followSymbolicLinks (LogTableData::getDefaultArchiveFile());

    if (archive.getParentDirectory() != AppInfo::dataFolder())
        FileReplacement::removeLeftoverTemporaryFiles (archive.getParentDirectory(), { archive.getFileName() });
}

void TamberloApplication::shutdown()
{
    // The last resort already writes the closing lines and ends the process: nothing may
    // go from under it.
    if (quitSignals != nullptr && ! quitSignals->beginQuit())
        for (;;)
            juce::Thread::sleep (1000);

    const bool startupEnded = waitForAudioStartup (driverExitWaitMs);

    // Every result and change the archive lacks is written before the program ends. A save
    // that hangs keeps the old archive whole (it is replaced only once written).
    if (mainWindow != nullptr && ! mainWindow->mainComponent->resultsModel.finishSaving (archiveSaveStallMs))
    {
        juce::Logger::writeToLog ("Results archive could not be saved, its save made no progress for "
                                  + juce::String (archiveSaveStallMs / 1000) + " s");
        writeClosingLines();
        std::_Exit (0);
    }

    mainWindow = nullptr;
    writeClosingLines();
    juce::Logger::setCurrentLogger (nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // A driver that hangs (a JACK server that answers nobody) holds for ever whatever calls
    // it: the start-up thread, which still uses the device manager, or the device's close.
    // The settings and the log are written, so end here rather than wait.
    if (! startupEnded)
        std::_Exit (0);

    AudioDeviceThread closing ("Audio device close", [this]
                               { deviceManager.closeAudioDevice(); });
    closing.start();

    if (! closing.finish (driverExitWaitMs))
        std::_Exit (0);

    quitSignals = nullptr;
}

void TamberloApplication::writeClosingLines()
{
    if (juce::Logger::getCurrentLogger() != nullptr)
    {
        juce::Logger::writeToLog ("Shutting down app");
        juce::Logger::writeToLog ("**********************************************************\n\n");
    }
}

void TamberloApplication::endWithoutTheMessageThread()
{
    // The message thread hangs inside a driver call (a JACK server that answers nobody), so
    // the window cannot write its state; the debug log can still be closed.
    writeClosingLines();
    std::_Exit (0);
}

//==============================================================================
void TamberloApplication::launchAudioStartup()
{
    // Taken back in onAudioStarted(), once the device manager belongs to the message thread.
    deviceManager.removeChangeListener (&sweepTester);

    startupThread = std::make_unique<AudioDeviceThread> ("Audio start-up", [this]
                                                         { startAudio(); });
    startupThread->start();
}

bool TamberloApplication::waitForAudioStartup (int timeoutMilliseconds)
{
    return startupThread == nullptr || startupThread->finish (timeoutMilliseconds);
}

void TamberloApplication::startAudio()
{
    // The steps run without the message manager's lock (see launchAudioStartup); between
    // them the thread gives up when the program is quitting.
    const bool regularAsioOnly = hasOnlyRegularAsioDevices();

    if (! regularAsioOnly)
    {
        if (! mayContinueStartup())
            return;

        deviceManager.initialiseWithDefaultDevices (1, 1);

        if (! mayContinueStartup())
            return;

        deviceManager.setCurrentAudioDeviceType (asioTypeName, false);
    }
    else
    {
        if (isAsioTypeAvailable())
            deviceManager.setCurrentAudioDeviceType (asioTypeName, false);

        if (! mayContinueStartup())
            return;

        deviceManager.initialiseWithDefaultDevices (1, 1);
    }

    if (! mayContinueStartup())
        return;

    deviceManager.addAudioCallback (&sweepTester);

    // From here on the start-up thread leaves the device manager alone.
    audioStartedCall.trigger();
}

bool TamberloApplication::hasOnlyRegularAsioDevices()
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != asioTypeName)
            continue;

        for (const auto& name : type->getDeviceNames (false))
            if (name.containsIgnoreCase ("Koord") || name.containsIgnoreCase ("Flex"))
                return false;
    }

    return true;
}

bool TamberloApplication::isAsioTypeAvailable()
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName() == asioTypeName)
            return true;

    return false;
}

void TamberloApplication::onAudioStarted()
{
    // The device manager now belongs to the message thread: the engine listens again
    // and hears of the devices the start-up opened.
    deviceManager.handOverToMessageThread();
    deviceManager.addChangeListener (&sweepTester);
    sweepTester.changeListenerCallback (&deviceManager);

    if (mainWindow != nullptr)
        deviceManager.withoutRescans ([this]
                                      { mainWindow->createDeviceSelector(); });
}
