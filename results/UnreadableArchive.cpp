#include "results/UnreadableArchive.h"

#include "core/FileReplacement.h"
#include "core/KeptAsideName.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* path (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

/** Copies a regular file whole into a new file of the given mode; a partial copy is removed. */
bool copyWhole (const juce::File& source, const juce::File& target, mode_t mode)
{
    const int in = ::open (path (source), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (in < 0)
        return false;

    const int out = ::open (path (target), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    bool copied = out >= 0 && ::fchmod (out, mode & 07777) == 0;
    char buffer[1 << 16];

    while (copied)
    {
        const auto got = ::read (in, buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
        {
            copied = got == 0 && ::fsync (out) == 0;
            break;
        }

        copied = FileReplacement::writeAll (out, buffer, (size_t) got);
    }

    ::close (in);

    if (out >= 0 && ::close (out) != 0)
        copied = false;

    if (! copied && out >= 0)
        ::unlink (path (target));

    return copied;
}

/** The archive under the kept name: the same file where the folder takes a second name
    for it, moved where it takes a rename only, a copy elsewhere (another file system). */
bool keep (const juce::File& original, const juce::File& kept, mode_t mode)
{
    return ::link (path (original), path (kept)) == 0 || ::rename (path (original), path (kept)) == 0
           || copyWhole (original, kept, mode);
}

/** The archive that takes the place of one kept aside can be read and written by its
    owner, or every start would find it unreadable and keep it aside once more. The kept
    name may hold the very same file, whose mode stays the user's: the archive's name gets
    an empty file of its own instead, with the rest of the mode, which the first save
    replaces. */
void letOwnerReadAndWrite (const juce::File& original, mode_t mode)
{
    const auto wanted = (mode & 07777) | S_IRUSR | S_IWUSR;

    if (wanted == (mode & 07777))
        return;

    ::unlink (path (original));
    const int fd = ::open (path (original), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, wanted);

    if (fd >= 0)
    {
        ::fchmod (fd, wanted);
        ::close (fd);
    }
}

void logKept (const juce::String& problem, const juce::String& outcome)
{
    juce::Logger::writeToLog ("Results archive could not be read" + (problem.isEmpty() ? juce::String() : " (" + problem + ")") + outcome);
}
} // namespace

bool keepUnreadableArchiveAside (const juce::File& archive, juce::Time whenKept, const juce::String& problem, juce::File* keptAs)
{
    const auto original = FileReplacement::followSymbolicLinks (archive);

    struct stat status
    {
    };

    if (::stat (path (original), &status) != 0)
    {
        if (errno == ENOENT)
            return true;

        logKept (problem, ", nor looked at: " + juce::String (std::strerror (errno)) + "; it is left unchanged");
        return false;
    }

    if (! S_ISREG (status.st_mode))
    {
        logKept (problem, "; it is not a regular file and is left as it is, and no save replaces it");
        return false;
    }

    if (status.st_size == 0)
        return true;

    const auto kept = chooseNameForKeptCopy (archive, whenKept);

    if (! keep (original, kept, status.st_mode))
    {
        logKept (problem, ", nor copied to \"" + kept.getFullPathName() + "\"; it is left unchanged");
        return false;
    }

    logKept (problem, "; kept it as \"" + kept.getFullPathName() + "\" before writing a new one");
    letOwnerReadAndWrite (original, status.st_mode);

    if (keptAs != nullptr)
        *keptAs = kept;

    return true;
}
