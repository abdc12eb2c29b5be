#include "core/ClearableFileLogger.h"
#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A FIFO with a reader, so that a writer would not wait: whatever is written shows. */
class ReadFifo final
{
public:
    explicit ReadFifo (const juce::File& path)
    {
        ok = ::mkfifo (path.getFullPathName().toRawUTF8(), 0600) == 0;
        reader = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    }

    ~ReadFifo()
    {
        if (reader >= 0)
            ::close (reader);
    }

    bool isReady() const { return ok && reader >= 0; }

    /** What writers have put into the FIFO so far. */
    juce::String readAll() const
    {
        juce::MemoryOutputStream text;
        char buffer[4096];

        for (ssize_t got; (got = ::read (reader, buffer, sizeof (buffer))) > 0;)
            text.write (buffer, (size_t) got);

        return text.toString();
    }

private:
    bool ok = false;
    int reader = -1;
};
} // namespace

// A log whose path names a FIFO, a device or a folder, or a link to one: nothing is written
// into it, nothing waits on it, and every line says why it could not be logged.
TEST (ClearableFileLogger, WritesOnlyIntoRegularFiles)
{
    const ScratchFolder folder;

    const ReadFifo fifo (folder.file ("fifo.txt"));
    ASSERT_TRUE (fifo.isReady());
    ASSERT_TRUE (folder.file ("folder.txt").createDirectory().wasOk());
    ASSERT_TRUE (folder.file ("fifo.txt").createSymbolicLink (folder.file ("fifo-link.txt"), false));
    juce::StringArray names { "fifo.txt", "fifo-link.txt", "folder.txt" };

    if (makeNullDeviceNode (folder.file ("device")))
    {
        ASSERT_TRUE (folder.file ("device").createSymbolicLink (folder.file ("device.txt"), false));
        names.add ("device.txt");
    }

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        ClearableFileLogger logger (folder.file (name), "Tamberlo test", 1024);
        const auto appended = logger.appendLine ("a line");
        EXPECT_TRUE (appended.failed());
        EXPECT_TRUE (appended.getErrorMessage().contains ("not a regular file")) << appended.getErrorMessage();
        EXPECT_TRUE (logger.clear().failed());
        EXPECT_EQ (fifo.readAll(), "");
    }

    EXPECT_TRUE (folder.file ("folder.txt").isDirectory());

    if (names.contains ("device.txt"))
    {
        struct stat status
        {
        };
        ASSERT_EQ (::stat (folder.file ("device.txt").getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_TRUE (S_ISCHR (status.st_mode));
    }
}

// Without a reader, a FIFO would make every writer wait for ever.
TEST (ClearableFileLogger, NeverWaitsOnAFifoWithoutReader)
{
    const ScratchFolder folder;
    const auto path = folder.file ("log.txt");
    ASSERT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0);

    ClearableFileLogger logger (path, "Tamberlo test", 1024);
    EXPECT_TRUE (logger.appendLine ("a line").failed());
    logger.logMessage ("another line");

    struct stat status
    {
    };
    ASSERT_EQ (::stat (path.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode));
}

// A regular file, also behind a link, is written as always: the opening block, then lines.
TEST (ClearableFileLogger, WritesTheOpeningBlockAndLinesIntoARegularFile)
{
    const ScratchFolder folder;
    ASSERT_TRUE (folder.file ("target.txt").replaceWithText ("before\r\n"));
    ASSERT_TRUE (folder.file ("target.txt").createSymbolicLink (folder.file ("log.txt"), false));

    ClearableFileLogger logger (folder.file ("log.txt"), "Tamberlo test", 1024);
    EXPECT_TRUE (logger.appendLine ("a line").wasOk());

    const auto text = folder.file ("target.txt").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("before\r\n\r\n" + juce::String::repeatedString ("*", 58) + "\r\nTamberlo test\r\nLog started: ")) << text;
    EXPECT_TRUE (text.endsWith ("\r\n\r\na line\r\n")) << text;
    EXPECT_TRUE (folder.file ("log.txt").isSymbolicLink());
}
