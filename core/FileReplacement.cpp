#include "core/FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int maxSymbolicLinks = 40;
// Small enough that a disk writing or flushing a few hundred kB a second still shows
// progress every second.
constexpr size_t writeChunkBytes = size_t { 256 } * 1024;
constexpr int maxNameAttempts = 16;
const juce::String temporaryMarker { "_temp" };

juce::String quoted (const juce::File& file) { return "\"" + file.getFullPathName() + "\""; }

juce::Result failure (const juce::String& step, int error)
{
    return juce::Result::fail (step + ": " + juce::String (std::strerror (error)));
}

juce::File makeTemporarySibling (const juce::File& target)
{
    return target.getSiblingFile (target.getFileNameWithoutExtension() + temporaryMarker
                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                  + target.getFileExtension());
}

/** Opens a new temporary file beside the target; returns its descriptor, or -1 with
    errno set. */
int createTemporaryFile (const juce::File& target, juce::File& temporary)
{
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        temporary = makeTemporarySibling (target);
        const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}

void moveOn (FileReplacement::Progress* progress)
{
    if (progress != nullptr)
        ++*progress;
}

/** Writes a file's bytes in chunks as they come. With progress to show, every chunk written
    counts, and the chunks are made durable one by one behind the writing: the disk takes
    each chunk while the next is made, and a wait for a chunk to reach it is short enough to
    count as progress too, however slowly the disk flushes. */
class ChunkedWriter final
{
public:
    ChunkedWriter (int fileDescriptor, FileReplacement::Progress* progressToMove)
        : fd (fileDescriptor), progress (progressToMove)
    {
    }

    bool write (const void* bytes, size_t numBytes)
    {
        auto* data = static_cast<const char*> (bytes);

        while (numBytes > 0 && error == 0)
        {
            const auto written = ::write (fd, data, std::min (numBytes, writeChunkBytes));

            if (written < 0)
            {
                if (errno != EINTR)
                    error = errno;

                continue;
            }

            data += written;
            numBytes -= (size_t) written;
            writtenBytes += written;
            moveOn (progress);

            if (progress != nullptr && writtenBytes - flushStart >= (off64_t) writeChunkBytes)
                flushBehind();
        }

        return error == 0;
    }

    /** The reason for the first failure, 0 while all is well. */
    int getError() const noexcept { return error; }

private:
    /** Starts the disk on the bytes written since the last call, and waits until those of
        the call before have reached it. A length of 0 would mean the whole file. */
    void flushBehind()
    {
        if (::sync_file_range (fd, flushStart, writtenBytes - flushStart, SYNC_FILE_RANGE_WRITE) != 0
            || (flushStart > flushedBytes
                && ::sync_file_range (fd, flushedBytes, flushStart - flushedBytes, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0))
        {
            error = errno;
            return;
        }

        flushedBytes = flushStart;
        flushStart = writtenBytes;
        moveOn (progress);
    }

    const int fd;
    FileReplacement::Progress* const progress;
    off64_t writtenBytes = 0;
    off64_t flushStart = 0;
    off64_t flushedBytes = 0;
    int error = 0;
};

/** Makes the rename itself durable; a folder that cannot be synced changes nothing. */
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

juce::Result notRegular (const juce::File& file, const struct stat& status)
{
    const auto problem = quoted (file) + " is not a regular file";
    return S_ISDIR (status.st_mode) ? failure (problem, EISDIR) : juce::Result::fail (problem);
}

/** Only a regular file is ever written or replaced: a FIFO would block the writer, and a
    device or a folder is not ours to overwrite. A path that names nothing passes. */
juce::Result checkRegularOrAbsent (const juce::File& file, struct stat& status, bool& exists)
{
    exists = ::stat (file.getFullPathName().toRawUTF8(), &status) == 0;

    if (exists && ! S_ISREG (status.st_mode))
        return notRegular (file, status);

    return juce::Result::ok();
}

bool isHexDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789abcdefABCDEF");
}
} // namespace

juce::File FileReplacement::followSymbolicLinks (const juce::File& file)
{
    auto target = file;

    for (int i = 0; i < maxSymbolicLinks && target.isSymbolicLink(); ++i)
        target = target.getLinkedTarget();

    return target;
}

