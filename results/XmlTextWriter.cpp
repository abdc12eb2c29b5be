/*
 * Builds the XML text in one string buffer while a stack of open elements records, for each,
 * whether its start tag is still open and how far its attributes have run on the current line. A
 * call to startElement closes the parent's start tag on the first child, attributes go into the
 * newest start tag until it gets a child, and endElement writes either "/>" or a closing tag. Once
 * the buffer reaches a piece's size at an element's end, it goes to the output and is cleared.
 * Calls must nest properly, attributes must come before any child, and finish sends whatever is
 * left.
 */
#include "results/XmlTextWriter.h"

#include "core/XmlCharacters.h"
#include "results/ArchiveTextForms.h"

namespace
{
// Each element is indented by this many spaces per enclosing element: an element inside three
// others starts after 6 spaces.
constexpr size_t indentPerLevel = 2;
// The check is strictly greater and runs before the next attribute is added, so a line may pass 60
// by its last attribute; at 61 characters the next attribute moves to a new line.
constexpr size_t attributeWrapLength = 60;
// The text is handed on in pieces of about this size, each as an element ends.
constexpr size_t pieceBytes = size_t { 256 } * 1024;

/** The characters that JUCE's XML writer leaves as they are; it escapes everything else. */
struct UnescapedCharacters
{
    UnescapedCharacters()
    {
        for (auto c = 'a'; c <= 'z'; ++c)
            isUnescaped[(unsigned char) c] = isUnescaped[(unsigned char) (c - 'a' + 'A')] = true;

        for (auto c = '0'; c <= '9'; ++c)
            isUnescaped[(unsigned char) c] = true;

        for (auto* c = " .,;:-()_+=?!$#@[]/|*%~{}'\\"; *c != 0; ++c)
            isUnescaped[(unsigned char) *c] = true;
    }

    // Bytes from 128 up are never plain, so every byte of a multi-byte UTF-8 character leads to
    // decoding and a numeric reference. The characters &, ", < and > and control characters are
    // also absent from the table.
    bool contains (juce::uint8 c) const noexcept { return c < 128 && isUnescaped[c]; }

    bool isUnescaped[128] {};
};

// One table, built during static initialisation, shared by every writer.
const UnescapedCharacters unescapedCharacters;
} // namespace

XmlTextWriter::XmlTextWriter (FileReplacement::Output outputToUse) : output (std::move (outputToUse))
{
    // Room for a piece and the element that ends it, which is seldom more than a few kB.
    text.reserve (pieceBytes + pieceBytes / 4);
    text.append ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n");
}

void XmlTextWriter::newLine()
{
    text.append ("\r\n");
}

void XmlTextWriter::startElement (const juce::Identifier& tagName)
{
    // Taken before the push, so the indent counts only the ancestors: the outermost element gets
    // none.
    const auto indent = openElements.size() * indentPerLevel;

    if (! openElements.empty())
    {
        auto& parent = openElements.back();

        // The parent's start tag is closed on its first child only. The flag also makes later
        // siblings skip this step, and it lets endElement choose between a closing tag and "/>".
        if (! parent.hasChildren)
            text.push_back ('>');

        parent.hasChildren = true;
        newLine();
    }

    text.append (indent, ' ');
    text.push_back ('<');
    text.append (tagName.toString().toRawUTF8());

    // The tag's indent, plus its length, plus 1 for '<' gives the column of the space that
    // precedes each attribute. For "Result" one level deep this is 2 + 6 + 1 = 9, so wrapped names
    // line up under the first name.
    openElements.push_back ({ tagName, indent + (size_t) tagName.toString().getNumBytesAsUTF8() + 1 });
}

