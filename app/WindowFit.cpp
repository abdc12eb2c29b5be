/*
 * Computes where a window's content goes on a display so that the content plus its frame stays
 * inside the display's area. fitWithin clamps size first and then position, centredWithin only
 * picks a centred start for it, and wholePixelArea trims the area it is given.
 */
#include "app/WindowFit.h"

#include <cmath>

namespace WindowFit
{
juce::Rectangle<int> fitWithin (juce::Rectangle<int> wantedContent, juce::BorderSize<int> frame, juce::Rectangle<int> area)
{
    const auto room = frame.subtractedFrom (area);
    // Each side is clamped between 1 and the room: 800 wanted in 600 of room gives 600, and a
    // frame larger than the area still gives 1.
    const auto width = juce::jmax (1, juce::jmin (wantedContent.getWidth(), room.getWidth()));
    const auto height = juce::jmax (1, juce::jmin (wantedContent.getHeight(), room.getHeight()));

    // The top-left corner wins over the bottom-right one, so the title bar stays reachable.
    const auto x = juce::jmax (room.getX(), juce::jmin (wantedContent.getX(), room.getRight() - width));
    const auto y = juce::jmax (room.getY(), juce::jmin (wantedContent.getY(), room.getBottom() - height));

    return { x, y, width, height };
}

juce::Rectangle<int> wholePixelArea (juce::Rectangle<int> logicalArea, double scale)
{
    const auto trimmed = [scale] (int length)
    {
        const auto physical = length * scale;
        // At scale 1.5 a width of 1001 is 1501.5 physical pixels, half a pixel off, so it becomes
        // 1000 (exactly 1500); the tolerance keeps floating-point error on an exact product from
        // trimming it.
        return std::abs (physical - std::round (physical)) > 1.0e-3 ? length - 1 : length;
    };

    return logicalArea.withSize (trimmed (logicalArea.getWidth()), trimmed (logicalArea.getHeight()));
}

juce::Rectangle<int> centredWithin (int wantedWidth, int wantedHeight, juce::BorderSize<int> frame, juce::Rectangle<int> area)
{
    const auto room = frame.subtractedFrom (area);
    return fitWithin (room.withSizeKeepingCentre (wantedWidth, wantedHeight), frame, area);
}
} // namespace WindowFit
