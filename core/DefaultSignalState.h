#pragma once

#include <spawn.h>

/** Spawn attributes that start a child with every signal's default action and an empty
    signal mask, as from a desktop, whatever this process ignores or holds back (ignored
    signals and the mask would otherwise pass on through exec); optionally in a session of
    its own, apart from this process's terminal. */
class DefaultSignalState final
{
public:
    enum class Session
    {
        inherited,
        ownSession
    };

    explicit DefaultSignalState (Session session);
    ~DefaultSignalState();

    const posix_spawnattr_t* get() const noexcept { return &attributes; }

    DefaultSignalState (const DefaultSignalState&) = delete;
    DefaultSignalState& operator= (const DefaultSignalState&) = delete;

private:
    posix_spawnattr_t attributes {};
};
