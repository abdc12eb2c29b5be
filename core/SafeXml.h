#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <memory>

/** The one way the program reads XML that lies in a file anyone could have written: the
    results archive, the settings and the stored layout of the results table.

    Only a regular file is read, and only up to the size bound its caller gives. The text is parsed by expat,
    not by JUCE's parser, with no DTD or external entity ever opened; a file is read as
    UTF-8 or, with a byte-order mark or a declaration that says so, UTF-16. Whatever is
    not well-formed XML is malformed: text after the document element, a second one,
    "]]>" in text, control characters. A document nested deeper than no file of ours
    comes near, one with a document type that declares anything of its own or that uses
    entities of its own, or one that exceeds the other bounds below is refused before
    anything of it is used.
*/
namespace SafeXml
{
/** No file of ours nests deeper than four levels. */
inline constexpr int maximumDepth = 64;
/** Our widest element, an archive row, has 32 attributes. */
inline constexpr int maximumAttributesPerElement = 128;
/** Our files use about forty different element and attribute names. */
inline constexpr int maximumDistinctNames = 1024;
/** Elements, attributes and texts together, whatever the size: so many come only with
    densely packed tiny nodes, each of which costs a hundred bytes or more once read. */
inline constexpr juce::int64 minimumNodeBound = 4000000;
/** Beyond minimumNodeBound, one node for every so many bytes of text. Our densest file,
    an archive, spends about 28 bytes on each of its nodes, so every file of ours passes,
    however large, while a text of nothing but tiny nodes cannot make a tree many times
    larger than itself. */
inline constexpr juce::int64 minimumBytesPerNode = 8;

/** For a file that the program writes without a bound of its own (the results archive). */
inline constexpr juce::int64 anySize = std::numeric_limits<juce::int64>::max();

enum class Verdict
{
    empty, ///< no file, or a file without a single byte: nothing to read
    parsed, ///< a document element was read
    malformed, ///< not well-formed XML, or not text at all
    refused ///< something no file of ours holds, which could hang or crash a reader
};

struct Reading
{
    Verdict verdict = Verdict::empty;
    /** The document element, when the verdict is parsed. */
    std::unique_ptr<juce::XmlElement> root;
    /** Why the text could not be read, for the debug log. */
    juce::String problem;

    /** Malformed or refused: something was there that could not be read. */
    bool isUnreadable() const noexcept { return verdict == Verdict::malformed || verdict == Verdict::refused; }
};

/** Reads the file when it is a regular file of at most maximumBytes bytes. */
Reading readFile (const juce::File& file, juce::int64 maximumBytes);

/** Reads XML held in a text, for instance an attribute value that is itself XML. */
Reading readText (const juce::String& text, juce::int64 maximumBytes);

/** An attribute read as an int: the decimal number at the start of its text (leading
    white space and a sign allowed, 0 when there is none), held to the range of int.
    The default when the attribute is absent. */
int intAttribute (const juce::XmlElement& element, juce::StringRef name, int valueWhenAbsent);
} // namespace SafeXml
