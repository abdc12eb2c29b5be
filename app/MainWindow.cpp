#include "app/MainWindow.h"

#include "app/SettingsFileCheck.h"
#include "core/AppInfo.h"
#include "core/SafeXml.h"
#include "ui/MainComponent.h"

namespace
{
constexpr int minimumWidth = MainComponent::minimumWidth;
constexpr int minimumHeight = MainComponent::minimumHeight;
constexpr int maximumSize = WindowPlacement::maximumSize;
constexpr int fullScreenRestoreDelayMs = 20;
const juce::String settingsKey { "Application" };

/** A stored zoom of zero, below zero or not a number would leave the window unusable. It is
    checked as the float it becomes: 1e300 becomes infinite and 1e-300 becomes zero. */
float usableScaleFactor (double stored)
{
    if (! (std::abs (stored) <= (double) std::numeric_limits<float>::max()))
        return 1.0f;

    const auto scale = (float) stored;
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}
} // namespace

MainWindow::MainWindow (SweepTester& engine,
                        juce::AudioDeviceManager& deviceManager,
                        LogTableData& resultsLog,
                        ClearableFileLogger& measurementsLog,
                        ClearableFileLogger* debugLog,
                        juce::PropertiesFile& settingsToKeep)
    : juce::DocumentWindow (AppInfo::name, juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons, false),
      settings (settingsToKeep),
      placement (*this, windowManager, { minimumWidth, minimumHeight })
{
    // Everything that shapes the native window is set before it is made: each change of
    // the title bar or of resizability on the desktop would make a new one, and scripts,
    // task bars and window rules would find a short-lived window of the program's name.
    setUsingNativeTitleBar (true);
    setResizable (true, false);

    mainComponent = new MainComponent (engine, deviceManager, resultsLog, measurementsLog, debugLog);
    setContentOwned (mainComponent, false);

    windowState = SafeXml::readText (settings.getValue (settingsKey), SettingsFileCheck::maximumSettingsBytes).root;

    if (windowState == nullptr)
        windowState = std::make_unique<juce::XmlElement> (settingsKey);

    const auto width = juce::jlimit (minimumWidth, maximumSize, SafeXml::intAttribute (*windowState, "WindowWidth", minimumWidth));
    const auto height = juce::jlimit (minimumHeight, maximumSize, SafeXml::intAttribute (*windowState, "WindowHeight", minimumHeight));
    const auto fullScreen = SafeXml::intAttribute (*windowState, "WindowFullScreen", 0);
    const auto scale = usableScaleFactor (windowState->getDoubleAttribute ("DesktopScaleFactor", 1.0));

    mainComponent->restoreZoom (scale);

    placement.takeOverTheSizeLimits();

    // A window that is to be maximised opens at its stored size too, the size it returns to
    // when the user leaves the maximised state.
    placement.openCentred (width, height);

    if (fullScreen == 1)
    {
        windowManager.askToOpenMaximised (*this);
        fullScreenRestore.triggerAfter (fullScreenRestoreDelayMs);
    }

    setVisible (true);
    placement.watchForTheFrame();

    // A window destroyed from outside (a tool that closes windows) ends the program as its
    // close button does, so the instance lock is not held by a program without a window.
    windowManager.watch (
        *this, [this]
        { closeButtonPressed(); },
        [this]
        { pointerLeftWithTheWindow(); });
}

MainWindow::~MainWindow()
{
    saveState (placement.isShownFullScreen());
    windowState = nullptr;
}

void MainWindow::saveLastKnownState() { saveState (lastSeenFullScreen); }

void MainWindow::saveState (bool fullScreen)
{
    if (windowState == nullptr)
        windowState = std::make_unique<juce::XmlElement> (settingsKey);

    if (! fullScreen)
    {
        const auto wantedSize = placement.getWantedSize();
        windowState->setAttribute ("WindowWidth", wantedSize.getWidth());
        windowState->setAttribute ("WindowHeight", wantedSize.getHeight());
    }

    windowState->setAttribute ("WindowFullScreen", fullScreen ? 1 : 0);
    windowState->setAttribute ("DesktopScaleFactor", (double) mainComponent->getZoomToStore());

    settings.setValue (settingsKey, windowState.get());
    settings.saveIfNeeded();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    placement.windowResized();
    lastSeenFullScreen = placement.isShownFullScreen();
}

void MainWindow::moved()
{
    juce::DocumentWindow::moved();
    placement.windowMoved();
}

void MainWindow::parentSizeChanged()
{
    juce::DocumentWindow::parentSizeChanged();
    placement.scaleChanged();
}

void MainWindow::pointerLeftWithTheWindow()
{
    // JUCE learns that the pointer has left a minimised window only when the pointer next
    // moves over it: a tip, or a button's hover state, would still show when the window comes
    // back with the pointer elsewhere. A move to outside the window ends them. (The window
    // manager also unmaps the window for a moment when it frames it; the pointer stays.)
    if (! windowManager.isMinimised (*this))
        return;

    if (auto* peer = getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                { -1.0f, -1.0f },
                                juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
}

void MainWindow::createDeviceSelector()
{
    mainComponent->createDeviceSelector();
}

void MainWindow::storeEditsInProgress()
{
    mainComponent->storeEditsInProgress();
}
