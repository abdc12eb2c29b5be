/*
 * Builds the catalogue of columns for the results log, pairing each column's heading texts, width
 * and flags with two functions: one renders an RtlResult as text, plain or CSV-quoted, and one
 * orders two results for sorting. Each column-kind template takes a pointer to an RtlResult member
 * as its template argument, so the lambdas it hands to makeColumn capture nothing. makeColumn
 * copies a ColumnHeading into a ResultColumn and moves the functions in. buildColumns clears the
 * list and refills it in a fixed order, the order in which any code walking the list meets the
 * columns.
 */
#include "results/ColumnTextForms.h"
#include "results/LogTableData.h"

#include <cmath>

namespace
{
/** What the table header and the CSV header know of a column. */
struct ColumnHeading
{
    // Each id used in buildColumns is distinct, but ids do not follow list position: 29 and 30 sit
    // right after 10.
    int id;
    juce::String title;
    juce::String shortTitle;
    juce::String description;
    // Copied unchanged into ResultColumn::width, where a value below 1 asks to fit the short
    // title; every heading in buildColumns gives a positive width.
    int width;
    // A heading braced with five values keeps both defaults. A sixth value of false hides the
    // column at first, and the notes heading is the only one that also passes a seventh value.
    bool visibleByDefault = true;
    bool sortable = true;
};

// setText and sortTextField keep their defaults here; only textColumn and notesColumn set them
// afterwards.
ResultColumn makeColumn (const ColumnHeading& heading,
                         ResultColumn::TextGetter getText,
                         ResultColumn::Comparator lessThan)
{
    ResultColumn column;
    column.id = heading.id;
    column.title = heading.title;
    column.shortTitle = heading.shortTitle;
    column.description = heading.description;
    column.width = heading.width;
    column.visibleByDefault = heading.visibleByDefault;
    column.sortable = heading.sortable;
    column.getText = std::move (getText);
    column.lessThan = std::move (lessThan);
    return column;
}

//==============================================================================
// Orders shared by several columns.

/** A total order on doubles: values that are not numbers (which an edited archive can
    hold) all sort after every number, so that std::sort always gets a strict weak order. */
bool numberLess (double a, double b)
{
    // Traced: numberLess (1.0, NaN) is true, numberLess (NaN, 1.0) falls to a < b and is false,
    // and numberLess (NaN, NaN) is false, so all NaNs are equivalent to each other. Infinity also
    // sorts before NaN.
    if (std::isnan (b))
        return ! std::isnan (a);

    return a < b;
}

bool naturalLess (const juce::String& a, const juce::String& b)
{
    // compareNatural weighs runs of digits by their value, so "In 2" sorts before "In 10".
    return a.compareNatural (b) < 0;
}

//==============================================================================
// Text forms shared by several columns.

juce::String oneDecimal (float value) { return juce::String ((double) value, 1); }

/** Day, English month abbreviation, year and 24-hour time with seconds in local time, as
    juce::Time::toString (true, true, true, true) writes them, but never translated. */
juce::String dateTimeText (juce::Time time)
{
    // juce::Time::getMonth counts from 0 for January, so it indexes this table directly.
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    // Hours are not padded, while minutes and seconds are padded to two digits, as in "9:07:03".
    return juce::String (time.getDayOfMonth()) + " " + months[time.getMonth()] + " " + juce::String (time.getYear()) + " "
           + juce::String (time.getHours()) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2) + ":"
           + juce::String (time.getSeconds()).paddedLeft ('0', 2);
}

// Capitalised, so the table and the CSV show "True" or "False".
juce::String trueOrFalse (bool value) { return value ? "True" : "False"; }

/** The measured latency when the measurement is valid; "N/A" otherwise. */
juce::String validOnly (const RtlResult& result, const juce::String& measuredText, bool quoted)
{
    // Only the "N/A" text goes through csvQuote; callers pass numeric text, which needs no quotes.
    return result.validMeasurement ? measuredText : csvQuote (ResultColumn::notApplicableText, quoted);
}

// A sample rate of 0 makes the quotient infinite, or NaN when the latency is 0 too.
double latencySeconds (const RtlResult& result) { return (double) result.latencySamples / result.sampleRateHz; }

/** Multiplied before it is divided, so that a latency whose milliseconds are exact (3009
    samples at 48 kHz are 62.6875 ms) is rounded from its exact value. */
double latencyMilliseconds (const RtlResult& result) { return (double) result.latencySamples * 1000.0 / result.sampleRateHz; }

//==============================================================================
// Column kinds. The field is a template argument so that every function stays free of
// captured state.

