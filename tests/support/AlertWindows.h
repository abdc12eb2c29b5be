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

/** Clicks the button with this text on every open alert window with the left mouse
    button, through the window's own peer as the pointer does, so a box that another modal
    box blocks does not answer; true when one button took the click. The window closes
    once messages have run. */
bool clickButton (const juce::String& buttonText);

/** Closes every open alert window as if its last button had been pressed, and waits
    until they are gone. */
void closeAll();

/** Answers the next alert window that comes up (a synchronous one included, whose modal
    loop keeps the caller waiting) with the given button result: 1 for "OK", 0 for
    "Cancel". The answer stays pending until a box appears or the object goes. */
class Answerer final : private juce::Timer
{
public:
    explicit Answerer (int buttonResult);
    ~Answerer() override;

    bool hasAnswered() const noexcept { return answered; }
    Box getAnsweredBox() const { return answeredBox; }

private:
    void timerCallback() override;

    int result;
    bool answered = false;
    Box answeredBox;
};
} // namespace AlertWindows
