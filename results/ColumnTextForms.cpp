/*
 * Gives the results columns their CSV quoting, and the names and sort ranks of measurement type
 * codes.
 */
#include "results/ColumnTextForms.h"

juce::String csvQuote (const juce::String& text, bool quoted)
{
    if (! quoted)
        return text;

    // For example, say "hi" becomes "say ""hi""", with the outer quotes added.
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

juce::String measurementTypeName (int measurementType)
{
    switch (measurementType)
    {
        case 0:
            return "None";
        case 1:
            return "Electric";
        case 2:
            return "Acoustic";
        case 3:
            return "Correlation";
        default:
            return {};
    }
}

int measurementTypeSortRank (int measurementType)
{
    switch (measurementType)
    {
        case 0:
            return 3;
        case 1:
            return 1;
        case 2:
            return 2;
        default:
            // Code 3, Correlation, has no case here and shares rank 0 with unknown codes.
            return 0;
    }
}
