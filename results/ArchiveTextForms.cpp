#include "results/ArchiveTextForms.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

namespace ArchiveTextForms
{
juce::String iso8601 (juce::Time time)
{
    // One conversion to local time where Time's accessors would make one each.
    const auto seconds = (std::time_t) (time.toMilliseconds() / 1000);
    std::tm local {};

    if (localtime_r (&seconds, &local) == nullptr)
        local = {};

    char text[96];
    std::snprintf (text,
                   sizeof (text),
                   "%04d-%02d-%02dT%02d:%02d:%06.03f",
                   local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   time.getSeconds() + time.getMilliseconds() / 1000.0);

    juce::String result (text);

    if (const auto offsetMinutes = time.getUTCOffsetSeconds() / 60)
    {
        std::snprintf (text, sizeof (text), "%+03d:%02d", offsetMinutes / 60, std::abs (offsetMinutes) % 60);
        return result + juce::String (text);
    }

    return result + "Z";
}

namespace
{
/** Reads a field of exactly that many digits and steps over the separator when it
    follows; -1 when the digits are not there. */
int readField (juce::String::CharPointerType& t, int digits, juce::juce_wchar separator)
{
    int value = 0;

    for (int i = 0; i < digits; ++i, ++t)
    {
        if (! juce::CharacterFunctions::isDigit (*t))
            return -1;

        value = value * 10 + (int) (*t - '0');
    }

    if (separator != 0 && *t == separator)
        ++t;

    return value;
}

bool isLeapYear (int year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth (int year, int month) noexcept
{
    constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear (year) ? 29 : days[month - 1];
}
} // namespace

juce::Time timeFromIso8601 (const juce::String& text)
{
    auto t = text.getCharPointer();

    const auto year = readField (t, 4, '-');
    const auto month = readField (t, 2, '-');

    if (year < 0 || month < 1 || month > 12)
        return {};

    const auto day = readField (t, 2, 0);

    if (day < 1 || day > daysInMonth (year, month))
        return {};

    if (*t == 'T')
    {
        ++t;
        const auto hours = readField (t, 2, ':');
        const auto minutes = readField (t, 2, ':');
        const auto seconds = readField (t, 2, 0);

        if (! juce::isPositiveAndBelow (hours, 24) || ! juce::isPositiveAndBelow (minutes, 60)
            || ! juce::isPositiveAndBelow (seconds, 60))
            return {};

        if (*t == '.' || *t == ',')
        {
            ++t;

            if (readField (t, 3, 0) < 0)
                return {};
        }
    }

    const auto zone = *t;

    if (zone == '+' || zone == '-')
    {
        ++t;
        const auto offsetHours = readField (t, 2, ':');
        const auto offsetMinutes = readField (t, 2, 0);

        if (! juce::isPositiveAndBelow (offsetHours, 24) || ! juce::isPositiveAndBelow (offsetMinutes, 60))
            return {};
    }
    else if (zone != 0 && zone != 'Z')
    {
        return {};
    }

    // Every field is in range, so JUCE's reader gives the time the text means.
    return juce::Time::fromISO8601 (text);
}

juce::String xmlDouble (double value)
{
    if (value == 0.0)
        return std::signbit (value) ? "-0.0" : "0.0";

    const auto magnitude = std::abs (value);

    // Exponent notation is rare in an archive; leave it to JUCE itself.
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return juce::var (value).toString();

    const auto decimals = [&]
    {
        if (value == std::trunc (value))
            return 1;

        const double limits[] = { 1.0e-4, 1.0e-3, 1.0e-2, 1.0e-1, 1.0, 1.0e1, 1.0e2, 1.0e3, 1.0e4, 1.0e5 };

        for (int i = 0; i < (int) std::size (limits); ++i)
            if (magnitude < limits[i])
                return 20 - i;

        return 10;
    }();

    char text[64];
    auto length = (int) (std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, decimals).ptr - text);
    text[length] = 0;

    // Trailing zeros go, but one decimal stays.
    if (const auto* point = std::strchr (text, '.'))
        while (length > (point - text) + 2 && text[length - 1] == '0')
            --length;

    return juce::String (text, (size_t) length);
}
} // namespace ArchiveTextForms
