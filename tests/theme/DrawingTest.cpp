/*
 * Checks the drawing of Gui::RtlLookAndFeel by recording the shapes, colours and glyphs each call
 * sends to a RecordingGraphicsContext and comparing them with expected geometry. Most tests run a
 * table of cases through one method in a loop, with SCOPED_TRACE naming the failing case. The
 * fixture installs the look-and-feel as the default for each test, so components made inside a
 * test use it. The tooltip placement test calls the static placeTooltip on rectangles alone, and
 * vertices and unionOf reduce recorded outlines to corner points and overall bounds.
 */
#include "theme/RecordingGraphicsContext.h"
#include "theme/ThemeTestHelpers.h"
#include "ui/theme/RtlLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace
{
using Kind = RecordedShape::Kind;

/** The look-and-feel under test, installed as the default as it is in the program. */
class LookAndFeelDrawing : public testing::Test
{
protected:
    // Declared before defaultScope, so it is built first and destroyed last, and the default never
    // refers to a destroyed look-and-feel.
    Gui::RtlLookAndFeel lookAndFeel;
    DefaultLookAndFeelScope defaultScope { lookAndFeel };
};

// Keeps only the start and lineTo points; curves and closings add nothing, so a closed triangle
// yields exactly three points.
std::vector<juce::Point<float>> vertices (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);

    return points;
}

// The union of the shapes' bounds, empty for no shapes.
juce::Rectangle<float> unionOf (const std::vector<RecordedShape>& shapes)
{
    juce::Rectangle<float> area;

    for (const auto& shape : shapes)
        area = area.isEmpty() ? shape.bounds() : area.getUnion (shape.bounds());

    return area;
}
} // namespace

//==============================================================================
TEST_F (LookAndFeelDrawing, WaitAnimationDotsTrailRoundARing)
{
    const juce::Colour colour (0xffffffff);

    // Each case is an area, a time, the dot expected fully transparent and the dot expected
    // brightest; the animation steps every 50 ms, so 0 and 49 ms give step 0, 50 ms step 1 and 899
    // ms step 17.
    const struct
    {
        juce::Rectangle<int> area;
        juce::uint32 millisecondCounter;
        int invisibleDot;
        int brightestDot;
    } cases[] = {
        { { 0, 0, 60, 60 }, 0, 0, 17 },
        { { 0, 0, 60, 60 }, 49, 0, 17 },
        { { 0, 0, 60, 60 }, 50, 1, 0 },
        { { 0, 0, 60, 60 }, 899, 17, 16 },
        { { 0, 0, 60, 60 }, 900, 0, 17 }, // a full turn every 18 steps
        { { 10, 20, 100, 60 }, 100, 2, 1 },
    };

    // The invisible dot is the current step and the brightest is the one before it, wrapping: at
    // 100 ms the step is 2, so dot 2 is transparent and dot 1 brightest, and at 0 ms dot 17 is
    // brightest.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " at " + juce::String (c.millisecondCounter) + " ms");

        RecordingGraphicsContext context;
        juce::Graphics g (context);
        lookAndFeel.drawSpinningWaitAnimationAt (g, colour, c.area.getX(), c.area.getY(), c.area.getWidth(), c.area.getHeight(), c.millisecondCounter);

        // One shape per dot, in ring order, is needed for the index checks below.
        ASSERT_EQ (context.shapes.size(), 18u);

        const auto area = c.area.toFloat();
        // For a 60 x 60 area the dot is 6 pixels and the radius 30 - 6 = 24; for 100 x 60 at (10,
        // 20) the dot is still 6, the centre (60, 50) and the radius 60 - 16 = 44, so the radius
        // follows the horizontal extent.
        const auto dotSize = juce::jmin (area.getWidth(), area.getHeight()) * 0.1f;
        const auto centre = area.getCentre();
        const auto radius = centre.x - (area.getX() + dotSize);

        for (int i = 0; i < 18; ++i)
        {
            const auto& dot = context.shapes[(size_t) i];
            const auto angle = (float) i * juce::MathConstants<float>::twoPi / 18.0f;
            // Dot 0 sits left of the centre and, with y growing downwards, the following dots go
            // up and round clockwise.
            const juce::Point<float> expectedCentre (centre.x - radius * std::cos (angle), centre.y - radius * std::sin (angle));

            EXPECT_TRUE (pointsNear (dot.bounds().getCentre(), expectedCentre, 0.02f)) << "dot " << i;
        }

        // The first dot is not turned, so its bounds are the disc's.
        EXPECT_TRUE (rectanglesNear (context.shapes[0].bounds(),
                                     { area.getX() + dotSize * 0.5f, centre.y - dotSize * 0.5f, dotSize, dotSize }));

        EXPECT_EQ (context.shapes[(size_t) c.invisibleDot].colour().getAlpha(), 0);
        // 255 x (17/18)^2 is 227.4, which truncates or rounds to 227.
        EXPECT_EQ (context.shapes[(size_t) c.brightestDot].colour().getAlpha(), 227); // (17/18)^2 of full

        for (int i = 0; i < 18; ++i)
        {
            if (i != c.brightestDot)
            {
                // Strictly below 227, so the brightest dot is the only one that bright.
                EXPECT_LT (context.shapes[(size_t) i].colour().getAlpha(), 227) << "dot " << i;
            }
        }
    }
}

