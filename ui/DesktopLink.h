#pragma once

#include "core/DesktopOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A link that opens its address through the desktop opener, as the program opens its files:
    JUCE's own link starts a shell that nothing waits for, with this program's signal state. */
class DesktopLink final : public juce::HyperlinkButton
{
public:
    using juce::HyperlinkButton::HyperlinkButton;

protected:
    void clicked() override
    {
        if (getURL().isWellFormed())
            openWithDefaultApplication (getURL().toString (true));
    }
};
