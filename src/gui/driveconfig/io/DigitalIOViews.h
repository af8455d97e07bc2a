#pragma once

#include "app/frame/EventCategories.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"

#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace jov::motion::drive::model {
class Device_PDIO;
class DriveModel;
}  // namespace jov::motion::drive::model

namespace jov::mfcext::mvc {
class LivePoll;
}

namespace jov::setup::qor {

class CIO_ConfCapturePane;

// The forms "Digital Inputs" and "Digital Outputs": a tree of the functions a pin can have, by
// category, and the list of the drive's pins with their active level and functions. A function is
// dragged from the tree onto a pin's row; a pin may have several, one row each. While the drive is
// connected the first column shows each pin's live state, read every 500 ms off the
// user-interface thread (a drive that stops answering is told once; the lamps go out when the
// drive is gone).
class CIO_DigitalIOView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTimerPeriodMs = 500;
    static constexpr int kNoCapture = 3;
    enum ControlIds : int { IdRemove = 1420, IdActiveLow = 1423, IdActiveHigh = 1424, IdCapturePlace = 3993 };

    // One row of the list: a pin and one of its functions (none for a pin without).
    struct Row {
        int number = 0;
        QString type;  // inputs: "GP" or "HSC:A".."HSC:C"
        bool owned = false;
        QString owner;
        int channel = kNoCapture;
        const EventCategories::EventInfo* function = nullptr;
    };

    ~CIO_DigitalIOView() override;

    void InitView() override;
    void UpdateTitleAndControls() override;
    void CollectGroups(std::vector<int>& groups) override;
    void DiscardChanges() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    QTreeWidget* Tree() const { return tree_; }
    QTreeWidget* List() const { return list_; }
    const std::vector<Row>& Rows() const { return rows_; }
    // The tree's item of a function; null when the tree does not offer it.
    QTreeWidgetItem* FunctionItem(const EventCategories::EventInfo* function) const;
    // Whether the function may go on the row, and puts it there as a drop does; false (nothing
    // changes) when it may not.
    bool CanDrop(const EventCategories::EventInfo* function, int row) const;
    bool Drop(const EventCategories::EventInfo* function, int row);
    // The selected row's function taken away, as the remove button does.
    void RemoveSelected();
    void SelectRow(int row);
    bool IsTimerRunning() const;
    mfcext::mvc::LivePoll& LiveStatesPoll() const { return *poll_; }
    // The pins' states as the model holds them; no lamps when not connected.
    void ShowLiveStates();

protected:
    CIO_DigitalIOView(int templateId, bool outputs, mfcext::mvc::IFormSession* session, QWidget* parent);

    bool IsControlEditable(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The pin's device in the working copy; null when the board has no such pin.
    motion::drive::model::Device_PDIO* Pin(motion::drive::model::DriveModel& model, int number) const;
    // A row was selected: inputs open the capture pane of a capture row.
    virtual bool OnRowSelected(int row);
    virtual void OnRemovedCapture(const Row&) {}
    // Inputs only: the capture entry goes on a row.
    virtual bool CanTakeCapture(const Row&) const { return false; }
    virtual void TakeCapture(const Row&) {}
    int SelectedRow() const;
    // Shows the rows again and selects one (-1 none).
    void ShowList(int select);
    void BuildRows();

    bool outputs_;
    QVBoxLayout* settings_ = nullptr;

private:
    void StartPoll();
    // The drive's read of this tick; none once the drive is gone (the lamps go out).
    std::function<bool()> PrepareRead();
    void BuildTree();
    void OnActiveLevel(int level);
    void InsertSorted(const Row& row);
    static bool Before(const Row& a, const Row& b);

    QTreeWidget* tree_;
    QTreeWidget* list_;
    QPushButton* remove_;
    QRadioButton* low_;
    QRadioButton* high_;
    mfcext::mvc::LivePoll* poll_;
    std::vector<Row> rows_;
    std::vector<std::uint32_t> shownStates_;
    bool forceStates_ = true;
    int dropRow_ = -1;
    const EventCategories::EventInfo* dragged_ = nullptr;
};

// "Digital Inputs" (template 641): the inputs, their capture units and the capture pane of a
// capture row. Its apply stores the capture options, the capture settings and the pins.
class CIO_DigitalInputsView : public CIO_DigitalIOView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::DigitalInputs;
    static constexpr int kDialogId = 136;
    enum InputControlIds : int { IdTree = 1419, IdList = 1435 };

    explicit CIO_DigitalInputsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CIO_DigitalInputsView() override;

    void Apply() override;
    void OnEdited() override;
    CIO_ConfCapturePane* CapturePane() const { return capture_; }

protected:
    bool OnRowSelected(int row) override;
    void OnRemovedCapture(const Row& row) override;
    bool CanTakeCapture(const Row& row) const override;
    void TakeCapture(const Row& row) override;
    bool IsControlEditable(int id) override;

private:
    void OpenCapture(int channel);
    void CloseCapture();
    // While the capture settings are incomplete the tree and the list wait for them.
    void UpdateCaptureLock();

    CIO_ConfCapturePane* capture_ = nullptr;
    int captureRow_ = -1;
};

// "Digital Outputs" (template 642).
class CIO_DigitalOutputsView : public CIO_DigitalIOView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::DigitalOutputs;
    static constexpr int kDialogId = 159;
    enum OutputControlIds : int { IdTree = 1425, IdList = 1426 };

    explicit CIO_DigitalOutputsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void Apply() override;
};

}  // namespace jov::setup::qor
