#pragma once

#include <juce_core/juce_core.h>

/** Keeps the program to one running instance per user.

    The lock is an advisory lock on a file in the user's own folder, held for as long as
    this object lives; the operating system releases it when the process ends, so a crash
    leaves no stale lock behind. A lock that cannot be taken for any other reason than
    another instance holding it is a failure, never a licence to run: two instances would
    overwrite each other's files.
*/
class SingleInstanceLock final
{
public:
    enum class State
    {
        held,
        heldByAnotherInstance,
        failed
    };

    explicit SingleInstanceLock (const juce::File& lockFile);
    ~SingleInstanceLock();

    State getState() const noexcept { return state; }
    bool isHeld() const noexcept { return state == State::held; }

    /** When the lock failed: the lock file's path and the system's reason. */
    const juce::String& getProblem() const noexcept { return problem; }

private:
    int fileDescriptor = -1;
    State state = State::failed;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstanceLock)
};