//==============================================================================
TEST_F (LookAndFeelDrawing, ComboBoxBodyAndArrow)
{
    // The arrow x positions sit 17, 13 and 8 pixels from the right edge; the test expects a
    // 25-high box to get the same arrow as a 24-high one (y 10 to 15), and 31 high to give 13 to
    // 18.
    const struct
    {
        int width, height;
        bool enabled;
        bool insidePropertyComponent;
        juce::Point<float> arrow[3];
        // 230 and 51 are 0.9 and 0.2 of 255, rounded.
        juce::uint8 arrowAlpha;
    } cases[] = {
        { 100, 24, true, false, { { 83, 10 }, { 87, 15 }, { 92, 10 } }, 230 },
        { 100, 25, true, false, { { 83, 10 }, { 87, 15 }, { 92, 10 } }, 230 },
        { 60, 31, false, false, { { 43, 13 }, { 47, 18 }, { 52, 13 } }, 51 },
        { 100, 24, true, true, { { 83, 10 }, { 87, 15 }, { 92, 10 } }, 230 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.enabled ? "" : ", disabled")
                      + (c.insidePropertyComponent ? ", in a property panel" : ""));

        juce::Value value;
        juce::ChoicePropertyComponent property (value, "property", { "a", "b" }, { 1, 2 });
        juce::ComboBox box;
        box.setSize (c.width, c.height);
        box.setEnabled (c.enabled);

        // Making the box a child of a ChoicePropertyComponent is what the look-and-feel is
        // expected to detect for square corners.
        if (c.insidePropertyComponent)
            property.addAndMakeVisible (box);

        RecordingGraphicsContext context;
        juce::Graphics g (context);
        // The button area has zero size; the arrow position comes from the width and height alone.
        lookAndFeel.drawComboBox (g, c.width, c.height, false, 0, 0, c.width, c.height, box);

        // Body, outline and arrow must come in this order for the indexed checks.
        ASSERT_EQ (context.shapes.size(), 3u);
        const auto& body = context.shapes[0];
        const auto& outline = context.shapes[1];
        const auto& arrow = context.shapes[2];
        const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) c.width, (float) c.height);

        EXPECT_TRUE (rectanglesNear (body.bounds(), bounds));
        EXPECT_EQ (body.colour(), juce::Colour (0xff000000));
        // Square corners only inside a property panel.
        EXPECT_EQ (body.outline.contains (0.2f, 0.2f), c.insidePropertyComponent);

        EXPECT_TRUE (rectanglesNear (outline.bounds(), bounds));
        EXPECT_EQ (outline.colour(), juce::Colour (0x80ffffff));

        juce::Path expectedArrow;
        expectedArrow.startNewSubPath (c.arrow[0]);
        expectedArrow.lineTo (c.arrow[1]);
        expectedArrow.lineTo (c.arrow[2]);
        juce::Path expectedStroke;
        // The expected arrow is the same three points stroked 2 pixels wide with mitered joins and
        // butt ends, compared by bounds.
        juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (expectedStroke, expectedArrow);

        EXPECT_TRUE (rectanglesNear (arrow.bounds(), expectedStroke.getBounds()));
        EXPECT_EQ (arrow.colour(), juce::Colour (0xc0ffffff).withAlpha (c.arrowAlpha));
    }
}

