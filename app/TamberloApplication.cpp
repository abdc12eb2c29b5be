#include "app/TamberloApplication.h"

#include "app/SettingsFileCheck.h"
#include "core/AppInfo.h"
#include "ui/WindowsAudioWarning.h"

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

    if (! instanceLock->isHeld())
    {
        // Another instance of this user's runs: end at once, touching nothing.
        quit();
        return;
    }

    const juce::String appName { AppInfo::name };
    logger = ClearableFileLogger::createInDataFolder (appName + " application log.txt");
    juce::Logger::setCurrentLogger (logger.get());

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
