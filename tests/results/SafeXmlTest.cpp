/*
 * Tests the bounded XML reader on texts and files. Each reading carries a verdict (empty, parsed,
 * malformed, refused or stopped), a root element only when parsed, and a problem text exactly when
 * unreadable. The table test gives readText one case at a time with a bound far above any case's
 * length, so the content alone decides the verdict. Other tests compare the reader with JUCE's own
 * writer and parser and check how it decodes entities, character references and line ends. They
 * also cover refusal of document types, UTF-16 in both byte orders, the kinds of file readFile
 * accepts, and how integer attributes are clamped.
 */
#include "core/SafeXml.h"
#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

#include <sys/stat.h>

namespace
{
using SafeXml::Verdict;

// Opens depth elements and then closes them, so nested (2) is "<a><a></a></a>", two levels deep.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// what names the case in failure messages; expected is the verdict readText must give for text.
struct TextCase
{
    const char* what;
    juce::String text;
    Verdict expected;
};

// Turns a verdict into a word, so that EXPECT_STREQ prints both verdicts legibly when they differ.
const char* describe (Verdict verdict)
{
    switch (verdict)
    {
        case Verdict::empty:
            return "empty";
        case Verdict::parsed:
            return "parsed";
        case Verdict::malformed:
            return "malformed";
        case Verdict::refused:
            return "refused";
        case Verdict::stopped:
            return "stopped";
    }

    // Reached only by a value outside the five named verdicts, such as an integer cast to Verdict.
    return "?";
}
} // namespace