//==============================================================================
TEST_F (LookAndFeelDrawing, TickBoxOutlineAndTick)
{
    for (const bool ticked : { false, true })
    {
        SCOPED_TRACE (ticked ? "ticked" : "not ticked");

        juce::ToggleButton toggle;
        RecordingGraphicsContext context;
        juce::Graphics g (context);
        // The box sits at (4, 5) with a 20-pixel side.
        lookAndFeel.drawTickBox (g, toggle, 4.0f, 5.0f, 20.0f, 20.0f, ticked, true, false, false);

        ASSERT_EQ (context.shapes.size(), ticked ? 2u : 1u);
        // Half a pixel beyond each side of the 20-pixel box, as a 1-pixel line centred on its edge
        // covers.
        EXPECT_TRUE (rectanglesNear (context.shapes[0].bounds(), { 3.5f, 4.5f, 21.0f, 21.0f }));
        EXPECT_EQ (context.shapes[0].colour(), juce::Colour (0xffbbbbcc));

        if (ticked)
        {
            // The tick is stretched to fill the box less 4 pixels at the sides and 5 at top and bottom.
            EXPECT_TRUE (rectanglesNear (context.shapes[1].bounds(), { 8.0f, 10.0f, 12.0f, 10.0f }, 0.05f));
            EXPECT_EQ (context.shapes[1].colour(), juce::Colour (0xff000000));
        }
    }
}

//==============================================================================
TEST_F (LookAndFeelDrawing, LevelMeterBlocks)
{
    const juce::Colour lit (0xff9882af);
    const juce::Colour top (0xffff0000);
    const juce::Colour unlit (0x99705090);

    const struct
    {
        float level;
        // Seven blocks each; the lit count is the level times 7, rounded, and a full seventh block
        // takes the top colour: 0.93 x 7 = 6.51 lights all seven.
        std::vector<juce::Colour> blocks;
    } cases[] = {
        { 0.0f, { unlit, unlit, unlit, unlit, unlit, unlit, unlit } },
        { 0.5f, { lit, lit, lit, lit, unlit, unlit, unlit } }, // 3.5 rounds to even
        { 0.2f, { lit, unlit, unlit, unlit, unlit, unlit, unlit } }, // 1.4
        { 0.93f, { lit, lit, lit, lit, lit, lit, top } }, // 6.51
        { 1.0f, { lit, lit, lit, lit, lit, lit, top } },
    };

    // The 70-pixel meter less a 3-pixel margin on each side leaves 64 pixels for seven equal
    // slots.
    const auto blockWidth = 64.0f / 7.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("level " + juce::String (c.level));

        RecordingGraphicsContext context;
        juce::Graphics g (context);
        lookAndFeel.drawLevelMeter (g, 70, 20, c.level);

        // Background, outline, then one shape per block.
        ASSERT_EQ (context.shapes.size(), 9u);
        EXPECT_TRUE (rectanglesNear (context.shapes[0].bounds(), { 0.0f, 0.0f, 70.0f, 20.0f }));
        EXPECT_EQ (context.shapes[0].colour(), juce::Colour (0xff000000));
        EXPECT_TRUE (rectanglesNear (context.shapes[1].bounds(), { 0.0f, 0.0f, 70.0f, 20.0f }));
        EXPECT_EQ (context.shapes[1].colour(), juce::Colour (0xb2ffffff));

        for (size_t i = 0; i < 7; ++i)
        {
            const auto& block = context.shapes[i + 2];
            // Each block fills the middle 80 % of its slot, 10 % of the slot in from its left
            // edge, and 3 pixels in from top and bottom of the 20-pixel height.
            const juce::Rectangle<float> expected (3.0f + (float) i * blockWidth + 0.1f * blockWidth, 3.0f, 0.8f * blockWidth, 14.0f);
            EXPECT_TRUE (rectanglesNear (block.bounds(), expected)) << "block " << i;
            EXPECT_EQ (block.colour(), c.blocks[i]) << "block " << i;
        }
    }
}

