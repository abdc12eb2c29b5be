/*
 * Runs the built program as a separate process, each test in a fresh home folder, and checks what
 * it leaves behind: its exit code, output free of problem reports, the debug log's opening and
 * closing blocks and the files in its data folder. Most tests wait for a known log line before
 * asking the program to quit, so that the quit lands at a known stage of start-up. The second half
 * writes hostile archive and settings files into the data folder before the start. It then checks
 * that the program still starts within a bound, never copies text pulled from another file and
 * keeps each unreadable file aside under a new name.
 */
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include <sys/stat.h>

namespace
{
// Each test waits at most this long for the program to exit after a quit request or a signal.
constexpr int exitTimeoutMs = 20000;
// The log's opening and closing blocks are framed by a line of 58 asterisks.
const juce::String asteriskLine = juce::String::repeatedString ("*", 58);

// The last line the program writes while it starts: its audio device has opened.
const juce::String audioStartedLine { "RTL: Audio Device about to start or restart" };

/** Reports of sanitizers, JUCE's assertions and its leak detector in the program's output. */
void expectCleanOutput (const AppProcess& app)
{
    // The whole output is printed on failure, so the reports can be read in the test's log.
    EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();
}

// Blank lines are dropped so that indexes count only lines with text; the log itself separates its
// blocks with empty lines.
juce::StringArray nonEmptyLines (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST (Application, StartAndQuitWriteTheDebugLogsOpeningAndClosingBlocks)
{
    AppProcess app (TestEnvironment::freshHome ("start-and-quit"));
    ASSERT_TRUE (app.start());
    // Waiting for the audio line means the quit arrives after start-up has finished.
    ASSERT_TRUE (app.waitForLogLine (audioStartedLine));

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0);
    expectCleanOutput (app);

    EXPECT_TRUE (app.getDataFolder().isDirectory());
    const auto lines = nonEmptyLines (app.getDebugLog());
    // The opening block has three lines and the closing block two, so five lines is the least a
    // full log can hold.
    ASSERT_GE (lines.size(), 5);
    EXPECT_EQ (lines[0], asteriskLine);
    EXPECT_EQ (lines[1], "Tamberlo 1.0.8");
    EXPECT_TRUE (lines[2].startsWith ("Log started: "));
    // The last two lines with text form the closing block.
    EXPECT_EQ (lines[lines.size() - 2], "Shutting down app");
    EXPECT_EQ (lines[lines.size() - 1], asteriskLine);
    // The raw file ends in the asterisk line followed by "\n\n\r\n", which nonEmptyLines hides, so
    // the file's text is checked as well.
    EXPECT_TRUE (app.getDebugLog().loadFileAsString().endsWith (asteriskLine + "\n\n\r\n"));
}

TEST (Application, InterruptTerminateAndHangUpSignalsQuitInOrder)
{
    // Each signal gets its own process and home, so one run's log cannot satisfy the next run's
    // checks.
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE ("signal " + juce::String (signalNumber));
        AppProcess app (TestEnvironment::freshHome ("signal-" + juce::String (signalNumber)));
        ASSERT_TRUE (app.start());
        ASSERT_TRUE (app.waitForLogLine (audioStartedLine));

        // Sent in place of requestQuit; each of these signals must end the program as an orderly
        // quit would, with exit code 0.
        app.sendSignal (signalNumber);
        ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0);
        expectCleanOutput (app);

        // The closing block must be the last thing written, as after a normal quit.
        const auto lines = nonEmptyLines (app.getDebugLog());
        ASSERT_GE (lines.size(), 2);
        EXPECT_EQ (lines[lines.size() - 2], "Shutting down app");
        EXPECT_EQ (lines[lines.size() - 1], asteriskLine);
        // The window wrote its state on the way out.
        EXPECT_TRUE (app.getSettingsFile().loadFileAsString().contains ("WindowWidth"));
    }
}

