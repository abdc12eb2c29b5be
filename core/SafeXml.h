#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <memory>

/** The one way the program reads XML that lies in a file anyone could have written: the
    results archive, the settings and the stored layout of the results table.

    Only a regular file is read, never waited on (a FIFO or a device in its place is
    refused), up to the size bound its caller gives, and in pieces: reading holds no more
    of the file than a piece and what the caller keeps of it. The text is parsed by expat,
    not by JUCE's parser; a file is read as UTF-8 or, with a byte-order mark or a
    declaration that says so, UTF-16. Whatever expat does not find well-formed is
    malformed: text after the document element, a second one, "]]>" in text, control
    characters, a name that is not valid. A document type of any kind is refused: no file
    of ours has one, JUCE writes none, and without one no entity can be declared, so
    nothing from outside the text is ever opened and nothing expands; a reference to any
    entity but the five that XML predefines is refused as well. So is a document nested
    deeper than no file of ours comes near, or one that exceeds the other bounds below,
    before anything of it is used.

    In UTF-8 text, a reference to a character that XML forbids, which earlier versions of
    the program wrote for a control character in a note, reads as U+FFFD (see
    ForbiddenReferenceMender).
*/
namespace SafeXml
{
/** No file of ours nests deeper than four levels. */
inline constexpr int maximumDepth = 64;
/** Our widest element, an archive row, has 32 attributes. */
inline constexpr int maximumAttributesPerElement = 128;
/** Our files use about forty different element and attribute names. */
inline constexpr int maximumDistinctNames = 1024;
/** A tree (readFile, readText) holds at most so many elements, attributes and texts
    together, whatever the size of its text. */
inline constexpr juce::int64 minimumNodeBound = 4000000;
/** Beyond minimumNodeBound, one node of a tree for every so many bytes of text. Our
    densest file spends about 28 bytes on each of its nodes, so every file of ours passes.
    A node takes about a hundred bytes in the tree, so a text of nothing but tiny nodes
    still makes a tree about twelve times larger than itself: the files read as trees
    have size bounds that keep that small. */
inline constexpr juce::int64 minimumBytesPerNode = 8;

/** For a file that the program writes without a bound of its own (the results archive). */
inline constexpr juce::int64 anySize = std::numeric_limits<juce::int64>::max();

enum class Verdict
{
    empty, ///< no file, or a file without a single byte: nothing to read
    parsed, ///< a document element was read
    malformed, ///< not well-formed XML, or not text at all
    refused, ///< something no file of ours holds, which could hang or crash a reader
    stopped ///< the element handler ended the reading before the end of the text
};

struct Reading
{
    Verdict verdict = Verdict::empty;
    /** The document element, when a tree was asked for and the verdict is parsed. */
    std::unique_ptr<juce::XmlElement> root;
    /** Why the text could not be read, for the debug log. */
    juce::String problem;

    /** Malformed or refused: something was there that could not be read. */
    bool isUnreadable() const noexcept { return verdict == Verdict::malformed || verdict == Verdict::refused; }
};

/** Told of the elements of a document in the order in which they start and end. Names and
    texts are UTF-8, references already replaced; each call returns false to end the
    reading there. */
class ElementHandler
{
public:
    virtual ~ElementHandler() = default;

    /** The attributes come as name, value, name, value, ..., then a null pointer. */
    virtual bool startElement (const char* name, const char* const* attributes) = 0;
    virtual bool endElement() = 0;
    /** Text between tags, in one or more pieces. */
    virtual bool text (const char* utf8, size_t numBytes) = 0;
};

/** Reads the file, when it is a regular file of at most maximumBytes bytes, as a tree. */
Reading readFile (const juce::File& file, juce::int64 maximumBytes);

/** Reads XML held in a text, for instance an attribute value that is itself XML, as a tree. */
Reading readText (const juce::String& text, juce::int64 maximumBytes);

/** Reads the file as readFile does, but hands its elements to the handler as they are
    read instead of making a tree: the reading's root stays empty. */
Reading streamFile (const juce::File& file, juce::int64 maximumBytes, ElementHandler& handler);

/** An attribute read as an int: the decimal number at the start of its text (leading
    white space and a sign allowed, 0 when there is none), held to the range of int.
    The default when the attribute is absent. */
int intAttribute (const juce::XmlElement& element, juce::StringRef name, int valueWhenAbsent);
} // namespace SafeXml
