#include "ResultsTestSupport.h"
#include "results/LogTableData.h"
#include "results/UnreadableArchive.h"
#include "support/LogCapture.h"
#include "support/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <ctime>
#include <iterator>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::String emptyArchive = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                  "\r\n"
                                  "<Log_Table_Data_Archive>\r\n"
                                  "  <TABLE_HEADER state=\"\"/>\r\n"
                                  "  <ROWS/>\r\n"
                                  "</Log_Table_Data_Archive>\r\n";

juce::File goldenFile (const char* name)
{
    return juce::File (TAMBERLO_SOURCE_DIR).getChildFile ("tests/results/golden").getChildFile (name);
}

void expectSameRecord (const RtlResult& a, const RtlResult& b)
{
    EXPECT_EQ (a.dateTime.toMilliseconds(), b.dateTime.toMilliseconds());
    EXPECT_EQ (a.deviceTypeName, b.deviceTypeName);
    EXPECT_EQ (a.deviceName, b.deviceName);
    EXPECT_EQ (a.measurementType, b.measurementType);
    EXPECT_EQ (a.sampleRateHz, b.sampleRateHz);
    EXPECT_EQ (a.bufferSizeSamples, b.bufferSizeSamples);
    EXPECT_EQ (a.deviceInputLatencySamples, b.deviceInputLatencySamples);
    EXPECT_EQ (a.deviceOutputLatencySamples, b.deviceOutputLatencySamples);
    EXPECT_EQ (a.coreAudioDeviceInputLatency, b.coreAudioDeviceInputLatency);
    EXPECT_EQ (a.coreAudioDeviceOutputLatency, b.coreAudioDeviceOutputLatency);
    EXPECT_EQ (a.coreAudioInputSafetyOffset, b.coreAudioInputSafetyOffset);
    EXPECT_EQ (a.coreAudioOutputSafetyOffset, b.coreAudioOutputSafetyOffset);
    EXPECT_EQ (a.coreAudioInputBufferFrameSize, b.coreAudioInputBufferFrameSize);
    EXPECT_EQ (a.coreAudioOutputBufferFrameSize, b.coreAudioOutputBufferFrameSize);
    EXPECT_EQ (a.coreAudioInputStreamLatency, b.coreAudioInputStreamLatency);
    EXPECT_EQ (a.coreAudioOutputStreamLatency, b.coreAudioOutputStreamLatency);
    EXPECT_EQ (a.latencySamples, b.latencySamples);
    EXPECT_EQ (a.returnLevelDb, b.returnLevelDb);
    EXPECT_EQ (a.noiseFloorDb, b.noiseFloorDb);
    EXPECT_EQ (a.correlationFactor, b.correlationFactor);
    EXPECT_EQ (a.validMeasurement, b.validMeasurement);
    EXPECT_EQ (a.deviceRestarted, b.deviceRestarted);
    EXPECT_EQ (a.deviceStopped, b.deviceStopped);
    EXPECT_EQ (a.deviceError, b.deviceError);
    EXPECT_EQ (a.numInputs, b.numInputs);
    EXPECT_EQ (a.numOutputs, b.numOutputs);
    EXPECT_EQ (a.activeInput, b.activeInput);
    EXPECT_EQ (a.bitDepth, b.bitDepth);
    EXPECT_EQ (a.xRunOccurred, b.xRunOccurred);
    EXPECT_EQ (a.suspectResult, b.suspectResult);
    EXPECT_EQ (a.extendedMode, b.extendedMode);
    EXPECT_EQ (a.notes, b.notes);
}

int modeOf (const juce::File& file)
{
    struct stat status
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? (int) (status.st_mode & 07777) : -1;
}

class Archive : public testing::Test
{
protected:
    std::unique_ptr<LogTableData> loadFrom (const juce::String& text)
    {
        folder.archive().replaceWithText (text);
        return loadLog (folder.archive());
    }

