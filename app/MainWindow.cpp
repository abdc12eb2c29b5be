#include "app/MainWindow.h"

#include "app/SettingsFileCheck.h"
#include "app/TamberloApplication.h"
#include "core/AppInfo.h"
#include "core/SafeXml.h"
#include "ui/DesktopZoom.h"
#include "ui/MainComponent.h"

namespace
{
constexpr int minimumWidth = 840;
constexpr int minimumHeight = 640;
constexpr int maximumSize = 10000;
constexpr int fullScreenRestoreDelayMs = 20;
const juce::String settingsKey { "Application" };

/** A stored zoom of zero, below zero or not a number would leave the window unusable. */
float usableScaleFactor (double stored)
{
    return std::isfinite (stored) && stored > 0.0 ? (float) stored : 1.0f;
}
} // namespace

MainWindow::MainWindow()
    : juce::DocumentWindow (AppInfo::name, juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);

    auto& app = *TamberloApplication::getApp();
    mainComponent = new MainComponent (app.sweepTester, app.deviceManager, app.logger.get());
    setContentOwned (mainComponent, true);

    auto* settings = app.appProperties.getUserSettings();
    windowState = SafeXml::readText (settings->getValue (settingsKey), SettingsFileCheck::maximumSettingsBytes).root;

    if (windowState == nullptr)
        windowState = std::make_unique<juce::XmlElement> (settingsKey);

    const auto width = juce::jmax (minimumWidth, SafeXml::intAttribute (*windowState, "WindowWidth", minimumWidth));
    const auto height = juce::jmax (minimumHeight, SafeXml::intAttribute (*windowState, "WindowHeight", minimumHeight));
    const auto fullScreen = SafeXml::intAttribute (*windowState, "WindowFullScreen", 0);
    const auto scale = usableScaleFactor (windowState->getDoubleAttribute ("DesktopScaleFactor", 1.0));

    DesktopZoom::setScaleFactor (scale);

    if (fullScreen == 1)
        fullScreenRestore.triggerAfter (fullScreenRestoreDelayMs);
    else
        centreWithSize (width, height);

    setVisible (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
}

MainWindow::~MainWindow()
{
    if (windowState == nullptr)
        windowState = std::make_unique<juce::XmlElement> (settingsKey);

    if (! isFullScreen())
    {
        windowState->setAttribute ("WindowWidth", getWidth());
        windowState->setAttribute ("WindowHeight", getHeight());
    }

    windowState->setAttribute ("WindowFullScreen", isFullScreen() ? 1 : 0);
    windowState->setAttribute ("DesktopScaleFactor", (double) juce::Desktop::getInstance().getGlobalScaleFactor());

    if (auto* settings = TamberloApplication::getApp()->appProperties.getUserSettings())
    {
        settings->setValue (settingsKey, windowState.get());
        settings->saveIfNeeded();
    }

    windowState = nullptr;
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void MainWindow::createDeviceSelector()
{
    if (mainComponent != nullptr)
        mainComponent->createDeviceSelector();
}
