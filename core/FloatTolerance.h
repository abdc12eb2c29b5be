#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

/** Equality of floats within the default single-precision tolerance: an absolute
    tolerance of the smallest normal float, and a relative one of one epsilon of the
    larger magnitude. Values that are not finite are equal only when they are identical. */
namespace FloatTolerance
{
inline bool approximatelyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}
} // namespace FloatTolerance
