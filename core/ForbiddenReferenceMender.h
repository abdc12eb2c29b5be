#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Turns the references to characters that XML forbids, such as "&#12;" or "&#65535;",
    into references to U+FFFD, in UTF-8 text handed over in pieces.

    Earlier versions of the program wrote a control character pasted into a note in that
    form, which no XML reader accepts; mended, such an archive loads with every other
    character as it was. A reference to character 0 is mended too, as a reader that meets
    one refuses the whole file; one written with more than a few dozen leading zeros stays
    as it is. As the
    text is not parsed, a reference inside a comment or a CDATA section is mended too:
    no file of ours holds either.
*/
class ForbiddenReferenceMender final
{
public:
    /** Appends the piece to the output, mended. A reference that the piece ends in is
        held back until the next piece completes it, or handed out as it is with the last. */
    void mend (const char* piece, size_t size, bool isLastPiece, std::string& output);

private:
    enum class State
    {
        text,
        ampersand,
        hash,
        decimal,
        hexadecimal
    };

    /** Takes one character; false when it ended a held text that is no forbidden
        reference, which was handed out, and must be read again as text. */
    bool take (char c, std::string& output);
    void handOutHeld (std::string& output);

    State state = State::text;
    std::string held;
    juce::uint32 value = 0;
};