    RtlResult loadSingleRow (const juce::String& rowElement)
    {
        const auto data = loadFrom ("<Log_Table_Data_Archive><ROWS>" + rowElement + "</ROWS></Log_Table_Data_Archive>");
        EXPECT_EQ (data->getNumRows(), 1);
        return data->getNumRows() > 0 ? *data->getRows()[0] : RtlResult();
    }

    juce::Array<juce::File> keptCopies() const { return folder.keptCopies(); }

    ScratchFolder folder;
};
} // namespace

TEST_F (Archive, EmptyLogIsWrittenAsDeclarationRootHeaderAndEmptyRows)
{
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    data.saveArchive();
    data.finishSaving();

    EXPECT_EQ (folder.archive().loadFileAsString(), emptyArchive);
}

TEST_F (Archive, MatchesTheGoldenFileByteForByte)
{
    const ScopedTimeZone utc ("UTC0");
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    data.setHeaderState ("<TABLELAYOUT sortedCol=\"1\" sortForwards=\"0\"><COLUMN id=\"1\" visible=\"1\" width=\"121\"/></TABLELAYOUT>");
    data.sortRows (0, false);
    data.addResult (RtlResult());
    data.addResult (makeFullResult());
    data.finishSaving();

    const auto golden = goldenFile ("two-rows-archive.xml");
    ASSERT_TRUE (golden.existsAsFile());
    EXPECT_EQ (folder.archive().getSize(), golden.getSize());
    EXPECT_EQ (folder.archive().loadFileAsString(), golden.loadFileAsString());
}

TEST_F (Archive, DoubleForms)
{
    struct Case
    {
        float level;
        double sampleRate;
        const char* levelText;
        const char* sampleRateText;
    };

    const Case cases[] = {
        { -200.0f, 48000.0, "-200.0", "48000.0" },
        { -250.0f, 44100.0, "-250.0", "44100.0" },
        { -6.2f, 2.5e6, "-6.199999809265137", "2.5e6" },
        { -47.8f, 1.0e-6, "-47.79999923706055", "1.0e-6" },
        { -3.5f, 0.0, "-3.5", "0.0" },
        { 0.0f, 22050.5, "0.0", "22050.5" },
        { 0.25f, 96000.0, "0.25", "96000.0" },
    };

    for (const auto& c : cases)
    {
        RtlResult r;
        r.returnLevelDb = r.noiseFloorDb = r.correlationFactor = c.level;
        r.sampleRateHz = c.sampleRate;

        LogTableData data (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (data));
        data.clearRows();
        data.addResult (r);
        data.finishSaving();

        const auto archive = juce::parseXML (folder.archive());
        ASSERT_NE (archive, nullptr);
        const auto* row = archive->getChildByName ("ROWS")->getChildByName ("ROW");
        ASSERT_NE (row, nullptr);

        for (auto* name : { "returnLevelDb", "noiseFloorDb", "correlationFactor" })
            EXPECT_EQ (row->getStringAttribute (name), c.levelText) << name;

        EXPECT_EQ (row->getStringAttribute ("sampleRateHz"), c.sampleRateText);
    }
}