TEST (SafeXml, JudgesEachTextBeforeUsingAnyOfIt)
{
    // 64 levels parse and 65 are refused, so the depth bound lies between them; likewise 128
    // attributes pass and 129 do not. The "1025 names" case has 1024 distinct children plus the
    // root a. Any document type is refused, even one with an empty or comment-only subset.
    // Structural faults such as a bare ampersand or text after the root are malformed instead. An
    // undeclared or capitalised entity is refused rather than malformed.
    const TextCase cases[] = {
        { "nothing", "", Verdict::empty },
        { "an archive of ours", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n  <ROWS/>\r\n</Log_Table_Data_Archive>\r\n", Verdict::parsed },
        { "64 levels", nested (64), Verdict::parsed },
        { "65 levels", nested (65), Verdict::refused },
        { "30000 levels, never closed", juce::String::repeatedString ("<a>", 30000), Verdict::refused },
        { "an entity declaration", "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a v=\"&e;\"/>", Verdict::refused },
        { "a parameter entity", "<!DOCTYPE a [<!ENTITY % p SYSTEM \"/etc/hostname\"> %p;]><a/>", Verdict::refused },
        { "an internal subset without entities", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", Verdict::refused },
        { "an external document type, never opened", "<!DOCTYPE a SYSTEM \"/dev/zero\"><a/>", Verdict::refused },
        { "a reference to an undeclared entity", "<!DOCTYPE a SYSTEM \"/dev/zero\"><a v=\"&z;\"/>", Verdict::refused },
        { "an undeclared entity in text", "<a>&passwd;</a>", Verdict::refused },
        { "128 attributes", "<a " + []
                                { juce::String s; for (int i = 0; i < 128; ++i) s << "n" << i << "=\"\" "; return s; }()
                                + "/>",
          Verdict::parsed },
        { "129 attributes", "<a " + []
                                { juce::String s; for (int i = 0; i < 129; ++i) s << "n" << i << "=\"\" "; return s; }()
                                + "/>",
          Verdict::refused },
        { "1025 names", "<a>" + []
                            { juce::String s; for (int i = 0; i < 1024; ++i) s << "<n" << i << "/>"; return s; }()
                            + "</a>",
          Verdict::refused },
        { "an unclosed element", "<a><b></a>", Verdict::malformed },
        { "a mismatched end tag", "<a></b>", Verdict::malformed },
        { "a '<' in an attribute", "<a v=\"<\"/>", Verdict::malformed },
        { "a repeated attribute", "<a v=\"1\" v=\"2\"/>", Verdict::malformed },
        { "a bare ampersand", "<a v=\"fish & chips\"/>", Verdict::malformed },
        { "a reference to character 0, mended as every forbidden one", "<a v=\"&#0;\"/>", Verdict::parsed },
        { "a name that is not valid", "<1a/>", Verdict::malformed },
        { "text that is not XML", "Date/Time, Type, Device", Verdict::malformed },
        { "text after the document element", "<a/>tail", Verdict::malformed },
        { "a second document element", "<a/><b/>", Verdict::malformed },
        { "two documents joined", "<?xml version=\"1.0\"?><a><r/></a>\r\n<?xml version=\"1.0\"?><a><r/></a>", Verdict::malformed },
        { "\"]]>\" in text", "<a>x]]>y</a>", Verdict::malformed },
        { "a control character in text", "<a>\x01</a>", Verdict::malformed },
        { "a control character in an attribute", "<a v=\"\x1b\"/>", Verdict::malformed },
        { "a predefined entity in capitals", "<a v=\"&GT;\"/>", Verdict::refused },
        { "an empty internal subset", "<!DOCTYPE a []><a/>", Verdict::refused },
        { "an internal subset of a comment", "<!DOCTYPE a [<!-- nothing -->]><a/>", Verdict::refused },
        { "character references with leading zeros", "<a v=\"&#000000000065;&#x0000042;\"/>", Verdict::parsed },
        { "white space and comments around the document", "\r\n<!-- before --><a/><!-- after -->\r\n", Verdict::parsed },
    };

    for (const auto& c : cases)
    {
        // The bound is 1024 * 1024, and even 30000 "<a>" is only 90000 characters, so no case is
        // refused for size.
        const auto reading = SafeXml::readText (c.text, 1024 * 1024);
        EXPECT_STREQ (describe (reading.verdict), describe (c.expected)) << c.what << ": " << reading.problem;
        // With any verdict but parsed, the reading must hold no tree, so a caller cannot use part
        // of a refused text.
        EXPECT_EQ (reading.root != nullptr, c.expected == Verdict::parsed) << c.what;
        // The problem text and isUnreadable must agree for every verdict, so a caller may rely on
        // either one.
        EXPECT_EQ (reading.problem.isNotEmpty(), reading.isUnreadable()) << c.what;
    }
}

TEST (SafeXml, ReadsWhatJucesWriterWritesAsJucesReaderDoes)
{
    // The attribute holds line breaks, quotes, an ampersand, angle brackets, an apostrophe and a
    // tab, each of which JUCE's writer must escape for the reader to undo.
    juce::XmlElement original ("ROOT");
    auto* child = original.createNewChildElement ("ROW");
    child->setAttribute ("notes", juce::String::fromUTF8 ("line\r\nbreak, \"quotes\" & <angles> 'apostrophes' \t tab \xc3\xa9"));
    child->setAttribute ("n", 42);
    original.createNewChildElement ("EMPTY");
    original.addTextElement ("text & more");

    const auto written = original.toString();
    const auto reading = SafeXml::readText (written, 1024 * 1024);
    ASSERT_NE (reading.root, nullptr) << reading.problem;

    const auto byJuce = juce::parseXML (written);
    ASSERT_NE (byJuce, nullptr);
    // With false, attribute order counts too. The reader must build the same tree as
    // juce::parseXML, not just the same values.
    EXPECT_TRUE (reading.root->isEquivalentTo (byJuce.get(), false));
    EXPECT_EQ (reading.root->getChildByName ("ROW")->getStringAttribute ("notes"), child->getStringAttribute ("notes"));
}

TEST (SafeXml, DecodesThePredefinedEntitiesAndCharacterReferences)
{
    // In text, the references &#13;&#10; stay as CR LF. A literal CR LF and a lone CR both become
    // LF, as XML line-end handling requires. CDATA content is taken as it stands.
    const auto reading = SafeXml::readText (juce::String::fromUTF8 ("\xEF\xBB\xBF<a v=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#xe9;\">x&#13;&#10;y\r\nz\rw<![CDATA[<&>]]></a>"), 1024);
    ASSERT_NE (reading.root, nullptr) << reading.problem;
    EXPECT_EQ (reading.root->getStringAttribute ("v"), juce::String::fromUTF8 ("<>&\"'AB\xc3\xa9"));
    EXPECT_EQ (reading.root->getAllSubText(), "x\r\ny\nz\nw<&>");
}

TEST (SafeXml, LeadingZerosOfACharacterReferenceChangeNothing)
{
    // 65 decimal and 0x42 read as A and B however many zeros come before their digits, in
    // attributes and in text alike.
    const auto reading = SafeXml::readText ("<a v=\"&#000000000065;&#x0000042;\">&#0000067;</a>", 1024);
    ASSERT_NE (reading.root, nullptr) << reading.problem;
    EXPECT_EQ (reading.root->getStringAttribute ("v"), "AB");
    EXPECT_EQ (reading.root->getAllSubText(), "C");
}

// No file of ours, and nothing JUCE writes, has a document type: each one is refused, so
// that nothing it names is ever opened and no entity it might declare is ever used.
TEST (SafeXml, RefusesEveryDocumentType)
{
    // A bare name, SYSTEM, PUBLIC, and SYSTEM followed by an undeclared entity in text or in an
    // attribute. For each, the problem must name the document type, so the refusal comes before
    // any entity is looked at.
    const char* documents[] = {
        "<!DOCTYPE a><a/>",
        "<!DOCTYPE a SYSTEM \"/dev/zero\"><a/>",
        "<!DOCTYPE a PUBLIC \"-//x//y\" \"http://example.invalid/x.dtd\"><a/>",
        // Read by JUCE after this check, the settings would load the external document
        // type to look for the entity.
        "<!DOCTYPE a SYSTEM \"x\"><a>&z;</a>",
        "<!DOCTYPE a SYSTEM \"x\"><a v=\"&z;\"/>",
    };

    for (const auto* document : documents)
    {
        const auto reading = SafeXml::readText (document, 1024);
        EXPECT_EQ (reading.verdict, Verdict::refused) << document;
        EXPECT_TRUE (reading.problem.contains ("document type")) << document << ": " << reading.problem;
    }
}

// The same document in UTF-8 and in UTF-16 gets the same verdict.
TEST (SafeXml, JudgesUtf16AsUtf8)
{
    ScratchFolder folder;
    // Each document is written once as UTF-16 and once as UTF-8 with its declaration renamed, so
    // the two files differ only in encoding.
    const char* documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a v=\"\xc4\xa6\"/>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE a SYSTEM \"x\"><a v=\"\xc4\xa6\"/>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a v=\"\xc4\xa6&z;\"/>",
    };

    for (const auto* document : documents)
    {
        juce::MemoryOutputStream utf16;
        // The byte-order mark goes first. writeShort writes little-endian, so readFile has to
        // learn the order from this mark.
        utf16.writeShort ((short) 0xfeff);

        // Each character of the string becomes one 16-bit unit, cast to short.
        for (auto c : juce::String::fromUTF8 (document))
            utf16.writeShort ((short) c);

        folder.file ("utf16.xml").replaceWithData (utf16.getData(), utf16.getDataSize());
        folder.file ("utf8.xml").replaceWithText (juce::String::fromUTF8 (document).replace ("UTF-16", "UTF-8"));

        // A 1000-byte bound holds both files, so size plays no part in either verdict.
        const auto fromUtf16 = SafeXml::readFile (folder.file ("utf16.xml"), 1000);
        const auto fromUtf8 = SafeXml::readFile (folder.file ("utf8.xml"), 1000);
        EXPECT_STREQ (describe (fromUtf16.verdict), describe (fromUtf8.verdict)) << document << ": " << fromUtf16.problem << " | " << fromUtf8.problem;

        // The attribute is compared only when both files parsed; for refused documents the verdict
        // check above is the whole test.
        if (fromUtf16.root != nullptr && fromUtf8.root != nullptr)
        {
            EXPECT_EQ (fromUtf16.root->getStringAttribute ("v"), fromUtf8.root->getStringAttribute ("v"));
        }
    }
}

// References to characters that XML forbids, as earlier versions of the program wrote
// them for control characters in notes, read as U+FFFD.
TEST (SafeXml, ReadsReferencesToForbiddenCharactersAsReplacementCharacters)
{
    // &#12;, &#1;, &#7; and &#27; are control characters that XML forbids, &#65535; and &#xFFFE;
    // are non-characters, and &#xD800; is a lone surrogate. Each one becomes one U+FFFD, so the
    // attribute reads one replacement, x, then five replacements.
    const auto reading = SafeXml::readText ("<a v=\"&#12;x&#1;&#7;&#65535;&#xFFFE;&#xD800;\">&#27;</a>", 1024);
    ASSERT_EQ (reading.verdict, Verdict::parsed) << reading.problem;
    const auto replacement = juce::String::charToString (0xfffd);
    EXPECT_EQ (reading.root->getStringAttribute ("v"), replacement + "x" + juce::String::repeatedString (replacement, 5));
    EXPECT_EQ (reading.root->getAllSubText(), replacement);
}

TEST (SafeXml, ReadsOnlyRegularFilesWithinTheBound)
{
    ScratchFolder folder;

    // A missing file and an empty file both give empty, not malformed, so a first start finds
    // nothing to mend.
    EXPECT_EQ (SafeXml::readFile (folder.file ("missing.xml"), 100).verdict, Verdict::empty);

    folder.file ("empty.xml").create();
    EXPECT_EQ (SafeXml::readFile (folder.file ("empty.xml"), 100).verdict, Verdict::empty);

    folder.file ("small.xml").replaceWithText ("<a/>");
    // The bound is inclusive: the four-byte file parses at 4 and is refused at 3. readText applies
    // the same bound to text.
    EXPECT_EQ (SafeXml::readFile (folder.file ("small.xml"), 4).verdict, Verdict::parsed);
    EXPECT_EQ (SafeXml::readFile (folder.file ("small.xml"), 3).verdict, Verdict::refused);
    EXPECT_EQ (SafeXml::readText ("<a/>", 3).verdict, Verdict::refused);

    // A trailing NUL byte makes the file malformed; it does not end the text early.
    folder.file ("zero.xml").replaceWithData ("<a/>\0", 5);
    EXPECT_EQ (SafeXml::readFile (folder.file ("zero.xml"), 100).verdict, Verdict::malformed);

    // These bytes are not UTF-8 and carry no byte-order mark, so the file is malformed; the reader
    // guesses no other encoding.
    folder.file ("latin1.xml").replaceWithData ("<a v=\"\xe9\"/>", 10);
    EXPECT_EQ (SafeXml::readFile (folder.file ("latin1.xml"), 100).verdict, Verdict::malformed);

    // UTF-16 in either byte order, told by its byte-order mark.
    for (const bool bigEndian : { false, true })
    {
        juce::MemoryOutputStream utf16;
        utf16.writeShort ((short) 0xfeff);

        for (auto c : juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a v=\"\xc3\xa9\"/>"))
            utf16.writeShort ((short) c);

        auto bytes = utf16.getMemoryBlock();

        // Swapping each pair of bytes, the mark included, turns the little-endian units into
        // big-endian ones.
        if (bigEndian)
            for (size_t i = 0; i + 1 < bytes.getSize(); i += 2)
                std::swap (static_cast<char*> (bytes.getData())[i], static_cast<char*> (bytes.getData())[i + 1]);

        folder.file ("utf16.xml").replaceWithData (bytes.getData(), bytes.getSize());
        const auto reading = SafeXml::readFile (folder.file ("utf16.xml"), 1000);
        ASSERT_EQ (reading.verdict, Verdict::parsed) << reading.problem;
        EXPECT_EQ (reading.root->getStringAttribute ("v"), juce::String::fromUTF8 ("\xc3\xa9"));
    }

    // Opening a FIFO for reading would wait for a writer for ever.
    const auto fifo = folder.file ("fifo.xml");
    // A FIFO, a character device and a folder are each refused by readFile. /dev/zero would
    // otherwise give bytes without end.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (SafeXml::readFile (fifo, 100).verdict, Verdict::refused);

    EXPECT_EQ (SafeXml::readFile (juce::File ("/dev/zero"), 100).verdict, Verdict::refused);
    // A child with an empty name is the scratch folder itself.
    EXPECT_EQ (SafeXml::readFile (folder.file ({}), 100).verdict, Verdict::refused) << "a folder";
}

