#include "core/SafeXml.h"

#include "core/ForbiddenReferenceMender.h"
#include "core/LeadingNumber.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeXml
{
namespace
{
Reading unreadable (Verdict verdict, const juce::String& problem)
{
    Reading reading;
    reading.verdict = verdict;
    reading.problem = problem;
    return reading;
}

/** Hands expat's events to an element handler, piece by piece of the text, and stops at
    the first thing that no file of ours holds. */
class Parser
{
public:
    /** Without an encoding, expat finds it from a byte-order mark or the declaration. */
    Parser (const char* encoding, ElementHandler& handlerToUse)
        : parser (XML_ParserCreate (encoding)), handler (handlerToUse), mendsReferences (encoding != nullptr)
    {
        if (parser == nullptr)
        {
            fail (Verdict::malformed, "could not be parsed: out of memory");
            return;
        }

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartDoctypeDeclHandler (parser, startDocumentType);
        // Belt and braces: the document type is refused as it starts anyway.
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~Parser()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    /** Parses the next piece of the text; false once the reading has ended early. */
    bool parse (const char* piece, size_t size, bool isLastPiece)
    {
        if (hasEnded())
            return false;

        if (isFirstPiece)
        {
            isFirstPiece = false;
            // The mender reads UTF-8, where every byte below 128 is the character itself;
            // UTF-16 starts with a byte-order mark or, before "<", a zero byte.
            mendsReferences = mendsReferences || ! (size >= 2 && (std::memcmp (piece, "\xfe\xff", 2) == 0 || std::memcmp (piece, "\xff\xfe", 2) == 0 || piece[0] == 0 || piece[1] == 0));
        }

        if (mendsReferences)
        {
            mended.clear();
            mender.mend (piece, size, isLastPiece, mended);
            piece = mended.data();
            size = mended.size();
        }

        // In pieces, so that no length passes the range of expat's int.
        constexpr size_t largestPiece = size_t { 1 } << 24;
        size_t done = 0;

        do
        {
            const auto length = std::min (largestPiece, size - done);
            done += length;

            if (XML_Parse (parser, piece + done - length, (int) length, isLastPiece && done == size) != XML_STATUS_OK)
            {
                describeParserError();
                return false;
            }
        } while (done < size);

        return ! hasEnded();
    }

    Reading finish() const
    {
        if (hasEnded())
            return unreadable (verdict, problem);

        Reading reading;
        reading.verdict = Verdict::parsed;
        return reading;
    }

private:
    static Parser& of (void* userData) { return *static_cast<Parser*> (userData); }

    bool hasEnded() const noexcept { return verdict != Verdict::parsed; }

    void fail (Verdict kind, const juce::String& why)
    {
        if (hasEnded())
            return;

        verdict = kind;
        problem = why;

        if (parser != nullptr)
            XML_StopParser (parser, XML_FALSE);
    }

    void refuse (const juce::String& why) { fail (Verdict::refused, why); }

    void handlerEnded (bool goOn)
    {
        if (! goOn)
            fail (Verdict::stopped, {});
    }

    void describeParserError()
    {
        if (hasEnded())
            return;

        const auto code = XML_GetErrorCode (parser);
        const auto where = " (line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser)) + ", column "
                           + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser)) + ")";

        // Without a document type, no entity but the predefined ones exists.
        if (code == XML_ERROR_UNDEFINED_ENTITY)
            refuse ("refers to an entity of its own" + where);
        else
            fail (Verdict::malformed, "is not well-formed XML: " + juce::String (XML_ErrorString (code)) + where);
    }

    bool checkName (const char* name)
    {
        if (names.insert (name).second && (int) names.size() > maximumDistinctNames)
            refuse ("uses more than " + juce::String (maximumDistinctNames) + " different names");

        return ! hasEnded();
    }

    //==============================================================================
    static void XMLCALL startDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        // A document type could declare entities that name other files or expand without
        // end, and JUCE's reader of the settings, which reads them after this check, would
        // follow one from outside.
        of (userData).refuse ("has a document type, which could declare entities and which no file of ours has");
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& reader = of (userData);

        if (reader.hasEnded())
            return;

        if (++reader.depth > maximumDepth)
        {
            reader.refuse ("is nested deeper than " + juce::String (maximumDepth) + " levels");
            return;
        }

        if (! reader.checkName (name))
            return;

        int count = 0;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (++count > maximumAttributesPerElement)
            {
                reader.refuse ("has an element with more than " + juce::String (maximumAttributesPerElement) + " attributes");
                return;
            }

            if (! reader.checkName (attribute[0]))
                return;
        }

        reader.handlerEnded (reader.handler.startElement (name, attributes));
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& reader = of (userData);

        if (reader.hasEnded())
            return;

        --reader.depth;
        reader.handlerEnded (reader.handler.endElement());
    }

    static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
    {
        auto& reader = of (userData);

        if (! reader.hasEnded())
            reader.handlerEnded (reader.handler.text (text, (size_t) length));
    }

    //==============================================================================
    XML_Parser parser;
    ElementHandler& handler;
    bool isFirstPiece = true;
    bool mendsReferences;
    ForbiddenReferenceMender mender;
    std::string mended;
    int depth = 0;
    std::unordered_set<std::string> names;
    Verdict verdict = Verdict::parsed;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (Parser)
};

/** Builds JUCE's element tree from the elements as they are read, held to a number of
    nodes that grows with the size of the text. */
