/*
 * Tests the About tab: where its children lie at a given size, the version label and site link,
 * the credits text that arrives after a delay, and how the text is drawn. Drawing is checked in a
 * pixel snapshot of the text editor, which is scanned row by row for bands of exactly one colour.
 * ShownAboutTab sizes a component and waits until its editor holds text, so the pixel tests see
 * the filled text rather than an empty editor.
 */
#include "ui/AboutComponent.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// Pixels are compared by exact ARGB value, so smoothed edge pixels of other shades never count.
const juce::Colour headingColour { 0xff42a2cb };
const juce::Colour bodyColour { 0xffe0e0e0 };

// Only direct children are searched, and the first one of the type wins. If none is found, an
// exception is thrown, which the test framework reports as a failure of that test.
template <typename ChildType>
ChildType& findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ChildType*> (child))
            return *found;

    throw std::runtime_error ("no such child");
}

/** An About tab of the given size, with its credits shown. */
struct ShownAboutTab
{
    // The size is set before waiting. The filled flag records whether the text turned non-empty
    // before waitUntil gave up, and each test asserts it first.
    ShownAboutTab (int width, int height)
    {
        about.setSize (width, height);
        filled = TestEnvironment::waitUntil ("the credits text", [this]
                                             { return text().isNotEmpty(); });
    }

    juce::TextEditor& editor() { return findChild<juce::TextEditor> (about); }
    juce::String text() { return editor().getText(); }

    /** The bands of rows of the text area, from the top, in which some pixel has the colour. */
    juce::Array<juce::Range<int>> rowBandsWithColour (juce::Colour colour)
    {
        // Taken at scale 1, so each row of the image is one row of the editor's local coordinates.
        const auto image = editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        juce::Array<juce::Range<int>> bands;

        // A band is a run of consecutive rows that each hold at least one pixel of the colour: if
        // the matching rows are 3, 4, 5 and 9, the result is [3,6) and [9,10).
        for (int y = 0; y < image.getHeight(); ++y)
        {
            bool found = false;

            for (int x = 0; x < image.getWidth() && ! found; ++x)
                found = pixels.getPixelColour (x, y).getARGB() == colour.getARGB();

            if (! found)
                continue;

            // A row right after the last band extends that band; any gap starts a new one.
            if (! bands.isEmpty() && bands.getReference (bands.size() - 1).getEnd() == y)
                bands.getReference (bands.size() - 1).setEnd (y + 1);
            else
                bands.add ({ y, y + 1 });
        }

        return bands;
    }

    AboutComponent about;
    bool filled = false;
};
} // namespace

TEST (AboutComponent, laysOutItsChildrenByTheTabsSize)
{
    // Never filled or shown: the layout comes from setSize alone.
    AboutComponent about;
    about.setSize (800, 600);

    const auto& label = findChild<juce::Label> (about);
    const auto& button = findChild<juce::TextButton> (about);
    const auto& editor = findChild<juce::TextEditor> (about);
    const auto& link = findChild<juce::HyperlinkButton> (about);

    EXPECT_EQ (label.getPosition(), juce::Point<int> (40, 8));
    EXPECT_EQ (label.getHeight(), 24);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (label.getRight() + 10, 8, 100, 24));
    // 720 is the width of 800 less a 40-pixel margin on each side. The link's row ends at 592,
    // leaving 8 pixels below it.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (40, 62, 720, 491));
    EXPECT_EQ (link.getBounds(), juce::Rectangle<int> (0, 568, 800, 24));

    // The label draws its text at 0.7 times its height, inside its border.
    const auto textWidth = juce::Font (0.7f * 24.0f).getStringWidthFloat (label.getText());
    // The label's inner width must hold its text at 0.7 × 24 = 16.8, or the version text would be
    // cut.
    EXPECT_GE ((float) (label.getWidth() - label.getBorderSize().getLeftAndRight()), textWidth);
}

