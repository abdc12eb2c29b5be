#pragma once

#include "core/FloatTolerance.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The zoom of the whole user interface, kept as JUCE's global desktop scale factor. */
namespace DesktopZoom
{
/** Sets the global scale factor unless it already has that value within the tolerance. */
inline void setScaleFactor (float newScale)
{
    auto& desktop = juce::Desktop::getInstance();

    if (! FloatTolerance::approximatelyEqual (desktop.getGlobalScaleFactor(), newScale))
        desktop.setGlobalScaleFactor (newScale);
}
} // namespace DesktopZoom
