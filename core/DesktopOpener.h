#pragma once

#include <juce_core/juce_core.h>

/** Opens a file or folder with the desktop's default application (xdg-open).

    The path is passed as one argument, never through a shell, so no character in it can
    run as a command. Fails, saying why, when the opener could not be started: a missing
    xdg-open included. */
juce::Result openWithDefaultApplication (const juce::File& fileOrFolder);