TEST_F (Archive, EveryFieldSurvivesSaveAndLoad)
{
    for (const char* zone : { "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "XST+5:30" })
    {
        SCOPED_TRACE (zone);
        const ScopedTimeZone timeZone (zone);

        auto summer = makeFullResult();
        summer.dateTime = juce::Time (2024, 6, 14, 23, 59, 58, 999, true);
        summer.sampleRateHz = 44100.123456789;
        summer.notes = juce::String::fromUTF8 ("first line\r\nsecond \"line\" & <more>\ttabbed 'quoted' \xc3\xa9");
        const RtlResult defaults;

        {
            LogTableData data (folder.archive());
            ASSERT_TRUE (waitUntilLoaded (data));
            data.setHeaderState ("<TABLELAYOUT sortedCol=\"3\" sortForwards=\"1\"/>");
            data.addResult (makeFullResult());
            data.addResult (summer);
            data.addResult (defaults);
        }

        const LogTableData loaded (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (loaded));
        ASSERT_EQ (loaded.getNumRows(), 3);
        EXPECT_EQ (loaded.getHeaderState(), "<TABLELAYOUT sortedCol=\"3\" sortForwards=\"1\"/>");

        // Saved in date order, loaded without sorting.
        expectSameRecord (*loaded.getRows()[0], defaults);
        expectSameRecord (*loaded.getRows()[1], makeFullResult());

        const auto& back = *loaded.getRows()[2];
        EXPECT_NEAR (back.sampleRateHz, summer.sampleRateHz, 1.0e-9);
        summer.sampleRateHz = back.sampleRateHz;
        expectSameRecord (back, summer);

        ASSERT_TRUE (folder.archive().deleteFile());
    }
}

TEST_F (Archive, TimesKeepTheirInstantThroughLoadAndSaveNearEveryChangeOfTheClock)
{
    // Written with the offsets of New York, Berlin and UTC: both sides of both changes of
    // 2024 in New York and Berlin, the hour that New York's autumn change repeats, dates
    // before 1970, and a year past four digits.
    const std::pair<const char*, juce::int64> rows[] = {
        { "2024-03-10T01:59:59.999-05:00", utcMillis (2024, 3, 10, 6, 59, 59, 999) },
        { "2024-03-10T03:00:00.000-04:00", utcMillis (2024, 3, 10, 7, 0, 0, 0) },
        { "2024-11-03T01:30:00.000-04:00", utcMillis (2024, 11, 3, 5, 30, 0, 0) },
        { "2024-11-03T01:30:00.000-05:00", utcMillis (2024, 11, 3, 6, 30, 0, 0) },
        { "2024-03-31T01:59:59.999+01:00", utcMillis (2024, 3, 31, 0, 59, 59, 999) },
        { "2024-03-31T03:00:00.000+02:00", utcMillis (2024, 3, 31, 1, 0, 0, 0) },
        { "2024-10-27T02:30:00.000+02:00", utcMillis (2024, 10, 27, 0, 30, 0, 0) },
        { "2024-10-27T02:30:00.000+01:00", utcMillis (2024, 10, 27, 1, 30, 0, 0) },
        { "1969-07-20T20:17:40.000Z", utcMillis (1969, 7, 20, 20, 17, 40, 0) },
        { "1969-12-31T23:59:59.999Z", -1 },
        { "1901-12-13T20:45:52.000Z", utcMillis (1901, 12, 13, 20, 45, 52, 0) },
        { "+10000-01-01T00:30:00.000+01:00", utcMillis (9999, 12, 31, 23, 30, 0, 0) },
    };

    juce::String rowElements;

    for (const auto& [text, instant] : rows)
        rowElements << "<ROW dateTime=\"" << text << "\" notes=\"" << juce::String (instant) << "\"/>";

    for (const char* zone : { "America/New_York", "Europe/Berlin" })
    {
        SCOPED_TRACE (zone);
        const ScopedTimeZone timeZone (zone);
        folder.archive().replaceWithText ("<Log_Table_Data_Archive><ROWS>" + rowElements + "</ROWS></Log_Table_Data_Archive>");

        // Loaded, saved and loaded again, twice over: the second save rewrites what the first wrote.
        for (int round = 0; round < 2; ++round)
        {
            LogTableData data (folder.archive());
            ASSERT_TRUE (waitUntilLoaded (data));
            ASSERT_EQ (data.getNumRows(), (int) std::size (rows));
            data.saveArchive();
        }

        const LogTableData loaded (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (loaded));
        ASSERT_EQ (loaded.getNumRows(), (int) std::size (rows));

        for (int i = 0; i < loaded.getNumRows(); ++i)
            EXPECT_EQ (loaded.getRows()[i]->dateTime.toMilliseconds(), rows[i].second) << rows[i].first;

        EXPECT_TRUE (keptCopies().isEmpty());
    }
}

TEST_F (Archive, NumbersReadBackAsTheyWereWritten)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    const std::pair<float, double> values[] = {
        { std::numeric_limits<float>::infinity(), std::numeric_limits<double>::max() },
        { -std::numeric_limits<float>::infinity(), infinity },
        { std::numeric_limits<float>::max(), -infinity },
        { std::numeric_limits<float>::denorm_min(), std::numeric_limits<double>::min() },
        { -6.2f, 44100.123456789 },
        { 1.0e-30f, 0.1 + 0.2 },
    };

    {
        LogTableData data (folder.archive());
        ASSERT_TRUE (waitUntilLoaded (data));

        for (int i = 0; i < (int) std::size (values); ++i)
        {
            RtlResult r;
            r.dateTime = juce::Time (1000 * (i + 1)); // in the order of the list once sorted
            r.returnLevelDb = r.noiseFloorDb = r.correlationFactor = values[i].first;
            r.sampleRateHz = values[i].second;
            data.addResult (r);
        }
    }

    const LogTableData loaded (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (loaded));
    ASSERT_EQ (loaded.getNumRows(), (int) std::size (values));

    for (int i = 0; i < loaded.getNumRows(); ++i)
    {
        const auto& back = *loaded.getRows()[i];
        EXPECT_EQ (back.correlationFactor, values[i].first) << i;
        EXPECT_EQ (back.returnLevelDb, values[i].first) << i;
        EXPECT_EQ (back.noiseFloorDb, values[i].first) << i;
        EXPECT_EQ (back.sampleRateHz, values[i].second) << i;
    }
}

TEST_F (Archive, AbsentAttributesTakeTheArchiveDefaults)
{
    const auto r = loadSingleRow ("<ROW/>");

    EXPECT_EQ (r.dateTime.toMilliseconds(), 0);
    EXPECT_EQ (r.latencySamples, 0);
    EXPECT_EQ (r.returnLevelDb, -200.0f);
    EXPECT_EQ (r.noiseFloorDb, 0.0f);
    EXPECT_EQ (r.correlationFactor, 0.0f);
    EXPECT_EQ (r.sampleRateHz, 0.0);
    EXPECT_EQ (r.activeInput, "");
    EXPECT_EQ (r.measurementType, 0);
    EXPECT_EQ (r.bufferSizeSamples, 0);
    EXPECT_FALSE (r.validMeasurement);
    EXPECT_FALSE (r.extendedMode);
    EXPECT_TRUE (r.deviceName.isEmpty());
    EXPECT_TRUE (r.notes.isEmpty());
}

TEST_F (Archive, HowAttributeTextsRead)
{
    const std::tuple<const char*, bool> flags[] = {
        { "1", true },
        { " 1", true },
        { "0", false },
        { "2", false },
        { "true", false },
        { "", false },
    };

    for (const auto& [text, expected] : flags)
        EXPECT_EQ (loadSingleRow ("<ROW validMeasurement=\"" + juce::String (text) + "\"/>").validMeasurement, expected) << text;

    const auto r = loadSingleRow ("<ROW bufferSizeSamples=\" 256 samples\" bitDepth=\"deep\" latencySamples=\"-12\""
                                  " sampleRateHz=\"fast\" returnLevelDb=\"loud\" dateTime=\"yesterday\" unknownField=\"7\"/>");
    EXPECT_EQ (r.bufferSizeSamples, 256);
    EXPECT_EQ (r.bitDepth, 0);
    EXPECT_EQ (r.latencySamples, -12);
    EXPECT_EQ (r.sampleRateHz, 0.0);
    EXPECT_EQ (r.returnLevelDb, 0.0f);
    EXPECT_EQ (r.dateTime.toMilliseconds(), 0);

    // Attribute names are matched with case.
    EXPECT_EQ (loadSingleRow ("<ROW BufferSizeSamples=\"256\"/>").bufferSizeSamples, 0);
}

TEST_F (Archive, RootAndChildNamesInAnyCaseStillLoad)
{
    const auto data = loadFrom ("<log_table_data_archive>"
                                "<Table_Header state=\"layout\"/>"
                                "<rows><ROW notes=\"b\" dateTime=\"2024-01-02T00:00:00.000Z\"/><Other notes=\"a\"/></rows>"
                                "<ROWS><ROW notes=\"ignored: only the first ROWS counts\"/></ROWS>"
                                "</log_table_data_archive>");

    EXPECT_EQ (data->getHeaderState(), "layout");
    ASSERT_EQ (data->getNumRows(), 2);
    EXPECT_EQ (data->getRows()[0]->notes, "b");
    EXPECT_EQ (data->getRows()[1]->notes, "a");
}

TEST_F (Archive, MissingPartsStayUnloaded)
{
    EXPECT_EQ (loadFrom ("<Log_Table_Data_Archive><ROWS><ROW/></ROWS></Log_Table_Data_Archive>")->getHeaderState(), "");
    EXPECT_EQ (loadFrom ("<Log_Table_Data_Archive><TABLE_HEADER/><ROWS/></Log_Table_Data_Archive>")->getHeaderState(), "");

    const auto data = loadFrom ("<Log_Table_Data_Archive><TABLE_HEADER state=\"x\"/></Log_Table_Data_Archive>");
    EXPECT_EQ (data->getHeaderState(), "x");
    EXPECT_EQ (data->getNumRows(), 0);
}

TEST_F (Archive, EmptyFileGivesAnEmptyLogAndIsSimplyReplaced)
{
    const LogCapture log;
    const auto data = loadFrom ("");
    EXPECT_EQ (data->getNumRows(), 0);

    data->saveArchive();
    data->finishSaving();

    EXPECT_EQ (folder.archive().loadFileAsString(), emptyArchive);
    EXPECT_TRUE (keptCopies().isEmpty());
    EXPECT_TRUE (log.getLines().isEmpty());
}

TEST_F (Archive, UnreadableFileIsKeptAsideBeforeTheFirstSaveReplacesIt)
{
    // A whole history with one bad byte ('!' where '/' belongs), and text that is no XML at all.
    const juce::String unreadable[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n"
        "  <TABLE_HEADER state=\"\"/>\r\n  <ROWS>\r\n    <ROW notes=\"precious\"!>\r\n  </ROWS>\r\n"
        "</Log_Table_Data_Archive>\r\n",
        "Date/Time, Type, Device",
        // Two archives joined, as two copies of a file concatenated or a sync conflict make.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n  <ROWS>\r\n    <ROW notes=\"first\"/>\r\n"
        "  </ROWS>\r\n</Log_Table_Data_Archive>\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n"
        "  <ROWS>\r\n    <ROW notes=\"second\"/>\r\n  </ROWS>\r\n</Log_Table_Data_Archive>\r\n",
        "<Log_Table_Data_Archive><ROWS><ROW notes=\"first\"/></ROWS></Log_Table_Data_Archive><ROWS><ROW notes=\"second\"/></ROWS>",
        "<Log_Table_Data_Archive><ROWS><ROW notes=\"first\"/></ROWS></Log_Table_Data_Archive>trailing text",
        "<Log_Table_Data_Archive><ROWS><ROW notes=\"first\"/></ROWS>]]></Log_Table_Data_Archive>",
        "<Log_Table_Data_Archive><ROWS><ROW notes=\"bell \x07\"/></ROWS></Log_Table_Data_Archive>",
    };

    for (const auto& damaged : unreadable)
    {
        SCOPED_TRACE (damaged);
        const LogCapture log;
        const auto data = loadFrom (damaged);
        EXPECT_EQ (data->getNumRows(), 0);
        EXPECT_EQ (data->getHeaderState(), "");
        // What could be read replaces the archive once it is kept, so that the next start
        // finds it readable.
        data->finishSaving();
        EXPECT_EQ (keptCopies().size(), 1);
        EXPECT_EQ (loadLog (folder.archive())->getNumRows(), 0);

        data->addResult (RtlResult());
        data->finishSaving();

        const auto copies = keptCopies();
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].loadFileAsString(), damaged);
        EXPECT_EQ (data->getUnreadableArchiveCopy(), copies[0]);
        EXPECT_TRUE (copies[0].getFileName().startsWith ("Log table data archive - unreadable, kept "));
        EXPECT_TRUE (copies[0].hasFileExtension (".xml"));

        EXPECT_EQ (loadLog (folder.archive())->getNumRows(), 1) << "the new archive is complete";

        ASSERT_EQ (log.getLines().size(), 1);
        EXPECT_TRUE (log.getLines()[0].contains (copies[0].getFullPathName()));

        data->clearRows();
        data->finishSaving();
        EXPECT_EQ (keptCopies().size(), 1) << "only the first save keeps a copy";
        EXPECT_TRUE (copies[0].deleteFile());
    }
}

