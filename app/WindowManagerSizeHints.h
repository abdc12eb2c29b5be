#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The smallest and largest content that a window with a native title bar asks of the
    window manager.

    JUCE hands the window manager its window's constrainer limits times the screen's own
    scale, less the frame: without the zoom, and with the frame taken off the content. So
    this constrainer holds the limits that make JUCE hand on the content's true limits in
    pixels of the screen, whatever the zoom. It bounds nothing itself: the window sizes
    itself, and its limits in these units would be wrong as logical sizes.
*/
class WindowManagerSizeHints final : public juce::ComponentBoundsConstrainer
{
public:
    /** The content's limits in logical pixels at the window's zoom; JUCE passes them on at
        its next move or resize of the window. */
    void setContentLimits (const juce::Component& window, juce::Point<int> minimum, juce::Point<int> maximum);

    void checkBounds (juce::Rectangle<int>& bounds,
                      const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits,
                      bool isStretchingTop,
                      bool isStretchingLeft,
                      bool isStretchingBottom,
                      bool isStretchingRight) override;
};