TEST (Application, SecondStartEndsAtOnceAndLeavesTheLogUnchanged)
{
    // Both instances share this home, so the second one finds the first one's data folder.
    const auto home = TestEnvironment::freshHome ("second-start");
    AppProcess first (home);
    ASSERT_TRUE (first.start());
    // Once its audio device is open, the first instance has made every file it makes at start.
    ASSERT_TRUE (first.waitForLogLine (audioStartedLine));
    const auto logBefore = first.getDebugLog().loadFileAsString();
    // Only plain files are counted and links are not followed, so any file added by the second
    // start changes the count.
    const auto filesBefore = first.getDataFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size();

    AppProcess second (home);
    ASSERT_TRUE (second.start());
    // The second instance gets no quit request: it must end by itself with exit code 0.
    EXPECT_EQ (second.waitForExit (exitTimeoutMs), 0);
    expectCleanOutput (second);

    EXPECT_TRUE (first.isRunning());
    // The first instance's log must be byte-for-byte what it was before the second start.
    EXPECT_EQ (first.getDebugLog().loadFileAsString(), logBefore);
    EXPECT_EQ (first.getDataFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), filesBefore);

    first.requestQuit();
    EXPECT_EQ (first.waitForExit (exitTimeoutMs), 0);
}

TEST (Application, OversizedDebugLogIsCutToItsLastTenMebibytes)
{
    // 10 MiB, that is 10 × 1024 × 1024 bytes.
    constexpr juce::int64 limit = 10485760;
    const auto home = TestEnvironment::freshHome ("oversized-log");
    AppProcess app (home);
    app.getDataFolder().createDirectory();

    // 11 MiB of 64-byte lines and a last line of 63 bytes, so that the cut falls on a line
    // end and keeps exactly the last 10 MiB.
    juce::MemoryOutputStream content;
    // Each line is 63 zero-padded digits and a newline, 64 bytes; because 11 MiB is a multiple of
    // 64, the loop stops at exactly 11 MiB.
    for (int i = 0; content.getDataSize() < (size_t) (limit + 1024 * 1024); ++i)
        content << juce::String (i).paddedLeft ('0', 63) << "\n";
    content << juce::String::repeatedString ("x", 62) << "\n";
    const auto original = content.toString();
    // Written with "\n" line ends and no byte-order mark, so the byte counts above hold in the
    // file.
    ASSERT_TRUE (app.getDebugLog().replaceWithText (original, false, false, "\n"));

    ASSERT_TRUE (app.start());
    ASSERT_TRUE (app.waitForLogLine ("Log started: "));
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0);

    const auto log = app.getDebugLog().loadFileAsString();
    // The content is 11 MiB plus 63 bytes, so the cut starts at index 1 MiB + 63, which is the
    // newline of a 64-byte line.
    const auto kept = original.substring ((int) (original.length() - limit));
    EXPECT_TRUE (log.startsWith (kept));
    // Straight after the kept tail comes the new opening block, written with "\r\n" line ends.
    EXPECT_TRUE (log.substring (kept.length()).startsWith ("\r\n" + asteriskLine + "\r\nTamberlo 1.0.8\r\n"));

    // A log within the limit stays whole.
    const auto smallLog = original.substring (0, 100000);
    // 100000 bytes is well under the limit, so the whole file must be kept.
    ASSERT_TRUE (app.getDebugLog().replaceWithText (smallLog, false, false, "\n"));
    // A second process in the same home reads the now small log.
    AppProcess again (home);
    ASSERT_TRUE (again.start());
    ASSERT_TRUE (again.waitForLogLine ("Log started: "));
    again.requestQuit();
    ASSERT_EQ (again.waitForExit (exitTimeoutMs), 0);
    // The small log must come first, whole, with the new block right after it.
    EXPECT_TRUE (again.getDebugLog().loadFileAsString().startsWith (smallLog + "\r\n" + asteriskLine));
}

