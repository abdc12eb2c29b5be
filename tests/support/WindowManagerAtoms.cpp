/*
 * Interns WM_PROTOCOLS and WM_STATE on the DISPLAY server and holds that connection open until
 * destruction.
 */
#include "support/WindowManagerAtoms.h"

WindowManagerAtoms::WindowManagerAtoms()
{
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    for (const auto* name : { "WM_PROTOCOLS", "WM_STATE" })
        XInternAtom (display, name, False);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (display);
}
