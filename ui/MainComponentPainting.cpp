#include "ui/MainComponent.h"

#include "core/AppInfo.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
const juce::Colour backgroundColour { 0xff303030 };
const juce::Colour headerShapeColour { 0x80000000 };
const juce::Colour titleBannerColour { 0xff202020 };
const juce::Colour titleGreyColour { 0xffaaaaaa };
constexpr float titleBannerCornerRadius = 10.0f;
constexpr int bottomStripHeight = 100;
constexpr int logoSize = 80;
} // namespace

void MainComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.fillAll (backgroundColour);

    drawHeaderShape (g, headerShapeColour);
    drawTitleBanner (g, titleBannerCornerRadius, titleBannerColour);

    // Behind the tab bar.
    g.setColour (juce::Colours::black);
    g.fillRect (0, height - bottomStripHeight, width, bottomStripHeight);

    drawTitleText (g, AppInfo::name, juce::Font ("Russo One", "plain", 40.0f));
    drawLogo (g, width - 229);
    drawMakerName (g, width - 155, juce::Font (20.0f));
}

void MainComponent::drawHeaderShape (juce::Graphics& g, juce::Colour colour)
{
    g.setColour (colour);

    // A wedge in the top-left corner whose curved edge bulges towards the corner.
    juce::Path wedge;
    wedge.startNewSubPath (0.0f, 0.0f);
    wedge.lineTo (0.0f, 112.0f);
    wedge.cubicTo (0.0f, 56.0f, 112.0f, 0.0f, 224.0f, 0.0f);
    wedge.closeSubPath();

    g.fillPath (wedge);
}

void MainComponent::drawTitleBanner (juce::Graphics& g, float cornerRadius, juce::Colour colour)
{
    g.setColour (colour);

    // Rounding the path while it is still open rounds only its two right-hand corners;
    // the left end stays square against the window's edge.
    juce::Path outline;
    outline.startNewSubPath (0.0f, 18.0f);
    outline.lineTo (350.0f, 18.0f);
    outline.lineTo (350.0f, 68.0f);
    outline.lineTo (0.0f, 68.0f);

    auto banner = outline.createPathWithRoundedCorners (cornerRadius);
    banner.closeSubPath();

    g.fillPath (banner);
}

void MainComponent::drawTitleText (juce::Graphics& g, const juce::String& text, const juce::Font& font)
{
    const auto height = font.getHeight();
    const auto width = (int) std::ceil (font.getStringWidthFloat (text));

    // Grey at the title's left end, white from about its middle on.
    const juce::ColourGradient gradient (titleGreyColour, 0.2f * (float) width, 0.0f, juce::Colours::white, 0.5f * (float) width, height, false);
    g.setFont (font);
    g.setGradientFill (gradient);
    g.drawText (text, 10, 22, width, juce::roundToInt (height), juce::Justification::bottom, false);
}

void MainComponent::drawLogo (juce::Graphics& g, int x)
{
    // The cache decodes the image once and keeps it for later paints.
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::corvane_icon__256_png,
                                                       BinaryData::corvane_icon__256_pngSize);

    g.drawImageWithin (logo, x, 12, logoSize, logoSize, juce::RectanglePlacement::fillDestination, false);
}

void MainComponent::drawMakerName (juce::Graphics& g, int x, const juce::Font& font)
{
    const juce::String makerName ("CORVANE AUDIO");

    g.setFont (font);
    g.setColour (juce::Colours::white);

    const juce::Rectangle<int> box (x, 44, (int) std::ceil (font.getStringWidthFloat (makerName)), juce::roundToInt (font.getHeight()));
    g.drawText (makerName, box.toFloat(), juce::Justification::bottomLeft, false);
}
