#include "support/TestEnvironment.h"

#include <cstdlib>

namespace
{
juce::File temporaryHome;

// JUCE installs its X error handlers only for something that looks like an application.
juce::JUCEApplicationBase* createNoApplication() { return nullptr; }
} // namespace

TestEnvironment::TestEnvironment() = default;
TestEnvironment::~TestEnvironment() = default;

void TestEnvironment::SetUp()
{
    char pattern[] = "/tmp/tamberlo-test-home-XXXXXX";

    if (auto* folder = ::mkdtemp (pattern))
        temporaryHome = juce::File (juce::CharPointer_UTF8 (folder));

    jassert (temporaryHome.isDirectory());
    ::setenv ("HOME", temporaryHome.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", temporaryHome.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    temporaryHome.getChildFile (".config").createDirectory();

    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

void TestEnvironment::TearDown()
{
    juceInitialiser = nullptr;
    temporaryHome.deleteRecursively();
}

juce::File TestEnvironment::getHome() { return temporaryHome; }

void TestEnvironment::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool TestEnvironment::waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        pumpMessages (5);
    }

    return true;
}