TEST (Application, StartRemovesOnlyTheTemporaryFilesOfItsOwnFiles)
{
    AppProcess app (TestEnvironment::freshHome ("own-leftovers"));
    const auto folder = app.getDataFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Each leftover joins a name of one of the program's own files to "_temp" and a run of hex
    // digits; start must delete all of them.
    const juce::StringArray leftovers { "Log table data archive_temp1a2b3c4d.xml", "Tamberlo_temp0.settings", "Tamberlo measurements log_tempff.txt", "Tamberlo Results 20241231_2359_tempdeadbeef.csv" };
    // These also carry "_temp", but the part before it is not one of the program's file names, so
    // start must leave them, content unchanged.
    const juce::StringArray usersFiles { "my notes_temp2024.txt", "session_tempa.xml", "Tamberlo Results final_temp1.csv" };

    for (const auto& name : leftovers)
        folder.getChildFile (name).replaceWithText ("partial");

    for (const auto& name : usersFiles)
        folder.getChildFile (name).replaceWithText ("the user's");

    ASSERT_TRUE (app.start());
    ASSERT_TRUE (app.waitForLogLine ("Log started: "));
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0);

    for (const auto& name : leftovers)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;

    for (const auto& name : usersFiles)
        EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), "the user's") << name;
}

TEST (Application, QuitDuringStartUpNeverCrashesOrHangs)
{
    for (int round = 0; round < 3; ++round)
    {
        // Delays from none to two seconds spread the quit over different stages of start-up; three
        // rounds repeat them, since a timing fault may show only now and then.
        for (auto delayMs : { 0, 5, 10, 15, 30, 50, 100, 250, 500, 2000 })
        {
            SCOPED_TRACE ("quit after " + juce::String (delayMs) + " ms, round " + juce::String (round));
            AppProcess app (TestEnvironment::freshHome ("early-quit"));
            ASSERT_TRUE (app.start());
            // JUCE handles the interrupt from the moment its message loop exists, which is
            // before the debug log opens.
            ASSERT_TRUE (app.waitForLogLine ("Log started: "));
            // The delay counts from the moment the debug log has opened.
            juce::Thread::sleep (delayMs);
            app.requestQuit();
            EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0);
            expectCleanOutput (app);
        }
    }
}

//==============================================================================
namespace
{
/** Text from another file that a hostile file tries to pull in; it must never be shown
    or written. */
const juce::String marker = "MARKER-from-another-file-4e1d";

const juce::String xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Which file a case expects the program to set aside as unreadable; nothing means the odd archive
// must still load.
enum class KeptAside
{
    nothing,
    archive,
    settings
};

/** The files of one case, placed in a fresh HOME before the start. */
struct HostileSetup
{
    // Root of the case's home, where the files outside the data folder go.
    juce::File home;
    juce::File dataFolder;
    // The results archive the program reads at start.
    juce::File archive;
    // The settings file, which one case replaces with a FIFO.
    juce::File settings;

    /** A file outside the data folder that holds the marker as an entity definition. */
    juce::File writeMarkerFile() const
    {
        // Kept outside the data folder, so the marker can reach the program's files only if a
        // reference to this file is followed.
        auto file = home.getChildFile ("other.dtd");
        file.replaceWithText ("<!ENTITY m \"" + marker + "\">");
        return file;
    }

