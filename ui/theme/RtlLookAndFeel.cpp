/*
 * Builds the look-and-feel's colour table once, in the constructor, and supplies the fonts that
 * JUCE asks for when it lays out widgets. Every font returned here except getLabelFont's is made
 * from a height alone, so getTypefaceForFont sends it to an embedded face. Any font the embedded
 * set does not cover goes to JUCE's default typeface lookup. Each height is either fixed or a
 * fraction of the widget's own height.
 */
#include "ui/theme/RtlLookAndFeel.h"

#include <array>
#include <utility>

namespace Gui
{
namespace
{
// JUCE ids of components from modules the program does not build; their values are fixed
// by JUCE.
constexpr int lassoFillColourId = 0x1000440;
constexpr int lassoOutlineColourId = 0x1000441;
constexpr int codeEditorBackgroundColourId = 0x1004500;
constexpr int codeEditorHighlightColourId = 0x1004502;
constexpr int codeEditorDefaultTextColourId = 0x1004503;
constexpr int colourSelectorBackgroundColourId = 0x1007000;
constexpr int colourSelectorLabelTextColourId = 0x1007001;
constexpr int keyMappingEditorBackgroundColourId = 0x100ad00;
constexpr int keyMappingEditorTextColourId = 0x100ad01;
} // namespace

// The table is built once, as a function-local static, and every instance copies it into its own
// colour table through setColour. The program's palette ids are set here too, so findColour works
// for them the same way it does for JUCE's own ids.
RtlLookAndFeel::RtlLookAndFeel()
{
    using ColourEntry = std::pair<int, juce::uint32>;

    // Applied in this order: an id that appears twice keeps its later value.
    static const std::array<ColourEntry, 89> standardColours {
        {
            { juce::TextButton::buttonColourId, 0xffbbbbcc },
            { juce::TextButton::buttonOnColourId, 0xff4444ff },
            { juce::TextButton::textColourOnId, 0xff000000 },
            { juce::TextButton::textColourOffId, 0xff000000 },
            { juce::ToggleButton::textColourId, 0xffbbbbcc },
            { juce::ToggleButton::tickColourId, 0xff000000 },
            { juce::ToggleButton::tickDisabledColourId, 0xffbbbbcc },
            { juce::ComboBox::buttonColourId, 0xffbbbbff },
            { juce::ComboBox::outlineColourId, 0x80ffffff },
            { juce::ComboBox::textColourId, 0xffffffff },
            { juce::ComboBox::backgroundColourId, 0xff000000 },
            { juce::ComboBox::arrowColourId, 0xc0ffffff },
            { juce::ToggleButton::textColourId, 0xff000000 },
            { juce::TextEditor::backgroundColourId, 0xff000000 },
            { juce::TextEditor::textColourId, 0xffffffff },
            { juce::TextEditor::highlightColourId, 0xffffffff },
            { juce::TextEditor::highlightedTextColourId, 0xff000000 },
            { juce::TextEditor::outlineColourId, 0x00000000 },
            { juce::TextEditor::focusedOutlineColourId, 0xffbbbbcc },
            { juce::TextEditor::shadowColourId, 0x38000000 },
            { juce::CaretComponent::caretColourId, 0xffffffff },
            { juce::Label::backgroundColourId, 0x00000000 },
            { juce::Label::textColourId, 0xffffffff },
            { juce::Label::outlineColourId, 0x00000000 },
            { juce::Label::backgroundWhenEditingColourId, 0xffffffff },
            { juce::Label::textWhenEditingColourId, 0xff000000 },
            { juce::Label::outlineWhenEditingColourId, 0x00000000 },
            { juce::ScrollBar::thumbColourId, 0xff303030 },
            { juce::TreeView::linesColourId, 0x4c000000 },
            { juce::TreeView::backgroundColourId, 0x00000000 },
            { juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
            { juce::PopupMenu::backgroundColourId, 0xffffffff },
            { juce::PopupMenu::textColourId, 0xff000000 },
            { juce::PopupMenu::headerTextColourId, 0xff000000 },
            { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
            { juce::PopupMenu::highlightedBackgroundColourId, 0x991111aa },
            { juce::ListBox::backgroundColourId, 0xffffffff },
            { juce::ListBox::outlineColourId, 0x80ffffff },
            { juce::ListBox::textColourId, 0xff000000 },
            { juce::Slider::backgroundColourId, 0x00000000 },
            { juce::Slider::thumbColourId, 0xffbbbbcc },
            { juce::Slider::trackColourId, 0xff555555 },
            { juce::Slider::rotarySliderFillColourId, 0xff9535a5 },
            { juce::Slider::rotarySliderOutlineColourId, 0xffffd040 },
            { juce::Slider::textBoxTextColourId, 0xffffffff },
            { juce::Slider::textBoxBackgroundColourId, 0xff000000 },
            { juce::Slider::textBoxHighlightColourId, 0xffffffff },
            { juce::Slider::textBoxOutlineColourId, 0x80ffffff },
            { juce::ResizableWindow::backgroundColourId, 0xff777777 },
            { juce::AlertWindow::backgroundColourId, 0xffededed },
            { juce::AlertWindow::textColourId, 0xff000000 },
            { juce::AlertWindow::outlineColourId, 0xff666666 },
            { juce::ProgressBar::backgroundColourId, 0xffeeeeee },
            { juce::ProgressBar::foregroundColourId, 0xffaaaaee },
            { juce::TooltipWindow::backgroundColourId, 0xffeeeebb },
            { juce::TooltipWindow::textColourId, 0xff000000 },
            { juce::TooltipWindow::outlineColourId, 0x4c000000 },
            { juce::TabbedComponent::backgroundColourId, 0x00000000 },
            { juce::TabbedComponent::outlineColourId, 0xff777777 },
            { juce::TabbedButtonBar::tabOutlineColourId, 0x80ffffff },
            { juce::TabbedButtonBar::frontOutlineColourId, 0x90ffffff },
            { juce::TabbedButtonBar::tabTextColourId, 0xd9ffffff },
            { juce::TabbedButtonBar::frontTextColourId, 0xffffffff },
            { juce::Toolbar::backgroundColourId, 0xfff6f8f9 },
            { juce::Toolbar::separatorColourId, 0x4c000000 },
            { juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
            { juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
            { juce::Toolbar::labelTextColourId, 0xff000000 },
            { juce::Toolbar::editingModeOutlineColourId, 0xffff0000 },
            { juce::HyperlinkButton::textColourId, 0xcc1111ee },
            { juce::GroupComponent::outlineColourId, 0x66000000 },
            { juce::GroupComponent::textColourId, 0xff000000 },
            { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xffffffff },
            { juce::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
            { lassoFillColourId, 0x66dddddd },
            { lassoOutlineColourId, 0x99111111 },
            { codeEditorBackgroundColourId, 0xffffffff },
            { codeEditorHighlightColourId, 0xffffffff },
            { codeEditorDefaultTextColourId, 0xff000000 },
            { colourSelectorBackgroundColourId, 0xffe5e5e5 },
            { colourSelectorLabelTextColourId, 0xff000000 },
            { keyMappingEditorBackgroundColourId, 0x00000000 },
            { keyMappingEditorTextColourId, 0xff000000 },
            { juce::FileSearchPathListComponent::backgroundColourId, 0xffffffff },
            { juce::FileChooserDialogBox::titleTextColourId, 0xff000000 },
            { juce::DrawableButton::textColourId, 0xff000000 },
            { darkGreyColourId, 0xff303030 },
            { amberColourId, 0xffffd040 },
            { purpleColourId, 0xff705090 },
        }
    };

    // setColour on an id that is already set replaces the earlier value.
    // ToggleButton::textColourId appears twice, so its second value, 0xff000000, is the one in
    // effect.
    for (const auto& [id, argb] : standardColours)
        setColour (id, juce::Colour (argb));
}

RtlLookAndFeel::~RtlLookAndFeel() = default;

//==============================================================================
// A font made from a height alone has the default sans-serif name and so renders with the
// embedded Open Sans.
juce::Typeface::Ptr RtlLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only fonts that isEmbeddedFont accepts are handed to getTypefaceFor, which keeps that method
    // within its precondition. Every other name or style falls through to JUCE.
    if (EmbeddedTypefaces::isEmbeddedFont (font))
        return embeddedTypefaces.getTypefaceFor (font);

    return juce::Font::getDefaultTypefaceForFont (font);
}

juce::Font RtlLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The height is 0.6 of the button's height, capped at 15. A 20-pixel button gets 12, and a
    // 30-pixel button would get 18 but is capped at 15.
    return juce::Font (juce::jmin ((float) buttonHeight * 0.6f, 15.0f));
}

// The alert window and popup menu fonts have fixed heights that do not depend on any component's
// size.
juce::Font RtlLookAndFeel::getAlertWindowMessageFont() { return juce::Font (18.0f); }

juce::Font RtlLookAndFeel::getAlertWindowFont() { return juce::Font (12.0f); }

juce::Font RtlLookAndFeel::getPopupMenuFont() { return juce::Font (13.0f); }

juce::Font RtlLookAndFeel::getMenuBarFont (juce::MenuBarComponent& menuBar, int, const juce::String&)
{
    // The height is 0.7 of the whole bar's height, whatever the item. A 24-pixel bar gives 16.8.
    return juce::Font ((float) menuBar.getHeight() * 0.7f);
}

juce::Font RtlLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The height is 0.75 of the box's height. A 24-pixel box gives 18.
    return juce::Font ((float) box.getHeight() * 0.75f);
}

// The label's text itself is drawn by drawLabel at a height of its own; this font serves
// the editor while the label is being edited.
juce::Font RtlLookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }
} // namespace Gui
