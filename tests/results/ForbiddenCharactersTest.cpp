#include "ResultsTestSupport.h"
#include "results/LogTableData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
juce::String character (juce::juce_wchar c) { return juce::String::charToString (c); }

const juce::String replacement = character (0xfffd);

/** The note of the golden archive, as it was typed (pasted) and as it reads back. */
juce::String pastedNote (const juce::String& forbidden1, const juce::String& forbidden7, const juce::String& forbidden12, const juce::String& forbiddenFFFF, const juce::String& forbiddenFFFE)
{
    return "form feed:" + forbidden12 + " one:" + forbidden1 + " bell:" + forbidden7 + " FFFF:" + forbiddenFFFF
           + " FFFE:" + forbiddenFFFE + " tab:\t cr lf:\r\n caf" + character (0xe9) + " & \"end\"";
}

juce::File goldenFile (const char* name)
{
    return juce::File (TAMBERLO_SOURCE_DIR).getChildFile ("tests/results/golden").getChildFile (name);
}

class ForbiddenCharacters : public testing::Test
{
protected:
    juce::Array<juce::File> keptCopies() const { return folder.keptCopies(); }

    ScratchFolder folder;
};
} // namespace

// A character that XML forbids, from a pasted note or a driver's name, is stored as U+FFFD,
// and the archive reads back whole.
TEST_F (ForbiddenCharacters, AreStoredAsReplacementCharactersAndTheArchiveReadsBack)
{
    const juce::juce_wchar forbidden[] = { 0x1, 0x7, 0x8, 0xb, 0xc, 0x1b, 0x1f, 0x10, 0xfffe, 0xffff };
    juce::String pasted, expected;

    for (const auto c : forbidden)
    {
        pasted << "<" << character (c) << ">";
        expected << "<" << replacement << ">";
    }

    // Allowed everywhere, though escaped: tab, line breaks, and characters beyond ASCII.
    pasted << "\t\r\n"
           << character (0xe9) << character (0x1f600) << character (0xfffd);
    expected << "\t\r\n"
             << character (0xe9) << character (0x1f600) << character (0xfffd);

    auto result = makeFullResult();
    result.deviceTypeName = "JACK" + character (0x1b);
    result.deviceName = "USB" + character (0x7) + " Audio";
    result.activeInput = "capture" + character (0x1) + "1";
    result.notes = pasted;

    {
        LogTableData data (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (data));
        data.setHeaderState ("<TABLELAYOUT sortedCol=\"1\" sortForwards=\"0\"/>" + character (0xb));
        data.addResult (result);
    }

    // Written as U+FFFD: a reference to a forbidden character no reader would accept.
    const auto written = folder.archive().loadFileAsString();

    for (const auto c : forbidden)
        EXPECT_FALSE (written.contains ("&#" + juce::String ((int) c) + ";")) << (int) c;

    const LogCapture log;
    const LogTableData loaded (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (loaded));
    ASSERT_EQ (loaded.getNumRows(), 1) << loaded.getUnreadableArchiveProblem();
    const auto& back = *loaded.getRows()[0];
    EXPECT_EQ (back.notes, expected);
    EXPECT_EQ (back.deviceTypeName, "JACK" + replacement);
    EXPECT_EQ (back.deviceName, "USB" + replacement + " Audio");
    EXPECT_EQ (back.activeInput, "capture" + replacement + "1");
    EXPECT_EQ (loaded.getHeaderState(), "<TABLELAYOUT sortedCol=\"1\" sortForwards=\"0\"/>" + replacement);
    EXPECT_TRUE (keptCopies().isEmpty());
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
}

// An archive that an earlier version wrote with references to forbidden characters
// ("&#12;", "&#1;", "&#7;", "&#65535;") loads: those characters read as U+FFFD, every other
// byte of every row as it was, and the next save writes the same text with U+FFFD in their place.
TEST_F (ForbiddenCharacters, AnArchiveThatEarlierVersionsWroteWithThemLoadsWhole)
{
    const ScopedTimeZone utc ("UTC0");
    const auto golden = goldenFile ("pasted-control-characters-archive.xml");
    const auto text = golden.loadFileAsString();
    ASSERT_TRUE (text.contains ("&#12;") && text.contains ("&#1;") && text.contains ("&#7;") && text.contains ("&#65535;"));
    ASSERT_TRUE (golden.copyFileTo (folder.archive()));

    const LogCapture log;
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    ASSERT_EQ (data.getNumRows(), 2) << data.getUnreadableArchiveProblem();
    EXPECT_TRUE (data.getUnreadableArchiveProblem().isEmpty());
    EXPECT_TRUE (keptCopies().isEmpty());

    auto pasted = makeFullResult();
    pasted.deviceTypeName = "ALSA" + replacement;
    pasted.deviceName = "USB Audio" + replacement + " Device";
    pasted.activeInput = "in" + replacement + "2";
    pasted.notes = pastedNote (replacement, replacement, replacement, replacement, replacement);
    auto clean = makeFullResult();
    clean.dateTime = juce::Time (2024, 2, 4, 9, 5, 7, 512, true);

    const auto& newest = *data.getRows()[0];
    const auto& oldest = *data.getRows()[1];
    EXPECT_EQ (newest.dateTime, clean.dateTime);
    EXPECT_EQ (newest.notes, clean.notes);
    EXPECT_EQ (oldest.notes, pasted.notes);
    EXPECT_EQ (oldest.deviceTypeName, pasted.deviceTypeName);
    EXPECT_EQ (oldest.deviceName, pasted.deviceName);
    EXPECT_EQ (oldest.activeInput, pasted.activeInput);

    data.saveArchive();
    ASSERT_TRUE (data.finishSaving());
    auto expected = text;

    for (const char* reference : { "&#1;", "&#7;", "&#11;", "&#12;", "&#27;", "&#65534;", "&#65535;" })
        expected = expected.replace (reference, "&#65533;");

    EXPECT_EQ (folder.archive().loadFileAsString(), expected);
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
}

// A reference to character 0, in any of its forms, is one forbidden character like the
// others: it reads as U+FFFD and the rest of the archive loads.
TEST_F (ForbiddenCharacters, AReferenceToCharacterZeroReadsAsAReplacementCharacter)
{
    folder.archive().replaceWithText ("<Log_Table_Data_Archive><ROWS><ROW notes=\"a&#0;b&#x0;c&#0000;d\"/></ROWS></Log_Table_Data_Archive>");

    const LogCapture log;
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    ASSERT_EQ (data.getNumRows(), 1) << data.getUnreadableArchiveProblem();
    EXPECT_EQ (data.getRows()[0]->notes, "a" + replacement + "b" + replacement + "c" + replacement + "d");
    EXPECT_TRUE (keptCopies().isEmpty());
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
}