//==============================================================================
TEST_F (LookAndFeelDrawing, PopupMenuBackgroundAndFrame)
{
    RecordingGraphicsContext context ({ 0, 0, 200, 100 });
    juce::Graphics g (context);
    lookAndFeel.drawPopupMenuBackground (g, 200, 100);

    // The background comes first; the frame may be drawn as any number of edge shapes.
    ASSERT_GE (context.shapes.size(), 2u);
    EXPECT_EQ (context.shapes[0].colour(), juce::Colour (0xffffffff));
    EXPECT_TRUE (rectanglesNear (context.shapes[0].bounds(), { 0.0f, 0.0f, 200.0f, 100.0f }));

    const std::vector<RecordedShape> frame (context.shapes.begin() + 1, context.shapes.end());

    for (const auto& edge : frame)
    {
        EXPECT_EQ (edge.colour(), juce::Colour (0x99000000));
        // Every edge is at most 1 pixel thick, and together the edges span the whole menu.
        EXPECT_LE (juce::jmin (edge.bounds().getWidth(), edge.bounds().getHeight()), 1.0f);
    }

    EXPECT_TRUE (rectanglesNear (unionOf (frame), { 0.0f, 0.0f, 200.0f, 100.0f }));
}

//==============================================================================
TEST_F (LookAndFeelDrawing, TableHeaderColumnArrowAndTitleArea)
{
    constexpr int forwards = juce::TableHeaderComponent::sortedForwards;
    constexpr int backwards = juce::TableHeaderComponent::sortedBackwards;

    const struct
    {
        const char* description;
        int flags;
        bool mouseOver, mouseDown;
        std::optional<juce::uint32> background;
        std::vector<juce::Point<float>> triangle;
        int titleWidth;
    } cases[] = {
        { "sorted forwards", forwards, false, false, {}, { { 81.0f, 15.6f }, { 87.0f, 8.4f }, { 93.0f, 15.6f } }, 77 },
        { "sorted backwards", backwards, false, false, {}, { { 81.0f, 8.4f }, { 87.0f, 15.6f }, { 93.0f, 8.4f } }, 77 },
        { "unsorted", 0, false, false, {}, {}, 92 },
        { "unsorted, mouse over", 0, true, false, 0x5599aadd, {}, 92 },
        { "sorted forwards, mouse down", forwards, true, true, 0x8899aadd, { { 81.0f, 15.6f }, { 87.0f, 8.4f }, { 93.0f, 15.6f } }, 77 },
    };

    // A title far too long for 100 pixels, so its truncation point can be checked.
    juce::TableHeaderComponent header;
    const juce::String longTitle ("Measured latency in samples and milliseconds");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);

        RecordingGraphicsContext context ({ 0, 0, 100, 24 });
        juce::Graphics g (context);
        // The visible flag is added to every case's flags.
        lookAndFeel.drawTableHeaderColumn (g, header, longTitle, 1, 100, 24, c.mouseOver, c.mouseDown, c.flags | juce::TableHeaderComponent::visible);

        auto paths = context.shapesOfKind (Kind::path);
        const auto glyphs = context.shapesOfKind (Kind::glyph);

        if (c.background.has_value())
        {
            ASSERT_FALSE (paths.empty());
            EXPECT_EQ (paths.front().colour(), juce::Colour (*c.background));
            EXPECT_TRUE (rectanglesNear (paths.front().bounds(), { 0.0f, 0.0f, 100.0f, 24.0f }));
            // After removing the hover or press background, only the sort arrow may remain.
            paths.erase (paths.begin());
        }

        if (c.triangle.empty())
        {
            EXPECT_TRUE (paths.empty());
        }
        else
        {
            ASSERT_EQ (paths.size(), 1u);
            EXPECT_EQ (paths[0].colour(), juce::Colour (0x99000000));
            const auto points = vertices (paths[0].outline);
            ASSERT_EQ (points.size(), 3u);

            for (size_t i = 0; i < 3; ++i)
                EXPECT_TRUE (pointsNear (points[i], c.triangle[i], 0.001f)) << "vertex " << i;
        }

        // The title starts 4 pixels in, is vertically centred and stops at the title area's end.
        ASSERT_FALSE (glyphs.empty());
        const auto& font = glyphs.front().font;
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_NEAR (glyphs.front().origin.x, 4.0f, 0.001f);
        // 24 - 13 = 11 spare pixels split evenly puts the glyph box 5.5 down, and the baseline a
        // further ascent below.
        EXPECT_NEAR (glyphs.front().origin.y, (24.0f - 13.0f) / 2.0f + font.getAscent(), 0.01f);

        const auto titleRight = unionOf (glyphs).getRight();
        // With a sort arrow the title area is 77 wide, ending at 81 where the arrow starts;
        // unsorted it is 92, ending 4 pixels short of the right edge; the text may overrun by 1
        // pixel and must reach within 15 of that end.
        EXPECT_LE (titleRight, 4.0f + (float) c.titleWidth + 1.0f);
        EXPECT_GT (titleRight, 4.0f + (float) c.titleWidth - 15.0f);

        for (const auto& glyph : glyphs)
            EXPECT_EQ (glyph.colour(), juce::Colour (0xff000000));
    }
}

