#pragma once

#include <juce_core/juce_core.h>

/** The characters that an XML 1.0 document may hold, even as a character reference: tab,
    line feed, carriage return and every character from the space up, except the
    surrogates, U+FFFE and U+FFFF. A text that holds another one (a control character
    pasted into a note, or sent by a driver in a device's name) cannot be read back. */
namespace XmlCharacters
{
/** What takes the place of a character that XML does not allow. */
inline constexpr juce::juce_wchar replacement = 0xfffd;

constexpr bool isAllowed (juce::uint32 c) noexcept
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}
} // namespace XmlCharacters
