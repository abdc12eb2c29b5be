#include "app/MainWindow.h"

#include "app/SettingsFileCheck.h"
#include "app/TamberloApplication.h"
#include "app/WindowFit.h"
#include "core/AppInfo.h"
#include "core/SafeXml.h"
#include "ui/DesktopZoom.h"
#include "ui/MainComponent.h"

namespace
{
constexpr int minimumWidth = MainComponent::minimumWidth;
constexpr int minimumHeight = MainComponent::minimumHeight;
constexpr int maximumSize = 10000;
constexpr int fullScreenRestoreDelayMs = 20;
constexpr int frameCheckIntervalMs = 100;
constexpr int maximumFrameChecks = 100;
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

/** The part of a display a window may take, in the zoom's logical pixels. */
juce::Rectangle<int> roomOn (const juce::Displays::Display& display)
{
    return WindowFit::wholePixelArea (display.userArea, display.scale);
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

    const auto width = juce::jlimit (minimumWidth, maximumSize, SafeXml::intAttribute (*windowState, "WindowWidth", minimumWidth));
    const auto height = juce::jlimit (minimumHeight, maximumSize, SafeXml::intAttribute (*windowState, "WindowHeight", minimumHeight));
    const auto fullScreen = SafeXml::intAttribute (*windowState, "WindowFullScreen", 0);
    const auto scale = usableScaleFactor (windowState->getDoubleAttribute ("DesktopScaleFactor", 1.0));

    DesktopZoom::setScaleFactor (scale);

    setConstrainer (&sizeHints);

    // Before the window shows: with a native title bar this makes a new native window.
    setResizable (true, false);

    // A window that is to be maximised opens at the smallest size first, which is also the
    // size it returns to when the user leaves the maximised state.
    if (fullScreen == 1)
    {
        placeCentred (minimumWidth, minimumHeight);
        windowManager.askToOpenMaximised (*this);
        fullScreenRestore.triggerAfter (fullScreenRestoreDelayMs);
    }
    else
    {
        placeCentred (width, height);
    }

    setVisible (true);
    frameCheck.triggerAfter (frameCheckIntervalMs);

    // A window destroyed from outside (a tool that closes windows) ends the program as its
    // close button does, so the instance lock is not held by a program without a window.
    windowManager.watchForDestruction (*this, [this]
                                       { closeButtonPressed(); });
}

MainWindow::~MainWindow()
{
    if (windowState == nullptr)
        windowState = std::make_unique<juce::XmlElement> (settingsKey);

    const auto fullScreen = isShownFullScreen();

    if (! fullScreen)
    {
        windowState->setAttribute ("WindowWidth", wantedSize.getWidth());
        windowState->setAttribute ("WindowHeight", wantedSize.getHeight());
    }

    windowState->setAttribute ("WindowFullScreen", fullScreen ? 1 : 0);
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

void MainWindow::resized()
{
    juce::DocumentWindow::resized();

    // A size this window gave itself is not the user's choice, also when JUCE reports it
    // again after the fit; nor is a size below the limits, which only a fit or a window
    // manager's own placement makes.
    if (! fitIfDue() && ! isFitting && getLocalBounds() != fittedSize && ! isMinimised() && ! isShownFullScreen())
        wantedSize = { juce::jlimit (minimumWidth, maximumSize, getWidth()), juce::jlimit (minimumHeight, maximumSize, getHeight()) };
}

void MainWindow::moved()
{
    juce::DocumentWindow::moved();
    fitIfDue();
}

void MainWindow::parentSizeChanged()
{
    juce::DocumentWindow::parentSizeChanged();

    // Right after this JUCE moves the window to the new scale, keeping its size on the
    // screen; the fit follows there, still inside the event that changed the scale, where
    // JUCE goes on to read any input that arrived meanwhile.
    isFitDue = true;
}

bool MainWindow::fitIfDue()
{
    const auto frameChanged = getWindowFrame() != frameAtLastFit;

    if (! std::exchange (isFitDue, false) && ! frameChanged)
        return false;

    fitToDisplay();
    return true;
}

bool MainWindow::isShownFullScreen() const
{
    // Under a window manager its state is the truth: JUCE's flag stays set when the window
    // manager restores a window that JUCE made full screen. Without one, only JUCE's flag
    // says anything.
    return windowManager.isPresent() ? windowManager.isMaximised (*this) : isFullScreen();
}

void MainWindow::checkForTheFrame()
{
    fitIfDue();

    const auto frame = getWindowFrame();
    const bool frameKnown = frame.getTopAndBottom() != 0 || frame.getLeftAndRight() != 0;
    const bool holdsItsFit = getLocalBounds() == fittedSize || isMinimised() || isShownFullScreen();

    // The window manager may answer an earlier size after the fit: fit again.
    if (frameKnown && ! holdsItsFit)
        fitToDisplay();

    if (! (frameKnown && holdsItsFit) && ++frameChecks < maximumFrameChecks)
        frameCheck.triggerAfter (frameCheckIntervalMs);
}

void MainWindow::placeCentred (int width, int height)
{
    wantedSize = { width, height };

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        applyFittedBounds (WindowFit::centredWithin (width, height, getWindowFrame(), roomOn (*display)));
}

void MainWindow::fitToDisplay()
{
    if (isMinimised() || isShownFullScreen())
        return;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getBounds()))
        applyFittedBounds (WindowFit::fitWithin (wantedSize.withPosition (getPosition()), getWindowFrame(), roomOn (*display)));
}

juce::BorderSize<int> MainWindow::getWindowFrame() const
{
    // The peer measures the window manager's frame at the scale of the screen, not the zoom's.
    const auto* peer = getPeer();
    const auto knownFrame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize {};

    if (! knownFrame)
        return {};

    const auto frame = *knownFrame;
    const auto toLogical = [scale = getDesktopScaleFactor()] (int pixels)
    { return (int) std::ceil ((float) pixels / scale); };

    return { toLogical (frame.getTop()), toLogical (frame.getLeft()), toLogical (frame.getBottom()), toLogical (frame.getRight()) };
}

void MainWindow::applyFittedBounds (juce::Rectangle<int> bounds)
{
    const juce::ScopedValueSetter<bool> fitting (isFitting, true);
    frameAtLastFit = getWindowFrame();
    fittedSize = bounds.withZeroOrigin();

    // Where the display cannot hold the smallest size, the limits give way so that the
    // window manager does not push the title bar or the tab bar off the screen. JUCE hands
    // them to the window manager as it resizes, so they follow the zoom.
    sizeHints.setContentLimits (*this, { juce::jmin (minimumWidth, bounds.getWidth()), juce::jmin (minimumHeight, bounds.getHeight()) }, { maximumSize, maximumSize });
    setBounds (bounds);
}

void MainWindow::createDeviceSelector()
{
    if (mainComponent != nullptr)
        mainComponent->createDeviceSelector();
}