//==============================================================================
TEST (TooltipPlacement, BesideTheMouseAwayFromTheNearEdges)
{
    const juce::Rectangle<int> screen (0, 0, 1280, 1024);

    const struct
    {
        juce::Point<int> mouse;
        juce::Rectangle<int> expected;
    } cases[] = {
        { { 900, 700 }, { 754, 671, 134, 23 } }, // lower right half: above and to the left
        { { 100, 100 }, { 124, 106, 134, 23 } }, // upper left: below and to the right
        { { 1270, 100 }, { 1124, 106, 134, 23 } },
        { { 640, 512 }, { 664, 518, 134, 23 } }, // on the centre counts as the near half
        { { 1279, 1023 }, { 1133, 994, 134, 23 } },
        { { 100, 1020 }, { 124, 991, 134, 23 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Gui::RtlLookAndFeel::placeTooltip (120.0f, 17.0f, c.mouse, screen), c.expected)
            << "mouse at " << c.mouse.toString();

    // Sizes are truncated, and a tip larger than the parent area is shrunk into it.
    EXPECT_EQ (Gui::RtlLookAndFeel::placeTooltip (120.9f, 17.9f, { 100, 100 }, screen),
               juce::Rectangle<int> (124, 106, 134, 23));
    // 500 wide in a 300-wide parent: the width is cut to 300 and x moved to 0, while y keeps the
    // usual 106.
    EXPECT_EQ (Gui::RtlLookAndFeel::placeTooltip (500.0f, 17.0f, { 100, 100 }, { 0, 0, 300, 200 }),
               juce::Rectangle<int> (0, 106, 300, 23));
}

TEST_F (LookAndFeelDrawing, TooltipTextWrapsToBalancedLinesOfAtMost400Pixels)
{
    const juce::Rectangle<int> screen (0, 0, 1280, 1024);

    // Same placement as placeTooltip gives for a mouse at (100, 100).
    const auto shortTip = lookAndFeel.getTooltipBounds ("Zoom in", { 100, 100 }, screen);
    EXPECT_EQ (shortTip.getPosition(), juce::Point<int> (124, 106));
    EXPECT_LT (shortTip.getWidth(), 100);
    EXPECT_LT (shortTip.getHeight(), 30); // one line of a 14-pixel font, 6 pixels added

    juce::String longText;
    for (int i = 0; i < 12; ++i)
        longText << "round trip latency ";

    // Twelve repetitions, well over 400 pixels of text on one line.
    const auto longTip = lookAndFeel.getTooltipBounds (longText.trim(), { 100, 100 }, screen);
    // 414 is the 400-pixel line limit plus the 14 pixels added to a tip's width, and over 300
    // shows the lines are filled rather than left short; more than 28 high means at least two
    // lines.
    EXPECT_LE (longTip.getWidth(), 414);
    EXPECT_GT (longTip.getWidth(), 300);
    EXPECT_GT (longTip.getHeight(), 2 * 14);
}

TEST_F (LookAndFeelDrawing, TooltipBackgroundFrameAndText)
{
    RecordingGraphicsContext context ({ 0, 0, 134, 23 });
    juce::Graphics g (context);
    lookAndFeel.drawTooltip (g, "Zoom in", 134, 23);

    // Background first, then any number of frame edges, then the text as glyphs.
    const auto paths = context.shapesOfKind (Kind::path);
    const auto glyphs = context.shapesOfKind (Kind::glyph);

    ASSERT_GE (paths.size(), 2u);
    EXPECT_EQ (paths[0].colour(), juce::Colour (0xffeeeebb));
    EXPECT_TRUE (rectanglesNear (paths[0].bounds(), { 0.0f, 0.0f, 134.0f, 23.0f }));

    // The frame edges together cover the whole tip.
    const std::vector<RecordedShape> frame (paths.begin() + 1, paths.end());
    EXPECT_TRUE (rectanglesNear (unionOf (frame), { 0.0f, 0.0f, 134.0f, 23.0f }));
    for (const auto& edge : frame)
        EXPECT_EQ (edge.colour(), juce::Colour (0x4c000000));

    // Left-aligned, 6 pixels in and 2 down, in a plain 14-pixel font.
    ASSERT_EQ (glyphs.size(), 6u); // "Zoom in" less its space
    const auto& first = glyphs.front();
    EXPECT_NEAR (first.origin.x, 6.0f, 0.01f);
    EXPECT_NEAR (first.origin.y, 2.0f + first.font.getAscent(), 0.01f);
    EXPECT_FLOAT_EQ (first.font.getHeight(), 14.0f);
    EXPECT_FALSE (first.font.isBold());

    for (const auto& glyph : glyphs)
        EXPECT_EQ (glyph.colour(), juce::Colour (0xff000000));
}

//==============================================================================
TEST_F (LookAndFeelDrawing, LabelTextIsSeventyPercentOfItsHeightOnOneLine)
{
    const struct
    {
        int height;
        float givenFontHeight;
        bool enabled;
        float expectedFontHeight;
        // The font height is 0.7 of the label's height whatever the given font: 30 gives 21 and 20
        // gives 14; 128 is half of 255, rounded.
        juce::uint8 expectedAlpha;
    } cases[] = {
        { 30, 15.0f, true, 21.0f, 255 },
        { 30, 50.0f, true, 21.0f, 255 },
        { 20, 10.0f, true, 14.0f, 255 },
        { 30, 15.0f, false, 21.0f, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " high, font " + juce::String (c.givenFontHeight)
                      + (c.enabled ? "" : ", disabled"));

        juce::Label label;
        label.setSize (400, c.height);
        // Bold Open Sans, so the checks below show that only the height is replaced.
        label.setFont (juce::Font ("Open Sans", c.givenFontHeight, juce::Font::bold));
        label.setText ("Latency 1234 samples", juce::dontSendNotification);
        label.setEnabled (c.enabled);

        RecordingGraphicsContext context ({ 0, 0, 400, c.height });
        juce::Graphics g (context);
        lookAndFeel.drawLabel (g, label);

        const auto glyphs = context.shapesOfKind (Kind::glyph);
        ASSERT_FALSE (glyphs.empty());

        std::set<float> baselines;

        for (const auto& glyph : glyphs)
        {
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), c.expectedFontHeight);
            EXPECT_EQ (glyph.font.getTypefaceName(), "Open Sans");
            EXPECT_TRUE (glyph.font.isBold());
            EXPECT_EQ (glyph.colour(), juce::Colour (0xffffffff).withAlpha (c.expectedAlpha));
            baselines.insert (glyph.origin.y);
        }

        // One baseline for all glyphs means the text stayed on one line.
        EXPECT_EQ (baselines.size(), 1u);
        // Inside the label's border (5 pixels at the left by default).
        EXPECT_NEAR (glyphs.front().origin.x, (float) label.getBorderSize().getLeft(), 0.01f);
    }
}

