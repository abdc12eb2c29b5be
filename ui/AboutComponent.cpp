/*
 * Builds the About tab: a version label with a button that starts a version check, a read-only
 * text area that receives the credits and the disclaimer shortly after construction, and a link
 * along the bottom. Clicking the button starts the fetch built in the constructor and disables the
 * button. The fetch's callback enables the button again and shows the judged outcome in an
 * asynchronous message box. Layout is worked out again on each resize from fractions of the
 * component's size.
 */
#include "ui/AboutComponent.h"

#include "core/AppInfo.h"
#include "ui/VersionCheck.h"

#include <cmath>

namespace
{
const juce::Colour backgroundColour { 0xff303030 };
const juce::Colour headingColour { 0xff42a2cb };
const juce::Colour bodyColour { 0xffe0e0e0 };

constexpr int rowHeight = 24;
constexpr int buttonWidth = 100;
constexpr int buttonGap = 10;
// Delay, counted from construction, before showCredits fills the text area.
constexpr int creditsDelayMs = 100;

// The label draws its text at 0.7 times its height of 24, so it is measured at that size.
constexpr float labelTextHeight = 16.8f;

juce::Font headingFont() { return juce::Font (20.0f, juce::Font::bold); }
juce::Font bodyFont() { return juce::Font (15.0f, juce::Font::plain); }

juce::String creditsText()
{
    return juce::String::fromUTF8 (
        u8"\n\n"
        u8"Programmed by the Tamberlo developers for Corvane Audio\n"
        u8"Tested by the Tamberlo test team\n"
        u8"\n"
        u8"ASIO Interface Technology by Steinberg Media Technologies GmbH\n"
        u8"\n"
        u8"Portions of this code come from the code libraries listed below, whose rights lie with "
        u8"the holders named there. All other code is copyright \u00a9 2026 Corvane Audio.\n"
        u8"\u2022 JUCE 7: copyright \u00a9 Raw Material Software Limited\n"
        u8"\u2022 ICST DSP library: copyright \u00a9 Zurich University of the Arts, Institute for "
        u8"Computer Music and Sound Technology (ICST)\n"
        u8"\n"
        u8"The program embeds these fonts:\n"
        u8"\u2022 Open Sans: digitized data copyright \u00a9 2010-2011 Google Corporation, licensed "
        u8"under the Apache License, Version 2.0\n"
        u8"\u2022 Russo One: copyright \u00a9 2011-2012 Jovanny Lemonad, with Reserved Font Name "
        u8"\"Russo One\", licensed under the SIL Open Font License, Version 1.1\n");
}

juce::String disclaimerText()
{
    return "\n\n"
           "Corvane Audio provides this software as it is, without any promise about its condition, "
           "and you use it at your own risk. Corvane Audio gives no warranties, expressed or implied, "
           "including but not limited to warranties of performance, merchantability or fitness for a "
           "particular purpose. No oral or written information or advice given by Corvane Audio or "
           "its representatives creates a warranty. Neither Corvane Audio nor any contributor is "
           "liable for any direct, indirect, special, incidental or consequential damages arising from "
           "the use, misuse or inability to use this software, even if advised of the possibility of "
           "such damages. Some jurisdictions do not allow these exclusions, so they may not apply to "
           "you, and you may have additional rights.";
}

// Rounds a fraction of a length to the nearest whole pixel, e.g. 0.05 of 800 gives 40.
int scaled (int length, float proportion)
{
    return juce::roundToInt ((float) length * proportion);
}
} // namespace

//==============================================================================
juce::String AboutComponent::getWebsiteAddress()
{
    // Only the scheme is put in front, so websiteHost has to be a bare host.
    return juce::String ("https://") + websiteHost;
}

