#pragma once

#include "ui/theme/EmbeddedTypefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
/** The program's visual style: the colour table, the embedded typefaces that every font
    renders with, the font sizes of JUCE's widgets and the drawing of the elements the
    program restyles. One instance is the default look-and-feel for the whole run. */
class RtlLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** The program's own palette, recorded in the colour table beside JUCE's ids. */
    enum PaletteColourIds
    {
        darkGreyColourId = 0x1100001,
        amberColourId = 0x1100002,
        purpleColourId = 0x1100003
    };

    RtlLookAndFeel();
    ~RtlLookAndFeel() override;

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont (juce::MenuBarComponent& menuBar, int itemIndex, const juce::String& itemText) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getLabelFont (juce::Label& label) override;

    //==============================================================================
    void drawSpinningWaitAnimation (juce::Graphics& g, const juce::Colour& colour, int x, int y, int w, int h) override;

    /** The wait animation as it looks at the given value of the millisecond counter. */
    void drawSpinningWaitAnimationAt (juce::Graphics& g, juce::Colour colour, int x, int y, int w, int h, juce::uint32 millisecondCounter);

    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    void drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName, int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;
    void drawLevelMeter (juce::Graphics& g, int width, int height, float level) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** Where a tooltip whose text lays out to the given size goes: beside the mouse, on
        the side away from the nearer edges, and kept inside the parent area. */
    static juce::Rectangle<int> placeTooltip (float layoutWidth, float layoutHeight, juce::Point<int> screenPos, juce::Rectangle<int> parentArea);

    const EmbeddedTypefaces& getEmbeddedTypefaces() const noexcept { return embeddedTypefaces; }

private:
    const EmbeddedTypefaces embeddedTypefaces;

    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RtlLookAndFeel)
};
} // namespace Gui
