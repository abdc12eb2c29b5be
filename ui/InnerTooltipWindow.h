#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tooltip window drawn inside its parent component rather than as a window of its own,
    so that tooltips follow the zoom and stay next to the pointer.

    When it moves, it repaints its parent a logical pixel beyond where it was, and when it
    hides, the whole parent: at a zoom that puts its edge inside a pixel of the screen,
    JUCE's repaint of the old area alone leaves that pixel showing the tooltip.
*/
class InnerTooltipWindow final : public juce::TooltipWindow
{
public:
    InnerTooltipWindow (juce::Component& parent, int delayMilliseconds);

    void moved() override;
    void resized() override;
    void visibilityChanged() override;

private:
    void repaintWhereItWas();

    /** Where it stands while shown; empty while hidden. */
    juce::Rectangle<int> shownBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerTooltipWindow)
};
