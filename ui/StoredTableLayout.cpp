/*
 * Rebuilds a stored table header layout from scratch, so that only known attributes with bounded
 * widths reach the header's own parser. It reads the stored text with the model's reader and
 * checks the root tag. It then copies the sort settings and each column's id, visibility and width
 * into a fresh element, in their stored order. The result is written out as single-line XML
 * without a header.
 */
#include "ui/StoredTableLayout.h"

#include "core/SafeXml.h"
#include "results/LogTableData.h"

namespace StoredTableLayout
{
namespace
{
const juce::Identifier layoutTag ("TABLELAYOUT");
const juce::Identifier columnTag ("COLUMN");
const juce::Identifier sortedColumnAttribute ("sortedCol");
const juce::Identifier sortForwardsAttribute ("sortForwards");
const juce::Identifier idAttribute ("id");
const juce::Identifier visibleAttribute ("visible");
const juce::Identifier widthAttribute ("width");
} // namespace

juce::String makeSafe (const juce::String& stored, const juce::TableHeaderComponent& header, int minimumWidth, int maximumWidth)
{
    const auto reading = LogTableData::readHeaderLayout (stored);

    // A missing root, or a root with another tag, gives empty text, which the caller takes as no
    // layout.
    if (reading.root == nullptr || ! reading.root->getTagName().equalsIgnoreCase (layoutTag.toString()))
        return {};

    const auto& storedLayout = *reading.root;
    juce::XmlElement layout (layoutTag);
    // Sort column and direction fall back to 0 and forwards when the stored element lacks them.
    layout.setAttribute (sortedColumnAttribute, SafeXml::intAttribute (storedLayout, sortedColumnAttribute, 0));
    layout.setAttribute (sortForwardsAttribute, storedLayout.getBoolAttribute (sortForwardsAttribute, true));

    for (auto* storedColumn : storedLayout.getChildIterator())
    {
        const auto id = SafeXml::intAttribute (*storedColumn, idAttribute, 0);
        // A column id the header does not know takes minimumWidth as its present width.
        const auto presentWidth = header.getIndexOfColumnId (id, false) >= 0 ? header.getColumnWidth (id) : minimumWidth;

        auto* column = layout.createNewChildElement (columnTag);
        column->setAttribute (idAttribute, id);
        column->setAttribute (visibleAttribute, storedColumn->getBoolAttribute (visibleAttribute));
        // With minimum 50, present width 30 and maximum 400, a stored 20 becomes 30, a stored 500
        // becomes 400, and a stored 40 stays, so a width the header saved below its minimum
        // survives.
        column->setAttribute (widthAttribute,
                              juce::jlimit (juce::jmin (minimumWidth, presentWidth),
                                            maximumWidth,
                                            SafeXml::intAttribute (*storedColumn, widthAttribute, 0)));
    }

    return layout.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace StoredTableLayout
