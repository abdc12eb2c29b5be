#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/JucePrinters.h"

#include <gtest/gtest.h>

#include <functional>

class WindowManagerAtoms;

/** The JUCE environment of a test program: JUCE's GUI support, a fresh temporary HOME and
    JUCE's own look-and-feel, typefaces and zoom for every test (so no test touches a real
    user's files or sees what an earlier test left), and bounded waits for a state while
    the message loop runs. */
class TestEnvironment final : public testing::Environment
{
public:
    /** Long enough for a loaded machine (a start of the program under the sanitizers was seen
        to take more than 15 s); a wait that succeeds ends as soon as its state holds. */
    static constexpr int defaultTimeoutMs = 60000;

    TestEnvironment();
    ~TestEnvironment() override;

    /** Installs the environment, the listener that gives each test its own HOME and the
        one that gives it a time limit. */
    static void install();

    void SetUp() override;
    void TearDown() override;

    /** The temporary folder that HOME and XDG_CONFIG_HOME's parent point to: the running
        test's own, made empty when it started. */
    static juce::File getHome();

    /** An empty folder of this name in the test's HOME, for a program run as the HOME of
        its own; emptied when an earlier part of the test used it. */
    static juce::File freshHome (const juce::String& name);

    /** Runs the message loop until the condition holds. When the time-out passes first, the
        failure names what was awaited. */
    static testing::AssertionResult waitUntil (const juce::String& whatIsAwaited,
                                               const std::function<bool()>& condition,
                                               int timeoutMilliseconds = defaultTimeoutMs);

    /** Waits for a state that other threads bring about, without running the message loop:
        nothing that waits for the message thread (timers, posted messages) happens meanwhile. */
    static testing::AssertionResult waitWithoutMessages (const juce::String& whatIsAwaited,
                                                         const std::function<bool()>& condition,
                                                         int timeoutMilliseconds = defaultTimeoutMs);

    /** Runs the message loop until every message posted before this call has been handled. */
    static testing::AssertionResult runPostedMessages();

private:
    std::unique_ptr<WindowManagerAtoms> windowManagerAtoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
};