// The fetch asks for VersionCheck::versionFilePath under the given address, gives up after
// VersionCheck::timeoutMs, and hands its reply to showVersionCheckOutcome.
AboutComponent::AboutComponent (const juce::String& versionSiteAddress)
    : versionFetch (juce::URL (versionSiteAddress + VersionCheck::versionFilePath),
                    VersionCheck::timeoutMs,
                    [this] (const juce::String& reply)
                    { showVersionCheckOutcome (reply); })
{
    addAndMakeVisible (versionLabel);
    versionLabel.setText (juce::String ("Version ") + AppInfo::version, juce::dontSendNotification);

    addAndMakeVisible (txtEditor);
    // Multi-line with word wrap, and read-only without caret or pop-up menu, so the text can be
    // read and scrolled but not changed.
    txtEditor.setMultiLine (true, true);
    txtEditor.setReadOnly (true);
    txtEditor.setCaretVisible (false);
    txtEditor.setPopupMenuEnabled (false);
    txtEditor.setLineSpacing (1.1f);
    txtEditor.setBorder (juce::BorderSize<int> (10));
    txtEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);

    addAndMakeVisible (websiteLink);
    websiteLink.setTooltip (getWebsiteAddress());
    websiteLink.setColour (juce::HyperlinkButton::textColourId, juce::Colours::lightblue);

    addAndMakeVisible (checkVersionButton);
    checkVersionButton.setButtonText ("Check Version");
    checkVersionButton.onClick = [this]
    { checkForNewVersion(); };

    websiteLink.setFont (juce::Font ("Open Sans", 14.0f, juce::Font::plain), false, juce::Justification::horizontallyCentred);
    versionLabel.setFont (juce::Font ("Open Sans", 16.0f, juce::Font::plain));

    // The text is not inserted here: creditsDelay runs showCredits once creditsDelayMs have
    // passed.
    creditsDelay.triggerAfter (creditsDelayMs);
}

AboutComponent::~AboutComponent() = default;

//==============================================================================
void AboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void AboutComponent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The label is sized to its text: the width at the label's text height, rounded up, plus a
    // tenth, truncated to whole pixels, plus the label's left and right borders.
    const auto textWidth = std::ceil (juce::Font (labelTextHeight).getStringWidthFloat (versionLabel.getText()));
    const auto labelWidth = (int) (textWidth * 1.1f) + versionLabel.getBorderSize().getLeftAndRight();

    // For 800 by 600, left is 40, top 8, gap 15, and the link is 24 high at y 568, so the text
    // area starts at y 62 and is 720 by 491.
    const auto left = scaled (width, 0.05f);
    const auto top = scaled (height, 0.0133f);
    const auto gap = scaled (height, 0.025f);
    const auto linkHeight = scaled (height, 0.04f);
    const auto linkTop = height - linkHeight - 8;

    versionLabel.setBounds (left, top, labelWidth, rowHeight);
    checkVersionButton.setBounds (left + labelWidth + buttonGap, top, buttonWidth, rowHeight);

    const auto textTop = top + rowHeight + 2 * gap;
    txtEditor.setBounds (left, textTop, scaled (width, 0.9f), linkTop - gap - textTop);

    // The link spans the full width and relies on the centred justification given with its font.
    websiteLink.setBounds (0, linkTop, width, linkHeight);
}

//==============================================================================
void AboutComponent::showCredits()
{
    txtEditor.clear();

    // Font and colour are set before each insertion because the editor uses them for text added
    // afterwards and leaves earlier text as it was, which gives headings and body their own
    // styles.
    const auto insert = [this] (const juce::Font& font, juce::Colour colour, const juce::String& text)
    {
        txtEditor.setFont (font);
        txtEditor.setColour (juce::TextEditor::textColourId, colour);
        txtEditor.insertTextAtCaret (text);
    };

    insert (headingFont(), headingColour, "Credits");
    insert (bodyFont(), bodyColour, creditsText());
    // The heading's leading line breaks separate it from the credits above.
    insert (headingFont(), headingColour, "\n\nDisclaimer");
    insert (bodyFont(), bodyColour, disclaimerText());

    // Inserting left the view at the end; the caret's move scrolls it back to the top.
    txtEditor.setCaretPosition (0);
}

//==============================================================================
void AboutComponent::checkForNewVersion()
{
    // The button is disabled only when start reports that a check began; otherwise it stays usable
    // for another try.
    if (versionFetch.start())
        checkVersionButton.setEnabled (false);
}

void AboutComponent::showVersionCheckOutcome (const juce::String& reply)
{
    // Enabled again first, whatever the reply, so another check can be started.
    checkVersionButton.setEnabled (true);

    // The reply is judged against the running version and turned into an icon and text; the box is
    // asynchronous, so this callback returns without waiting for OK.
    const auto message = VersionCheck::describe (VersionCheck::judgeReply (reply, AppInfo::version));
    juce::AlertWindow::showMessageBoxAsync (message.icon, "Version check", message.text, "OK", nullptr, nullptr);
}
