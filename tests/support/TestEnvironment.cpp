#include "support/TestEnvironment.h"

#include "support/TestTimeLimit.h"
#include "support/WindowManagerAtoms.h"

#include <cstdlib>

namespace
{
juce::File programHome;
juce::File currentHome;

// JUCE installs its X error handlers only for something that looks like an application.
juce::JUCEApplicationBase* createNoApplication() { return nullptr; }

juce::File makeTemporaryFolder()
{
    char pattern[] = "/tmp/tamberlo-test-home-XXXXXX";
    const auto* folder = ::mkdtemp (pattern);

    if (folder == nullptr)
    {
        ADD_FAILURE() << "could not make a temporary folder in /tmp";
        return {};
    }

    return juce::File (juce::CharPointer_UTF8 (folder));
}

/** Points HOME and XDG_CONFIG_HOME into the folder, where the program's data folder then lies. */
void useAsHome (const juce::File& home)
{
    currentHome = home;
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    home.getChildFile (".config").createDirectory();
}

/** Puts back what JUCE keeps for the whole process and a test may have changed. JUCE keeps
    the typeface it found for each font name and style, from whichever look-and-feel was the
    default then: a test that measured text with JUCE's own left the system's face for the
    default font, and a later test's measure under the program's look-and-feel got that
    face instead of the embedded one. */
void restoreJuceGlobals()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}

/** Gives every test an empty HOME of its own and JUCE's global state as it starts, whatever
    ran before it in the same process. */
class FreshStatePerTest final : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override
    {
        restoreJuceGlobals();
        useAsHome (makeTemporaryFolder());
    }

    void OnTestEnd (const testing::TestInfo&) override
    {
        const auto finished = currentHome;
        useAsHome (programHome);
        finished.deleteRecursively();
    }
};
} // namespace

TestEnvironment::TestEnvironment() = default;
TestEnvironment::~TestEnvironment() = default;

void TestEnvironment::install()
{
    testing::AddGlobalTestEnvironment (new TestEnvironment());
    testing::UnitTest::GetInstance()->listeners().Append (new FreshStatePerTest());
    testing::UnitTest::GetInstance()->listeners().Append (new TestTimeLimit());
}

void TestEnvironment::SetUp()
{
    // What runs outside a test (JUCE's start and end) has a temporary HOME too.
    programHome = makeTemporaryFolder();
    useAsHome (programHome);

    // Before JUCE connects: it looks the atoms up once, when it does.
    windowManagerAtoms = std::make_unique<WindowManagerAtoms>();
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

void TestEnvironment::TearDown()
{
    juceInitialiser = nullptr;
    windowManagerAtoms = nullptr;
    programHome.deleteRecursively();
    TestTimeLimit::failIfTestsWereStopped();
}

juce::File TestEnvironment::getHome() { return currentHome; }

juce::File TestEnvironment::freshHome (const juce::String& name)
{
    auto home = currentHome.getChildFile (name);
    home.deleteRecursively();
    home.createDirectory();
    return home;
}

namespace
{
testing::AssertionResult waitPolling (const juce::String& whatIsAwaited,
                                      const std::function<bool()>& condition,
                                      int timeoutMilliseconds,
                                      const std::function<void()>& pause)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() - start >= (juce::uint32) timeoutMilliseconds)
            return testing::AssertionFailure() << "gave up after " << timeoutMilliseconds
                                               << " ms waiting for " << whatIsAwaited;

        pause();
    }

    return testing::AssertionSuccess();
}
} // namespace

testing::AssertionResult TestEnvironment::waitUntil (const juce::String& whatIsAwaited,
                                                     const std::function<bool()>& condition,
                                                     int timeoutMilliseconds)
{
    return waitPolling (whatIsAwaited, condition, timeoutMilliseconds, []
                        { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); });
}

testing::AssertionResult TestEnvironment::waitWithoutMessages (const juce::String& whatIsAwaited,
                                                               const std::function<bool()>& condition,
                                                               int timeoutMilliseconds)
{
    return waitPolling (whatIsAwaited, condition, timeoutMilliseconds, []
                        { juce::Thread::sleep (1); });
}

testing::AssertionResult TestEnvironment::runPostedMessages()
{
    auto handled = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([handled]
                                     { *handled = true; });
    return waitUntil ("the messages posted before to be handled", [handled]
                      { return handled->load(); });
}
