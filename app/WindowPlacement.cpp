#include "app/WindowPlacement.h"

#include "app/WindowFit.h"

namespace
{
constexpr int frameCheckIntervalMs = 100;
constexpr int maximumFrameChecks = 100;

/** The part of a display a window may take, in the zoom's logical pixels. */
juce::Rectangle<int> roomOn (const juce::Displays::Display& display)
{
    return WindowFit::wholePixelArea (display.userArea, display.scale);
}
} // namespace

WindowPlacement::WindowPlacement (juce::ResizableWindow& windowToPlace, const WindowManagerState& windowManagerState, juce::Point<int> minimumContent)
    : window (windowToPlace), windowManager (windowManagerState), minimum (minimumContent)
{
}

void WindowPlacement::takeOverTheSizeLimits() { window.setConstrainer (&sizeHints); }

void WindowPlacement::watchForTheFrame() { frameCheck.triggerAfter (frameCheckIntervalMs); }

void WindowPlacement::windowResized()
{
    // A size this window gave itself is not the user's choice, also when JUCE reports it
    // again after the fit; nor is a size below the limits, which only a fit or a window
    // manager's own placement makes.
    if (fitIfDue() || isFitting || window.getLocalBounds() == fittedSize || window.isMinimised())
        return;

    // In a direction in which the window shows maximised, its size is the window manager's,
    // and the user's own size waits for the window to return to it.
    const auto maximised = getMaximised();

    if (! maximised.horizontally)
        wantedSize.setWidth (juce::jlimit (minimum.x, maximumSize, window.getWidth()));

    if (! maximised.vertically)
        wantedSize.setHeight (juce::jlimit (minimum.y, maximumSize, window.getHeight()));
}

void WindowPlacement::windowMoved() { fitIfDue(); }

void WindowPlacement::scaleChanged()
{
    // Right after this JUCE moves the window to the new scale, keeping its size on the
    // screen; the fit follows there, still inside the event that changed the scale, where
    // JUCE goes on to read any input that arrived meanwhile.
    isFitDue = true;
}

bool WindowPlacement::fitIfDue()
{
    const auto frameChanged = getWindowFrame() != frameAtLastFit;

    if (! std::exchange (isFitDue, false) && ! frameChanged)
        return false;

    fitToDisplay();
    return true;
}

bool WindowPlacement::isShownFullScreen() const
{
    const auto maximised = getMaximised();
    return maximised.horizontally && maximised.vertically;
}

WindowManagerState::Maximised WindowPlacement::getMaximised() const
{
    // Under a window manager its state is the truth: JUCE's flag stays set when the window
    // manager restores a window that JUCE made full screen. Without one, only JUCE's flag
    // says anything.
    if (windowManager.isPresent())
        return windowManager.getMaximised (window);

    return { window.isFullScreen(), window.isFullScreen() };
}

bool WindowPlacement::isMaximisedAnyWay() const
{
    const auto maximised = getMaximised();
    return maximised.horizontally || maximised.vertically;
}

void WindowPlacement::checkForTheFrame()
{
    fitIfDue();

    const auto frame = getWindowFrame();
    const bool frameKnown = frame.getTopAndBottom() != 0 || frame.getLeftAndRight() != 0;
    const bool holdsItsFit = window.getLocalBounds() == fittedSize || window.isMinimised() || isMaximisedAnyWay();

    // The window manager may answer an earlier size after the fit: fit again.
    if (frameKnown && ! holdsItsFit)
        fitToDisplay();

    // A window manager that starts up as the window shows may take the request to show it
    // and then leave it unanswered until some other request reaches it: ask again.
    const bool waitsToBeShown = window.isVisible() && windowManager.isWaitingToBeShown (window);

    if (waitsToBeShown)
        windowManager.askToShow (window);

    // Asking to be shown goes on for as long as no window manager answers, however slowly it
    // starts: a window that never shows is the one fault the user cannot mend.
    if (waitsToBeShown || (! (frameKnown && holdsItsFit) && ++frameChecks < maximumFrameChecks))
        frameCheck.triggerAfter (frameCheckIntervalMs);
}

void WindowPlacement::placeCentred (int width, int height)
{
    wantedSize = { width, height };

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        applyFittedBounds (WindowFit::centredWithin (width, height, getWindowFrame(), roomOn (*display)));
}

void WindowPlacement::fitToDisplay()
{
    if (window.isMinimised() || isMaximisedAnyWay())
        return;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getBounds()))
        applyFittedBounds (WindowFit::fitWithin (wantedSize.withPosition (window.getPosition()), getWindowFrame(), roomOn (*display)));
}

juce::BorderSize<int> WindowPlacement::getWindowFrame() const
{
    // The peer measures the window manager's frame at the scale of the screen, not the zoom's.
    const auto* peer = window.getPeer();
    const auto knownFrame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize {};

    if (! knownFrame)
        return {};

    const auto frame = *knownFrame;
    const auto toLogical = [scale = window.getDesktopScaleFactor()] (int pixels)
    { return (int) std::ceil ((float) pixels / scale); };

    return { toLogical (frame.getTop()), toLogical (frame.getLeft()), toLogical (frame.getBottom()), toLogical (frame.getRight()) };
}

void WindowPlacement::applyFittedBounds (juce::Rectangle<int> bounds)
{
    const juce::ScopedValueSetter<bool> fitting (isFitting, true);
    frameAtLastFit = getWindowFrame();
    fittedSize = bounds.withZeroOrigin();

    // Where the display cannot hold the smallest size, the limits give way so that the
    // window manager does not push the title bar or the tab bar off the screen. JUCE hands
    // them to the window manager as it resizes, so they follow the zoom.
    sizeHints.setContentLimits (window, { juce::jmin (minimum.x, bounds.getWidth()), juce::jmin (minimum.y, bounds.getHeight()) }, { maximumSize, maximumSize });
    window.setBounds (bounds);
}
