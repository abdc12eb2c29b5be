#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a window's content goes so that the whole window, its frame included, lies inside
    a display's area: the content keeps its wanted size where the area can hold it, and is
    cut down to what the area holds where it cannot. All values are in the same pixels. */
namespace WindowFit
{
juce::Rectangle<int> fitWithin (juce::Rectangle<int> wantedContent, juce::BorderSize<int> frame, juce::Rectangle<int> area);

/** A display's logical area cut to whole physical pixels: JUCE rounds the logical area to
    the nearest pixel, and where that rounded an edge outwards, the window's last logical
    pixel would end partly off the screen. */
juce::Rectangle<int> wholePixelArea (juce::Rectangle<int> logicalArea, double scale);

/** The content centred in the area, then fitted as above. */
juce::Rectangle<int> centredWithin (int wantedWidth, int wantedHeight, juce::BorderSize<int> frame, juce::Rectangle<int> area);
} // namespace WindowFit
