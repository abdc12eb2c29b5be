#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Placeholder until the tab is built. */
class LogTab final : public juce::Component
{
public:
    LogTab() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogTab)
};
