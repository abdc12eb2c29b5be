#include "core/SafeXml.h"

#include "core/LeadingNumber.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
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

/** Builds JUCE's element tree from expat's callbacks, checking the bounds as it goes and
    stopping the parser at the first thing that no file of ours holds. */
class TreeBuilder
{
public:
    /** Without an encoding, expat finds it from a byte-order mark or the declaration. */
    explicit TreeBuilder (const char* encoding) : parser (XML_ParserCreate (encoding))
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartDoctypeDeclHandler (parser, startDocumentType);
        XML_SetEntityDeclHandler (parser, entityDeclaration);
        XML_SetSkippedEntityHandler (parser, skippedEntity);
        // Neither a document type nor an entity from outside the text is ever opened.
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~TreeBuilder() { XML_ParserFree (parser); }

    Reading parse (const char* data, size_t size)
    {
        input = data;
        nodeBound = juce::jmax (minimumNodeBound, (juce::int64) size / minimumBytesPerNode);

        if (parser == nullptr)
            return unreadable (Verdict::malformed, "could not be parsed: out of memory");

        // In pieces, so that no length passes the range of expat's int.
        constexpr size_t pieceBytes = size_t { 1 } << 24;

        for (size_t done = 0; done < size; done += pieceBytes)
        {
            const auto piece = std::min (pieceBytes, size - done);

            if (XML_Parse (parser, data + done, (int) piece, done + piece == size) != XML_STATUS_OK)
            {
                if (problem.isEmpty())
                    describeParserError();

                break;
            }
        }

        if (problem.isNotEmpty())
            return unreadable (verdict, problem);

        Reading reading;
        reading.verdict = Verdict::parsed;
        reading.root = std::move (root);
        return reading;
    }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    bool fail (Verdict kind, const juce::String& why)
    {
        if (problem.isEmpty())
        {
            verdict = kind;
            problem = why;
            XML_StopParser (parser, XML_FALSE);
        }

        return false;
    }

    bool refuse (const juce::String& why) { return fail (Verdict::refused, why); }
    bool stopped() const noexcept { return problem.isNotEmpty(); }

    void describeParserError()
    {
        const auto code = XML_GetErrorCode (parser);
        const auto where = " (line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser)) + ", column "
                           + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser)) + ")";

        // Only a document type could define it, and none is ever loaded.
        if (code == XML_ERROR_UNDEFINED_ENTITY)
            fail (Verdict::refused, "refers to an entity of its own" + where);
        else
            fail (Verdict::malformed, "is not well-formed XML: " + juce::String (XML_ErrorString (code)) + where);
    }

    bool countNode()
    {
        return ++nodes <= nodeBound || refuse ("holds more than " + juce::String (nodeBound) + " elements, attributes and texts");
    }

    bool checkName (const char* name)
    {
        if (! names.insert (name).second)
            return true;

        if ((int) names.size() > maximumDistinctNames)
            return refuse ("uses more than " + juce::String (maximumDistinctNames) + " different names");

        return juce::XmlElement::isValidXmlName (juce::CharPointer_UTF8 (name)) || fail (Verdict::malformed, "has a name that is not valid");
    }

    //==============================================================================
    static void XMLCALL startDocumentType (void* userData, const XML_Char*, const XML_Char* systemId, const XML_Char* publicId, int hasInternalSubset)
    {
        // An entity could name another file or expand without end, and JUCE's reader of the
        // settings, which reads them after this check, would follow it.
        if (hasInternalSubset != 0)
            of (userData).refuse ("declares entities or other things of its own in its document type");

        of (userData).hasExternalSubset = systemId != nullptr || publicId != nullptr;
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse ("declares entities of its own");
    }

    static void XMLCALL skippedEntity (void* userData, const XML_Char* name, int)
    {
        of (userData).refuse ("refers to an entity of its own, \"" + juce::String (juce::CharPointer_UTF8 (name)) + "\"");
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& builder = of (userData);

        if (! builder.stopped())
            builder.openElement (name, attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& builder = of (userData);

        if (! builder.stopped())
            builder.closeElement();
    }

    static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
    {
        auto& builder = of (userData);

        if (! builder.stopped())
            builder.text.append (text, (size_t) length);
    }

    //==============================================================================
    void openElement (const char* name, const char** attributes)
    {
        if ((int) open.size() >= maximumDepth)
        {
            refuse ("is nested deeper than " + juce::String (maximumDepth) + " levels");
            return;
        }

        if (! addPendingText() || ! checkName (name) || ! countNode())
            return;

        if (hasExternalSubset && ! checkStartTagReferences())
            return;

        OpenElement element { std::make_unique<juce::XmlElement> (juce::String (juce::CharPointer_UTF8 (name))), {} };
        int count = 0;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            if (++count > maximumAttributesPerElement)
            {
                refuse ("has an element with more than " + juce::String (maximumAttributesPerElement) + " attributes");
                return;
            }

            if (! checkName (attribute[0]) || ! countNode())
                return;

            element.element->setAttribute (juce::String (juce::CharPointer_UTF8 (attribute[0])), juce::String (juce::CharPointer_UTF8 (attribute[1])));
        }

        open.push_back (std::move (element));
    }

    /** With a document type from outside, which is never read, expat leaves out a
        reference to an entity it might define from an attribute value without a word; the
        start tag's own text is looked at instead. */
    bool checkStartTagReferences()
    {
        const auto* tag = input + XML_GetCurrentByteIndex (parser);
        const auto length = (size_t) XML_GetCurrentByteCount (parser);

        // The tag starts with '<': in UTF-16, one of its two bytes is zero.
        const size_t step = length >= 2 && (tag[0] == 0 || tag[1] == 0) ? 2 : 1;
        const size_t first = step == 2 && tag[0] == 0 ? 1 : 0;
        std::string tagText;

        for (auto i = first; i < length; i += step)
            tagText += tag[i];

        for (auto ampersand = tagText.find ('&'); ampersand != std::string::npos; ampersand = tagText.find ('&', ampersand + 1))
        {
            const auto reference = std::string_view (tagText).substr (ampersand + 1);

            if (reference.rfind ('#', 0) != 0 && reference.rfind ("amp;", 0) != 0 && reference.rfind ("lt;", 0) != 0
                && reference.rfind ("gt;", 0) != 0 && reference.rfind ("quot;", 0) != 0 && reference.rfind ("apos;", 0) != 0)
                return refuse ("refers to an entity of its own, which only its document type could define");
        }

        return true;
    }

    /** Hands the element its children, in document order, in time linear in their number. */
    void closeElement()
    {
        if (! addPendingText())
            return;

        auto& element = open.back();

        for (auto child = element.children.rbegin(); child != element.children.rend(); ++child)
            element.element->prependChildElement (child->release());

        auto finished = std::move (element.element);
        open.pop_back();

        if (open.empty())
            root = std::move (finished);
        else
            open.back().children.push_back (std::move (finished));
    }

    /** The text read since the last tag; as JUCE's reader does, a text of white space alone
        is left out (expat has already made every line end a "\n"). */
    bool addPendingText()
    {
        const auto hasContent = text.find_first_not_of (" \t\r\n") != std::string::npos;

        if (hasContent && ! open.empty())
        {
            if (! countNode())
                return false;

            open.back().children.emplace_back (juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int) text.size())));
        }

        text.clear();
        return true;
    }

    //==============================================================================
    XML_Parser parser;
    const char* input = nullptr;
    bool hasExternalSubset = false;
    std::vector<OpenElement> open;
    std::unique_ptr<juce::XmlElement> root;
    std::string text;
    std::unordered_set<std::string> names;
    juce::int64 nodeBound = minimumNodeBound;
    juce::int64 nodes = 0;
    Verdict verdict = Verdict::parsed;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (TreeBuilder)
};

