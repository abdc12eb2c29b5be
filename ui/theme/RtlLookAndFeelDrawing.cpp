/*
 * Draws the elements that the look-and-feel restyles: the spinning wait dots, combo boxes, tick
 * boxes, level meters, popup menu backgrounds, table header columns, tooltips, labels and tab
 * text. Most colours come from the component's or the look-and-feel's colour table. The level
 * meter and the table header use the fixed colours declared at the top instead. getTooltipBounds
 * and drawTooltip share one layout helper, so the size measured for placement is the size that
 * gets drawn. The wait animation takes its time as a parameter, so a given counter value always
 * draws the same frame.
 */
#include "ui/theme/RtlLookAndFeel.h"

#include <cmath>
#include <utility>

namespace Gui
{
namespace
{
constexpr int waitAnimationDots = 18;
// The lit position moves one dot every 50 ms, so a full cycle of 18 dots takes 900 ms.
constexpr juce::uint32 waitAnimationStepMs = 50;
constexpr float waitAnimationDotAngle = 0.34906587f; // a full turn over 18 dots

// The meter is a row of seven blocks. The rightmost block turns red when it is lit.
constexpr int levelMeterBlocks = 7;
const juce::Colour levelMeterOutline { 0xb2ffffff };
const juce::Colour levelMeterLitBlock { 0xff9882af };
const juce::Colour levelMeterTopBlock { 0xffff0000 };
const juce::Colour levelMeterUnlitBlock { 0x99705090 };

const juce::Colour headerPressedBackground { 0x8899aadd };
const juce::Colour headerHoverBackground { 0x5599aadd };
const juce::Colour headerSortArrow { 0x99000000 };

// Tooltip text is 14 pixels high and wraps at 400 pixels, so the box is at most 414 pixels wide.
constexpr float tooltipFontHeight = 14.0f;
constexpr float tooltipMaxWidth = 400.0f;
} // namespace

//==============================================================================
void RtlLookAndFeel::drawSpinningWaitAnimation (juce::Graphics& g, const juce::Colour& colour, int x, int y, int w, int h)
{
    // Reads the clock here so that drawSpinningWaitAnimationAt can also be driven with a fixed
    // counter value.
    drawSpinningWaitAnimationAt (g, colour, x, y, w, h, juce::Time::getMillisecondCounter());
}

void RtlLookAndFeel::drawSpinningWaitAnimationAt (juce::Graphics& g, juce::Colour colour, int x, int y, int w, int h, juce::uint32 millisecondCounter)
{
    // Each dot is a tenth of the smaller side. An area of 40 by 30 gives dots of 3.0.
    const auto dotSize = (float) juce::jmin (w, h) * 0.1f;
    const auto centreX = (float) x + (float) w * 0.5f;
    const auto centreY = (float) y + (float) h * 0.5f;

    // The first dot sits at the left of the ring; the others are turned about the centre.
    juce::Path dot;
    // A corner radius of half the size turns the square into a circle. It is placed half a dot in
    // from the left edge and centred vertically.
    dot.addRoundedRectangle ((float) x + dotSize * 0.5f, centreY - dotSize * 0.5f, dotSize, dotSize, dotSize * 0.5f, dotSize * 0.5f, true, true, true, true);

    // For example, a counter of 1234 gives 1234 / 50 = 24, and 24 % 18 = 6.
    const auto step = (int) ((millisecondCounter / waitAnimationStepMs) % (juce::uint32) waitAnimationDots);

    for (int i = 0; i < waitAnimationDots; ++i)
    {
        // The dot at index step gets an age of 0 and is invisible, while the dot just before it
        // gets 17/18 and is the brightest. With step 6, dot 5 has an alpha of about 0.89 and dot 6
        // has 0. Squaring the age makes the trail fade quickly.
        const auto age = (float) ((i + waitAnimationDots - step) % waitAnimationDots) / (float) waitAnimationDots;
        g.setColour (colour.withMultipliedAlpha (age * age));
        g.fillPath (dot, juce::AffineTransform::rotation ((float) i * waitAnimationDotAngle, centreX, centreY));
    }
}

//==============================================================================
void RtlLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Boxes inside a ChoicePropertyComponent get square corners; all others get corners of 3
    // pixels.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The 0.5 offset puts the 1-pixel stroke on pixel centres. jmax keeps the size from going
    // negative for an empty box.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), cornerSize, 1.0f);

