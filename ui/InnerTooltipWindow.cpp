#include "ui/InnerTooltipWindow.h"

namespace
{
/** Further than this from where the wait began, the pointer is moving, not resting. */
constexpr int restingDistance = 12;
/** A tip hidden this recently is followed at once by the tip of the next component. */
constexpr juce::uint32 followOnMilliseconds = 500;
} // namespace

InnerTooltipWindow::InnerTooltipWindow (juce::Component& parentToDrawIn, int delay)
    : juce::Component ("tooltip"), parent (parentToDrawIn), delayMilliseconds (delay)
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setAccessible (false);
    // The pointer over a tip belongs to what lies beneath it.
    setInterceptsMouseClicks (false, false);

    parent.addChildComponent (this);
    parent.addMouseListener (this, true);
}

InnerTooltipWindow::~InnerTooltipWindow() { parent.removeMouseListener (this); }

void InnerTooltipWindow::paint (juce::Graphics& g) { getLookAndFeel().drawTooltip (g, tipShowing, getWidth(), getHeight()); }

void InnerTooltipWindow::moved() { repaintWhereItWas(); }

void InnerTooltipWindow::resized() { repaintWhereItWas(); }

void InnerTooltipWindow::visibilityChanged() { repaintWhereItWas(); }

//==============================================================================
void InnerTooltipWindow::mouseEnter (const juce::MouseEvent& event) { pointerAt (event.eventComponent, event.getScreenPosition()); }

void InnerTooltipWindow::mouseMove (const juce::MouseEvent& event) { pointerAt (event.eventComponent, event.getScreenPosition()); }

void InnerTooltipWindow::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent != tipOwner.getComponent())
        return;

    hideTip();
    stopTimer();
    tipOwner = nullptr;
}

void InnerTooltipWindow::mouseDown (const juce::MouseEvent& event)
{
    hideTip();
    stopTimer();
    pressedAt = event.getScreenPosition();
}

void InnerTooltipWindow::mouseDrag (const juce::MouseEvent&)
{
    hideTip();
    stopTimer();
}

void InnerTooltipWindow::mouseUp (const juce::MouseEvent& event) { pointerAt (event.source.getComponentUnderMouse(), event.getScreenPosition()); }

void InnerTooltipWindow::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails&)
{
    if (! isVisible())
        return;

    // The tip comes back after the delay if the pointer rests on.
    hideTip();
    tipOwner = event.eventComponent;
    pointer = waitStart = event.getScreenPosition();
    startTimer (delayMilliseconds);
}

//==============================================================================
void InnerTooltipWindow::timerCallback()
{
    stopTimer();

    const auto tip = tipFor (tipOwner.getComponent());

    if (tip.isNotEmpty() && ! pressedAt.has_value())
        showTip (tip, pointer);
}

void InnerTooltipWindow::pointerAt (juce::Component* component, juce::Point<int> screenPosition)
{
    pointer = screenPosition;

    if (pressedAt.has_value() && *pressedAt != screenPosition)
        pressedAt.reset();

    const auto tip = tipFor (component);
    const auto ownerChanged = component != tipOwner.getComponent();

    if (tip.isEmpty() || pressedAt.has_value())
    {
        hideTip();
        stopTimer();
        tipOwner = component;
        return;
    }

    tipOwner = component;

    if (isVisible() ? (ownerChanged || tip != tipShowing)
                    : (ownerChanged && juce::Time::getApproximateMillisecondCounter() < lastHideTime + followOnMilliseconds))
    {
        stopTimer();
        showTip (tip, screenPosition);
        return;
    }

    if (isVisible())
        return;

    if (ownerChanged || ! isTimerRunning() || screenPosition.getDistanceFrom (waitStart) > restingDistance)
    {
        waitStart = screenPosition;
        startTimer (delayMilliseconds);
    }
}

void InnerTooltipWindow::showTip (const juce::String& tip, juce::Point<int> screenPosition)
{
    if (tip != tipShowing)
    {
        tipShowing = tip;
        repaint();
    }

    setBounds (getLookAndFeel().getTooltipBounds (tip, parent.getLocalPoint (nullptr, screenPosition), parent.getLocalBounds()));
    setVisible (true);
    toFront (false);
}

void InnerTooltipWindow::hideTip()
{
    if (! isVisible())
        return;

    tipShowing = {};
    setVisible (false);
    lastHideTime = juce::Time::getApproximateMillisecondCounter();
}

juce::String InnerTooltipWindow::tipFor (juce::Component* component)
{
    // A tip shows also while another program has the focus, as desktop programs' tips do.
    if (component == nullptr || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        || component->isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
        return client->getTooltip();

    return {};
}

void InnerTooltipWindow::repaintWhereItWas()
{
    // A tooltip that hides has the whole parent painted again: at a zoom that puts its edges
    // inside pixels of the screen, a repaint of its own area alone can leave a pixel of it
    // showing. Tooltips hide seldom, so the larger paint costs nothing that matters.
    if (! isVisible())
    {
        if (! shownBounds.isEmpty())
            parent.repaint();

        shownBounds = {};
        return;
    }

    if (! shownBounds.isEmpty())
        parent.repaint (shownBounds.expanded (1));

    shownBounds = getBounds();
}
