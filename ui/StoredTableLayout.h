#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The results table's header layout as the archive stored it, made safe to hand to
    juce::TableHeaderComponent::restoreFromString: read with the safe XML reader and
    rebuilt with every number in a range the header copes with. */
namespace StoredTableLayout
{
/** The rebuilt layout, or empty text when the stored one is no layout that can be read
    safely (the header then keeps its defaults). Each column keeps its place, id and
    visibility; a width is held between the header's maximum and the smaller of the
    header's minimum and the column's present width, so that every width the header
    itself could have stored stays as it is. */
juce::String makeSafe (const juce::String& stored, const juce::TableHeaderComponent& header, int minimumWidth, int maximumWidth);
} // namespace StoredTableLayout