class TreeBuilder final : public ElementHandler
{
public:
    /** The bound grows with the size of the text, once it is known. */
    void setTextBytes (juce::int64 textBytes) { nodeBound = juce::jmax (minimumNodeBound, textBytes / minimumBytesPerNode); }

    bool startElement (const char* name, const char* const* attributes) override
    {
        if (! addPendingText() || ! countNode())
            return false;

        OpenElement element { std::make_unique<juce::XmlElement> (juce::String (juce::CharPointer_UTF8 (name))), {} };

        for (auto* const* attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (! countNode())
                return false;

            element.element->setAttribute (juce::String (juce::CharPointer_UTF8 (attribute[0])), juce::String (juce::CharPointer_UTF8 (attribute[1])));
        }

        open.push_back (std::move (element));
        return true;
    }

    /** Hands the element its children, in document order, in time linear in their number. */
    bool endElement() override
    {
        if (! addPendingText())
            return false;

        auto& element = open.back();

        for (auto child = element.children.rbegin(); child != element.children.rend(); ++child)
            element.element->prependChildElement (child->release());

        auto finished = std::move (element.element);
        open.pop_back();

        if (open.empty())
            root = std::move (finished);
        else
            open.back().children.push_back (std::move (finished));

        return true;
    }

    bool text (const char* utf8, size_t numBytes) override
    {
        pendingText.append (utf8, numBytes);
        return true;
    }

    /** The tree, or why the text was refused, once the parser's reading has ended. */
    Reading finish (Reading reading)
    {
        if (reading.verdict == Verdict::stopped && problem.isNotEmpty())
            return unreadable (Verdict::refused, problem);

        if (reading.verdict == Verdict::parsed)
            reading.root = std::move (root);

        return reading;
    }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    bool countNode()
    {
        if (++nodes <= nodeBound)
            return true;

        problem = "holds more than " + juce::String (nodeBound) + " elements, attributes and texts";
        return false;
    }

    /** The text read since the last tag; as JUCE's reader does, a text of white space alone
        is left out (expat has already made every line end a "\n"). */
    bool addPendingText()
    {
        const auto hasContent = pendingText.find_first_not_of (" \t\r\n") != std::string::npos;

        if (hasContent && ! open.empty())
        {
            if (! countNode())
                return false;

            open.back().children.emplace_back (juce::XmlElement::createTextElement (juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size())));
        }

        pendingText.clear();
        return true;
    }

    juce::int64 nodeBound = minimumNodeBound;
    juce::int64 nodes = 0;
    std::vector<OpenElement> open;
    std::unique_ptr<juce::XmlElement> root;
    std::string pendingText;
    juce::String problem;
};

juce::String describeSizeBound (juce::int64 maximumBytes)
{
    return "is larger than " + juce::String (maximumBytes) + " bytes";
}

class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int fd) : descriptor (fd) {}
    ~ScopedDescriptor() { ::close (descriptor); }

    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};

/** Reads a regular file piece by piece into the parser. Opening without blocking means
    that a FIFO or a device in the file's place is refused rather than waited on. A tree
    is told the file's size before its first element. */
Reading parseRegularFile (const juce::File& file, juce::int64 maximumBytes, ElementHandler& handler, TreeBuilder* tree)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return errno == ENOENT ? Reading() : unreadable (Verdict::malformed, "cannot be opened: " + juce::String (std::strerror (errno)));

    const ScopedDescriptor opened (fd);

    struct stat status
    {
    };

    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode))
        return unreadable (Verdict::refused, "is not a regular file");

    if (status.st_size > maximumBytes)
        return unreadable (Verdict::refused, describeSizeBound (maximumBytes));

    if (tree != nullptr)
        tree->setTextBytes (status.st_size);

    Parser parser (nullptr, handler);
    std::vector<char> piece (size_t { 1 } << 16);
    juce::int64 total = 0;

    for (;;)
    {
        const auto got = ::read (fd, piece.data(), piece.size());

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return unreadable (Verdict::malformed, "cannot be read: " + juce::String (std::strerror (errno)));

        // A file that grows while it is read is followed up to the bound.
        total += got;

        if (total > maximumBytes)
            return unreadable (Verdict::refused, describeSizeBound (maximumBytes));

        if (total == 0)
            return {};

        if (! parser.parse (piece.data(), (size_t) got, got == 0) || got == 0)
            return parser.finish();
    }
}
} // namespace

Reading streamFile (const juce::File& file, juce::int64 maximumBytes, ElementHandler& handler)
{
    return parseRegularFile (file, maximumBytes, handler, nullptr);
}

Reading readFile (const juce::File& file, juce::int64 maximumBytes)
{
    TreeBuilder builder;
    return builder.finish (parseRegularFile (file, maximumBytes, builder, &builder));
}

Reading readText (const juce::String& text, juce::int64 maximumBytes)
{
    const auto size = text.getNumBytesAsUTF8();

    if (size == 0)
        return {};

    if ((juce::int64) size > maximumBytes)
        return unreadable (Verdict::refused, describeSizeBound (maximumBytes));

    TreeBuilder builder;
    builder.setTextBytes ((juce::int64) size);
    // A juce::String is UTF-8 whatever its declaration says.
    Parser parser ("UTF-8", builder);
    parser.parse (text.toRawUTF8(), size, true);
    return builder.finish (parser.finish());
}

int intAttribute (const juce::XmlElement& element, juce::StringRef name, int valueWhenAbsent)
{
    return element.hasAttribute (name) ? readLeadingInt (element.getStringAttribute (name)) : valueWhenAbsent;
}
} // namespace SafeXml