template <juce::String RtlResult::*field>
ResultColumn textColumn (const ColumnHeading& heading)
{
    // The text is CSV-quoted only when asked; the order is natural rather than plain character
    // order.
    auto column = makeColumn (
        heading,
        [] (const RtlResult* r, bool quoted)
        { return csvQuote (r->*field, quoted); },
        [] (const RtlResult* a, const RtlResult* b)
        { return naturalLess (a->*field, b->*field); });
    // Set only by text columns; notesColumn inherits it because it is built on textColumn.
    column.sortTextField = field;
    return column;
}

template <int RtlResult::*field>
ResultColumn integerColumn (const ColumnHeading& heading)
{
    // The quoted flag is ignored because a decimal integer is written without quotes.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool)
        { return juce::String (r->*field); },
        [] (const RtlResult* a, const RtlResult* b)
        { return a->*field < b->*field; });
}

/** Summed in 64 bits: two ints read from an archive may overflow an int. */
template <int RtlResult::*first, int RtlResult::*second>
juce::int64 sumOf (const RtlResult& r)
{
    // Example: 2147483647 + 1 gives 2147483648 here, where an int sum would overflow.
    return (juce::int64) (r.*first) + (juce::int64) (r.*second);
}

template <int RtlResult::*first, int RtlResult::*second>
ResultColumn sumColumn (const ColumnHeading& heading)
{
    // Text and order both come from the same 64-bit sum, recomputed on every comparison.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool)
        { return juce::String (sumOf<first, second> (*r)); },
        [] (const RtlResult* a, const RtlResult* b)
        { return sumOf<first, second> (*a) < sumOf<first, second> (*b); });
}

template <float RtlResult::*field>
ResultColumn oneDecimalColumn (const ColumnHeading& heading)
{
    // The text shows one decimal but the order uses the full float, so two rows that both show
    // "-12.3" can still be ordered apart; a NaN field goes last.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool)
        { return oneDecimal (r->*field); },
        [] (const RtlResult* a, const RtlResult* b)
        { return numberLess (a->*field, b->*field); });
}

template <bool RtlResult::*field>
ResultColumn booleanColumn (const ColumnHeading& heading)
{
    // false sorts before true; two rows with the same flag are equivalent.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool)
        { return trueOrFalse (r->*field); },
        [] (const RtlResult* a, const RtlResult* b)
        { return ! (a->*field) && b->*field; });
}

//==============================================================================
// Columns of their own kind.

ResultColumn dateTimeColumn (const ColumnHeading& heading)
{
    // Ordered by milliseconds, finer than the seconds the text shows, so rows that show the same
    // time can still be ordered apart.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool quoted)
        { return csvQuote (dateTimeText (r->dateTime), quoted); },
        [] (const RtlResult* a, const RtlResult* b)
        { return a->dateTime.toMilliseconds() < b->dateTime.toMilliseconds(); });
}

ResultColumn measurementTypeColumn (const ColumnHeading& heading)
{
    // Ordered by measurementTypeSortRank, not by the displayed name.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool quoted)
        { return csvQuote (measurementTypeName (r->measurementType), quoted); },
        [] (const RtlResult* a, const RtlResult* b)
        { return measurementTypeSortRank (a->measurementType) < measurementTypeSortRank (b->measurementType); });
}

ResultColumn sampleRateColumn (const ColumnHeading& heading)
{
    // Written with no decimals, so 44100.0 shows as "44100"; ordering uses the full value, with
    // NaN last.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool)
        { return juce::String (r->sampleRateHz, 0); },
        [] (const RtlResult* a, const RtlResult* b)
        { return numberLess (a->sampleRateHz, b->sampleRateHz); });
}

ResultColumn measuredLatencyColumn (const ColumnHeading& heading)
{
    // Rows with an invalid measurement show "N/A" but are still ordered by their stored
    // latencySamples, so they sit among the valid rows.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool quoted)
        { return validOnly (*r, juce::String (r->latencySamples), quoted); },
        [] (const RtlResult* a, const RtlResult* b)
        { return a->latencySamples < b->latencySamples; });
}

// Ordered by the unrounded quotient; a row without a sample rate gives an infinite
// quotient, or one that is not a number when its latency is 0 too, which numberLess
// places after every other row.
ResultColumn measuredMillisecondsColumn (const ColumnHeading& heading)
{
    // Text has three decimals from latencyMilliseconds. The order uses the seconds quotient, which
    // for finite values gives the same order as the milliseconds scaled by 1000.
    return makeColumn (
        heading,
        [] (const RtlResult* r, bool quoted)
        { return validOnly (*r, juce::String (latencyMilliseconds (*r), 3), quoted); },
        [] (const RtlResult* a, const RtlResult* b)
        { return numberLess (latencySeconds (*a), latencySeconds (*b)); });
}

