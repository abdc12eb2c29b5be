#pragma once

#include <functional>

/** Ends the program in order when its connection to the X server breaks: the server gone,
    or the program's connection killed, as xkill and a desktop's force-quit do.

    Xlib reports the loss to one handler for every connection of the process, on the thread
    whose call found it, and would then end the process itself with exit code 1. This
    object's handler runs the given end instead, which must end the process without a
    single call to the X server: the display is gone, and every such call would report the
    loss again. Should that happen all the same, the process ends at once with
    ProgramEnd::ExitCode::displayLost.

    Made on the message thread; JUCE connects to the display first if it has not yet, and
    this handler replaces JUCE's while it lives, and puts it back when it goes.
*/
class LostDisplay final
{
public:
    explicit LostDisplay (std::function<void()> endWithoutTheDisplay);
    ~LostDisplay();

    /** False when JUCE could not connect to the display at all (it would go on without one,
        and fail at the first window). */
    static bool isConnected();

    LostDisplay (const LostDisplay&) = delete;
    LostDisplay& operator= (const LostDisplay&) = delete;
};
