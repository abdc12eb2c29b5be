/*
 * Tests how RtlLookAndFeel picks typefaces for fonts, which colours it overrides, and the fonts it
 * gives widgets. The typeface fixture keeps one look-and-feel and sorts the typeface it returns
 * for a font into a Face by pointer identity with the four embedded faces. Any other typeface
 * counts as platform. The colour and widget-font tests each build their own look-and-feel and
 * check it against a table of expected values. Each row carries a label, so a failure names its
 * case.
 */
#include "ui/theme/RtlLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The four embedded faces a font can resolve to, plus platform for any typeface that is none of
// them.
enum class Face
{
    regular,
    bold,
    italic,
    russoOne,
    platform
};

// Gives a font an explicit family at a fixed height of 14, so cases built with it differ only in
// family and style flags.
juce::Font namedFont (const juce::String& name, int styleFlags)
{
    return juce::Font (name, 14.0f, styleFlags);
}

// A font without a family name, which the cases below expect to resolve to the embedded Open Sans
// faces.
juce::Font defaultFont (int styleFlags)
{
    return juce::Font (14.0f, styleFlags);
}

class TypefaceChoice : public testing::Test
{
protected:
    // Compares pointers, so a platform typeface of the same family still counts as platform. A
    // null typeface fails the test through EXPECT_NE but is still returned as platform.
    Face faceFor (const juce::Font& font)
    {
        const auto typeface = lookAndFeel.getTypefaceForFont (font);
        const auto& embedded = lookAndFeel.getEmbeddedTypefaces();

        if (typeface == embedded.getOpenSansRegular())
            return Face::regular;
        if (typeface == embedded.getOpenSansBold())
            return Face::bold;
        if (typeface == embedded.getOpenSansItalic())
            return Face::italic;
        if (typeface == embedded.getRussoOne())
            return Face::russoOne;

        EXPECT_NE (typeface, nullptr);
        return Face::platform;
    }

    Gui::RtlLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (TypefaceChoice, EmbeddedFilesAreTheIntendedFaces)
{
    const auto& embedded = lookAndFeel.getEmbeddedTypefaces();

    const struct
    {
        juce::Typeface::Ptr typeface;
        const char* family;
        const char* style;
    } cases[] = {
        { embedded.getOpenSansRegular(), "Open Sans", "Regular" },
        { embedded.getOpenSansBold(), "Open Sans", "Bold" },
        { embedded.getOpenSansItalic(), "Open Sans", "Italic" },
        { embedded.getRussoOne(), "Russo One", "Regular" },
    };

    // A face that has the right name and style but whose glyph data did not load would still fail
    // the outline check below.
    for (const auto& c : cases)
    {
        // ASSERT ends the test on a missing face, because the lines after it dereference the
        // pointer.
        ASSERT_NE (c.typeface, nullptr) << c.family << " " << c.style;
        EXPECT_EQ (c.typeface->getName(), c.family);
        EXPECT_EQ (c.typeface->getStyle(), c.style) << c.family;

        // A face that loaded has outlines for its letters.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        c.typeface->getGlyphPositions ("T", glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1) << c.family << " " << c.style;

        juce::Path outline;
        c.typeface->getOutlineForGlyph (glyphs[0], outline);
        EXPECT_FALSE (outline.isEmpty()) << c.family << " " << c.style;
    }
}

TEST_F (TypefaceChoice, FontsResolveByNameAndStyle)
{
    constexpr int bold = juce::Font::bold;
    constexpr int italic = juce::Font::italic;
    constexpr int underlined = juce::Font::underlined;

    const struct
    {
        const char* description;
        juce::Font font;
        Face expected;
    } cases[] = {
        { "default, plain", defaultFont (juce::Font::plain), Face::regular },
        { "default, bold", defaultFont (bold), Face::bold },
        { "default, italic", defaultFont (italic), Face::italic },
        { "default, bold italic", defaultFont (bold | italic), Face::italic },
        { "default, underlined", defaultFont (underlined), Face::regular },
        { "default, bold underlined", defaultFont (bold | underlined), Face::bold },
        { "JUCE's default font", juce::Font(), Face::regular },
        { "Open Sans, plain", namedFont ("Open Sans", juce::Font::plain), Face::regular },
        { "Open Sans, bold", namedFont ("Open Sans", bold), Face::bold },
        { "Open Sans, italic", namedFont ("Open Sans", italic), Face::italic },
        { "Open Sans, bold italic", namedFont ("Open Sans", bold | italic), Face::platform },
        { "Open Sans, underlined", namedFont ("Open Sans", underlined), Face::platform },
        { "open sans in other letter case", namedFont ("open sans", juce::Font::plain), Face::platform },
        { "Russo One, plain", namedFont ("Russo One", juce::Font::plain), Face::russoOne },
        { "Russo One, style named plain", juce::Font ("Russo One", "plain", 40.0f), Face::russoOne },
        { "Russo One, bold", namedFont ("Russo One", bold), Face::platform },
        { "another family", namedFont ("DejaVu Serif", juce::Font::plain), Face::platform },
    };

    // In the table, bold italic on the default font gives the italic face, but on the name Open
    // Sans it gives platform. Underlining is ignored for the default font but sends a named Open
    // Sans to platform. The family name must match in letter case.
    for (const auto& c : cases)
        EXPECT_EQ (faceFor (c.font), c.expected) << c.description;
}

TEST (RtlLookAndFeelColours, TableOverridesTheBaseScheme)
{
    const Gui::RtlLookAndFeel lookAndFeel;

    const struct
    {
        int id;
        juce::uint32 argb;
    } cases[] = {
        { juce::ToggleButton::textColourId, 0xff000000 }, // set twice; the later value holds
        { juce::ComboBox::outlineColourId, 0x80ffffff },
        { juce::TabbedButtonBar::tabTextColourId, 0xd9ffffff },
        { juce::TabbedButtonBar::frontTextColourId, 0xffffffff },
        { juce::TooltipWindow::backgroundColourId, 0xffeeeebb },
        { 0x1004500, 0xffffffff }, // a code editor's background: a module the program does not build
        { Gui::RtlLookAndFeel::amberColourId, 0xffffd040 },
        { Gui::RtlLookAndFeel::purpleColourId, 0xff705090 },
    };

    // getARGB compares the whole packed value, so 0x80ffffff checks the alpha of 0x80 as well as
    // the white channels.
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.argb) << "colour id 0x" << juce::String::toHexString (c.id);

