#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Gui
{
/** The four typefaces compiled into the program (Open Sans Regular, Bold and Italic, and
    Russo One), and the rule that decides which fonts they serve. */
class EmbeddedTypefaces final
{
public:
    EmbeddedTypefaces();
    ~EmbeddedTypefaces();

    /** True for the fonts that render with one of the embedded faces: the default
        sans-serif name in any style, "Open Sans" plain, bold or italic, and plain
        "Russo One". Names are compared exactly. */
    static bool isEmbeddedFont (const juce::Font& font);

    /** The embedded face for a font that isEmbeddedFont accepts. */
    juce::Typeface::Ptr getTypefaceFor (const juce::Font& font) const;

    //==============================================================================
    juce::Typeface::Ptr getOpenSansRegular() const noexcept { return openSansRegular; }
    juce::Typeface::Ptr getOpenSansBold() const noexcept { return openSansBold; }
    juce::Typeface::Ptr getOpenSansItalic() const noexcept { return openSansItalic; }
    juce::Typeface::Ptr getRussoOne() const noexcept { return russoOne; }

private:
    const juce::Typeface::Ptr openSansRegular;
    const juce::Typeface::Ptr openSansBold;
    const juce::Typeface::Ptr openSansItalic;
    const juce::Typeface::Ptr russoOne;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTypefaces)
};
} // namespace Gui
