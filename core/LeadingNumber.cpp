/*
 * Parses like atoi, but accumulates the magnitude in 64 bits and clamps it, so no input overflows.
 */
#include "core/LeadingNumber.h"

#include <limits>

namespace
{
bool isSpaceAsAtoiSkipsIt (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDecimalDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}
} // namespace

int readLeadingInt (const juce::String& text)
{
    return readLeadingInt (text.toUTF8());
}

int readLeadingInt (juce::CharPointer_UTF8 p)
{
    while (isSpaceAsAtoiSkipsIt (*p))
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // The magnitude saturates one past INT_MAX, so "-2147483648" still gives INT_MIN exactly.
    // "99999999999" stops at the limit and is clamped to INT_MAX below.
    constexpr auto limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;

    for (; isDecimalDigit (*p); ++p)
        magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(),
                               negative ? -magnitude : magnitude);
}