    // Ids the table leaves alone keep the base's dark scheme.
    const juce::LookAndFeel_V4 base;
    EXPECT_EQ (lookAndFeel.findColour (juce::TableHeaderComponent::backgroundColourId),
               base.findColour (juce::TableHeaderComponent::backgroundColourId));
}

TEST (RtlLookAndFeelFonts, WidgetFontHeights)
{
    Gui::RtlLookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;
    juce::MenuBarComponent menuBar;

    const auto buttonFont = [&] (int height)
    { return lookAndFeel.getTextButtonFont (button, height); };
    const auto comboBoxFont = [&] (int height)
    {
        // getComboBoxFont takes only the box, so the box's height, set here, is the input that
        // decides the font.
        box.setSize (100, height);
        return lookAndFeel.getComboBoxFont (box);
    };
    const auto menuBarFont = [&] (int height)
    {
        menuBar.setSize (100, height);
        return lookAndFeel.getMenuBarFont (menuBar, 0, "File");
    };

    // The expected heights match fixed ratios of the widget height. Text buttons get 0.6 (20 gives
    // 12, 24 gives 14.4), capped at 15 where 30 would give 18. Combo boxes get 0.75 with no cap
    // (40 gives 30), and the menu bar gets 0.7 (24 gives 16.8).
    const struct
    {
        const char* description;
        juce::Font font;
        float height;
    } cases[] = {
        { "text button 20 high", buttonFont (20), 12.0f },
        { "text button 24 high", buttonFont (24), 14.4f },
        { "text button 30 high (capped)", buttonFont (30), 15.0f },
        { "combo box 24 high", comboBoxFont (24), 18.0f },
        { "combo box 40 high (no cap)", comboBoxFont (40), 30.0f },
        { "menu bar 24 high", menuBarFont (24), 16.8f },
        { "popup menu", lookAndFeel.getPopupMenuFont(), 13.0f },
        { "alert window message", lookAndFeel.getAlertWindowMessageFont(), 18.0f },
        { "alert window", lookAndFeel.getAlertWindowFont(), 12.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.description;
        // With the default sans-serif name and plain style, each widget font takes the same route
        // as the default plain font in FontsResolveByNameAndStyle.
        EXPECT_EQ (c.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << c.description;
        EXPECT_EQ (c.font.getStyleFlags(), juce::Font::plain) << c.description;
    }
}

TEST (RtlLookAndFeelFonts, LabelEditorKeepsTheLabelsOwnFont)
{
    Gui::RtlLookAndFeel lookAndFeel;
    juce::Label label;
    label.setFont (juce::Font ("Open Sans", 33.0f, juce::Font::italic));

    // Font equality covers family, height and style together, so the italic Open Sans at 33 must
    // come back whole.
    EXPECT_EQ (lookAndFeel.getLabelFont (label), label.getFont());
}
