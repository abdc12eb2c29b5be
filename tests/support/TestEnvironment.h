#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/JucePrinters.h"

#include <gtest/gtest.h>

#include <functional>

/** The JUCE environment of a test program: a temporary HOME (so no test touches a real
    user's files), JUCE's GUI support, and helpers to let the message loop run. */
class TestEnvironment final : public testing::Environment
{
public:
    TestEnvironment();
    ~TestEnvironment() override;

    void SetUp() override;
    void TearDown() override;

    /** The temporary folder that HOME points to for this test program. */
    static juce::File getHome();

    /** Runs the message loop for the given time. */
    static void pumpMessages (int milliseconds);

    /** Runs the message loop until the condition holds or the time-out passes;
        returns whether the condition held. */
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
};
