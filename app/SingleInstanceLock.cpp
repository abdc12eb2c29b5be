/*
 * Takes an exclusive flock on the lock file without waiting and sorts the outcome into three
 * states; the descriptor stays open while the object lives, because closing it releases the lock.
 */
#include "app/SingleInstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock (const juce::File& lockFile)
{
    const auto& path = lockFile.getFullPathName();
    lockFile.getParentDirectory().createDirectory();
    fileDescriptor = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (fileDescriptor >= 0 && ::flock (fileDescriptor, LOCK_EX | LOCK_NB) == 0)
    {
        state = State::held;
        return;
    }

    // Only EWOULDBLOCK after a successful open means another holder; any other errno, from open or
    // flock, leaves the state failed with a problem.
    if (fileDescriptor >= 0 && errno == EWOULDBLOCK)
    {
        state = State::heldByAnotherInstance;
        return;
    }

    problem = "\"" + path + "\": " + juce::String (std::strerror (errno));
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fileDescriptor >= 0)
        ::close (fileDescriptor);
}