//==============================================================================
TEST_F (LookAndFeelDrawing, TabButtonTextFollowsTheBarsOrientation)
{
    using Bar = juce::TabbedButtonBar;

    const struct
    {
        const char* description;
        Bar::Orientation orientation;
        // The direction the glyphs advance in: to the right for horizontal bars, upwards for tabs
        // at the left and downwards for tabs at the right.
        juce::Point<float> textDirection;
    } orientations[] = {
        { "at the bottom", Bar::TabsAtBottom, { 1.0f, 0.0f } },
        { "at the top", Bar::TabsAtTop, { 1.0f, 0.0f } },
        { "at the left", Bar::TabsAtLeft, { 0.0f, -1.0f } },
        { "at the right", Bar::TabsAtRight, { 0.0f, 1.0f } },
    };

    for (const auto& o : orientations)
    {
        SCOPED_TRACE (o.description);

        Bar bar (o.orientation);
        bar.addTab ("Main", juce::Colour (0xff303030), -1);
        auto* button = bar.getTabButton (0);
        const auto vertical = bar.isVertical();
        // Vertical tabs are sized across, so in every orientation the text area runs 120 pixels
        // along the text and 30 across it, as the two assertions confirm.
        button->setSize (vertical ? 30 : 120, vertical ? 120 : 30);

        const auto area = button->getTextArea().toFloat();
        ASSERT_EQ (vertical ? area.getHeight() : area.getWidth(), 120.0f);
        ASSERT_EQ (vertical ? area.getWidth() : area.getHeight(), 30.0f);

        RecordingGraphicsContext context;
        juce::Graphics g (context);
        lookAndFeel.drawTabButtonText (*button, g, false, false);

        const auto glyphs = context.shapesOfKind (Kind::glyph);
        // One glyph per letter of "Main".
        ASSERT_EQ (glyphs.size(), 4u);

        for (const auto& glyph : glyphs)
        {
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), 18.0f);
            EXPECT_TRUE (pointsNear (glyph.advanceDirection, o.textDirection, 0.001f));
        }

        // Centred in the text area.
        EXPECT_TRUE (pointsNear (unionOf (glyphs).getCentre(), area.getCentre(), 3.0f));
    }
}

