#include "core/SafeXml.h"

#include "core/LeadingNumber.h"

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

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** The characters that JUCE's own parser takes into a name; whether the name is valid
    is checked once it is read. */
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == ':' || c == '.' || (unsigned char) c >= 0x80;
}

void appendUtf8 (std::string& out, juce::juce_wchar c)
{
    char bytes[8] {};
    const auto length = juce::CharPointer_UTF8 (bytes).getBytesRequiredFor (c);
    juce::CharPointer_UTF8 (bytes).write (c);
    out.append (bytes, length);
}

/** Parses a document from UTF-8 bytes in one pass, building JUCE's element tree
    without recursion. Every failure ends the parse with a problem text. */
class Parser
{
public:
    Parser (const char* begin, const char* endOfText)
        : p (begin), end (endOfText), nodeBound (juce::jmax (minimumNodeBound, (juce::int64) (endOfText - begin) / minimumBytesPerNode))
    {
    }

    Reading parse()
    {
        if (end - p >= 3 && std::memcmp (p, "\xEF\xBB\xBF", 3) == 0)
            p += 3;

        auto root = skipPrologAndReadDocument();

        if (! problem.isEmpty())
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
        std::string_view name;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    //==============================================================================
    bool fail (Verdict kind, const juce::String& why)
    {
        if (problem.isEmpty())
        {
            verdict = kind;
            problem = why;
        }

        return false;
    }

    bool malformed (const juce::String& why) { return fail (Verdict::malformed, why); }
    bool refuse (const juce::String& why) { return fail (Verdict::refused, why); }

    bool startsWith (const char* text) const noexcept
    {
        const auto length = std::strlen (text);
        return (size_t) (end - p) >= length && std::memcmp (p, text, length) == 0;
    }

    void skipSpace() noexcept
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    /** Moves past the next occurrence of the marker; false when there is none. */
    bool skipPast (std::string_view marker)
    {
        const auto rest = std::string_view (p, (size_t) (end - p));
        const auto found = rest.find (marker);

        if (found == std::string_view::npos)
            return false;

        p += found + marker.size();
        return true;
    }

    enum class Skipped
    {
        nothing,
        skipped,
        failed
    };

    /** Comments and processing instructions carry nothing that the program reads. */
    Skipped skipCommentOrInstruction()
    {
        const auto skip = [this] (std::string_view marker, const char* problemWhenUnterminated)
        { return skipPast (marker) ? Skipped::skipped : (malformed (problemWhenUnterminated), Skipped::failed); };

        if (startsWith ("<!--"))
            return skip ("-->", "has an unterminated comment");

        if (startsWith ("<?"))
            return skip ("?>", "has an unterminated processing instruction");

        return Skipped::nothing;
    }

    bool countNode()
    {
        return ++nodes <= nodeBound || refuse ("holds more than " + juce::String (nodeBound) + " elements, attributes and texts");
    }

    //==============================================================================
    std::unique_ptr<juce::XmlElement> skipPrologAndReadDocument()
    {
        for (;;)
        {
            skipSpace();

            if (p == end)
            {
                malformed ("holds no element");
                return {};
            }

            if (const auto skipped = skipCommentOrInstruction(); skipped != Skipped::nothing)
            {
                if (skipped == Skipped::failed)
                    return {};
            }
            else if (startsWith ("<!DOCTYPE"))
            {
                if (! skipDocumentType())
                    return {};
            }
            else if (*p == '<')
            {
                return readElementTree();
            }
            else
            {
                malformed ("does not start with an element");
                return {};
            }
        }
    }

    /** A document type is read past, never loaded. One with declarations of its own is
        refused: an entity could name another file or expand without end, and JUCE's
        parser, which reads the settings after this check, would end such a document type
        elsewhere than this one does. */
    bool skipDocumentType()
    {
        for (p += 9; p < end; ++p)
        {
            if (*p == '[' || *p == '<')
                return refuse ("declares entities or other things of its own in its document type");

            if (*p == '>')
            {
                ++p;
                return true;
            }
        }

        return malformed ("has an unterminated document type");
    }

    //==============================================================================
    std::unique_ptr<juce::XmlElement> readElementTree()
    {
        std::vector<OpenElement> open;

        for (;;)
        {
            if (p == end)
            {
                malformed ("ends inside an element");
                return {};
            }

            std::unique_ptr<juce::XmlElement> finished;

            if (startsWith ("</"))
            {
                if (open.empty() || ! readEndTag (open.back().name))
                {
                    malformed ("has an end tag that does not match its start tag");
                    return {};
                }

                finished = closeElement (open.back());
                open.pop_back();
            }
            else if (const auto skipped = skipCommentOrInstruction(); skipped != Skipped::nothing)
            {
                if (skipped == Skipped::failed)
                    return {};

                continue;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! readCharacterData (open))
                    return {};

                continue;
            }
            else if (*p == '<')
            {
                if ((int) open.size() >= maximumDepth)
                {
                    refuse ("is nested deeper than " + juce::String (maximumDepth) + " levels");
                    return {};
                }

                OpenElement element;
                bool isEmptyElement = false;

                if (! readStartTag (element, isEmptyElement))
                    return {};

                if (! isEmptyElement)
                {
                    open.push_back (std::move (element));
                    continue;
                }

                finished = std::move (element.element);
            }
            else
            {
                if (open.empty())
                {
                    malformed ("has text outside its document element");
                    return {};
                }

                if (! readText (open.back()))
                    return {};

                continue;
            }

            if (open.empty())
                return finished;

            open.back().children.push_back (std::move (finished));
        }
    }