    // The arrow of a zone 15 pixels wide that starts 20 pixels before the right edge.
    const int middlePixel = height / 2;
    // middlePixel is an integer half, so a height of 25 puts the arrow's middle at 12. For a width
    // of 100, the chevron runs through x 83, 87 and 92.
    const auto middle = (float) middlePixel;
    juce::Path arrow;
    arrow.startNewSubPath ((float) width - 17.0f, middle - 2.0f);
    arrow.lineTo ((float) width - 13.0f, middle + 3.0f);
    arrow.lineTo ((float) width - 8.0f, middle - 2.0f);

    // withAlpha replaces the table colour's own alpha, giving 0.9 when enabled and 0.2 when
    // disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
void RtlLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool, bool, bool)
{
    // The outline always uses tickDisabledColourId, and the enabled and mouse flags are not read.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (x, y, w, h, 4.0f, 1.0f);

    if (ticked)
    {
        const auto tick = getTickShape (0.75f);
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        // The tick is scaled into the box inset by 4 pixels at each side and 5 at top and bottom.
        // It is stretched, not kept in proportion. jmax stops boxes smaller than 8 by 10 from
        // getting a negative size.
        g.fillPath (tick, tick.getTransformToScaleToFit (x + 4.0f, y + 5.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 10.0f, 0.0f), false));
    }
}

//==============================================================================
void RtlLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    g.setColour (levelMeterOutline);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 2.5f, 1.0f);

    // A margin of 3 pixels on each side is shared among the seven blocks. A width of 76 gives
    // blocks 10 wide.
    const auto blockWidth = (w - 6.0f) / (float) levelMeterBlocks;
    // Halves round to even, so a level of exactly 0.5 lights four blocks.
    const auto litBlocks = (int) std::nearbyint (level * (float) levelMeterBlocks);

    for (int i = 0; i < levelMeterBlocks; ++i)
    {
        // A level of 0.3 gives 2.1, which rounds to 2 lit blocks. Levels above 1 light all seven,
        // and negative levels light none. The red top block lights only when more than 6.5 of 7
        // blocks are reached, which means a level above about 0.93.
        if (i >= litBlocks)
            g.setColour (levelMeterUnlitBlock);
        else
            g.setColour (i < levelMeterBlocks - 1 ? levelMeterLitBlock : levelMeterTopBlock);

        // Each block is inset by 0.1 of its slot and is 0.8 of it wide. With blockWidth 10, block
        // 2 starts at x 24, is 8 wide and has a corner radius of 4.
        g.fillRoundedRectangle (3.0f + (float) i * blockWidth + 0.1f * blockWidth, 3.0f, 0.8f * blockWidth, h - 6.0f, 0.4f * blockWidth);
    }
}

//==============================================================================
void RtlLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));
    // Draws a 1-pixel border in the menu's text colour at 60 percent alpha.
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
void RtlLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName, int, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    // A pressed column takes precedence over hover. When neither applies, nothing is filled and
    // the header's own background shows.
    if (isMouseDown)
        g.fillAll (headerPressedBackground);
    else if (isMouseOver)
        g.fillAll (headerHoverBackground);

    // Leaves 4 pixels of padding on each side of the text.
    auto textWidth = width - 8;

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        const auto h = (float) height;
        const auto half = h * 0.5f;
        // The arrow is a triangle half the header's height wide, ending 4 pixels before the right
        // edge. A width of 100 and a height of 20 give left = 96 - 12.5 = 83.5.
        const auto left = (float) (width - 4) - half * 1.25f;
        // Sorted forwards puts the apex high, so the arrow points up; backwards points it down.
        const auto apexY = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0 ? h * 0.35f : h * 0.65f;
        const auto baseY = h - apexY;

        juce::Path arrow;
        arrow.addTriangle (left, baseY, left + half * 0.5f, apexY, left + half, baseY);

        g.setColour (headerSortArrow);
        g.fillPath (arrow);

        // Narrows the text so it stops before the arrow. In the example above, (int) 83.5 - 4 = 79
        // pixels, starting at x 4.
        textWidth = (int) left - 4;
    }

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (13.0f));
    // The final false turns off the ellipsis, so a name that is too long is cut at the width.
    g.drawText (columnName, 4, 0, textWidth, height, juce::Justification::centredLeft, false);
}

