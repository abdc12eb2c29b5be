/*
 * Fills spawn attributes so that a child starts with every signal at its default action and none
 * blocked, optionally in its own session; the destructor releases them.
 */
#include "core/DefaultSignalState.h"

#include <csignal>

DefaultSignalState::DefaultSignalState (Session session)
{
    posix_spawnattr_init (&attributes);

    sigset_t all;
    sigfillset (&all);
    posix_spawnattr_setsigdefault (&attributes, &all);

    sigset_t none;
    sigemptyset (&none);
    posix_spawnattr_setsigmask (&attributes, &none);

    const short sessionFlag = session == Session::ownSession ? POSIX_SPAWN_SETSID : 0;
    // The default set and the empty mask above take effect only because their flags are set here.
    posix_spawnattr_setflags (&attributes, (short) (POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | sessionFlag));
}

DefaultSignalState::~DefaultSignalState() { posix_spawnattr_destroy (&attributes); }
