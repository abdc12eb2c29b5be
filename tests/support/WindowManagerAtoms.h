#pragma once

// JUCE's headers first: X11's macros would clash with JUCE's names.
#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

/** The test display has no window manager, and so lacks the two atoms of the window
    managers' convention that every one of them makes: WM_PROTOCOLS and WM_STATE. JUCE
    looks them up only if they exist and then uses them unchecked, on every new window and
    every move, and each such use earned an X error. This makes them on the display of
    DISPLAY and keeps a connection open for its own life, because an X server forgets its
    atoms when its last client leaves. Without a display it does nothing. */
class WindowManagerAtoms final
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

private:
    ::Display* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WindowManagerAtoms)
};
