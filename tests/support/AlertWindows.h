#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The message boxes that JUCE draws as windows of their own on Linux. */
namespace AlertWindows
{
struct Box
{
    juce::String title;
    juce::String message;
    juce::MessageBoxIconType icon;
};

/** Every alert window open now, oldest first. */
std::vector<Box> findOpen();

/** Presses the button with this text on the oldest open alert window; false when no
    window is open or it has no such button. The window closes once messages have run. */
bool pressButton (const juce::String& buttonText);

/** Closes every open alert window as if its last button had been pressed. */
void closeAll();
} // namespace AlertWindows