juce::String describeSizeBound (juce::int64 maximumBytes)
{
    return "is larger than " + juce::String (maximumBytes) + " bytes";
}

/** Reads a regular file whole; opening without blocking means that a FIFO or a device
    in the file's place is refused rather than waited on. */
Reading readRegularFile (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& contents)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (descriptor < 0)
        return errno == ENOENT ? Reading() : unreadable (Verdict::malformed, "cannot be opened: " + juce::String (std::strerror (errno)));

    struct stat status
    {
    };
    Reading reading;

    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        reading = unreadable (Verdict::refused, "is not a regular file");
    else if (status.st_size > maximumBytes)
        reading = unreadable (Verdict::refused, describeSizeBound (maximumBytes));
    else
    {
        // Room for what the file holds now and a byte more: a file that grows while it is
        // read is followed up to the bound, one beyond it is refused.
        contents.setSize ((size_t) status.st_size + 1);
        size_t total = 0;

        for (;;)
        {
            if (total == contents.getSize())
            {
                if ((juce::int64) total > maximumBytes)
                    break;

                contents.setSize ((size_t) juce::jmin ((juce::int64) total * 2, maximumBytes) + 1);
            }

            const auto got = ::read (descriptor, static_cast<char*> (contents.getData()) + total, contents.getSize() - total);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
            {
                reading = unreadable (Verdict::malformed, "cannot be read: " + juce::String (std::strerror (errno)));
                break;
            }

            if (got == 0)
                break;

            total += (size_t) got;
        }

        if ((juce::int64) total > maximumBytes)
            reading = unreadable (Verdict::refused, describeSizeBound (maximumBytes));

        contents.setSize (total);
    }

    ::close (descriptor);
    return reading;
}
} // namespace

Reading readFile (const juce::File& file, juce::int64 maximumBytes)
{
    juce::MemoryBlock contents;
    auto reading = readRegularFile (file, maximumBytes, contents);

    if (reading.isUnreadable() || contents.isEmpty())
        return reading;

    return TreeBuilder (nullptr).parse (static_cast<const char*> (contents.getData()), contents.getSize());
}

Reading readText (const juce::String& text, juce::int64 maximumBytes)
{
    const auto size = text.getNumBytesAsUTF8();

    if (size == 0)
        return {};

    if ((juce::int64) size > maximumBytes)
        return unreadable (Verdict::refused, describeSizeBound (maximumBytes));

    // A juce::String is UTF-8 whatever its declaration says.
    return TreeBuilder ("UTF-8").parse (text.toRawUTF8(), size);
}

int intAttribute (const juce::XmlElement& element, juce::StringRef name, int valueWhenAbsent)
{
    return element.hasAttribute (name) ? readLeadingInt (element.getStringAttribute (name)) : valueWhenAbsent;
}
} // namespace SafeXml
