#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"

#include <memory>
#include <vector>

namespace jov::setup::qor {

class EventActionEditor;
class EventGrid;

// What the two event forms share: a grid of events, one action editor per event row, all editing
// the working copy of the event actions (group 21). Apply writes the group; a refused write keeps
// the form modified. Validation ends an edit in progress and asks the group's subscribers; a
// refusal shows the model's values again.
class EventGridView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int IdGrid = 1013;

    ~EventGridView() override;

    EventGrid* Grid() const { return grid_; }
    // The editor of a row, null for a row without an event.
    EventActionEditor* RowEditor(int row) const;
    // The row of an event, -1 when no row shows it.
    int RowOf(int event) const;

    void InitView() override;
    // The base refresh, then the grid rebuilt from the model.
    void UpdateTitleAndControls() override;
    bool Validate() override;
    void Apply() override;
    void DiscardChanges() override;
    void DropEdits() override;
    void CollectGroups(std::vector<int>& groups) override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    virtual void rebuildGrid() = 0;

protected:
    EventGridView(int templateId, const QString& frameTitle, const QString& boxTitle,
                  mfcext::mvc::IFormSession* session, QWidget* parent);

    // Drops every row and its editor.
    void releaseRows();
    // Creates the editor of a row's event (the view listens to it).
    EventActionEditor* AddRowEditor(int row, int event);
    // A parameter may be edited: the session allows editing and the event has it.
    bool IsCellEditable(EventActionEditor& editor, int param);
    // The Action cell: a list of the actions the event allows, showing the present one.
    void FillActionCell(int row, int column, EventActionEditor& editor);
    // The chosen action; a text that names no choice is ignored.
    bool CommitAction(EventActionEditor& editor, const QString& text);
    // Whether the view's apply also marks the session's groups (the advanced view).
    virtual void AfterApply() {}
    // A rebuild that keeps the grid's scroll position.
    void Rebuild();

private:
    EventGrid* grid_;
    std::vector<std::unique_ptr<EventActionEditor>> rowEditors_;
};

// "Basic Events": the common events with their action and a latch check box (latched: no
// recovery; unlatched: unlimited recoveries).
class CBasicEventView : public EventGridView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::BasicEventConfiguration;
    static constexpr int kDialogId = 865;
    enum Column : int { EventColumn = 0, ActionColumn = 1, LatchColumn = 2 };

    explicit CBasicEventView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CBasicEventView() override;

    void InitView() override;
    void rebuildGrid() override;

private:
    void FillRow(int row);
    void OnCellClicked(int row, int column);
    bool OnCommit(int row, int column, const QString& text);
};

// "Advanced Events": every configurable event, grouped by category, with its delay, action,
// recovery time, no-repeat window and maximum recoveries. A category of several events opens and
// closes with a click on its name; the open categories stay open for the rest of the run.
class CEventConfigView : public EventGridView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::EventConfiguration;
    static constexpr int kDialogId = 864;
    enum Column : int {
        GroupColumn = 0,
        EventColumn = 1,
        DelayColumn = 2,
        ActionColumn = 3,
        RecoveryColumn = 4,
        NoRepeatColumn = 5,
        RecoveriesColumn = 6
    };

    explicit CEventConfigView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CEventConfigView() override;

    void InitView() override;
    void rebuildGrid() override;

    // The category (catalogue order) a row heads, -1 for a row that heads none.
    int CategoryOfRow(int row) const;
    // Opens or closes a category of several events, as a click on its name does.
    void ToggleCategory(int category);
    static bool IsExpanded(int category);
    // Every category closed, as at program start.
    static void CollapseAll();

protected:
    void AfterApply() override;

private:
    // Appends a category's block: its heading row, and its events when it is open.
    void insertCategory(int category);
    void FillRow(int row);
    void OnCellClicked(int row, int column);
    bool OnCommit(int row, int column, const QString& text);
    bool CommitNumber(EventActionEditor& editor, int param, int row, int column, const QString& text);
};

}  // namespace jov::setup::qor