void XmlTextWriter::appendAttributeStart (const juce::Identifier& name)
{
    // Attributes are only valid while the start tag is still open, before any child.
    jassert (! openElements.empty() && ! openElements.back().hasChildren);
    auto& element = openElements.back();

    if (element.attributesOnLine > attributeWrapLength)
    {
        newLine();
        text.append (element.attributeIndent, ' ');
        element.attributesOnLine = 0;
    }

    // The start is recorded before the leading space, so the length added afterwards covers the
    // whole attribute: ` n="12"` adds 7.
    attributeStart = text.size();
    text.push_back (' ');
    text.append (name.toString().toRawUTF8());
    text.append ("=\"");
}

void XmlTextWriter::appendAttributeEnd()
{
    text.push_back ('"');
    openElements.back().attributesOnLine += text.size() - attributeStart;
}

void XmlTextWriter::addAttribute (const juce::Identifier& name, const juce::String& value)
{
    appendAttributeStart (name);
    appendEscaped (value);
    appendAttributeEnd();
}

void XmlTextWriter::addAttribute (const juce::Identifier& name, int value)
{
    appendAttributeStart (name);
    text.append (std::to_string (value));
    appendAttributeEnd();
}

void XmlTextWriter::addAttribute (const juce::Identifier& name, double value)
{
    addAttribute (name, ArchiveTextForms::xmlDouble (value));
}

void XmlTextWriter::addAttribute (const juce::Identifier& name, float value)
{
    addAttribute (name, ArchiveTextForms::xmlFloat (value));
}

void XmlTextWriter::endElement()
{
    jassert (! openElements.empty());
    // Copied, because pop_back destroys the stored element.
    const auto element = openElements.back();
    openElements.pop_back();

    if (element.hasChildren)
    {
        newLine();
        // After the pop, the depth equals the element's own depth, so the closing tag lines up
        // with its start tag.
        text.append (openElements.size() * indentPerLevel, ' ');
        text.append ("</");
        text.append (element.tagName.toString().toRawUTF8());
        text.push_back ('>');
    }
    else
    {
        text.append ("/>");
    }

    // The document ends with CR LF after the outermost element.
    if (openElements.empty())
        newLine();

    // Hand-on happens only here, so each piece except the last holds at least pieceBytes.
    if (text.size() >= pieceBytes)
        handOn();
}

void XmlTextWriter::handOn()
{
    // After a failure the output is never called again, but the text is still cleared, so memory
    // stays bounded if the caller goes on.
    if (! failed && ! text.empty())
        failed = ! output (text.data(), text.size());

    text.clear();
}

void XmlTextWriter::appendEscaped (const juce::String& value)
{
    auto* position = value.toRawUTF8();

    while (*position != 0)
    {
        // Runs of plain characters go in at once; only the others need decoding.
        auto* runEnd = position;

        while (*runEnd != 0 && unescapedCharacters.contains ((juce::uint8) *runEnd))
            ++runEnd;

        text.append (position, (size_t) (runEnd - position));

        if (*runEnd == 0)
            break;

        // Decodes one whole code point from the first byte that is not plain (it may span several
        // bytes) and moves past it.
        juce::CharPointer_UTF8 character (runEnd);
        appendEscapedCharacter (character.getAndAdvance());
        position = character.getAddress();
    }
}

void XmlTextWriter::appendEscapedCharacter (juce::juce_wchar c)
{
    switch (c)
    {
        case '&':
            text.append ("&amp;");
            break;
        case '"':
            text.append ("&quot;");
            break;
        case '>':
            text.append ("&gt;");
            break;
        case '<':
            text.append ("&lt;");
            break;
        default:
            // A character that XML forbids would make the whole file unreadable.
            text.append ("&#").append (std::to_string ((int) (XmlCharacters::isAllowed ((juce::uint32) c) ? c : XmlCharacters::replacement))).push_back (';');
            break;
    }
}

void XmlTextWriter::finish()
{
    // All elements must have ended. The last piece is sent even if it is short, unless an earlier
    // piece already failed.
    jassert (openElements.empty());
    handOn();
}
