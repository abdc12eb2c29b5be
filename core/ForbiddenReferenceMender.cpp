/*
 * Mends forbidden character references while copying text, a byte at a time, through a small state
 * machine. Text that could start a reference ("&", "&#", digits) is held back, possibly across
 * pieces. It is either dropped for a U+FFFD reference or handed out unchanged. State, held bytes
 * and value carry over between calls to mend.
 */
#include "core/ForbiddenReferenceMender.h"

#include "core/XmlCharacters.h"

namespace
{
/** Longer references are handed out as they are: no writer of ours pads them. */
constexpr size_t maximumHeldBytes = 48;
// Once reached, the value saturates here. Anything this large fails XmlCharacters::isAllowed, so
// an overlong reference is still mended.
constexpr juce::uint32 largestValue = 0x7fffffff;

int digitValue (char c, bool hexadecimal)
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}
} // namespace

void ForbiddenReferenceMender::handOutHeld (std::string& output)
{
    output += held;
    held.clear();
    state = State::text;
}

void ForbiddenReferenceMender::mend (const char* piece, size_t size, bool isLastPiece, std::string& output)
{
    output.reserve (output.size() + size + held.size() + 16);

    // The index moves on only when take accepts the character. A rejected one is read again in
    // text state, which always accepts it, so the loop ends.
    for (size_t i = 0; i < size;)
        if (take (piece[i], output))
            ++i;

    // A reference left unfinished at the very end is flushed unchanged.
    if (isLastPiece)
        handOutHeld (output);
}

bool ForbiddenReferenceMender::take (char c, std::string& output)
{
    switch (state)
    {
        case State::text:
            if (c == '&')
            {
                held.push_back (c);
                state = State::ampersand;
            }
            else
            {
                output.push_back (c);
            }

            return true;

        case State::ampersand:
            if (c != '#')
                break;

            held.push_back (c);
            state = State::hash;
            return true;

        case State::hash:
            if (c == 'x')
            {
                held.push_back (c);
                value = 0;
                state = State::hexadecimal;
                return true;
            }

            if (digitValue (c, false) < 0)
                break;

            held.push_back (c);
            value = (juce::uint32) digitValue (c, false);
            state = State::decimal;
            return true;

        case State::decimal:
        case State::hexadecimal:
        {
            const bool hexadecimal = state == State::hexadecimal;

            if (const auto digit = digitValue (c, hexadecimal); digit >= 0 && held.size() < maximumHeldBytes)
            {
                held.push_back (c);
                const auto base = hexadecimal ? 16u : 10u;
                // The overflow check runs before multiplying. For example, "&#99999999999;" stops
                // growing at largestValue rather than wrapping to a small allowed value.
                value = value > (largestValue - (juce::uint32) digit) / base ? largestValue : value * base + (juce::uint32) digit;
                return true;
            }

            // A decimal held text always ends in a digit, but "&#x" with no digit yet ends in 'x'.
            // That is not a reference.
            const bool hasDigits = held.back() != 'x';

            if (c == ';' && hasDigits && ! XmlCharacters::isAllowed (value))
            {
                held.clear();
                // Here "&#12;" becomes "&#65533;", the decimal form of the replacement character.
                output += "&#" + std::to_string ((int) XmlCharacters::replacement) + ";";
                state = State::text;
                return true;
            }

            break;
        }
    }

    // The held bytes go out unchanged, and false makes the caller re-read c as text. For example,
    // in "&&#0;" the second '&' starts a new held reference.
    handOutHeld (output);
    return false;
}
