/*
 * Checks that a start whose single-instance lock file cannot be taken stops, and that files left
 * by interrupted saves are removed at start. Each lock case's prepare function shapes a fresh home
 * so that taking the lock fails for one reason, and returns a ProgramStart: a command prefix and
 * the program to run. The parameterised test starts it through AppProcess, expects one message
 * naming the lock path and that reason, no files written, and exit code 1 after a quit request.
 * Under root the permission case runs a copy as another user, so the folders and the X authority
 * copy are handed to that user first.
 */
#include "support/AppProcess.h"
#include "support/TestEnvironment.h"
#include "support/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Bound on waitForExit in both tests.
constexpr int waitTimeoutMs = 60000;
// Owner and group that chown gives to the folders and the X authority copy that the program run as
// another user has to reach.
constexpr uid_t nobody = 65534;

// Polls the child's captured output; the result is waitUntil's, true once the text has appeared.
bool waitForOutput (const AppProcess& app, const juce::String& text)
{
    return TestEnvironment::waitUntil ("\"" + text + "\" in the program's output", [&]
                                       { return app.getOutput().contains (text); });
}

// Counts lines that contain the text anywhere in them; a missing log reads as empty, giving 0.
int countLines (const juce::File& log, const juce::String& text)
{
    int count = 0;

    for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
        if (line.contains (text))
            ++count;

    return count;
}

// Root passes file permission checks, so under root the permission case needs a second user.
bool isRoot() { return ::geteuid() == 0; }

/** The program itself, started directly. */
ProgramStart asItIs() { return { {}, juce::File (TAMBERLO_APP_PATH) }; }

/** Runs a copy of the program as another user when the test runs as root; the X authority
    that the test's display needs goes along in a copy that user may read. */
ProgramStart asAnotherUser (const juce::File& home)
{
    // Without root, no copy or authority is needed: the program itself runs as the test's user.
    if (! isRoot())
        return asItIs();

    auto start = startACopyAsNobody (juce::File (TAMBERLO_APP_PATH));
    // With XAUTHORITY unset or naming no file, the copy step below is skipped and the copy starts
    // with no authority setting.
    const juce::File authority (juce::SystemStats::getEnvironmentVariable ("XAUTHORITY", {}));

    if (authority.existsAsFile())
    {
        const auto copy = home.getChildFile ("xauthority");
        // The copy lives in the fresh home and is handed to that user, and the env prefix points
        // the program at it.
        authority.copyFileTo (copy);
        [[maybe_unused]] const auto owned = ::chown (copy.getFullPathName().toRawUTF8(), nobody, nobody);
        start.commandPrefix.addArray ({ "env", "XAUTHORITY=" + copy.getFullPathName() });
    }

    return start;
}

// One way to make the lock fail; name labels the instance and its home.
struct LockCase
{
    const char* name;
    // The text expected after the quoted lock path in the program's message.
    const char* reason;
    /** Prepares the data folder inside a fresh home; returns how to start the program. */
    ProgramStart (*prepare) (const juce::File& home, const juce::File& dataFolder, const juce::File& lockFile);
};

const LockCase lockCases[] = {
    { "OwnedByAnotherUser", "Permission denied", [] (const juce::File& home, const juce::File& dataFolder, const juce::File& lockFile)
      {
          // An empty lock file with mode 0600 is closed to everyone but its owner.
          dataFolder.createDirectory();
          lockFile.create();
          ::chmod (lockFile.getFullPathName().toRawUTF8(), 0600);

          // A non-root owner is locked out by taking every right away.
          if (! isRoot())
          {
              // The owner without rights is as locked out as another user.
              ::chmod (lockFile.getFullPathName().toRawUTF8(), 0);
              return asItIs();
          }

          // The lock file stays root's; everything else belongs to the user who starts.
          ::chmod (TestEnvironment::getHome().getFullPathName().toRawUTF8(), 0755);

          // The fresh home, its .config and the data folder go to the other user, so that only the
          // lock file is refused.
          for (auto folder : { home, home.getChildFile (".config"), dataFolder })
          {
              [[maybe_unused]] const auto owned = ::chown (folder.getFullPathName().toRawUTF8(), nobody, nobody);
          }

          return asAnotherUser (home);
      } },
    { "Directory", "Is a directory", [] (const juce::File&, const juce::File&, const juce::File& lockFile)
      {
          // The lock path is a folder, so opening it as a file fails.
          lockFile.createDirectory();
          return asItIs();
      } },
    { "DataFolderIsAFile", "Not a directory", [] (const juce::File&, const juce::File& dataFolder, const juce::File&)
      {
          // The data folder's path is a regular file, so any path through it fails.
          dataFolder.getParentDirectory().createDirectory();
          dataFolder.replaceWithText ("not a folder");
          return asItIs();
      } },
};