    // Opening a FIFO for reading blocks until a writer opens it, so a program that follows a
    // reference to it would hang.
    juce::File makeFifo (const juce::String& name) const
    {
        auto fifo = home.getChildFile (name);
        // Mode 0600 gives the owner read and write; mkfifo returns 0 on success.
        EXPECT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        return fifo;
    }
};

// The document type, empty or a DOCTYPE, goes between the declaration and the root; the header
// state goes into an attribute, and the rows go inside ROWS.
juce::String archiveText (const juce::String& documentType, const juce::String& headerState, const juce::String& rows)
{
    return xmlDeclaration + documentType + "<Log_Table_Data_Archive><TABLE_HEADER state=\"" + headerState + "\"/><ROWS>"
           + rows + "</ROWS></Log_Table_Data_Archive>\r\n";
}

// Gives depth opening <a> tags followed by as many closing ones; the deep cases use 30000.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// Escapes a layout so it fits into an attribute value; "&" is replaced first so the entities added
// after it are not escaped again.
juce::String escapedLayout (const juce::String& layout)
{
    return layout.replace ("&", "&amp;").replace ("\"", "&quot;").replace ("<", "&lt;").replace (">", "&gt;");
}

struct HostileCase
{
    const char* name;
    // Writes the case's hostile files before the program starts.
    std::function<void (const HostileSetup&)> place;
    KeptAside keptAside;
    /** A text that must be in the archive the program rewrites: a row that still loads. */
    juce::String stillThere;
};

// gtest calls this to show a parameter in failure messages, so only the case's name is printed.
void PrintTo (const HostileCase& c, std::ostream* os) { *os << c.name; }

// Each case either breaks one file so that it must be kept aside, or is odd but readable, so
// nothing is kept and a row must survive the rewrite.
const HostileCase hostileCases[] = {
    { "deep_archive",
      [] (const HostileSetup& s)
      { s.archive.replaceWithText (archiveText ({}, {}, "<ROW notes=\"mine\"/>" + nested (30000))); },
      KeptAside::archive,
      {} },
    { "deep_settings",
      [] (const HostileSetup& s)
      { s.settings.replaceWithText (xmlDeclaration + "<PROPERTIES><VALUE name=\"Application\">" + nested (30000) + "</VALUE></PROPERTIES>"); },
      KeptAside::settings,
      {} },
    { "self_referencing_entity",
      [] (const HostileSetup& s)
      { s.archive.replaceWithText (archiveText ("<!DOCTYPE Log_Table_Data_Archive [<!ENTITY a \"x&a;\">]>", {}, "<ROW notes=\"&a;\"/>")); },
      KeptAside::archive,
      {} },
    { "dtd_at_dev_zero",
      [] (const HostileSetup& s)
      { s.archive.replaceWithText (archiveText ("<!DOCTYPE Log_Table_Data_Archive SYSTEM \"/dev/zero\">", {}, "<ROW notes=\"&z;\"/>")); },
      KeptAside::archive,
      {} },
    { "dtd_at_a_fifo",
      [] (const HostileSetup& s)
      {
          // The DOCTYPE names the FIFO's full path, so following it would block the reader.
          const auto fifo = s.makeFifo ("dtd-fifo");
          s.archive.replaceWithText (archiveText ("<!DOCTYPE Log_Table_Data_Archive SYSTEM \"" + fifo.getFullPathName() + "\">", {}, "<ROW notes=\"&z;\"/>"));
      },
      KeptAside::archive,
      {} },
    { "parameter_entity_naming_another_file",
      [] (const HostileSetup& s)
      {
          // The parameter entity would pull in the marker's entity definition from other.dtd, and
          // "&m;" would then expand to the marker.
          const auto other = s.writeMarkerFile();
          s.archive.replaceWithText (archiveText ("<!DOCTYPE Log_Table_Data_Archive [<!ENTITY % ext SYSTEM \"" + other.getFullPathName() + "\"> %ext; ]>",
                                                  {},
                                                  "<ROW notes=\"&m;\"/>"));
      },
      KeptAside::archive,
      {} },
    { "huge_header_state",
      [] (const HostileSetup& s)
      { s.archive.replaceWithText (archiveText ({}, juce::String::repeatedString ("&lt;", 950000), "<ROW notes=\"row beside a huge layout\"/>")); },
      KeptAside::archive,
      "row beside a huge layout" },
    { "huge_settings",
      [] (const HostileSetup& s)
      {
          juce::MemoryOutputStream text;
          text << xmlDeclaration << "<PROPERTIES>\r\n";
          // 200000 values with three escaped ampersands each make a very large settings file.
          for (int i = 0; i < 200000; ++i)
              text << "  <VALUE name=\"key" << i << "\" val=\"&amp;&amp;&amp;\"/>\r\n";
          text << "</PROPERTIES>\r\n";
          s.settings.replaceWithText (text.toString());
      },
      KeptAside::settings,
      {} },
    { "settings_that_are_a_fifo",
      [] (const HostileSetup& s)
      { EXPECT_EQ (::mkfifo (s.settings.getFullPathName().toRawUTF8(), 0600), 0); },
      KeptAside::settings,
      {} },
    { "two_archives_joined",
      [] (const HostileSetup& s)
      {
          // The same archive twice in one file, the second with its row renamed, gives the file
          // two root elements.
          const auto one = archiveText ({}, {}, "<ROW notes=\"first half\"/>");
          s.archive.replaceWithText (one + one.replace ("first half", "second half"));
      },
      KeptAside::archive,
      {} },
    { "text_after_the_archive",
      [] (const HostileSetup& s)
      { s.archive.replaceWithText (archiveText ({}, {}, "<ROW notes=\"mine\"/>") + "<ROWS><ROW notes=\"dropped\"/></ROWS>"); },
      KeptAside::archive,
      {} },
    { "foreign_root",
      [] (const HostileSetup& s)
      { s.archive.replaceWithText (xmlDeclaration + "<Other_Program><ROWS><ROW notes=\"theirs\"/></ROWS></Other_Program>"); },
      KeptAside::archive,
      {} },
    { "rows_under_an_unknown_element",
      [] (const HostileSetup& s)
      { s.archive.replaceWithText (xmlDeclaration + "<Log_Table_Data_Archive><RESULTS><ROW notes=\"theirs\"/></RESULTS></Log_Table_Data_Archive>"); },
      KeptAside::archive,
      {} },
    { "out_of_range_date",
      [] (const HostileSetup& s)
      { s.archive.replaceWithText (archiveText ({}, {}, "<ROW dateTime=\"2024-13-45T25:61:61.000Z\" notes=\"odd date\"/>")); },
      KeptAside::nothing,
      "odd date" },
    { "int_max_sums_sorted_by_them",
      [] (const HostileSetup& s)
      {
          // The first row has input latency and input count at INT_MAX and buffer size at INT_MIN;
          // the escaped layout sorts the table by column 17.
          s.archive.replaceWithText (archiveText ({},
                                                  escapedLayout ("<TABLELAYOUT sortedCol=\"17\" sortForwards=\"1\"/>"),
                                                  "<ROW deviceInputLatencySamples=\"2147483647\" deviceOutputLatencySamples=\"1\""
                                                  " numInputs=\"2147483647\" numOutputs=\"1\" bufferSizeSamples=\"-2147483648\" notes=\"big sums\"/>"
                                                  "<ROW deviceInputLatencySamples=\"1\" numInputs=\"1\"/>"));
      },
      KeptAside::nothing,
      "big sums" },
    { "huge_negative_column_width",
      [] (const HostileSetup& s)
      {
          // The escaped layout gives the sorted column a width of INT_MIN and another column a
          // width of INT_MAX.
          s.archive.replaceWithText (archiveText ({},
                                                  escapedLayout ("<TABLELAYOUT sortedCol=\"3\" sortForwards=\"1\">"
                                                                 "<COLUMN id=\"3\" visible=\"1\" width=\"-2147483648\"/>"
                                                                 "<COLUMN id=\"1\" visible=\"1\" width=\"2147483647\"/></TABLELAYOUT>"),
                                                  "<ROW notes=\"narrow\"/>"));
      },
      KeptAside::nothing,
      "narrow" },
};

juce::Array<juce::File> keptCopies (const juce::File& dataFolder)
{
    // JUCE's wildcards split at a comma, so the pattern stops short of the one in the name.
    return dataFolder.findChildFiles (juce::File::findFiles, false, "* - unreadable*", juce::File::FollowSymlinks::no);
}

// An empty fixture: each test gets its case through GetParam.
class HostileFile : public testing::TestWithParam<HostileCase>
{
};
} // namespace

