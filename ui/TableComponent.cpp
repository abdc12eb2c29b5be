/*
 * Shows the results model as a JUCE table. The constructor builds one header column per model
 * column, restores any stored layout, and only then listens to the header, so that later layout
 * changes are sorted, stored and saved. knownLayout holds the header's text as the table last set
 * or stored it; comparing against it tells the user's changes from the table's own. Cells are
 * drawn from the model's text, except in the notes column, which gets an editable label whose
 * edits go straight back to the model.
 */
#include "ui/TableComponent.h"

#include "ui/StoredTableLayout.h"

namespace
{
// The header, resetLayout and StoredTableLayout::makeSafe all work within these bounds.
constexpr int minimumColumnWidth = 50;
constexpr int maximumColumnWidth = 400;

// Rounded up, so a text is never given a width a fraction short of what it needs.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

TableComponent::TableComponent (LogTableData& dataToShow)
    : data (&dataToShow)
{
    addAndMakeVisible (table);
    table.setModel (this);

    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff808080));
    table.setOutlineThickness (1);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xffd3d3d3));
    table.setTooltip ("Right-click header for more columns, hover over cells for description, select row and press DEL key to delete");

    auto& header = table.getHeader();

    for (const auto& column : data->getColumns())
    {
        // Every column starts visible, resizable, draggable, listed on the menu and sortable; the
        // catalogue then takes away sorting or visibility.
        int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                          | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu
                          | juce::TableHeaderComponent::sortable;

        // The date-time column is flagged sorted backwards, which gives the header its first sort.
        if (column.id == ResultColumn::dateTimeId)
            columnFlags |= juce::TableHeaderComponent::sortedBackwards;
        if (! column.sortable)
            columnFlags &= ~juce::TableHeaderComponent::sortable;
        if (! column.visibleByDefault)
            columnFlags &= ~juce::TableHeaderComponent::visible;

        header.addColumn (column.shortTitle, column.id, initialWidth (column), minimumColumnWidth, maximumColumnWidth, columnFlags);
    }

    // knownLayout is set in here, so the header notifications this restore causes find the same
    // layout and save nothing.
    applyStoredLayout();

    table.setMultipleSelectionEnabled (false);
    table.setRowHeight (rowHeight);
    table.updateContent();

    // Attached last, once knownLayout matches what the header shows.
    header.addListener (&headerListener);
}

// Detaching the model stops the list box from calling back into this object while it is being
// destroyed.
TableComponent::~TableComponent() { table.setModel (nullptr); }

void TableComponent::archiveLoaded()
{
    auto& header = table.getHeader();

    // The model holds the layout that the user chose while it loaded, or else the archive's;
    // a choice whose notification is still on its way is the user's too.
    if (header.toString() != knownLayout)
        headerChanged (header);
    else if (data->getHeaderState() != knownLayout)
        applyStoredLayout();
    else
        data->sortRows (data->getColumnIndex (header.getSortColumnId()), header.isSortedForwards());

    // The rows are re-read in every branch, after they have been sorted.
    updateContent();
}

void TableComponent::applyStoredLayout()
{
    auto& header = table.getHeader();

    // Never the stored text itself: JUCE's reader of it recurses and follows entities.
    if (data->getHeaderState().isNotEmpty())
        if (const auto layout = StoredTableLayout::makeSafe (data->getHeaderState(), header, minimumColumnWidth, maximumColumnWidth);
            layout.isNotEmpty())
            header.restoreFromString (layout);

    // Recorded whether or not anything was restored, so later notifications are compared with what
    // is on screen.
    knownLayout = header.toString();
    data->sortRows (data->getColumnIndex (header.getSortColumnId()), header.isSortedForwards());
}

void TableComponent::headerChanged (juce::TableHeaderComponent& header)
{
    // Sorts on every notification, a resize included, because all three listener callbacks arrive
    // here without saying which change happened.
    data->sortRows (data->getColumnIndex (header.getSortColumnId()), header.isSortedForwards());

    // Only a new layout is stored. A width dragged from 80 to 120 changes the text, updates
    // knownLayout and rewrites the archive once; the same layout notified again saves nothing.
    if (const auto layout = header.toString(); layout != knownLayout)
    {
        knownLayout = layout;
        data->setHeaderState (layout);
        data->saveArchive();
    }
}

void TableComponent::storeNoteBeingEdited()
{
    // hideEditor(false) ends editing and keeps the typed text, which reaches the model through
    // textWasEdited. The SafePointer is null once the label is gone.
    if (auto* note = noteBeingEdited.getComponent())
        note->hideEditor (false);
}

int TableComponent::initialWidth (const ResultColumn& column) const
{
    // A catalogue width below 1 means the column is fitted to its short title: the title's width
    // in cellFont plus 24 pixels, so a 40-pixel title gives 64.
    return column.width < 1 ? textWidth (cellFont, column.shortTitle) + 24 : column.width;
}

void TableComponent::resized()
{
    table.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

//==============================================================================
int TableComponent::getNumRows() { return data->getNumRows(); }

// Selected rows are light blue; the others alternate, grey for odd rows and white for even ones.
void TableComponent::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (juce::Colour (0xffadd8e6));
    else
        g.fillAll (rowNumber % 2 != 0 ? juce::Colour (0xffe7e7e7) : juce::Colour (0xffffffff));
}

