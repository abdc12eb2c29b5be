/*
 * Builds four typefaces from font data embedded in the binary and maps fonts onto them.
 * isEmbeddedFont says whether a font's name and style are among those these faces cover.
 * getTypefaceFor picks Russo One by name, and otherwise an Open Sans face chosen by the bold and
 * italic flags.
 */
#include "ui/theme/EmbeddedTypefaces.h"

#include <BinaryData.h>

namespace Gui
{
namespace
{
const juce::String openSansName { "Open Sans" };
const juce::String russoOneName { "Russo One" };

juce::Typeface::Ptr createTypeface (const char* data, int size)
{
    // The typeface is made from the embedded bytes, not looked up among installed fonts.
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

EmbeddedTypefaces::EmbeddedTypefaces()
    : openSansRegular (createTypeface (BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize)),
      openSansBold (createTypeface (BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize)),
      openSansItalic (createTypeface (BinaryData::OpenSansItalic_ttf, BinaryData::OpenSansItalic_ttfSize)),
      russoOne (createTypeface (BinaryData::RussoOne_400Regular_ttf, BinaryData::RussoOne_400Regular_ttfSize))
{
}

// The members are released in reverse order: Russo One first, Open Sans Regular last.
EmbeddedTypefaces::~EmbeddedTypefaces() = default;

bool EmbeddedTypefaces::isEmbeddedFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    const auto flags = font.getStyleFlags();

    // The default sans-serif name counts whatever its style.
    if (name == juce::Font::getDefaultSansSerifFontName())
        return true;

    // Open Sans counts only as plain, bold or italic; bold and italic together matches none of
    // these.
    if (name == openSansName)
        return flags == juce::Font::plain || flags == juce::Font::bold || flags == juce::Font::italic;

    return name == russoOneName && flags == juce::Font::plain;
}

juce::Typeface::Ptr EmbeddedTypefaces::getTypefaceFor (const juce::Font& font) const
{
    // Any other name, the default sans-serif included, falls through to the Open Sans faces.
    if (font.getTypefaceName() == russoOneName)
        return russoOne;

    if (! font.isBold() && ! font.isItalic())
        return openSansRegular;

    if (font.isBold() && ! font.isItalic())
        return openSansBold;

    // Open Sans has no bold italic face here: italic wins.
    return openSansItalic;
}
} // namespace Gui