TEST_F (LookAndFeelDrawing, TabButtonTextLinesAndColours)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtBottom);
    bar.addTab ("Main", juce::Colour (0xff303030), -1);
    bar.addTab ("Log", juce::Colour (0xff303030), -1);
    bar.setCurrentTabIndex (0);

    // maxLines is compared exactly with the number of distinct baselines, so it is the expected
    // line count.
    const struct
    {
        // Tab 0 is the front tab since it is made current above; a depth of 30 allows the long
        // title two lines, 20 only one.
        const char* description;
        int tab;
        int depth;
        juce::String text;
        bool enabled, mouseOver;
        juce::uint32 colour;
        size_t maxLines;
    } cases[] = {
        { "front tab", 0, 30, "Main", true, false, 0xccffffff, 1 }, // white at 0.8
        { "front tab under the mouse", 0, 30, "Main", true, true, 0xffffffff, 1 },
        { "back tab", 1, 30, "Log", true, false, 0xaeffffff, 1 }, // 0.85 x 0.8 of white
        { "disabled back tab", 1, 30, "Log", false, true, 0x41ffffff, 1 }, // 0.85 x 0.3
        { "long text, 30 deep: two lines", 0, 30, "Measurements and their results table", true, false, 0xccffffff, 2 },
        { "long text, 20 deep: one line", 0, 20, "Measurements and their results table", true, false, 0xccffffff, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);

        // The same two buttons serve every case, so each case sets text, size and enabled state
        // afresh rather than inherit them from the one before.
        auto* button = bar.getTabButton (c.tab);
        button->setButtonText (c.text);
        button->setSize (120, c.depth);
        button->setEnabled (c.enabled);

        RecordingGraphicsContext context;
        juce::Graphics g (context);
        lookAndFeel.drawTabButtonText (*button, g, c.mouseOver, false);

        const auto glyphs = context.shapesOfKind (Kind::glyph);
        ASSERT_FALSE (glyphs.empty());

        std::set<float> baselines;

        for (const auto& glyph : glyphs)
        {
            EXPECT_EQ (glyph.colour(), juce::Colour (c.colour));
            baselines.insert (glyph.origin.y);
        }

        // Each distinct glyph baseline is one line of text.
        EXPECT_EQ (baselines.size(), c.maxLines);
    }
}
