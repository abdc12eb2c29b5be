#pragma once

#include "results/LogTableData.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The results table: one row per logged result, one header column per result column.
    Sorting, column layout and notes go back into the results model, which rewrites its
    archive after every change that the user makes to the header. */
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

    /** Takes in the archive once the model has read it: its stored layout, unless the
        user changed the layout meanwhile, and the rows sorted as the header shows. */
    void archiveLoaded();

    /** Stores a note still in its editor, as the editor's loss of focus would. */
    void storeNoteBeingEdited();

    void setText (int columnId, int row, const juce::String& text);
    juce::String getText (int columnId, int row) const;

    //==============================================================================
    /** The editable cell of the "Notes" column. */
    class EditableTextCustomComponent final : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent (TableComponent& ownerTable);

        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        void textWasEdited() override;
        void editorShown (juce::TextEditor* editor) override;
        void editorAboutToBeHidden (juce::TextEditor* editor) override;

        void setRowAndColumn (int newRow, int newColumnId);

    private:
        TableComponent& owner;
        int row = 0;
        int columnId = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextCustomComponent)
    };

    /** The list that shows the rows, with the header. */
    juce::TableListBox& getListBox() noexcept { return table; }

private:
    juce::Font cellFont;
    juce::TableListBox table;
    LogTableData* data;
    int rowHeight = 18;
    float fontScale = 0.7f;

    /** Keeps a layout that the user chose in the model and has it rewrite the archive. */
    struct HeaderListener final : public juce::TableHeaderComponent::Listener
    {
        explicit HeaderListener (TableComponent& ownerTable) : owner (ownerTable) {}

        void tableColumnsChanged (juce::TableHeaderComponent* header) override { owner.headerChanged (*header); }
        void tableColumnsResized (juce::TableHeaderComponent* header) override { owner.headerChanged (*header); }
        void tableSortOrderChanged (juce::TableHeaderComponent* header) override { owner.headerChanged (*header); }
        void tableColumnDraggingChanged (juce::TableHeaderComponent*, int) override {}

        TableComponent& owner;
    };

    /** Sorts the rows as the header shows; a layout other than the one the table last
        set or stored is the user's choice, which the model keeps and saves. The header's
        notifications of the table's own changes (at its start, when the stored layout is
        restored) come to the same layout and save nothing. */
    void headerChanged (juce::TableHeaderComponent& header);

    /** Restores the header layout that the model holds, when it holds one that can be
        read safely, and sorts the rows as the header shows. Done once the rows are in. */
    void applyStoredLayout();

    /** The header width of a catalogue column: its own, or one that fits its short title. */
    int initialWidth (const ResultColumn& column) const;

    HeaderListener headerListener { *this };
    /** The header's layout as the table last set or stored it. */
    juce::String knownLayout;
    juce::Component::SafePointer<EditableTextCustomComponent> noteBeingEdited;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableComponent)
};
