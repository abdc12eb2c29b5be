#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The application's tooltip window, drawn inside its parent component rather than as a
    window of its own, so that tooltips follow the zoom and stay next to the pointer.

    It follows the mouse events of its parent and everything inside it, and runs a timer
    only while a tip waits out its delay: an idle program, and one whose tip already shows,
    is not woken for tooltips. It looks like JUCE's tooltip window, drawn and placed by the
    look-and-feel's tooltip methods, and behaves like it: a tip shows once the pointer has
    rested on a component with a tooltip for the delay; moving on to another such component
    while a tip shows (or just after) shows that one at once; a click, a drag, the wheel or
    leaving the component hides it, and after a click it comes back only once the pointer
    moves.

    When it moves, it repaints its parent a logical pixel beyond where it was, and when it
    hides, the whole parent: at a zoom that puts its edge inside a pixel of the screen, a
    repaint of the old area alone leaves that pixel showing the tooltip.
*/
class InnerTooltipWindow final : public juce::Component,
                                 private juce::Timer
{
public:
    InnerTooltipWindow (juce::Component& parent, int delayMilliseconds);
    ~InnerTooltipWindow() override;

    /** The text on show; empty while hidden. */
    const juce::String& getTipShowing() const noexcept { return tipShowing; }

    /** True while a tip waits out its delay, the only time the window has a timer running. */
    bool isWaitingToShowTip() const { return isTimerRunning(); }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;

    // Events of the parent and of everything inside it.
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    void timerCallback() override;

    /** The pointer is over this component, at this point of the screen. */
    void pointerAt (juce::Component* component, juce::Point<int> screenPosition);
    void showTip (const juce::String& tip, juce::Point<int> screenPosition);
    void hideTip();
    void repaintWhereItWas();

    static juce::String tipFor (juce::Component* component);

    juce::Component& parent;
    const int delayMilliseconds;

    juce::String tipShowing;
    /** The component under the pointer, whose tip shows or waits. */
    juce::Component::SafePointer<juce::Component> tipOwner;
    /** Where the pointer is, and where it was when the wait began. */
    juce::Point<int> pointer, waitStart;
    /** Where the last click began, while the pointer has not moved on from there. */
    std::optional<juce::Point<int>> pressedAt;
    juce::uint32 lastHideTime = 0;

    /** Where it stands while shown; empty while hidden. */
    juce::Rectangle<int> shownBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerTooltipWindow)
};
