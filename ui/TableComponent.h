#pragma once

#include "results/LogTableData.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The results table: one row per logged result, one header column per result column.
    Sorting, column layout and notes go back into the results model, which rewrites its
    archive after every change of the header. */
class TableComponent final : public juce::Component, public juce::TableListBoxModel
{
public:
    explicit TableComponent (LogTableData& dataToShow);
    ~TableComponent() override;

    void resized() override;

    //==============================================================================
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected, juce::Component* existingComponentToUpdate) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent& event) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth (int columnId) override;
    juce::String getCellTooltip (int rowNumber, int columnId) override;
    void deleteKeyPressed (int lastRowSelected) override;

    //==============================================================================
    /** The "Defaults" action: catalogue widths and visibility, newest first. */
    void resetLayout();

    /** Re-reads the rows after the model changed them. */
    void updateContent();

    /** Takes in an archive that the model loaded in the background: its layout replaces
        the one the header gave the model meanwhile. */
    void archiveLoaded();

    void setText (int columnId, int row, const juce::String& text);
    juce::String getText (int columnId, int row) const;

    //==============================================================================
    /** Keeps the header's layout in the model and has it rewrite the archive. */
    struct HeaderListener final : public juce::TableHeaderComponent::Listener
    {
        explicit HeaderListener (LogTableData& model) : data (&model) {}

        void tableColumnsChanged (juce::TableHeaderComponent* header) override;
        void tableColumnsResized (juce::TableHeaderComponent* header) override;
        void tableSortOrderChanged (juce::TableHeaderComponent* header) override;
        void tableColumnDraggingChanged (juce::TableHeaderComponent*, int) override {}

        LogTableData* data;
    };

    /** The editable cell of the "Notes" column. */
    class EditableTextCustomComponent final : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent (TableComponent& ownerTable);

        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        void textWasEdited() override;

        void setRowAndColumn (int newRow, int newColumnId);

    private:
        TableComponent& owner;
        int row = 0;
        int columnId = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
    };

    //==============================================================================
    juce::Font cellFont;
    juce::TableListBox table;
    LogTableData* data;
    HeaderListener headerListener;
    int rowHeight = 18;
    float fontScale = 0.7f;

private:
    /** Restores the header layout that the model holds, when it holds one that can be
        read safely, and sorts the rows as the header shows. Done once the rows are in. */
    void applyStoredLayout();

    /** The header width of a catalogue column: its own, or one that fits its short title. */
    int initialWidth (const ResultColumn& column) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableComponent)
};
