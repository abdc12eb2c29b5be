#pragma once

#include <juce_core/juce_core.h>

/** While it lives, JUCE's report of one assertion that a test expects (the file name and
    line, as JUCE prints them) is held back from stderr, where the suite fails every test
    that prints an assertion. Everything else written to stderr meanwhile is passed on
    when it ends; so is everything, should stderr not be redirected. */
class ExpectedJuceAssertion final
{
public:
    explicit ExpectedJuceAssertion (const juce::String& fileAndLine);
    ~ExpectedJuceAssertion();

private:
    juce::String expectedReport;
    juce::File heldBack;
    int savedStderr = -1;

    JUCE_DECLARE_NON_COPYABLE (ExpectedJuceAssertion)
};
