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
    // again after the fit; nor is one that came before the window settled, while the window
    // manager took it on.
    if (fitIfDue() || isFitting || ! isSettled || window.getLocalBounds() == fittedBounds.withZeroOrigin() || window.isMinimised())
        return;

    // In a direction in which the window shows maximised, its size is the window manager's,
    // and the user's own size waits for the window to return to it.
    const auto maximised = getMaximised();

    if (! maximised.horizontally)
        wantedSize.setWidth (juce::jlimit (minimum.x, maximumSize, window.getWidth()));

    if (! maximised.vertically)
        wantedSize.setHeight (juce::jlimit (minimum.y, maximumSize, window.getHeight()));

    if (! maximised.horizontally || ! maximised.vertically)
        isPlacedByTheUser = true;
}

void WindowPlacement::windowMoved()
{
    if (fitIfDue() || isFitting || ! isSettled || holdsItsFit())
        return;

    isPlacedByTheUser = true;
}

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

    // A window manager that frames the window after the looks have ended (one that starts
    // late) takes it on all the same: look again until the window settles there.
    if (frameChanged && ! isSettled)
    {
        frameChecks = 0;
        frameCheck.triggerAfter (frameCheckIntervalMs);
    }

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

bool WindowPlacement::holdsItsFit() const
{
    // At a zoom other than 1.0 a place in whole pixels of the screen may read back a
    // logical pixel away from the one asked for.
    const auto offset = window.getPosition() - fittedBounds.getPosition();
    const bool isInPlace = std::abs (offset.x) <= 1 && std::abs (offset.y) <= 1;
    return (isInPlace && window.getLocalBounds() == fittedBounds.withZeroOrigin()) || window.isMinimised() || isMaximisedAnyWay();
}

void WindowPlacement::settleWhenHeld()
{
    const auto frame = getWindowFrame();
    const bool frameKnown = frame.getTopAndBottom() != 0 || frame.getLeftAndRight() != 0;
    const bool held = frameKnown && windowManager.isOnScreen (window) && holdsItsFit();

    heldChecks = held ? heldChecks + 1 : 0;

    // Held at two looks in a row: the window manager's own placement, which comes before it
    // shows the window, has reached the window by then.
    if (heldChecks >= 2)
        isSettled = true;
    else if (frameKnown && ! held)
        fitToDisplay();
}

void WindowPlacement::checkForTheFrame()
{
    fitIfDue();

    if (! isSettled)
        settleWhenHeld();

    // A window manager that starts up as the window shows may take the request to show it
    // and then leave it unanswered until some other request reaches it: ask again.
    const bool waitsToBeShown = window.isVisible() && windowManager.isWaitingToBeShown (window);

    if (waitsToBeShown)
        windowManager.askToShow (window);

    // Asking to be shown goes on for as long as no window manager answers, however slowly it
    // starts: a window that never shows is the one fault the user cannot mend. A window that
    // its window manager does not let settle in ten seconds settles where it is.
    if (waitsToBeShown || (! isSettled && ++frameChecks < maximumFrameChecks))
        frameCheck.triggerAfter (frameCheckIntervalMs);
    else if (! getWindowFrame().isEmpty())
        isSettled = true;
}

void WindowPlacement::openCentred (int width, int height)
{
    wantedSize = { width, height };

    // The native window is made at its place and size, so that no other size or place of it
    // is ever seen; the limits need the native window.
    const auto bounds = centredOnPrimaryDisplay();
    window.setBounds (bounds);
    window.addToDesktop();
    // The shadow that a window off the desktop draws with windows of its own goes too.
    window.setDropShadowEnabled (window.isDropShadowEnabled());
    applyFittedBounds (bounds);
}

juce::Rectangle<int> WindowPlacement::centredOnPrimaryDisplay() const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return wantedSize;

    return WindowFit::centredWithin (wantedSize.getWidth(), wantedSize.getHeight(), getWindowFrame(), roomOn (*display));
}

void WindowPlacement::fitToDisplay()
{
    if (window.isMinimised() || isMaximisedAnyWay())
        return;

    // Until the user places the window, it is centred, in whatever frame the window manager
    // gives it and wherever that placed it.
    if (! isPlacedByTheUser)
        applyFittedBounds (centredOnPrimaryDisplay());
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getBounds()))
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
    fittedBounds = bounds;

    // Where the display cannot hold the smallest size, the limits give way so that the
    // window manager does not push the title bar or the tab bar off the screen. JUCE hands
    // them to the window manager as it resizes, so they follow the zoom.
    sizeHints.setContentLimits (window, { juce::jmin (minimum.x, bounds.getWidth()), juce::jmin (minimum.y, bounds.getHeight()) }, { maximumSize, maximumSize });
    window.setBounds (bounds);
}