TEST_F (Archive, AnArchiveInUtf16WithAByteOrderMarkLoadsAndIsRewrittenInUtf8)
{
    const auto text = juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Log_Table_Data_Archive><ROWS>"
                                              "<ROW notes=\"caf\xc3\xa9 &#000000000065;\" latencySamples=\"441\"/></ROWS></Log_Table_Data_Archive>\r\n");
    juce::MemoryOutputStream utf16;
    utf16.writeShort ((short) 0xfeff);

    for (auto c : text)
        utf16.writeShort ((short) c);

    ASSERT_TRUE (folder.archive().replaceWithData (utf16.getData(), utf16.getDataSize()));

    const LogCapture log;
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    ASSERT_EQ (data.getNumRows(), 1);
    EXPECT_EQ (data.getRows()[0]->notes, juce::String::fromUTF8 ("caf\xc3\xa9 A"));
    EXPECT_EQ (data.getRows()[0]->latencySamples, 441);

    data.saveArchive();
    ASSERT_TRUE (data.finishSaving());
    EXPECT_TRUE (folder.archive().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (loadLog (folder.archive())->getRows()[0]->notes, juce::String::fromUTF8 ("caf\xc3\xa9 A"));
    EXPECT_TRUE (keptCopies().isEmpty());
    EXPECT_TRUE (log.getLines().isEmpty());
}

