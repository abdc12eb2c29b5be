#pragma once

#include "engine/RtlResult.h"

#include <juce_core/juce_core.h>

#include <functional>

/** One column of the results log: its identifier, its texts for the table header and the
    CSV header, its initial width and flags, and the functions that render a result as the
    column's text, order two results, and (for the notes alone) store an edited text.

    A default-constructed column is the stand-in for an index outside the catalogue: it has
    no id, no texts and no functions.
*/
struct ResultColumn
{
    /** The column's text of a result; quoted asks for the form that goes into CSV text. */
    using TextGetter = std::function<juce::String (const RtlResult*, bool quoted)>;
    using TextSetter = std::function<void (RtlResult*, const juce::String&)>;
    /** True when the first result lies strictly before the second in ascending order. */
    using Comparator = std::function<bool (const RtlResult*, const RtlResult*)>;

    /** The ids of the columns that the table view treats apart. */
    static constexpr int dateTimeId = 1;
    static constexpr int notesId = 31;

    /** The text of a measured value that an invalid measurement does not have. */
    static constexpr const char* notApplicableText = "N/A";

    int id = -1;
    juce::String title;
    juce::String shortTitle;
    juce::String description;
    /** Initial width in pixels; below 1 means "fit the short title". */
    int width = 0;
    bool visibleByDefault = true;
    bool sortable = true;
    TextGetter getText;
    TextSetter setText;
    Comparator lessThan;

    /** The one text field that lessThan reads, when it reads no other: rows that hold the
        same text there are equivalent, so a sort can order each distinct text once instead
        of comparing the texts of every pair of rows. */
    juce::String RtlResult::*sortTextField = nullptr;
};
