#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Writes an XML document element by element, producing exactly the bytes that
    juce::XmlElement::writeTo with a default TextFormat writes for the same tree: the
    declaration and an empty line, two spaces of indentation per level, CR LF line ends,
    attributes wrapped once a line's attributes pass 60 characters, childless elements
    closed within their start tag, and JUCE's escaping of attribute values. One difference:
    a character that XML forbids (see XmlCharacters), which JUCE writes as a reference that
    no reader accepts, is written as U+FFFD.

    It needs no tree, which makes rewriting a large archive several times faster.
*/
class XmlTextWriter final
{
public:
    /** Room for a text of about that many bytes is taken at once: growing a large text
        step by step copies it again and again into memory that is new to the process,
        which costs more than writing it. */
    explicit XmlTextWriter (size_t expectedBytes = 0);

    void startElement (const juce::Identifier& tagName);
    void addAttribute (const juce::Identifier& name, const juce::String& value);
    void addAttribute (const juce::Identifier& name, int value);
    /** Written in the archive's form of a double (ArchiveTextForms::xmlDouble). */
    void addAttribute (const juce::Identifier& name, double value);
    /** Written in the archive's form of a float (ArchiveTextForms::xmlFloat). */
    void addAttribute (const juce::Identifier& name, float value);
    void endElement();

    /** Hands the text over once the outermost element has ended; the writer is empty afterwards. */
    std::string takeText();

private:
    struct OpenElement
    {
        juce::Identifier tagName;
        size_t attributeIndent;
        size_t attributesOnLine = 0;
        bool hasChildren = false;
    };

    void newLine();
    void appendEscaped (const juce::String& value);
    void appendEscapedCharacter (juce::juce_wchar c);
    void appendAttributeStart (const juce::Identifier& name);
    void appendAttributeEnd();

    std::string text;
    std::vector<OpenElement> openElements;
    size_t attributeStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XmlTextWriter)
};
