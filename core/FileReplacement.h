#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** Replaces a file's whole contents so that a failure never leaves it half written.

    The new contents go to a temporary file beside the file, named as JUCE names its
    temporary files (the file's name, "_temp" and hex digits, then its extension), are
    flushed to disk and then renamed over the file in one step. A symbolic link is
    followed, so the file it points to is replaced and the link stays a link; the new file
    keeps the permissions of the one it replaces. Only a regular file is ever written,
    replaced or appended to: a FIFO, a device or a folder in the file's place (or at the
    end of its link) is left as it is, and the result says so.
*/
namespace FileReplacement
{
/** The file that a path finally names, every symbolic link on the way followed. */
juce::File followSymbolicLinks (const juce::File& file);

/** Counts the steps of a replacement as it moves on: every chunk of bytes written, every
    chunk of them made durable, the rename. */
using Progress = std::atomic<juce::uint64>;

/** Takes the next bytes of a file's contents; false once they could not be written, after
    which the rest need not be made. */
using Output = std::function<bool (const void* data, size_t numBytes)>;

/** Makes a file's contents piece by piece, handing each piece to the output as it is made. */
using ContentsWriter = std::function<void (const Output& output)>;

/** Writes every byte to an open file, through interrupted writes; false at the first
    failed write. */
bool writeAll (int fd, const void* data, size_t numBytes);

/** Writes the contents, as they are made, in the file's place. On failure the old file is
    untouched, no temporary file remains, and the result says which step failed and why.
    A slow disk takes long, and the progress, when given, shows that it still moves: then
    every chunk written is also made durable as the next ones are written, so that the
    disk's flushing is seen moving too and the last sync has little left to do. */
juce::Result replaceContents (const juce::File& file, const ContentsWriter& writeContents, Progress* progress = nullptr);

/** Writes the bytes in the file's place, as the contents above. */
juce::Result replaceContents (const juce::File& file, const void* data, size_t numBytes, Progress* progress = nullptr);

/** Writes the text as UTF-8 without byte-order mark, every LF that follows no CR written
    as CR LF. */
juce::Result replaceWithText (const juce::File& file, const juce::String& text);

/** Appends the bytes to the end of the file, creating it when it is missing; the result
    says why that failed (a folder in its place, no permission, a full disk). */
juce::Result appendContents (const juce::File& file, const void* data, size_t numBytes);

/** True when the name is that of a temporary file of a save into a file whose name
    matches the wildcard. */
bool isTemporaryFileName (const juce::String& fileName, const juce::String& targetWildcard = "*");

/** Removes the temporary files that interrupted saves left in a folder, for the targets
    whose names match one of the wildcards, and nothing else; one debug-log line per file
    removed. Only safe while no other program saves into those targets. */
void removeLeftoverTemporaryFiles (const juce::File& folder, const juce::StringArray& targetWildcards);
} // namespace FileReplacement
