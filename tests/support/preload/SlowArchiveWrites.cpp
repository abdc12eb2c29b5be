// Preloaded into the program (LD_PRELOAD), it makes every write into a temporary file of the
// results archive as slow as a USB stick or a network home makes it: the bytes go at the
// rate that TAMBERLO_ARCHIVE_BYTES_PER_SECOND gives, and a rate of 0 makes the write hang,
// as a file system that no longer answers does. Every other write goes on as usual.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
using WriteFunction = ssize_t (*) (int, const void*, size_t);

bool isArchiveTemporaryFile (int fd)
{
    char link[64];
    char path[PATH_MAX] = {};
    std::snprintf (link, sizeof (link), "/proc/self/fd/%d", fd);
    const auto length = ::readlink (link, path, sizeof (path) - 1);
    return length > 0 && std::strstr (path, "Log table data archive_temp") != nullptr;
}

void sleepFor (double seconds)
{
    timespec remaining { (time_t) seconds, (long) ((seconds - (double) (time_t) seconds) * 1e9) };

    while (::nanosleep (&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}
} // namespace

extern "C" ssize_t write (int fd, const void* data, size_t numBytes)
{
    static const auto realWrite = reinterpret_cast<WriteFunction> (::dlsym (RTLD_NEXT, "write"));
    static const char* const rate = std::getenv ("TAMBERLO_ARCHIVE_BYTES_PER_SECOND");

    if (rate != nullptr && isArchiveTemporaryFile (fd))
    {
        const auto bytesPerSecond = std::strtod (rate, nullptr);

        if (bytesPerSecond <= 0.0)
            for (;;)
                sleepFor (3600.0);

        const int savedErrno = errno;
        sleepFor ((double) numBytes / bytesPerSecond);
        errno = savedErrno;
    }

    return realWrite (fd, data, numBytes);
}
