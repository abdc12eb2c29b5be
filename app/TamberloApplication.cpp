#include "app/TamberloApplication.h"

#include "app/SettingsFileCheck.h"
#include "core/AppInfo.h"
#include "core/FileReplacement.h"
#include "results/LogTableData.h"
#include "ui/WindowsAudioWarning.h"

#include <iostream>

namespace
{
constexpr int audioStartupDelayMs = 10;
const juce::String asioTypeName { "ASIO" };

/** Runs a device-manager step on the start-up thread while holding the message
    manager's lock, so the message thread never sees the device manager half changed.
    Returns false when the application is shutting down and the step did not run. */
template <typename Step>
bool runWithMessageManagerLocked (Step&& step)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return false;

    step();
    return true;
}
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
    FileReplacement::removeLeftoverTemporaryFiles (AppInfo::dataFolder());

    // An archive linked into another folder saves there; only its own leftovers go.
    const auto archive = FileReplacement::followSymbolicLinks (LogTableData::getDefaultArchiveFile());

    if (archive.getParentDirectory() != AppInfo::dataFolder())
        FileReplacement::removeLeftoverTemporaryFiles (archive.getParentDirectory(), archive.getFileName());
}

void TamberloApplication::shutdown()
{
    waitForAudioStartup();

    mainWindow = nullptr;

    if (juce::Logger::getCurrentLogger() != nullptr)
    {
        juce::Logger::writeToLog ("Shutting down app");
        juce::Logger::writeToLog ("**********************************************************\n\n");
    }

    juce::Logger::setCurrentLogger (nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void TamberloApplication::launchAudioStartup()
{
    startupThread = std::make_unique<StartupThread> ([this]
                                                     { startAudio(); });
    startupThread->start();
}

void TamberloApplication::waitForAudioStartup()
{
    if (startupThread != nullptr)
        startupThread->finish();
}

void TamberloApplication::startAudio()
{
    bool regularAsioOnly = true;

    if (! runWithMessageManagerLocked ([&]
                                       { regularAsioOnly = hasOnlyRegularAsioDevices(); }))
        return;

    if (! regularAsioOnly)
    {
        if (! runWithMessageManagerLocked ([&]
                                           { deviceManager.initialiseWithDefaultDevices (1, 1); }))
            return;

        if (! runWithMessageManagerLocked ([&]
                                           { deviceManager.setCurrentAudioDeviceType (asioTypeName, false); }))
            return;
    }
    else
    {
        const bool opened = runWithMessageManagerLocked ([&]
                                                         {
            if (isAsioTypeAvailable())
                deviceManager.setCurrentAudioDeviceType (asioTypeName, false);

            deviceManager.initialiseWithDefaultDevices (1, 1); });

        if (! opened)
            return;
    }

    if (! runWithMessageManagerLocked ([&]
                                       { deviceManager.addAudioCallback (&sweepTester); }))
        return;

    // Whether the window still exists is decided on the message thread, where it lives.
    juce::MessageManager::callAsync ([]
                                     {
                                         if (auto* app = getApp(); app != nullptr && app->mainWindow != nullptr)
                                             app->onAudioStarted(); });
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
    if (mainWindow != nullptr)
        mainWindow->createDeviceSelector();
}
