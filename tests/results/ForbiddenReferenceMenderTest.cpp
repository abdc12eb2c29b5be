#include "core/ForbiddenReferenceMender.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string mendInPieces (const std::string& text, size_t pieceSize)
{
    ForbiddenReferenceMender mender;
    std::string mended;

    for (size_t start = 0; start < text.size(); start += pieceSize)
        mender.mend (text.data() + start, std::min (pieceSize, text.size() - start), false, mended);

    mender.mend (nullptr, 0, true, mended);
    return mended;
}
} // namespace

TEST (ForbiddenReferenceMender, MendsOnlyReferencesToForbiddenCharactersWhereverThePiecesEnd)
{
    const std::pair<std::string, std::string> cases[] = {
        { "a&#12;b&#1;c&#7;d&#65535;e&#xFFFE;f&#xd800;g&#31;", "a&#65533;b&#65533;c&#65533;d&#65533;e&#65533;f&#65533;g&#65533;" },
        { "&#0012;&#x0001;&#1114112;&#99999999999999;", "&#65533;&#65533;&#65533;&#65533;" },
        // Allowed characters, other references, and what only looks like one, stay as they are.
        { "&#9;&#10;&#13;&#32;&#65533;&#x10FFFF;&#233;&amp;&lt;&#x;&#;&#12&# 12;&&#12;", "&#9;&#10;&#13;&#32;&#65533;&#x10FFFF;&#233;&amp;&lt;&#x;&#;&#12&# 12;&&#65533;" },
        // Character 0, however it is written: a reader refuses the whole file for one.
        { "&#0;&#x0;&#000;&#x00000;&#X0;", "&#65533;&#65533;&#65533;&#65533;&#X0;" },
        // Too long to be one of ours: left for the reader to judge.
        { "&#" + std::string (60, '0') + "12;", "&#" + std::string (60, '0') + "12;" },
        { "no references at all, \xc3\xa9 & done", "no references at all, \xc3\xa9 & done" },
        { "ends in &#1", "ends in &#1" },
    };

    for (const auto& [text, expected] : cases)
        for (size_t pieceSize = 1; pieceSize <= text.size(); ++pieceSize)
            EXPECT_EQ (mendInPieces (text, pieceSize), expected) << text << " in pieces of " << pieceSize;
}
