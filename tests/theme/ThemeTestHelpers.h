#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

/** Makes a look-and-feel JUCE's default for a scope. The typeface cache is emptied at both
    ends, so fonts resolve through the look-and-feel that is current. */
class DefaultLookAndFeelScope final
{
public:
    explicit DefaultLookAndFeelScope (juce::LookAndFeel& lookAndFeel) { makeDefault (&lookAndFeel); }
    ~DefaultLookAndFeelScope() { makeDefault (nullptr); }

private:
    static void makeDefault (juce::LookAndFeel* lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeelScope)
};

/** Whether two rectangles agree in every edge within the tolerance. */
inline testing::AssertionResult rectanglesNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 0.01f)
{
    const auto near = [tolerance] (float a, float b)
    { return std::abs (a - b) <= tolerance; };

    if (near (actual.getX(), expected.getX()) && near (actual.getY(), expected.getY())
        && near (actual.getRight(), expected.getRight()) && near (actual.getBottom(), expected.getBottom()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

/** Whether two points agree within the tolerance. */
inline testing::AssertionResult pointsNear (juce::Point<float> actual, juce::Point<float> expected, float tolerance = 0.01f)
{
    if (actual.getDistanceFrom (expected) <= tolerance)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}
