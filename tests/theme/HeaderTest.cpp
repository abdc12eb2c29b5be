/*
 * Tests that the main window paints its header where it should. A MainComponent is built against
 * an application object that is constructed but never initialised, then painted in one of two
 * ways. In the first, it is painted into a RecordingGraphicsContext at two window sizes, and the
 * recorded paths, image and glyph runs are checked for geometry, colour and font. In the second,
 * it is rendered to a real snapshot whose pixels are sampled. The fixture provides everything the
 * MainComponent constructor takes, and the helpers group glyphs into runs by font and compare or
 * scan pixels within tolerances.
 */
#include "app/TamberloApplication.h"
#include "core/AppInfo.h"
#include "support/ApplicationProbe.h"
#include "theme/RecordingGraphicsContext.h"
#include "theme/ThemeTestHelpers.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Kind = RecordedShape::Kind;

/** The main component needs the application object (it registers with the engine); one is
    constructed here without being initialised, and its look-and-feel is the default, as
    in the running program. */
class MainWindowHeader : public testing::Test
{
protected:
    TamberloApplication app;
    // Declared after app so that it wraps an application that already exists; members are built in
    // declaration order.
    ApplicationProbe<TamberloApplication> probe { app };
    // Reads the probe's look-and-feel, so it must stay declared after probe.
    DefaultLookAndFeelScope defaultScope { probe.lookAndFeel() };
    LogTableData resultsLog;
    // Every test dereferences this pointer when it constructs a MainComponent.
    const std::unique_ptr<ClearableFileLogger> measurementsLog = ClearableFileLogger::createInDataFolder (AppInfo::measurementsLogFileName);
};

/** The glyphs of each run of text, split where the font changes. */
std::vector<std::vector<RecordedShape>> textRuns (const std::vector<RecordedShape>& shapes)
{
    // A new run starts whenever a glyph's font differs from the previous glyph's font, so the
    // title's 8 glyphs and the maker's 12 form two runs. Non-glyph shapes are skipped without
    // ending a run.
    std::vector<std::vector<RecordedShape>> runs;

    for (const auto& shape : shapes)
    {
        if (shape.kind != Kind::glyph)
            continue;

        // runs.back().back() is always valid here because every run gets a glyph pushed straight
        // after it is created.
        if (runs.empty() || ! (runs.back().back().font == shape.font))
            runs.emplace_back();

        runs.back().push_back (shape);
    }

    return runs;
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// All four channels, alpha included, must each lie within the tolerance. For example, with
// tolerance 1, 0x18 against 0x19 passes. A failure message shows both colours.
testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                       << expected.toDisplayString (true);
}

// Only the red channel is compared, which is enough for the grey-to-white text measured here; an
// empty area yields 0.
int brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int brightest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());

    return brightest;
}
} // namespace

