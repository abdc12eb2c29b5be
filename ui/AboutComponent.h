#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Placeholder until the tab is built. */
class AboutComponent final : public juce::Component
{
public:
    AboutComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