bool FileReplacement::writeAll (int fd, const void* data, size_t numBytes)
{
    return ChunkedWriter (fd, nullptr).write (data, numBytes);
}

juce::Result FileReplacement::replaceContents (const juce::File& file, const void* data, size_t numBytes, Progress* progress)
{
    return replaceContents (
        file, [data, numBytes] (const Output& output)
        { output (data, numBytes); },
        progress);
}

juce::Result FileReplacement::replaceContents (const juce::File& file, const ContentsWriter& writeContents, Progress* progress)
{
    const auto target = followSymbolicLinks (file);
    struct stat replaced
    {
    };
    bool targetExists = false;

    if (auto regular = checkRegularOrAbsent (target, replaced, targetExists); regular.failed())
        return regular;

    juce::File temporary;
    const int fd = createTemporaryFile (target, temporary);

    if (fd < 0)
        return failure ("could not create a temporary file in " + quoted (target.getParentDirectory()), errno);

    // A private file stays private: the replacement takes the replaced file's permissions.
    if (targetExists)
        ::fchmod (fd, replaced.st_mode & 07777);

    ChunkedWriter writer (fd, progress);
    writeContents ([&writer] (const void* data, size_t numBytes)
                   { return writer.write (data, numBytes); });

    const bool written = writer.getError() == 0 && ::fsync (fd) == 0;
    const int writeError = writer.getError() != 0 ? writer.getError() : errno;
    moveOn (progress);

    if (::close (fd) != 0 || ! written)
    {
        const int error = written ? errno : writeError;
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failure ("could not write " + quoted (temporary), error);
    }

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const int error = errno;
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failure ("could not replace " + quoted (target), error);
    }

    moveOn (progress);
    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}

juce::Result FileReplacement::replaceWithText (const juce::File& file, const juce::String& text)
{
    std::string bytes;
    bytes.reserve (text.getNumBytesAsUTF8() + 64);

    char previous = 0;

    for (auto* c = text.toRawUTF8(); *c != 0; ++c)
    {
        if (*c == '\n' && previous != '\r')
            bytes.push_back ('\r');

        bytes.push_back (*c);
        previous = *c;
    }

    return replaceContents (file, bytes.data(), bytes.size());
}

juce::Result FileReplacement::appendContents (const juce::File& file, const void* data, size_t numBytes)
{
    struct stat status
    {
    };
    bool exists = false;

    if (auto regular = checkRegularOrAbsent (file, status, exists); regular.failed())
        return regular;

    // Without blocking, and checked once more when open: a FIFO that took the file's place
    // meanwhile is refused rather than waited on.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);

    if (fd < 0)
        return failure ("could not open " + quoted (file) + " for appending", errno);

    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        ::close (fd);
        return notRegular (file, status);
    }

    const bool written = writeAll (fd, data, numBytes);
    const int writeError = errno;

    if (::close (fd) != 0 || ! written)
        return failure ("could not append to " + quoted (file), written ? errno : writeError);

    return juce::Result::ok();
}

bool FileReplacement::isTemporaryFileName (const juce::String& fileName, const juce::String& targetWildcard)
{
    const auto markerIndex = fileName.lastIndexOf (temporaryMarker);

    if (markerIndex <= 0)
        return false;

    const auto extensionIndex = fileName.lastIndexOfChar ('.');
    const auto digitsEnd = extensionIndex > markerIndex ? extensionIndex : fileName.length();
    const auto digits = fileName.substring (markerIndex + temporaryMarker.length(), digitsEnd);
    const auto targetName = fileName.substring (0, markerIndex) + fileName.substring (digitsEnd);

    return isHexDigits (digits) && targetName.matchesWildcard (targetWildcard, false);
}

void FileReplacement::removeLeftoverTemporaryFiles (const juce::File& folder, const juce::StringArray& targetWildcards)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        const auto isOurs = std::any_of (targetWildcards.begin(), targetWildcards.end(), [&file] (const juce::String& wildcard)
                                         { return isTemporaryFileName (file.getFileName(), wildcard); });

        if (isOurs && ! file.isSymbolicLink() && file.deleteFile())
            juce::Logger::writeToLog ("Removed " + quoted (file) + ", left by a save that was interrupted");
    }
}