// Shapes anchored at the left or top keep fixed coordinates at both sizes, while the background,
// the strip and the logo move with the width and height.
TEST_F (MainWindowHeader, ShapesFollowTheEdgesTheyBelongTo)
{
    const juce::Point<int> sizes[] = { { 840, 640 }, { 1200, 800 } };

    for (const auto size : sizes)
    {
        const auto w = size.x;
        const auto h = size.y;
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));

        MainComponent component { probe.sweepTester(), probe.deviceManager(), resultsLog, *measurementsLog, nullptr };
        component.setSize (w, h);

        RecordingGraphicsContext context ({ 0, 0, w, h });
        juce::Graphics g (context);
        component.paint (g);

        const auto paths = context.shapesOfKind (Kind::path);
        // ASSERT returns from the whole test, so paths[0] to paths[3] are only read when exactly
        // four paths were recorded, in paint order: background, wedge, banner, strip.
        ASSERT_EQ (paths.size(), 4u);

        const auto& background = paths[0];
        EXPECT_EQ (background.colour(), juce::Colour (0xff303030));
        EXPECT_TRUE (rectanglesNear (background.bounds(), { 0.0f, 0.0f, (float) w, (float) h }));

        // The wedge: the corner is inside, the curve from (0, 112) to (224, 0) bounds it.
        const auto& wedge = paths[1];
        // Half-alpha black, which darkens whatever lies beneath it.
        EXPECT_EQ (wedge.colour(), juce::Colour (0x80000000));
        EXPECT_TRUE (rectanglesNear (wedge.bounds(), { 0.0f, 0.0f, 224.0f, 112.0f }));
        // (100, 60) lies inside the bounding box but outside the curve, which shows that the
        // outline is curved rather than rectangular.
        EXPECT_TRUE (wedge.outline.contains (30.0f, 15.0f));
        EXPECT_FALSE (wedge.outline.contains (100.0f, 60.0f));

        // The banner: square at the left edge, rounded at the right.
        const auto& banner = paths[2];
        EXPECT_EQ (banner.colour(), juce::Colour (0xff202020));
        EXPECT_TRUE (rectanglesNear (banner.bounds(), { 0.0f, 18.0f, 350.0f, 50.0f }));
        // Both left corners fall inside the outline (square), both right corners fall outside it
        // (rounded), yet a point near the middle of the right end, (345, 43), is still inside.
        EXPECT_TRUE (banner.outline.contains (0.5f, 18.5f));
        EXPECT_TRUE (banner.outline.contains (0.5f, 67.5f));
        EXPECT_FALSE (banner.outline.contains (349.5f, 18.5f));
        EXPECT_FALSE (banner.outline.contains (349.5f, 67.5f));
        EXPECT_TRUE (banner.outline.contains (345.0f, 43.0f));

        const auto& strip = paths[3];
        EXPECT_EQ (strip.colour(), juce::Colour (0xff000000));
        EXPECT_TRUE (rectanglesNear (strip.bounds(), { 0.0f, (float) h - 100.0f, (float) w, 100.0f }));

        const auto images = context.shapesOfKind (Kind::image);
        ASSERT_EQ (images.size(), 1u);
        // The logo is an 80-pixel square placed 229 pixels in from the right edge; at 840 wide, it
        // starts at x = 611.
        EXPECT_TRUE (rectanglesNear (images[0].bounds(), { (float) w - 229.0f, 12.0f, 80.0f, 80.0f }));
        EXPECT_FLOAT_EQ (images[0].fill.getOpacity(), 1.0f);

        const auto runs = textRuns (context.shapes);
        ASSERT_EQ (runs.size(), 2u);

        // The title: "Tamberlo" in the embedded Russo One, bottom of a 40-pixel box at (10, 22).
        const auto& title = runs[0];
        const auto& titleFont = title.front().font;
        ASSERT_EQ (title.size(), 8u);
        EXPECT_EQ (titleFont.getTypefacePtr(), probe.lookAndFeel().getEmbeddedTypefaces().getRussoOne());
        EXPECT_FLOAT_EQ (titleFont.getHeight(), 40.0f);
        EXPECT_NEAR (title.front().origin.x, 10.0f, 0.001f);
        // The baseline is the bottom of the 40-pixel box minus the descent: 22 + 40 = 62, less the
        // descent.
        EXPECT_NEAR (title.front().origin.y, 62.0f - titleFont.getDescent(), 0.01f);

        // Its gradient depends on the text's width alone.
        const auto titleWidth = std::ceil (titleFont.getStringWidthFloat ("Tamberlo"));
        const auto& fill = title.front().fill;
        ASSERT_TRUE (fill.isGradient());
        EXPECT_TRUE (pointsNear (fill.gradient->point1, { 0.2f * titleWidth, 0.0f }));
        EXPECT_TRUE (pointsNear (fill.gradient->point2, { 0.5f * titleWidth, 40.0f }));
        EXPECT_EQ (fill.gradient->getColour (0), juce::Colour (0xffaaaaaa));
        EXPECT_EQ (fill.gradient->getColour (1), juce::Colour (0xffffffff));

        // The maker's name in the embedded Open Sans, 20 pixels, white, at (W - 155, 44).
        const auto& maker = runs[1];
        const auto& makerFont = maker.front().font;
        // A space records no glyph, so the 13 characters give 12 glyphs.
        EXPECT_EQ (maker.size(), 12u); // "CORVANE AUDIO" less its space
        EXPECT_EQ (makerFont.getTypefacePtr(), probe.lookAndFeel().getEmbeddedTypefaces().getOpenSansRegular());
        EXPECT_FLOAT_EQ (makerFont.getHeight(), 20.0f);
        EXPECT_EQ (maker.front().colour(), juce::Colour (0xffffffff));
        EXPECT_NEAR (maker.front().origin.x, (float) w - 155.0f, 0.001f);
        // The baseline is the bottom of a 20-pixel box starting at y = 44: 64, less the descent.
        EXPECT_NEAR (maker.front().origin.y, 64.0f - makerFont.getDescent(), 0.01f);
    }
}

