#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Placeholder until the tab is built. */
class MainTab final : public juce::Component
{
public:
    MainTab() = default;

    void createDeviceSelector() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainTab)
};