class InstanceLock : public testing::TestWithParam<LockCase>
{
};
} // namespace

TEST_P (InstanceLock, ThatCannotBeTakenStopsTheStartWithOneMessageNamingThePath)
{
    // Each case gets its own home, named after the case, so nothing carries over between cases.
    const auto home = TestEnvironment::freshHome (juce::String ("lock-") + GetParam().name);
    AppProcess app (home);
    const auto dataFolder = app.getDataFolder();
    const auto lockFile = dataFolder.getChildFile (".instance.lock");
    const auto start = GetParam().prepare (home, dataFolder, lockFile);

    // A copy from startACopyAsNobody may not exist; a missing one fails here instead of at start.
    ASSERT_TRUE (start.program.existsAsFile()) << "no copy of the program to start";
    ASSERT_TRUE (app.start (start.commandPrefix, start.program));
    ASSERT_TRUE (waitForOutput (app, "could not be taken")) << app.getOutput();

    const auto output = app.getOutput();
    // The message quotes the full lock path, then a colon and the system's reason.
    EXPECT_TRUE (output.contains ("\"" + lockFile.getFullPathName() + "\": " + GetParam().reason)) << output;
    // Equal first and last positions mean the message appears once.
    EXPECT_EQ (output.indexOf ("could not be taken"), output.lastIndexOf ("could not be taken")) << output;

    // It does not start: no debug log, no settings, no archive.
    EXPECT_FALSE (app.getDebugLog().exists());
    EXPECT_FALSE (app.getSettingsFile().exists());
    EXPECT_FALSE (dataFolder.getChildFile ("Log table data archive.xml").exists());

    // The refused program waits to be asked to quit and then exits with 1.
    app.requestQuit();
    EXPECT_EQ (app.waitForExit (waitTimeoutMs), 1) << app.getOutput();
    EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          InstanceLock,
                          testing::ValuesIn (lockCases),
                          [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

TEST (LeftoverTemporaryFiles, AreRemovedAtStartBesideTheArchiveAndItsLinkTarget)
{
    const auto home = TestEnvironment::freshHome ("leftovers");
    AppProcess app (home);
    const auto dataFolder = app.getDataFolder();
    // A folder outside the data folder that the archive links to.
    const auto synced = home.getChildFile ("synced");
    dataFolder.createDirectory();
    synced.createDirectory();

    const auto archiveTarget = synced.getChildFile ("archive.xml");
    archiveTarget.create();
    // The archive is a link, so the cleanup has to look beside its target as well as beside the
    // link.
    ASSERT_EQ (::symlink (archiveTarget.getFullPathName().toRawUTF8(),
                          dataFolder.getChildFile ("Log table data archive.xml").getFullPathName().toRawUTF8()),
               0);

    // Names carrying _temp and hex digits before the extension: beside the archive, beside a
    // results file, and beside the link target.
    const juce::Array<juce::File> leftovers { dataFolder.getChildFile ("Log table data archive_temp1a2b3c4d.xml"),
                                              dataFolder.getChildFile ("Tamberlo Results 20250101_1200_temp7f00.csv"),
                                              synced.getChildFile ("archive_tempdeadbeef.xml") };
    // Names that must survive: _temp followed by a word, and one beside the target that is not
    // named after the archive's target.
    const juce::Array<juce::File> keepers { dataFolder.getChildFile ("notes_template.xml"),
                                            synced.getChildFile ("other_temp1234.xml") };

    for (const auto& file : leftovers)
        file.replaceWithText ("partial");

    for (const auto& file : keepers)
        file.replaceWithText ("whole");

    ASSERT_TRUE (app.start());
    // One debug-log line per file removed.
    ASSERT_TRUE (TestEnvironment::waitUntil ("one debug-log line per interrupted save's file", [&]
                                             { return countLines (app.getDebugLog(), "left by a save that was interrupted") == leftovers.size(); }))
        << app.getDebugLog().loadFileAsString();

    for (const auto& file : leftovers)
        EXPECT_FALSE (file.exists()) << file.getFullPathName();

    for (const auto& file : keepers)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();

    // The cleanup leaves the link itself in place.
    EXPECT_TRUE (dataFolder.getChildFile ("Log table data archive.xml").isSymbolicLink());

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (waitTimeoutMs), 0);
    EXPECT_TRUE (app.findProblemReports().isEmpty()) << app.getOutput();
}
