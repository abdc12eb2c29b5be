#pragma once

#include <juce_core/juce_core.h>

/** Opens a file, a folder or a web address with the desktop's default application
    (xdg-open).

    The path is passed as one argument, never through a shell, so no character in it can
    run as a command. The opener starts as any program started from the desktop does: with
    every signal's default action and none held back, whatever this program ignores or
    holds (a program that inherits an ignored SIGPIPE, say, never ends on a closed pipe).
    It is reaped once it ends, without the caller waiting for it. Fails, saying why, when
    the opener could not be started: a missing xdg-open included. */
juce::Result openWithDefaultApplication (const juce::File& fileOrFolder);
juce::Result openWithDefaultApplication (const juce::String& pathOrAddress);