// Pointers to sum-column instantiations, so buildColumns can call them like the named column
// functions: reported round trip is reported input latency plus reported output latency.
constexpr auto reportedRoundTripColumn = &sumColumn<&RtlResult::deviceInputLatencySamples, &RtlResult::deviceOutputLatencySamples>;
// Active inputs plus active outputs, summed in 64 bits.
constexpr auto inputsAndOutputsColumn = &sumColumn<&RtlResult::numInputs, &RtlResult::numOutputs>;

ResultColumn notesColumn (const ColumnHeading& heading)
{
    auto column = textColumn<&RtlResult::notes> (heading);
    // The notes column is the only one given a setter; it replaces the stored text outright.
    column.setText = [] (RtlResult* r, const juce::String& text)
    { r->notes = text; };
    return column;
}

/** The description of a latency part that only CoreAudio reports. */
juce::String coreAudioPart (const char* what, const char* direction)
{
    // Example: coreAudioPart ("X", "input") gives "X - this is just one sub-component of the
    // overall input latency".
    return juce::String (what) + " - this is just one sub-component of the overall " + direction + " latency";
}
} // namespace

void LogTableData::buildColumns()
{
    // Cleared first, so calling buildColumns again rebuilds the list rather than appending a
    // second copy.
    columns.clear();

    // clang-format off
    columns.add (dateTimeColumn                                            ({ ResultColumn::dateTimeId, "Date/Time",                          "Date/Time",        "Date/Time", 121 }));
    // Heading fields in order: id, title, short title, description, width, then optionally
    // visible-by-default and sortable.
    columns.add (textColumn<&RtlResult::deviceTypeName>                    ({ 2,  "Type",                               "Type",             "Audio device type", 101 }));
    columns.add (textColumn<&RtlResult::deviceName>                        ({ 3,  "Device",                             "Device",           "Audio device name", 135 }));
    // The trailing false hides this column until the user shows it.
    columns.add (measurementTypeColumn                                     ({ 4,  "Measurement Type",                   "Meas Type",        "Type of measurement", 58, false }));
    columns.add (textColumn<&RtlResult::activeInput>                       ({ 5,  "Input Channel",                      "Inp Ch",           "Active input channel", 35, false }));
    columns.add (sampleRateColumn                                          ({ 6,  "Sample Rate",                        "SR",               "Sample rate (Hz)", 50 }));
    columns.add (integerColumn<&RtlResult::bitDepth>                       ({ 7,  "Bit Depth",                          "Bits",             "Bit depth", 20, false }));
    columns.add (integerColumn<&RtlResult::bufferSizeSamples>              ({ 8,  "Buffer Size",                        "Buffer",           "Buffer size (in samples)", 50 }));
    columns.add (integerColumn<&RtlResult::deviceInputLatencySamples>      ({ 9,  "Reported Input Latency",             "Rep In Lat",       "Reported input latency (in samples)", 53, false }));
    columns.add (integerColumn<&RtlResult::deviceOutputLatencySamples>     ({ 10, "Reported Output Latency",            "Rep Out Lat",      "Reported output latency (in samples)", 63, false }));
    // The description is built by coreAudioPart, which appends which direction's overall latency
    // this is one part of.
    columns.add (integerColumn<&RtlResult::coreAudioDeviceInputLatency>    ({ 29, "CoreAudio Input Device Latency",     "OSX In Dev Lat",   coreAudioPart ("Device latency reported by CoreAudio for the input excluding the buffer size (in samples)", "input"), 71, false }));
    columns.add (integerColumn<&RtlResult::coreAudioDeviceOutputLatency>   ({ 30, "CoreAudio Output Device Latency",    "OSX Out Dev Lat",  coreAudioPart ("Device latency reported by CoreAudio for the output excluding the buffer size (in samples)", "output"), 81, false }));
    columns.add (integerColumn<&RtlResult::coreAudioInputSafetyOffset>     ({ 13, "CoreAudio Input Safety Offset",      "OSX In Safety",    coreAudioPart ("Safety offset reported by CoreAudio for the input (in samples)", "input"), 81, false }));
    columns.add (integerColumn<&RtlResult::coreAudioOutputSafetyOffset>    ({ 14, "CoreAudio Output Safety Offset",     "OSX Out Safety",   coreAudioPart ("Safety offset reported by CoreAudio for the output (in samples)", "output"), 81, false }));
    columns.add (integerColumn<&RtlResult::coreAudioInputBufferFrameSize>  ({ 35, "CoreAudio Input Buffer Frame Size",  "OSX In Buf",       coreAudioPart ("Buffer frame size reported by CoreAudio for the input (in samples)", "input"), 81, false }));
    columns.add (integerColumn<&RtlResult::coreAudioOutputBufferFrameSize> ({ 36, "CoreAudio Output Buffer Frame Size", "OSX Out Buf",      coreAudioPart ("Buffer frame size reported by CoreAudio for the output (in samples)", "output"), 91, false }));
    columns.add (integerColumn<&RtlResult::coreAudioInputStreamLatency>    ({ 15, "CoreAudio Input Stream Latency",     "OSX In StrmLat",   coreAudioPart ("Stream latency reported by CoreAudio for the input (in samples)", "input"), 81, false }));
    columns.add (integerColumn<&RtlResult::coreAudioOutputStreamLatency>   ({ 16, "CoreAudio Output Stream Latency",    "OSX Out StrmLat",  coreAudioPart ("Stream latency reported by CoreAudio for the output (in samples)", "output"), 91, false }));
    // The sum of reported input and output latency, kept in 64 bits so that large archive values
    // do not overflow.
    columns.add (reportedRoundTripColumn                                   ({ 17, "Reported RTL",                       "Rep RTL",          "Reported RTL (in samples)", 50 }));
    columns.add (measuredLatencyColumn                                     ({ 18, "Measured RTL",                       "Meas RTL",         "Measured RTL (in samples)", 57 }));
    columns.add (measuredMillisecondsColumn                                ({ 19, "Measured RTL (ms)",                  "Meas RTL (ms)",    "Measured RTL (in milliseconds)", 81 }));
    columns.add (oneDecimalColumn<&RtlResult::returnLevelDb>               ({ 20, "Return Level",                       "Return",           "Return level (dB)", 50 }));
    columns.add (oneDecimalColumn<&RtlResult::noiseFloorDb>                ({ 21, "Noise Floor",                        "Noise",            "Noise floor (dB)", 50 }));
    columns.add (oneDecimalColumn<&RtlResult::correlationFactor>           ({ 22, "Correlation Factor",                 "Correlation",      "This factor indicates how well the returned signal matches the test signal at the measured RTL offset", 65 }));
    columns.add (booleanColumn<&RtlResult::validMeasurement>               ({ 23, "Valid",                              "Valid",            "Valid measurement", 50 }));
    columns.add (booleanColumn<&RtlResult::deviceRestarted>                ({ 32, "Device Restarted",                   "Device Restarted", "Device restarted during measurement (perhaps due to a change in device settings)", 50 }));
    columns.add (booleanColumn<&RtlResult::deviceStopped>                  ({ 33, "Device Stopped",                     "Device Stopped",   "Device stopped during measurement (perhaps due to a change in device settings)", 50 }));
    columns.add (booleanColumn<&RtlResult::deviceError>                    ({ 34, "Device Error",                       "Device Error",     "Device error occurred during measurement", 50 }));
    columns.add (booleanColumn<&RtlResult::suspectResult>                  ({ 24, "Suspect Result",                     "Suspect",          "Suspect result (too different from reported RTL)", 50 }));
    columns.add (booleanColumn<&RtlResult::xRunOccurred>                   ({ 25, "Audio Glitch",                       "Glitch",           "Buffer under/overrun detected", 50 }));
    columns.add (integerColumn<&RtlResult::numInputs>                      ({ 26, "Num Inputs",                         "Num Ins",          "Number of active inputs", 46, false }));
    columns.add (integerColumn<&RtlResult::numOutputs>                     ({ 27, "Num Outputs",                        "Num Outs",         "Number of active outputs", 56, false }));
    columns.add (inputsAndOutputsColumn                                    ({ 28, "Num I/O",                            "Num I/O",          "Number of active inputs & outputs", 46, false }));
    // The only unsortable column: it stays visible but cannot order the rows.
    columns.add (notesColumn                                               ({ ResultColumn::notesId, "Notes",                              "Notes",            "User notes/comments (double-click to edit)", 200, true, false }));
    // Placed after Notes, so this column comes last in every walk over the list.
    columns.add (booleanColumn<&RtlResult::extendedMode>                   ({ 37, "Extended Mode",                      "Ext",              "Extended mode measurement", 50 }));
    // clang-format on
}
