#include "app/SingleInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock (const juce::File& lockFile)
{
    lockFile.getParentDirectory().createDirectory();
    fileDescriptor = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    // A folder that cannot hold the lock must not keep the program from starting.
    held = fileDescriptor < 0 || ::flock (fileDescriptor, LOCK_EX | LOCK_NB) == 0;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fileDescriptor >= 0)
        ::close (fileDescriptor);
}
