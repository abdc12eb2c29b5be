#include "results/ArchiveTextForms.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace ArchiveTextForms
{
namespace
{
constexpr juce::int64 secondsPerDay = 86400;

juce::int64 floorDivide (juce::int64 value, juce::int64 divisor) noexcept
{
    const auto quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

/** Days since 1970-01-01 of a date of the proleptic Gregorian calendar, for any year. */
juce::int64 daysFromCivil (juce::int64 year, int month, int day) noexcept
{
    year -= month <= 2 ? 1 : 0;
    const auto era = floorDivide (year, 400);
    const auto yearOfEra = year - era * 400;
    const auto dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const auto dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate
{
    juce::int64 year;
    int month;
    int day;
};

CivilDate civilFromDays (juce::int64 days) noexcept
{
    days += 719468;
    const auto era = floorDivide (days, 146097);
    const auto dayOfEra = days - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto monthFromMarch = (5 * dayOfYear + 2) / 153;
    const auto day = (int) (dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const auto month = (int) (monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return { yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

/** The local offset from UTC in force at that instant, in seconds; 0 (UTC) when the zone
    cannot say or its offset is not a whole number of minutes. */
long localOffsetAt (juce::int64 utcSeconds)
{
    const auto instant = (std::time_t) utcSeconds;
    std::tm local {};

    if (localtime_r (&instant, &local) == nullptr || local.tm_gmtoff % 60 != 0)
        return 0;

    return local.tm_gmtoff;
}
} // namespace

juce::String iso8601 (juce::Time time)
{
    const auto millis = time.toMilliseconds();
    const auto utcSeconds = floorDivide (millis, 1000);
    const auto offsetSeconds = localOffsetAt (utcSeconds);
    const auto localSeconds = utcSeconds + offsetSeconds;
    const auto days = floorDivide (localSeconds, secondsPerDay);
    const auto secondOfDay = (int) (localSeconds - days * secondsPerDay);
    const auto date = civilFromDays (days);
    // The remainder's form, as the smallest time's seconds times 1000 leave the range of int64.
    const auto millisOfSecond = (int) (((millis % 1000) + 1000) % 1000);

    char text[96];
    auto length = std::snprintf (text,
                                 sizeof (text),
                                 date.year >= 0 && date.year <= 9999 ? "%04lld-%02d-%02dT%02d:%02d:%02d.%03d" : "%+05lld-%02d-%02dT%02d:%02d:%02d.%03d",
                                 (long long) date.year,
                                 date.month,
                                 date.day,
                                 secondOfDay / 3600,
                                 secondOfDay / 60 % 60,
                                 secondOfDay % 60,
                                 millisOfSecond);

    if (offsetSeconds == 0)
        return juce::String (text) + "Z";

    const auto offsetMinutes = std::abs (offsetSeconds) / 60;
    std::snprintf (text + length, sizeof (text) - (size_t) length, "%c%02ld:%02ld", offsetSeconds < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    return juce::String (text);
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

/** Four digits, or a sign and four to nine digits followed by a '-'. */
std::optional<juce::int64> readYear (juce::String::CharPointerType& t)
{
    if (*t != '+' && *t != '-')
    {
        const auto year = readField (t, 4, '-');
        return year < 0 ? std::nullopt : std::optional<juce::int64> (year);
    }

    const auto sign = *t == '-' ? -1 : 1;
    ++t;
    juce::int64 year = 0;
    int digits = 0;

    for (; juce::CharacterFunctions::isDigit (*t) && digits < 10; ++t, ++digits)
        year = year * 10 + (int) (*t - '0');

    if (digits < 4 || digits > 9 || *t != '-')
        return std::nullopt;

    ++t;
    return sign * year;
}

bool isLeapYear (juce::int64 year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth (juce::int64 year, int month) noexcept
{
    constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear (year) ? 29 : days[month - 1];
}
} // namespace

juce::Time timeFromIso8601 (const juce::String& text)
{
    auto t = text.getCharPointer();

    const auto year = readYear (t);
    const auto month = readField (t, 2, '-');

    if (! year.has_value() || month < 1 || month > 12)
        return {};

    const auto day = readField (t, 2, 0);

    if (day < 1 || day > daysInMonth (*year, month))
        return {};

    juce::int64 secondOfDay = 0;
    int milliseconds = 0;

    if (*t == 'T')
    {
        ++t;
        const auto hours = readField (t, 2, ':');
        const auto minutes = readField (t, 2, ':');
        const auto seconds = readField (t, 2, 0);

        if (! juce::isPositiveAndBelow (hours, 24) || ! juce::isPositiveAndBelow (minutes, 60)
            || ! juce::isPositiveAndBelow (seconds, 60))
            return {};

        secondOfDay = (juce::int64) hours * 3600 + (juce::int64) minutes * 60 + seconds;

        if (*t == '.' || *t == ',')
        {
            ++t;
            milliseconds = readField (t, 3, 0);

            if (milliseconds < 0)
                return {};
        }
    }

    juce::int64 offsetSeconds = 0;
    const auto zone = *t;

    if (zone == '+' || zone == '-')
    {
        ++t;
        const auto offsetHours = readField (t, 2, ':');
        const auto offsetMinutes = readField (t, 2, 0);

        if (! juce::isPositiveAndBelow (offsetHours, 24) || ! juce::isPositiveAndBelow (offsetMinutes, 60))
            return {};

        offsetSeconds = (zone == '-' ? -1 : 1) * ((juce::int64) offsetHours * 3600 + (juce::int64) offsetMinutes * 60);
    }
    else if (zone == 'Z')
    {
        ++t;
    }

    if (*t != 0)
        return {};

    // The local time less its offset is the instant, which must fit in a juce::Time; a
    // fraction before 1970 is taken from the next second up, so that the earliest fits too.
    const auto utcSeconds = daysFromCivil (*year, month, day) * secondsPerDay + secondOfDay - offsetSeconds;
    const auto borrow = milliseconds > 0 && utcSeconds < 0 ? 1 : 0;
    juce::int64 millis = 0;

    if (__builtin_mul_overflow (utcSeconds + borrow, juce::int64 { 1000 }, &millis)
        || __builtin_add_overflow (millis, milliseconds - borrow * 1000, &millis))
        return {};

    return juce::Time (millis);
}

namespace
{
/** The shortest text that reads back as the value, in the style of JUCE's forms: at least
    one decimal, and an exponent without a plus sign or leading zeros. */
juce::String shortestForm (double value, bool scientific)
{
    char text[64];
    const auto end = std::to_chars (text, text + sizeof (text), value, scientific ? std::chars_format::scientific : std::chars_format::fixed).ptr;
    std::string form (text, end);
    const auto exponent = form.find ('e');
    auto mantissa = form.substr (0, exponent);

    if (mantissa.find ('.') == std::string::npos)
        mantissa += ".0";

    if (exponent == std::string::npos)
        return mantissa;

    auto power = form.substr (exponent + 1);
    const auto negative = power[0] == '-';
    power.erase (0, power.find_first_not_of ("+-0"));
    return mantissa + "e" + (negative ? "-" : "") + power;
}

} // namespace

namespace
{
bool isScientific (double value)
{
    const auto magnitude = std::abs (value);
    return ! std::isfinite (value) || magnitude >= 1.0e6 || magnitude <= 1.0e-5;
}

/** The form that juce::XmlElement::setAttribute gives a double. */
juce::String jucesForm (double value)
{
    if (value == 0.0)
        return std::signbit (value) ? "-0.0" : "0.0";

    // Exponent notation is rare in an archive; leave it to JUCE itself.
    if (isScientific (value))
        return juce::var (value).toString();

    const auto magnitude = std::abs (value);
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

/** What the archive's reader (JUCE's, as juce::XmlElement::getDoubleAttribute reads)
    makes of the text. */
double readBack (const juce::String& text)
{
    auto reader = text.getCharPointer();
    return juce::CharacterFunctions::readDoubleValue (reader);
}

bool isSameValue (double a, double b) { return a == b || (std::isnan (a) && std::isnan (b)); }

/** Narrowed as the archive's reader narrows: a finite value is held to float's range. */
float narrowed (double value)
{
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return std::isfinite (value) ? (float) juce::jlimit (-largest, largest, value) : (float) value;
}

/** JUCE's form when it reads back as the value, else the shortest form in the same
    notation, else in exponent notation (JUCE's reader keeps 18 digits, leading zeros after
    the point included); JUCE's form when none does (values below the smallest normal
    double, which JUCE's reader makes 0). */
template <typename ReadsBack>
juce::String firstFormThatReadsBack (double value, ReadsBack&& readsBack)
{
    const juce::String forms[] = { jucesForm (value), shortestForm (value, isScientific (value)), shortestForm (value, true) };

    for (const auto& form : forms)
        if (readsBack (readBack (form)))
            return form;

    return forms[0];
}
} // namespace

juce::String xmlDouble (double value)
{
    return firstFormThatReadsBack (value, [value] (double back)
                                   { return isSameValue (back, value); });
}

juce::String xmlFloat (float value)
{
    return firstFormThatReadsBack ((double) value, [value] (double back)
                                   { return isSameValue ((double) narrowed (back), (double) value); });
}
} // namespace ArchiveTextForms