TEST_F (Archive, KeptCopiesNeverReplaceEarlierOnes)
{
    const LogCapture log;
    const auto when = juce::Time (2026, 11, 12, 14, 30, 5, 0, true);

    for (const char* text : { "first damage", "second damage", "third damage" })
    {
        folder.archive().replaceWithText (text);
        EXPECT_TRUE (keepUnreadableArchiveAside (folder.archive(), when));
    }

    juce::StringArray contents;

    for (const auto& copy : keptCopies())
        contents.add (copy.getFileName() + ": " + copy.loadFileAsString());

    contents.sort (false);
    EXPECT_EQ (contents.joinIntoString ("|"),
               "Log table data archive - unreadable, kept 2026-12-12 14-30-05 (2).xml: second damage|"
               "Log table data archive - unreadable, kept 2026-12-12 14-30-05 (3).xml: third damage|"
               "Log table data archive - unreadable, kept 2026-12-12 14-30-05.xml: first damage");
    EXPECT_EQ (log.getLines().size(), 3);
}

TEST_F (Archive, NothingToKeepWhenTheArchiveIsGoneOrEmpty)
{
    const LogCapture log;
    EXPECT_TRUE (keepUnreadableArchiveAside (folder.archive(), juce::Time::getCurrentTime()));

    folder.archive().create();
    EXPECT_TRUE (keepUnreadableArchiveAside (folder.archive(), juce::Time::getCurrentTime()));

    EXPECT_TRUE (keptCopies().isEmpty());
    EXPECT_TRUE (log.getLines().isEmpty());
}

