#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

/** A program and the command that starts it. */
struct ProgramStart
{
    /** What runs the program: setpriv, env and their arguments; empty to run it directly. */
    juce::StringArray commandPrefix;
    juce::File program;
};

/** How to start a copy of the program as the unprivileged user "nobody". The build folder
    may lie where nobody may enter (a checkout inside a private home), so the copy lies in a
    folder of its own in the test's HOME, and so do the sanitizers' suppression files that
    their options name. The program is a File that does not exist when it could not be copied. */
ProgramStart startACopyAsNobody (const juce::File& program);

/** File permissions do not stop the superuser. Run as root, a test of what happens when a
    file cannot be read or written calls this: it runs the same test again, alone, in a copy
    of the test program as nobody, and returns whether it passed there (with that run's
    output when it did not). */
testing::AssertionResult runThisTestAsNobody();
