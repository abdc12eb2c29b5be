#pragma once

#include "core/FileReplacement.h"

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

    It needs no tree, which makes rewriting a large archive several times faster, and it
    hands its text on to the output in pieces as it goes, never holding more than a piece:
    a large archive takes no more memory to write than a small one.
*/
class XmlTextWriter final
{
public:
    /** Starts the document; its text goes to the output. */
    explicit XmlTextWriter (FileReplacement::Output output);

    void startElement (const juce::Identifier& tagName);
    void addAttribute (const juce::Identifier& name, const juce::String& value);
    void addAttribute (const juce::Identifier& name, int value);
    /** Written in the archive's form of a double (ArchiveTextForms::xmlDouble). */
    void addAttribute (const juce::Identifier& name, double value);
    /** Written in the archive's form of a float (ArchiveTextForms::xmlFloat). */
    void addAttribute (const juce::Identifier& name, float value);
    void endElement();

    /** Hands the rest of the text on once the outermost element has ended. */
    void finish();

    /** True once the output has refused a piece: nothing more reaches it, and the rest of
        the document need not be made. */
    bool hasFailed() const noexcept { return failed; }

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
    void handOn();

    const FileReplacement::Output output;
    std::string text;
    std::vector<OpenElement> openElements;
    size_t attributeStart = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XmlTextWriter)
};