void TableComponent::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    g.setColour (juce::Colour (0xff000000));
    // Text height follows the row height: 18-pixel rows at a scale of 0.7 give 12.6.
    g.setFont (cellFont.withHeight ((float) height * fontScale));

    const auto text = data->getCellText (rowNumber, data->getColumnIndex (columnId));

    // Not-applicable cells are drawn in grey to set them apart from values.
    if (text == ResultColumn::notApplicableText)
        g.setColour (juce::Colour (0xff808080));

    // Inset by 2 pixels on each side; text that does not fit is cut off, without ellipses.
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0x33000000));
    // A one-pixel translucent line at the right edge separates the columns.
    g.fillRect (width - 1, 0, 1, height);
}

juce::Component* TableComponent::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existingComponentToUpdate)
{
    // Cells outside the notes column get no component. Any old component handed back is deleted,
    // because the list box gives up its ownership here.
    if (columnId != ResultColumn::notesId)
    {
        delete existingComponentToUpdate;
        return nullptr;
    }

    // An existing label is reused when it has the right type; otherwise it is replaced.
    auto* notes = dynamic_cast<EditableTextCustomComponent*> (existingComponentToUpdate);

    if (notes == nullptr)
    {
        delete existingComponentToUpdate;
        notes = new EditableTextCustomComponent (*this);
    }

    notes->setRowAndColumn (rowNumber, columnId);
    return notes;
}

void TableComponent::cellDoubleClicked (int, int columnId, const juce::MouseEvent&)
{
    // A double-click on any cell fits its column, using getColumnAutoSizeWidth.
    table.autoSizeColumn (columnId);
}

void TableComponent::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    data->sortRows (data->getColumnIndex (newSortColumnId), isForwards);
    updateContent();
}

int TableComponent::getColumnAutoSizeWidth (int columnId)
{
    // Measured at the same font height the cells are drawn with.
    const auto font = cellFont.withHeight ((float) rowHeight * fontScale);
    const auto column = data->getColumn (data->getColumnIndex (columnId));
    auto width = textWidth (font, column.shortTitle);

    // A column without a text getter is sized by its title alone; otherwise every row's text is
    // measured and the widest one wins.
    if (column.getText != nullptr)
        for (int row = data->getNumRows(); --row >= 0;)
            width = juce::jmax (width, textWidth (font, column.getText (data->getRows()[(size_t) row].get(), false)));

    // Adds 10 pixels and never goes below the minimum: a widest text of 30 gives 50, and one of
    // 100 gives 110.
    return juce::jmax (minimumColumnWidth, width + 10);
}

juce::String TableComponent::getCellTooltip (int, int columnId)
{
    return data->getColumn (data->getColumnIndex (columnId)).description;
}

void TableComponent::deleteKeyPressed (int lastRowSelected)
{
    // The list is re-read afterwards so that the row count matches the model.
    data->deleteRow (lastRowSelected);
    updateContent();
}

//==============================================================================
void TableComponent::resetLayout()
{
    auto& header = table.getHeader();

    for (const auto& column : data->getColumns())
    {
        // Clamped here because a catalogue width, or a title-fitted one, may lie outside the
        // bounds.
        header.setColumnWidth (column.id, juce::jlimit (minimumColumnWidth, maximumColumnWidth, initialWidth (column)));
        header.setColumnVisible (column.id, column.visibleByDefault);
    }

    // Sorting backwards by date-time puts the newest results first.
    header.setSortColumnId (ResultColumn::dateTimeId, false);
    updateContent();
}

void TableComponent::updateContent() { table.updateContent(); }

void TableComponent::setText (int columnId, int row, const juce::String& text)
{
    // This method takes the column first, but the model takes the row first.
    data->setCellText (row, columnId, text);
}

juce::String TableComponent::getText (int columnId, int row) const
{
    return data->getCellTextById (row, columnId);
}

//==============================================================================
TableComponent::EditableTextCustomComponent::EditableTextCustomComponent (TableComponent& ownerTable)
    : owner (ownerTable)
{
    // Editing starts on a double-click, not a single click, and losing focus keeps the text.
    setEditable (false, true, false);
    setFont (owner.cellFont);
    setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff000000));
    setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffffffff));
}

void TableComponent::EditableTextCustomComponent::mouseDown (const juce::MouseEvent& event)
{
    // Passes the click on so that rows can still be selected from the notes column.
    owner.table.selectRowsBasedOnModifierKeys (row, event.mods, false);
}

void TableComponent::EditableTextCustomComponent::paint (juce::Graphics& g)
{
    auto& currentLookAndFeel = getLookAndFeel();

    // For any look-and-feel that is not LookAndFeel_V4 or derived from it, the text colour is set
    // to black on that look-and-feel itself.
    if (dynamic_cast<juce::LookAndFeel_V4*> (&currentLookAndFeel) == nullptr)
        currentLookAndFeel.setColour (juce::Label::textColourId, juce::Colours::black);

    juce::Label::paint (g);
}

void TableComponent::EditableTextCustomComponent::textWasEdited()
{
    // Typed text goes straight to the model, for the row and column this label currently shows.
    owner.data->setCellText (row, columnId, getText());
}

void TableComponent::EditableTextCustomComponent::editorShown (juce::TextEditor*)
{
    // Recorded so that storeNoteBeingEdited can close this editor.
    owner.noteBeingEdited = this;
}

void TableComponent::EditableTextCustomComponent::editorAboutToBeHidden (juce::TextEditor*)
{
    // Cleared only while it still points here, so another label's open editor is not forgotten.
    if (owner.noteBeingEdited == this)
        owner.noteBeingEdited = nullptr;
}

void TableComponent::EditableTextCustomComponent::setRowAndColumn (int newRow, int newColumnId)
{
    row = newRow;
    columnId = newColumnId;
    // dontSendNotification keeps this refill from the model from counting as an edit.
    setText (owner.getText (columnId, row), juce::dontSendNotification);
    setTooltip (owner.getCellTooltip (newRow, newColumnId));
}