TEST_P (HostileFile, StartsQuicklyShowsNoMarkerAndKeepsTheOriginalAside)
{
    const auto& c = GetParam();
    AppProcess app (TestEnvironment::freshHome (juce::String ("hostile-") + c.name));
    // The setup's home comes from the same freshHome name that the program's home was made with.
    const HostileSetup setup { TestEnvironment::freshHome (juce::String ("hostile-") + c.name),
                               app.getDataFolder(),
                               app.getDataFolder().getChildFile ("Log table data archive.xml"),
                               app.getSettingsFile() };
    // The data folder must exist before the case writes its files into it.
    ASSERT_TRUE (setup.dataFolder.createDirectory());
    c.place (setup);
    // Read before the start, since the program may rewrite or move the archive.
    const auto placedArchive = setup.archive.loadFileAsString();
    // The settings may be a FIFO, which a test must not wait on either.
    const auto original = c.keptAside == KeptAside::archive                                    ? placedArchive
                          : c.keptAside == KeptAside::settings && setup.settings.getSize() > 0 ? setup.settings.loadFileAsString()
                                                                                               : juce::String();
    // This log line marks the point where the program has got past reading its archive.
    const auto hasStartedAndLoaded = [&]
    { return app.getDebugLog().loadFileAsString().contains ("Results archive loaded"); };

    ASSERT_TRUE (app.start());

    // A crash ends the program at once, and a hang, or the minutes that a reader slowing
    // down with the square of the escapes takes, never gets here; the bound only leaves room
    // for a slow start on a busy machine and in the sanitizer build.
    const auto deadline = juce::Time::getMillisecondCounter() + 45000;
    // Polled every 20 ms; each pass first checks that the program still runs, so a crash fails at
    // once and prints its output.
    while (! hasStartedAndLoaded())
    {
        ASSERT_TRUE (app.isRunning()) << "the program ended: " << app.getOutput();
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the program had not started and read its archive within 45 s";
        juce::Thread::sleep (20);
    }

    app.requestQuit();
    ASSERT_EQ (app.waitForExit (exitTimeoutMs), 0);
    expectCleanOutput (app);

    const auto copies = keptCopies (setup.dataFolder);

    // Kept copies are skipped since they hold the placed bytes; every other file in the data
    // folder, rewritten files included, must be free of the marker.
    for (const auto& file : setup.dataFolder.findChildFiles (juce::File::findFiles, false))
    {
        if (! copies.contains (file))
        {
            EXPECT_FALSE (file.loadFileAsString().contains (marker)) << file.getFileName();
        }
    }

    if (c.stillThere.isNotEmpty())
    {
        // The row must survive in the archive that the program wrote back.
        EXPECT_TRUE (setup.archive.loadFileAsString().contains (c.stillThere));
    }

    const auto lines = nonEmptyLines (app.getDebugLog());
    // Counts the log's reports of an unreadable file: one is expected when a file was kept aside,
    // none otherwise.
    const auto reports = std::count_if (lines.begin(), lines.end(), [] (const juce::String& line)
                                        { return line.contains ("could not be read"); });

    if (c.keptAside == KeptAside::nothing)
    {
        EXPECT_TRUE (copies.isEmpty());
        EXPECT_EQ (reports, 0);
        return;
    }

    // Each case breaks one file only, so exactly one copy may be kept.
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (reports, 1);
    const auto& kept = copies.getReference (0);
    // The copy's name begins with the broken file's own base name, so the kept file can be traced
    // back to the file it came from.
    EXPECT_TRUE (kept.getFileName().startsWith (c.keptAside == KeptAside::archive ? "Log table data archive - unreadable, kept "
                                                                                  : "Tamberlo - unreadable, kept "));

    if (original.isNotEmpty())
    {
        // Skipped when the original is empty, as when the settings are a FIFO that was never read.
        EXPECT_TRUE (kept.loadFileAsString() == original) << "the kept copy is the original, byte for byte";
    }
}

// Each test takes its case's name as its own, so every name must be made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Application,
                          HostileFile,
                          testing::ValuesIn (hostileCases),
                          [] (const testing::TestParamInfo<HostileCase>& param)
                          { return std::string (param.param.name); });