//==============================================================================
juce::TextLayout RtlLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributedText;
    attributedText.append (text, juce::Font (tooltipFontHeight), colour);

    juce::TextLayout layout;
    // Lines are balanced in length and never exceed 400 pixels.
    layout.createLayoutWithBalancedLineLengths (attributedText, tooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> RtlLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // Only the size is used here, so the colour passed makes no difference.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    return placeTooltip (layout.getWidth(), layout.getHeight(), screenPos, parentArea);
}

juce::Rectangle<int> RtlLookAndFeel::placeTooltip (float layoutWidth, float layoutHeight, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // The padding of 14 and 6 matches the offset of 6 and 2 that drawTooltip draws the text at.
    const auto w = (int) (layoutWidth + 14.0f);
    const auto h = (int) (layoutHeight + 6.0f);
    // A mouse right of the parent's centre puts the tip 12 pixels to its left; otherwise it goes
    // 24 pixels to its right. With a parent 0 to 1000, a mouse at x 800 and w 114, x is 674. The
    // vertical rule works the same way with a 6-pixel gap.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 12 : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 6 : screenPos.y + 6;

    // constrainedWithin shifts the box inside the parent area, and it shrinks a side that is
    // larger than the area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void RtlLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 6.0f, 2.0f, (float) width, (float) height });
}

//==============================================================================
void RtlLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled in every state, including while the label is being edited.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        // A disabled label draws its text and outline at half alpha.
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));

        // Every label's text is 0.7 of its height, whatever font it was given.
        g.setFont (label.getFont().withHeight ((float) label.getHeight() * 0.7f));

        const auto border = label.getBorderSize();
        // The text area is the label minus its border size, clamped at zero.
        const juce::Rectangle<int> textArea (border.getLeft(),
                                             border.getTop(),
                                             juce::jmax (0, label.getWidth() - border.getLeftAndRight()),
                                             juce::jmax (0, label.getHeight() - border.getTopAndBottom()));

        // At 0.7 of the label's height only one line fits.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(), 1, label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The outline is drawn in every state. The table's default Label::outlineColourId is fully
    // transparent, so no outline shows unless a colour is set.
    g.drawRect (label.getLocalBounds(), 1);
}

//==============================================================================
void RtlLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    const auto& bar = button.getTabbedButtonBar();

    auto length = area.getWidth();
    auto depth = area.getHeight();

    // For vertical bars, length runs along the tab and depth across it, so the text is laid out as
    // if the tab were horizontal.
    if (bar.isVertical())
        std::swap (length, depth);

    juce::Font font (depth * 0.6f);
    // The underline marks the tab that holds keyboard focus.
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::GlyphArrangement glyphs;
    // Allows one line per 12 pixels of depth, and at least one. A depth of 30 allows 2 lines.
    glyphs.addFittedText (font, button.getButtonText().trim(), 0.0f, 0.0f, length, depth, juce::Justification::centred, juce::jmax (1, (int) depth / 12), 0.0f);

    juce::AffineTransform transform;

    // The glyphs are laid out at the origin, so each case moves them onto the text area. Left tabs
    // turn a quarter counter-clockwise from the bottom-left corner, and right tabs turn clockwise
    // from the top-right corner.
    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            transform = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                            .translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform = juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi)
                            .translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            transform = juce::AffineTransform::translation (area.getX(), area.getY());
            break;
    }

    juce::Colour colour;

    // The front tab uses frontTextColourId when it is set on the button or on this look-and-feel.
    // Otherwise tabTextColourId is used under the same test. If neither is set, the colour
    // contrasts with the tab's background.
    if (button.isFrontTab() && (button.isColourSpecified (juce::TabbedButtonBar::frontTextColourId) || isColourSpecified (juce::TabbedButtonBar::frontTextColourId)))
        colour = findColour (juce::TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (juce::TabbedButtonBar::tabTextColourId)
             || isColourSpecified (juce::TabbedButtonBar::tabTextColourId))
        colour = findColour (juce::TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting (1.0f);

    // A disabled tab gets 0.3 alpha, a hovered or pressed tab gets 1.0, and any other tab gets
    // 0.8. With the table's tabTextColourId alpha of about 0.85, an idle tab draws at about 0.68.
    const auto alpha = ! button.isEnabled() ? 0.3f : (isMouseOver || isMouseDown ? 1.0f : 0.8f);

    g.setColour (colour.withMultipliedAlpha (alpha));
    glyphs.draw (g, transform);
}
} // namespace Gui
