// Preloaded into the program (LD_PRELOAD), it makes the results archive's temporary file as
// slow as a USB stick or a network home makes it, and leaves every other file as it is.
//
// TAMBERLO_ARCHIVE_BYTES_PER_SECOND: every write into the file takes as long as its bytes
// need at that rate.
// TAMBERLO_ARCHIVE_FLUSH_BYTES_PER_SECOND: writes go into the page cache at once, and every
// flush (fsync, fdatasync, sync_file_range) takes as long as the bytes it makes durable need
// at that rate.
// A rate of 0 makes the write or the flush hang, as a file system that no longer answers does.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
using WriteFunction = ssize_t (*) (int, const void*, size_t);
using SyncFunction = int (*) (int);
using SyncRangeFunction = int (*) (int, off64_t, off64_t, unsigned int);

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

/** The rate that the variable gives, or a negative number when it is not set. */
double rateFrom (const char* variable)
{
    const char* const text = std::getenv (variable);
    return text != nullptr ? std::strtod (text, nullptr) : -1.0;
}

/** Takes as long as the bytes need at the rate; a rate of 0 never ends. */
void takeTimeFor (double numBytes, double bytesPerSecond)
{
    const int savedErrno = errno;

    if (bytesPerSecond <= 0.0)
        for (;;)
            sleepFor (3600.0);

    sleepFor (numBytes / bytesPerSecond);
    errno = savedErrno;
}

const double writeRate = rateFrom ("TAMBERLO_ARCHIVE_BYTES_PER_SECOND");
const double flushRate = rateFrom ("TAMBERLO_ARCHIVE_FLUSH_BYTES_PER_SECOND");

/** The bytes written into the archive's temporary file and not yet made durable (one save
    at a time writes it). */
std::atomic<long long> unflushedBytes { 0 };

/** A flush of up to that many bytes (all of them when 0) takes as long as the unflushed
    ones among them need. */
void flush (int fd, long long numBytes)
{
    if (flushRate < 0.0 || ! isArchiveTemporaryFile (fd))
        return;

    auto flushed = unflushedBytes.load();

    while (! unflushedBytes.compare_exchange_weak (flushed, numBytes > 0 ? std::max (0LL, flushed - numBytes) : 0LL))
    {
    }

    takeTimeFor ((double) (numBytes > 0 ? std::min (flushed, numBytes) : flushed), flushRate);
}
} // namespace

extern "C" ssize_t write (int fd, const void* data, size_t numBytes)
{
    static const auto realWrite = reinterpret_cast<WriteFunction> (::dlsym (RTLD_NEXT, "write"));

    if ((writeRate >= 0.0 || flushRate >= 0.0) && isArchiveTemporaryFile (fd))
    {
        if (writeRate >= 0.0)
            takeTimeFor ((double) numBytes, writeRate);

        const auto written = realWrite (fd, data, numBytes);

        if (written > 0)
            unflushedBytes += written;

        return written;
    }

    return realWrite (fd, data, numBytes);
}

extern "C" int fsync (int fd)
{
    static const auto realFsync = reinterpret_cast<SyncFunction> (::dlsym (RTLD_NEXT, "fsync"));
    flush (fd, 0);
    return realFsync (fd);
}

extern "C" int fdatasync (int fd)
{
    static const auto realFdatasync = reinterpret_cast<SyncFunction> (::dlsym (RTLD_NEXT, "fdatasync"));
    flush (fd, 0);
    return realFdatasync (fd);
}

// Only a call that waits for the bytes to reach the disk takes the time.
extern "C" int sync_file_range (int fd, off64_t offset, off64_t numBytes, unsigned int flags)
{
    static const auto realSyncFileRange = reinterpret_cast<SyncRangeFunction> (::dlsym (RTLD_NEXT, "sync_file_range"));

    if ((flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        flush (fd, (long long) numBytes);

    return realSyncFileRange (fd, offset, numBytes, flags);
}
