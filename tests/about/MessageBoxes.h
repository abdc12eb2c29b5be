#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** What an open message box shows. */
struct ShownMessageBox
{
    juce::String title;
    juce::String message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    int numButtons = 0;
    bool closedByOkButton = false;
};

/** The message boxes open now: JUCE draws them on Linux as its own alert windows. */
juce::Array<juce::AlertWindow*> findOpenMessageBoxes();

/** Waits (at most the time-out) for a message box, reads it and closes it with its "OK"
    button (or, failing that, directly). */
std::optional<ShownMessageBox> takeMessageBox (int timeoutMilliseconds);

/** Closes every message box still open, so none outlives a test. */
void closeAllMessageBoxes();
