/*
 * Checks WindowFit against fixed numbers. fitWithin moves a wanted content rectangle and its frame
 * into a screen area, and cuts it when it is too large. centredWithin centres a size in the room
 * the frame leaves. wholePixelArea trims an area that rounding made larger than the scaled screen.
 */
#include "app/WindowFit.h"
#include "support/JucePrinters.h"

#include <gtest/gtest.h>

namespace
{
const juce::BorderSize<int> noFrame;
// In BorderSize's order of top, left, bottom, right: 20 above, 1 at each side and 5 below.
const juce::BorderSize<int> titleBar { 20, 1, 5, 1 };
const juce::Rectangle<int> fullHd { 0, 0, 1920, 1080 };
} // namespace

TEST (WindowFit, KeepsWhatFitsAndMovesOrCutsWhatDoesNot)
{
    const struct
    {
        const char* name;
        juce::Rectangle<int> wanted;
        juce::BorderSize<int> frame;
        juce::Rectangle<int> area;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "fits", { 100, 100, 840, 640 }, titleBar, fullHd, { 100, 100, 840, 640 } },
        { "title bar above the screen", { 100, 0, 840, 640 }, titleBar, fullHd, { 100, 20, 840, 640 } },
        { "off the left and the top", { -200, -50, 840, 640 }, noFrame, fullHd, { 0, 0, 840, 640 } },
        { "off the right and the bottom", { 1500, 900, 840, 640 }, noFrame, fullHd, { 1080, 440, 840, 640 } },
        { "larger than the screen", { -200, 0, 840, 640 }, titleBar, { 0, 0, 640, 512 }, { 1, 20, 638, 487 } },
        { "second screen", { 1900, 10, 840, 640 }, noFrame, { 1920, 0, 1280, 1024 }, { 1920, 10, 840, 640 } },
    };

    // For "larger than the screen", the room inside the frame on 640 by 512 is 638 by 487 at (1,
    // 20), so the wanted 840 by 640 is cut to fit it.
    for (const auto& c : cases)
        EXPECT_EQ (WindowFit::fitWithin (c.wanted, c.frame, c.area), c.expected) << c.name;
}

TEST (WindowFit, CentresInTheRoomLeftByTheFrame)
{
    // The room is 1918 wide from x 1, so (1918 − 840) / 2 + 1 = 540. It is 1055 high from y 20, so
    // 207.5 is rounded down to 207 and 207 + 20 = 227.
    EXPECT_EQ (WindowFit::centredWithin (840, 640, titleBar, fullHd), juce::Rectangle<int> (540, 227, 840, 640));
    EXPECT_EQ (WindowFit::centredWithin (840, 640, titleBar, { 0, 0, 640, 512 }), juce::Rectangle<int> (1, 20, 638, 487));
}

TEST (WindowFit, CutsAnAreaThatRoundingMadeLargerThanTheScreen)
{
    const struct
    {
        juce::Rectangle<int> area;
        double scale;
        juce::Rectangle<int> expected;
    } cases[] = {
        { { 0, 0, 674, 539 }, 1.9, { 0, 0, 673, 538 } }, // 1280 / 1.9 and 1024 / 1.9, rounded up
        { { 0, 0, 640, 512 }, 2.0, { 0, 0, 640, 512 } },
        { { 0, 0, 800, 640 }, (double) 1.6f, { 0, 0, 800, 640 } }, // a float zoom, exact all the same
    };

    // 1280 / 1.9 is about 673.7 and 1024 / 1.9 is about 538.9, so only 673 by 538 whole pixels
    // fit.
    for (const auto& c : cases)
        EXPECT_EQ (WindowFit::wholePixelArea (c.area, c.scale), c.expected) << c.scale;
}