TEST_F (Archive, AnArchiveThatCannotBeKeptAsideIsNotReplaced)
{
    // Nothing but a regular file is ever kept aside or replaced.
    ASSERT_EQ (::mkfifo (folder.archive().getFullPathName().toRawUTF8(), 0600), 0);

    const LogCapture log;
    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    data.addResult (RtlResult());
    data.finishSaving();

    struct stat status
    {
    };
    ASSERT_EQ (::stat (folder.archive().getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode));
    EXPECT_TRUE (keptCopies().isEmpty());
    EXPECT_EQ (data.getUnreadableArchiveCopy(), juce::File());
    // Why it was not kept at load and again at the save, then that the save did not happen.
    ASSERT_EQ (log.getLines().size(), 3);
    EXPECT_TRUE (log.getLines()[0].contains ("no save replaces it"));
    EXPECT_TRUE (log.getLines()[1].contains ("no save replaces it"));
    EXPECT_TRUE (log.getLines()[2].startsWith ("Results archive could not be saved"));
}

TEST_F (Archive, AnArchiveThatTheProgramMayNotReadIsKeptAsideAsItIs)
{
    if (::geteuid() == 0)
    {
        EXPECT_TRUE (runThisTestAsNobody());
        return;
    }

    const LogCapture log;
    folder.archive().replaceWithText ("history");
    ASSERT_EQ (::chmod (folder.archive().getFullPathName().toRawUTF8(), 0240), 0);

    LogTableData data (folder.archive());
    ASSERT_TRUE (waitUntilLoaded (data));
    data.addResult (RtlResult());
    data.finishSaving();

    const auto kept = data.getUnreadableArchiveCopy();
    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (keptCopies().size(), 1);
    ASSERT_EQ (log.getLines().size(), 1);
    EXPECT_TRUE (log.getLines()[0].contains ("Permission denied")) << log.getLines()[0];
    EXPECT_TRUE (log.getLines()[0].contains ("kept it as")) << log.getLines()[0];

    // The kept copy keeps the mode that the user chose; the new archive can be read and
    // written by its owner, with the rest of that mode, so the next start reads it and
    // keeps nothing more aside.
    EXPECT_EQ (modeOf (kept), 0240);
    EXPECT_EQ (modeOf (folder.archive()), 0640);
    EXPECT_EQ (loadLog (folder.archive())->getNumRows(), 1);
    EXPECT_EQ (keptCopies().size(), 1);
    ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (kept.loadFileAsString(), "history");
}

