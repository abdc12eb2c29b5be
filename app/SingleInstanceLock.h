#pragma once

#include <juce_core/juce_core.h>

/** Keeps the program to one running instance per user.

    The lock is an advisory lock on a file in the user's own folder, held for as long as
    this object lives; the operating system releases it when the process ends, so a crash
    leaves no stale lock behind.
*/
class SingleInstanceLock final
{
public:
    explicit SingleInstanceLock (const juce::File& lockFile);
    ~SingleInstanceLock();

    /** True when this process holds the lock, false when another process does. */
    bool isHeld() const noexcept { return held; }

private:
    int fileDescriptor = -1;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstanceLock)
};