    /** Hands an element its children, in document order, in time linear in their number. */
    static std::unique_ptr<juce::XmlElement> closeElement (OpenElement& element)
    {
        for (auto child = element.children.rbegin(); child != element.children.rend(); ++child)
            element.element->prependChildElement (child->release());

        return std::move (element.element);
    }

    //==============================================================================
    bool readName (std::string_view& name)
    {
        const auto* start = p;

        while (p < end && isNameChar (*p))
            ++p;

        if (p == start)
            return malformed ("has a name missing");

        name = std::string_view (start, (size_t) (p - start));

        if (! names.insert (name).second)
            return true;

        if ((int) names.size() > maximumDistinctNames)
            return refuse ("uses more than " + juce::String (maximumDistinctNames) + " different names");

        return juce::XmlElement::isValidXmlName (toString (name)) || malformed ("has a name that is not valid");
    }

    static juce::String toString (std::string_view text)
    {
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    bool readStartTag (OpenElement& element, bool& isEmptyElement)
    {
        ++p;

        if (! readName (element.name) || ! countNode())
            return false;

        element.element = std::make_unique<juce::XmlElement> (toString (element.name));
        std::vector<std::string_view> attributeNames;

        for (;;)
        {
            skipSpace();

            if (p == end)
                return malformed ("ends inside a start tag");

            if (*p == '>')
            {
                ++p;
                return true;
            }

            if (startsWith ("/>"))
            {
                p += 2;
                isEmptyElement = true;
                return true;
            }

            std::string_view name;

            if (! readName (name))
                return false;

            for (const auto& earlier : attributeNames)
                if (earlier == name)
                    return malformed ("repeats an attribute");

            attributeNames.push_back (name);

            if ((int) attributeNames.size() > maximumAttributesPerElement)
                return refuse ("has an element with more than " + juce::String (maximumAttributesPerElement) + " attributes");

            skipSpace();

            if (p == end || *p != '=')
                return malformed ("has an attribute without a value");

            ++p;
            skipSpace();

            if (p == end || (*p != '"' && *p != '\''))
                return malformed ("has an attribute value without quotes");

            const auto quote = *p++;
            std::string value;

            while (p < end && *p != quote)
            {
                if (*p == '<')
                    return malformed ("has a '<' inside an attribute value");

                if (*p == '&')
                {
                    if (! readReference (value))
                        return false;
                }
                else
                {
                    value += *p++;
                }
            }

            if (p == end)
                return malformed ("has an unterminated attribute value");

            ++p;

            if (! countNode())
                return false;

            element.element->setAttribute (toString (name), toString (value));
        }
    }

    bool readEndTag (std::string_view expectedName)
    {
        p += 2;
        const auto* start = p;

        while (p < end && isNameChar (*p))
            ++p;

        const auto name = std::string_view (start, (size_t) (p - start));
        skipSpace();

        if (p == end || *p != '>' || name != expectedName)
            return false;

        ++p;
        return true;
    }

    /** Text between elements; as JUCE's parser does, a line end "\r\n" becomes "\n" and a
        text of white space alone is left out. */
    bool readText (OpenElement& parent)
    {
        std::string text;
        bool hasContent = false;

        while (p < end && *p != '<')
        {
            if (*p == '&')
            {
                if (! readReference (text))
                    return false;

                hasContent = true;
                continue;
            }

            const auto c = *p++;

            if (c == '\r')
            {
                if (p == end || *p != '\n')
                    text += '\n';

                continue;
            }

            hasContent = hasContent || ! isSpace (c);
            text += c;
        }

        if (hasContent)
            return addText (parent, text);

        return true;
    }

    bool readCharacterData (std::vector<OpenElement>& open)
    {
        if (open.empty())
            return malformed ("has character data outside its document element");

        p += 9;
        const auto* start = p;

        if (! skipPast ("]]>"))
            return malformed ("has unterminated character data");

        return addText (open.back(), std::string (start, (size_t) (p - 3 - start)));
    }

    bool addText (OpenElement& parent, const std::string& text)
    {
        if (! countNode())
            return false;

        parent.children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (toString (text))));
        return true;
    }

    /** Only the five predefined entities and character references are known: any other
        reference would need a definition from a document type, which is never loaded. */
    bool readReference (std::string& out)
    {
        constexpr size_t longestReference = 12;
        const auto rest = std::string_view (p + 1, (size_t) juce::jmin ((std::ptrdiff_t) longestReference, end - p - 1));
        const auto semicolon = rest.find (';');

        if (semicolon == std::string_view::npos || semicolon == 0)
            return malformed ("has an '&' that starts no reference");

        const auto name = juce::String::fromUTF8 (rest.data(), (int) semicolon);
        p += semicolon + 2;

        const std::pair<const char*, char> predefined[] = { { "amp", '&' }, { "quot", '"' }, { "apos", '\'' }, { "lt", '<' }, { "gt", '>' } };

        for (const auto& [entity, character] : predefined)
        {
            if (name.equalsIgnoreCase (entity))
            {
                out += character;
                return true;
            }
        }

        if (! name.startsWithChar ('#'))
            return refuse ("refers to an entity of its own, \"" + name + "\"");

        const auto isHex = name[1] == 'x' || name[1] == 'X';
        const auto digits = name.substring (isHex ? 2 : 1);

        if (digits.isEmpty() || ! digits.containsOnly (isHex ? "0123456789abcdefABCDEF" : "0123456789"))
            return malformed ("has a character reference that is no number");

        const auto code = isHex ? digits.getHexValue64() : digits.getLargeIntValue();

        if (code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return malformed ("refers to a character that does not exist");

        appendUtf8 (out, (juce::juce_wchar) code);
        return true;
    }

    //==============================================================================
    const char* p;
    const char* const end;
    Verdict verdict = Verdict::parsed;
    juce::String problem;
    std::unordered_set<std::string_view> names;
    const juce::int64 nodeBound;
    juce::int64 nodes = 0;
};

Reading parseBytes (const char* data, size_t size)
{
    if (std::memchr (data, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString (data, (int) size))
        return unreadable (Verdict::malformed, "is not UTF-8 text");

    return Parser (data, data + size).parse();
}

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

    return parseBytes (static_cast<const char*> (contents.getData()), contents.getSize());
}

Reading readText (const juce::String& text, juce::int64 maximumBytes)
{
    const auto size = text.getNumBytesAsUTF8();

    if (size == 0)
        return {};

    if ((juce::int64) size > maximumBytes)
        return unreadable (Verdict::refused, describeSizeBound (maximumBytes));

    return parseBytes (text.toRawUTF8(), size);
}

int intAttribute (const juce::XmlElement& element, juce::StringRef name, int valueWhenAbsent)
{
    return element.hasAttribute (name) ? readLeadingInt (element.getStringAttribute (name)) : valueWhenAbsent;
}
} // namespace SafeXml