TEST (AboutComponent, showsTheVersionAndLinksToTheSite)
{
    AboutComponent about;

    EXPECT_EQ (findChild<juce::Label> (about).getText(), "Version 1.0.8");
    EXPECT_EQ (findChild<juce::TextButton> (about).getButtonText(), "Check Version");

    auto& link = findChild<juce::HyperlinkButton> (about);
    EXPECT_EQ (link.getButtonText(), AboutComponent::websiteHost);
    EXPECT_EQ (link.getURL().toString (false), juce::String ("https://") + AboutComponent::websiteHost);
    EXPECT_EQ (link.getTooltip(), link.getURL().toString (false));
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), juce::Colours::lightblue);
}

TEST (AboutComponent, showsCreditsAndDisclaimerAfterAMoment)
{
    AboutComponent about;
    // Checked straight after construction: the text is not there yet and arrives later.
    EXPECT_TRUE (findChild<juce::TextEditor> (about).isEmpty());

    ShownAboutTab tab { 800, 600 };
    ASSERT_TRUE (tab.filled);

    const auto text = tab.text();
    EXPECT_TRUE (text.startsWith ("Credits\n\n"));
    // Exactly three newlines must come before "Disclaimer". The next check rules out a fourth, and
    // the one after it rules out a newline at the very end.
    EXPECT_EQ (text.indexOf ("\n\n\nDisclaimer\n\n"), text.indexOf ("Disclaimer") - 3)
        << "two empty lines between the credits and the disclaimer";
    EXPECT_FALSE (text.upToFirstOccurrenceOf ("Disclaimer", false, false).endsWith ("\n\n\n\n"));
    EXPECT_FALSE (text.endsWithChar ('\n'));

    const auto credits = text.upToFirstOccurrenceOf ("Disclaimer", false, false);

    for (auto* named : { "JUCE 7", "ICST DSP library", "Open Sans", "Russo One", "Steinberg Media Technologies GmbH" })
        EXPECT_TRUE (credits.contains (named)) << named;

    // Counts the U+2022 bullets by how much shorter the credits get once they are removed; 4 are
    // expected.
    EXPECT_EQ (credits.length() - credits.removeCharacters (juce::String::charToString (0x2022)).length(), 4)
        << "one bullet for each library and each font";

    const auto disclaimer = text.fromFirstOccurrenceOf ("Disclaimer", false, false);

    for (auto* said : { "own risk", "merchantability", "fitness for a particular purpose", "consequential damages", "jurisdictions" })
        EXPECT_TRUE (disclaimer.contains (said)) << said;

    auto& editor = tab.editor();
    EXPECT_EQ (editor.getCaretPosition(), 0);
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_FALSE (editor.isPopupMenuEnabled());
}

TEST (AboutComponent, drawsTheHeadingsInBlueAndTheBodyInLightGrey)
{
    // Tall enough to show the whole text.
    ShownAboutTab tab { 800, 1600 };
    ASSERT_TRUE (tab.filled);

    // The first heading must start within 40 rows of the top of the editor.
    const auto headings = tab.rowBandsWithColour (headingColour);
    ASSERT_EQ (headings.size(), 2) << "\"Credits\" and \"Disclaimer\"";
    EXPECT_LT (headings[0].getStart(), 40);

    const auto bodyRows = tab.rowBandsWithColour (bodyColour);
    ASSERT_FALSE (bodyRows.isEmpty());
    // The first body band must begin below the first heading, and the last body band below the
    // second heading, so body text follows each heading.
    EXPECT_GT (bodyRows.getFirst().getStart(), headings[0].getEnd());
    EXPECT_GT (bodyRows.getLast().getStart(), headings[1].getEnd());
}

TEST (AboutComponent, showsTheTextFromItsBeginning)
{
    // Too short for the whole text: it must not stay scrolled to where the filling ended.
    ShownAboutTab tab { 800, 300 };
    ASSERT_TRUE (tab.filled);

    // Only one heading band means the view sits at the top, with the disclaimer heading still out
    // of view.
    const auto headings = tab.rowBandsWithColour (headingColour);
    ASSERT_EQ (headings.size(), 1) << "only \"Credits\" in view";
    EXPECT_LT (headings[0].getStart(), 40);
}