TEST_F (Archive, ForeignAndRefusedDocumentsGiveAnEmptyLogAndAreKeptAside)
{
    const std::pair<const char*, juce::String> documents[] = {
        { "is no archive", "<Other_Program><TABLE_HEADER state=\"x\"/><ROWS><ROW notes=\"theirs\"/></ROWS></Other_Program>" },
        { "is no archive", "<Log_Table_Data_Archive><TABLE_HEADER state=\"x\"/><RESULTS><ROW notes=\"theirs\"/></RESULTS></Log_Table_Data_Archive>" },
        { "nested deeper", "<Log_Table_Data_Archive><ROWS><ROW notes=\"mine\"/></ROWS>" + juce::String::repeatedString ("<a>", 100) + juce::String::repeatedString ("</a>", 100) + "</Log_Table_Data_Archive>" },
        { "entities", "<!DOCTYPE Log_Table_Data_Archive [<!ENTITY a \"x&a;\">]><Log_Table_Data_Archive><ROWS><ROW notes=\"&a;\"/></ROWS></Log_Table_Data_Archive>" },
    };

    for (const auto& [problem, document] : documents)
    {
        SCOPED_TRACE (document.substring (0, 80));
        const LogCapture log;
        const auto data = loadFrom (document);
        EXPECT_EQ (data->getNumRows(), 0);
        EXPECT_EQ (data->getHeaderState(), "");

        data->addResult (RtlResult());
        data->finishSaving();

        const auto copies = keptCopies();
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (copies[0].loadFileAsString(), document);
        ASSERT_EQ (log.getLines().size(), 1);
        EXPECT_TRUE (log.getLines()[0].contains (problem)) << log.getLines()[0];
        EXPECT_EQ (loadLog (folder.archive())->getNumRows(), 1);
        EXPECT_TRUE (copies[0].deleteFile());
    }
}

