/*
 * Writes the column catalogue as CSV text: a header of the quoted column titles, then one line per
 * row built from each column's quoted text. Both follow the order of the columns list, and the
 * fields are joined with a comma and a space.
 */
#include "results/ColumnTextForms.h"
#include "results/LogTableData.h"

namespace
{
constexpr const char* csvSeparator = ", ";
} // namespace

juce::String LogTableData::getCsvHeader() const
{
    juce::StringArray titles;

    for (const auto& column : columns)
        titles.add (csvQuote (column.title, true));

    return titles.joinIntoString (csvSeparator);
}

juce::String LogTableData::getCsvRow (const RtlResult& result) const
{
    juce::StringArray fields;

    for (const auto& column : columns)
        fields.add (column.getText (&result, true));

    return fields.joinIntoString (csvSeparator);
}

juce::String LogTableData::getCsvText() const
{
    // Joined in one go: appending line by line copies the whole growing text each time.
    juce::StringArray lines;
    // Room for the header and one line per row, so adding lines does not reallocate.
    lines.ensureStorageAllocated (getNumRows() + 1);
    lines.add (getCsvHeader());

    for (const auto& row : rows)
        lines.add (getCsvRow (*row));

    return lines.joinIntoString ("\n");
}