TEST (SafeXml, IntAttributesStayInTheRangeOfInt)
{
    // The limits of int read exactly, and larger values clamp to the nearest limit. A plus sign is
    // accepted; leading spaces and anything after the digits are skipped, so " 7 px" gives 7. A
    // word with no digits gives 0. The default is used only when the attribute is absent.
    const auto reading = SafeXml::readText ("<a min=\"-2147483648\" max=\"2147483647\" over=\"99999999999\" under=\"-99999999999\""
                                            " plus=\"+5\" blank=\" 7 px\" word=\"seven\"/>",
                                            1024);
    ASSERT_NE (reading.root, nullptr);
    const auto& a = *reading.root;

    EXPECT_EQ (SafeXml::intAttribute (a, "min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ (SafeXml::intAttribute (a, "max", 0), std::numeric_limits<int>::max());
    EXPECT_EQ (SafeXml::intAttribute (a, "over", 0), std::numeric_limits<int>::max());
    EXPECT_EQ (SafeXml::intAttribute (a, "under", 0), std::numeric_limits<int>::min());
    EXPECT_EQ (SafeXml::intAttribute (a, "plus", 0), 5);
    EXPECT_EQ (SafeXml::intAttribute (a, "blank", 0), 7);
    EXPECT_EQ (SafeXml::intAttribute (a, "word", 3), 0);
    EXPECT_EQ (SafeXml::intAttribute (a, "absent", 3), 3);
}