TEST_F (Archive, OurArchiveWithElementsBesideItsRowsStillLoads)
{
    const std::pair<juce::String, int> documents[] = {
        { "<Log_Table_Data_Archive><TABLE_HEADER state=\"x\"/><EXTRA/><ROWS><ROW notes=\"mine\"/></ROWS></Log_Table_Data_Archive>", 1 },
        { "<Log_Table_Data_Archive><TABLE_HEADER state=\"x\"/><generator name=\"tool\"/><ROWS/></Log_Table_Data_Archive>", 0 },
        { "<Log_Table_Data_Archive><ROWS></ROWS><EXTRA><ROW notes=\"not a row\"/></EXTRA></Log_Table_Data_Archive>", 0 },
    };

    for (const auto& [document, numRows] : documents)
    {
        SCOPED_TRACE (document);
        const LogCapture log;
        const auto data = loadFrom (document);
        ASSERT_EQ (data->getNumRows(), numRows) << data->getUnreadableArchiveProblem();
        EXPECT_TRUE (data->getUnreadableArchiveProblem().isEmpty());

        if (numRows > 0)
        {
            EXPECT_EQ (data->getRows()[0]->notes, "mine");
        }

        data->saveArchive();
        data->finishSaving();
        EXPECT_TRUE (keptCopies().isEmpty());
        EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
    }
}

TEST_F (Archive, ARefusedLayoutIsDroppedWhileTheRowsLoadAndTheFileIsKept)
{
    const LogCapture log;
    const auto document = "<Log_Table_Data_Archive><TABLE_HEADER state=\"" + juce::String::repeatedString ("&lt;a&gt;", 100)
                          + "\"/><ROWS><ROW notes=\"mine\"/></ROWS></Log_Table_Data_Archive>";
    const auto data = loadFrom (document);
    EXPECT_EQ (data->getHeaderState(), "");
    ASSERT_EQ (data->getNumRows(), 1);

    data->saveArchive();
    data->finishSaving();
    ASSERT_EQ (keptCopies().size(), 1);
    EXPECT_EQ (keptCopies()[0].loadFileAsString(), document);
    ASSERT_EQ (log.getLines().size(), 1);
    EXPECT_TRUE (log.getLines()[0].contains ("table layout is nested deeper")) << log.getLines()[0];
}

TEST_F (Archive, NumbersOutsideTheRangeOfIntAreHeldToIt)
{
    const auto r = loadSingleRow ("<ROW bufferSizeSamples=\"-2147483648\" latencySamples=\"99999999999\" bitDepth=\"-99999999999\""
                                  " returnLevelDb=\"1e300\" noiseFloorDb=\"-1e300\"/>");
    EXPECT_EQ (r.bufferSizeSamples, std::numeric_limits<int>::min());
    EXPECT_EQ (r.latencySamples, std::numeric_limits<int>::max());
    EXPECT_EQ (r.bitDepth, std::numeric_limits<int>::min());
    EXPECT_EQ (r.returnLevelDb, std::numeric_limits<float>::max());
    EXPECT_EQ (r.noiseFloorDb, -std::numeric_limits<float>::max());
}
