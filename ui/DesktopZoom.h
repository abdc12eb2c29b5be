#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

/** The zoom of the whole user interface, kept as JUCE's global desktop scale factor. */
namespace DesktopZoom
{
/** Equality within the default float tolerance: an absolute tolerance of the smallest
    normal float, and a relative one of one epsilon of the larger magnitude. */
inline bool approximatelyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

/** Sets the global scale factor unless it already has that value within the tolerance. */
inline void setScaleFactor (float newScale)
{
    auto& desktop = juce::Desktop::getInstance();

    if (! approximatelyEqual (desktop.getGlobalScaleFactor(), newScale))
        desktop.setGlobalScaleFactor (newScale);
}
} // namespace DesktopZoom