TEST_F (MainWindowHeader, RenderedWindowShowsTheHeader)
{
    MainComponent component { probe.sweepTester(), probe.deviceManager(), resultsLog, *measurementsLog, nullptr };
    component.setSize (840, 640);

    // Taken at scale 1, so each image pixel matches one component coordinate.
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 840);
    ASSERT_EQ (image.getHeight(), 640);

    // Kept in the build folder for a person to look at.
    const auto file = juce::File (TAMBERLO_BINARY_DIR).getChildFile ("theme-main-window.png");
    // Deleted first because juce::FileOutputStream appends to an existing file, which would leave
    // an older PNG in front of the new one.
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
    // Checked after the stream's scope has closed it.
    EXPECT_GT (file.getSize(), 0);

    const juce::Colour background (0xff303030);
    // 0x30 (48) times the remaining alpha 127/255 gives about 24, which is 0x18; a tolerance of 1
    // absorbs the rounding.
    const juce::Colour wedge (0xff181818); // black at half alpha over the background
    const juce::Colour banner (0xff202020);
    const juce::Colour strip (0xff000000);
    const juce::Colour amber (0xffffd040);

    // Most samples demand exact colours; the wedge allows 1 for its blend, and the logo allows 24.
    const struct
    {
        const char* what;
        juce::Point<int> at;
        juce::Colour expected;
        int tolerance;
    } samples[] = {
        { "background right of the banner", { 450, 40 }, background, 0 },
        { "background below the wedge", { 300, 100 }, background, 0 },
        { "wedge in the corner", { 5, 5 }, wedge, 1 },
        { "wedge left of the banner's lower edge", { 5, 80 }, wedge, 1 },
        { "banner after the title", { 300, 43 }, banner, 0 },
        { "banner's square left end", { 0, 18 }, banner, 0 },
        { "banner's rounded top right corner", { 349, 18 }, background, 0 },
        { "tab content", { 400, 300 }, background, 0 },
        { "strip beside the tab buttons", { 500, 625 }, strip, 0 },
        { "strip at the bottom right corner", { 839, 639 }, strip, 0 },
        { "logo's ring", { 840 - 229 + 15, 52 }, amber, 24 },
    };

    for (const auto& s : samples)
        EXPECT_TRUE (coloursNear (pixel (image, s.at.x, s.at.y), s.expected, s.tolerance)) << s.what << " at " << s.at.toString();

    // The title runs from grey at its left end to white from about its middle.
    EXPECT_LT (brightestIn (image, { 10, 22, 20, 40 }), 0xe0);
    EXPECT_GE (brightestIn (image, { 120, 22, 60, 40 }), 0xf8);
    EXPECT_GT (brightestIn (image, { 10, 22, 20, 40 }), 0x80);

    // The maker's name is white.
    EXPECT_GE (brightestIn (image, { 840 - 155, 44, 150, 20 }), 0xf8);
}

TEST_F (MainWindowHeader, LogoAndMakerNameDoNotTouch)
{
    MainComponent component { probe.sweepTester(), probe.deviceManager(), resultsLog, *measurementsLog, nullptr };
    component.setSize (840, 640);
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    // A column of the logo's band is empty when every pixel in it is the background.
    const juce::Colour background (0xff303030);
    // A column counts as empty only when all 80 rows from y = 12 to 91 equal the background
    // exactly.
    const auto isEmpty = [&] (int x)
    {
        for (int y = 12; y < 12 + 80; ++y)
            if (image.getPixelAt (x, y) != background)
                return false;

        return true;
    };

    // From the logo's middle to its right edge, across the gap, to the name's first glyph.
    int x = 840 - 229 + 40;
    // Starts at x = 651, the logo's middle, and steps right over its painted columns to the first
    // empty one.
    while (x < 840 && ! isEmpty (x))
        ++x;

    const auto gapStart = x;
    while (x < 840 && isEmpty (x))
        ++x;

    // 685 is the left edge of the name's box. A glyph must be found before x = 695, and at least 4
    // empty columns must separate the logo from it.
    EXPECT_LE (gapStart, 840 - 155) << "the logo reaches into the name's box";
    EXPECT_LT (x, 840 - 145) << "no name after the logo";
    EXPECT_GE (x - gapStart, 4) << "the gap between logo and name is " << x - gapStart << " pixels";
}
