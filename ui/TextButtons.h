#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A text button made a visible child of its parent, with its tooltip, then its text
    (both translated) and last its click action. */
inline std::unique_ptr<juce::TextButton> makeTextButton (juce::Component& parent, const char* text, const char* tooltip, std::function<void()> onClick)
{
    auto button = std::make_unique<juce::TextButton>();
    parent.addAndMakeVisible (*button);
    button->setTooltip (juce::translate (tooltip));
    button->setButtonText (juce::translate (text));
    button->onClick = std::move (onClick);
    return button;
}
