#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
/** The program's visual style. */
class RtlLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    RtlLookAndFeel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RtlLookAndFeel)
};
} // namespace Gui
