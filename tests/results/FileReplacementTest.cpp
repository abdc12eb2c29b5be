/*
 * Tests how saved files replace their old versions. An archive reached through symbolic links is
 * written at the final target and the links stay links; a replaced file keeps its permission bits;
 * text gets CRLF line ends. Names of temporary files left by interrupted saves are recognised and
 * removed without touching other files. The archive tests go through LogTableData, waiting for
 * loading and saving, while the rest call FileReplacement directly. symlink, chmod and stat make
 * these tests POSIX-only.
 */
#include "core/FileReplacement.h"
#include "ResultsTestSupport.h"
#include "results/LogTableData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
void makeLink (const juce::String& linkTarget, const juce::File& link)
{
    // symlink returns 0 on success and stores the link text as given, so a relative target
    // resolves against the link's own folder.
    ASSERT_EQ (::symlink (linkTarget.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}
} // namespace

TEST (FileReplacement, ArchiveThatIsASymbolicLinkIsWrittenThroughAndStaysALink)
{
    ScratchFolder folder;
    const auto synced = folder.file ("synced");
    synced.createDirectory();
    const auto target = synced.getChildFile ("archive.xml");

    // One absolute link, and one relative link to it: both are followed to the end.
    const auto middle = folder.file ("middle.xml");
    makeLink (target.getFullPathName(), middle);
    makeLink ("middle.xml", folder.archive());

    {
        LogTableData data (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (data));
        // Leaving the block destroys data, and the checks below need the save to be on disk by
        // then.
        data.addResult (makeFullResult());
    }

    EXPECT_TRUE (folder.archive().isSymbolicLink());
    EXPECT_TRUE (middle.isSymbolicLink());
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (target.loadFileAsString().contains ("latencySamples=\"441\""));
    EXPECT_EQ (loadLog (folder.archive())->getNumRows(), 1);
    // Only the archive is in the target's folder, so no temporary file was left beside it.
    EXPECT_EQ (synced.findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST (FileReplacement, AReplacedFileKeepsItsPermissions)
{
    ScratchFolder folder;

    for (const mode_t mode : { 0600, 0640, 0604, 0660 })
    {
        // Each pass starts from an empty archive with the new mode, saves two rows, and waits in
        // finishSaving for the writes to end.
        folder.archive().replaceWithText ("");
        ASSERT_EQ (::chmod (folder.archive().getFullPathName().toRawUTF8(), mode), 0);

        LogTableData data (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (data));
        data.addResult (makeFullResult());
        data.addResult (makeFullResult());
        ASSERT_TRUE (data.finishSaving());

        struct stat status
        {
        };
        ASSERT_EQ (::stat (folder.archive().getFullPathName().toRawUTF8(), &status), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        EXPECT_EQ (status.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ (loadLog (folder.archive())->getNumRows(), 2);
    }
}

TEST (FileReplacement, TextIsWrittenWithCrLfLineEnds)
{
    ScratchFolder folder;
    const auto file = folder.file ("export.csv");
    // A lone \n becomes \r\n, while an existing \r\n is kept and not doubled to \r\r\n.
    ASSERT_TRUE (FileReplacement::replaceWithText (file, "a\nb\r\nc\n").wasOk());

    EXPECT_EQ (file.loadFileAsString(), "a\r\nb\r\nc\r\n");
    // A single file shows that the temporary file used for the write was removed.
    EXPECT_EQ (folder.files().size(), 1);
}

TEST (FileReplacement, NamesOfTemporaryFilesOfInterruptedSaves)
{
    struct Case
    {
        const char* name;
        const char* targetWildcard;
        bool temporary;
    };

    // Per these cases, a temporary name is a non-empty name, then _temp and hexadecimal digits,
    // keeping any extension; _temp with no digits, or with nothing before it, does not count. A
    // wildcard other than * also requires the name to come from a file matching it.
    const Case cases[] = {
        { "Log table data archive_temp1a2b3c4d.xml", "*", true },
        { "Log table data archive_tempFFFFFFFF.xml", "Log table data archive.xml", true },
        { "Log table data archive_temp1a2b3c4d2.xml", "*", true }, // numbered when the first name was taken
        { "Tamberlo Results 20241231_2359_tempdeadbeef.csv", "*", true },
        { "Tamberlo_temp0.settings", "*", true },
        { "Tamberlo measurements log_temp12ab", "*", true },
        { "Log table data archive.xml", "*", false },
        { "notes_template.xml", "*", false },
        { "Log table data archive_temp.xml", "*", false },
        { "_temp1234.xml", "*", false },
        { "Tamberlo Results 20241231_2359_tempdeadbeef.csv", "Log table data archive.xml", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileReplacement::isTemporaryFileName (c.name, c.targetWildcard), c.temporary) << c.name << " / " << c.targetWildcard;
}

TEST (FileReplacement, RemovingLeftoversTakesOnlyTemporaryFiles)
{
    ScratchFolder folder;
    const juce::StringArray leftovers { "Log table data archive_temp1a2b3c4d.xml", "Tamberlo Results 20250101_1200_temp7f.csv" };
    // The user's own files, whatever they are named, and a name near but not ours.
    const juce::StringArray keepers { "Log table data archive.xml", "notes_template.xml", "Tamberlo application log.txt", "my notes_temp2024.txt", "session_tempa.xml", "Tamberlo Results mine_temp7f.csv" };

    for (const auto& name : leftovers)
        folder.file (name).replaceWithText ("partial");

    for (const auto& name : keepers)
        folder.file (name).replaceWithText ("whole");

    FileReplacement::removeLeftoverTemporaryFiles (folder.file ({}), { "Log table data archive.xml", "Tamberlo Results ????????_????.csv" });

    for (const auto& name : leftovers)
        EXPECT_FALSE (folder.file (name).exists()) << name;

    for (const auto& name : keepers)
        EXPECT_TRUE (folder.file (name).existsAsFile()) << name;
}
