#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"

#include <functional>
#include <memory>
#include <vector>

class QTableWidget;
class QTableWidgetItem;

namespace jov::mfcext::mvc {
class LivePoll;
}

namespace jov::setup::qor {

class AISigCnvEditor;

// The form "Analog Inputs": every analog input of the drive with each use assigned to it, one row
// per use, in a grid whose scale, offset and deadband cells edit the signal conversion of that
// use; while the drive is connected the measured voltage and the scaled value are read every
// 500 ms, off the user-interface thread (a drive that stops answering is told once, and the live
// cells are emptied when the drive is gone).
class CIOConfAnalogInputsView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::AnalogInputs;
    static constexpr int kDialogId = 193;
    static constexpr int kTimerPeriodMs = 500;
    enum ControlIds : int { IdGrid = 1013 };
    enum Column : int {
        ColInput = 0,
        ColFunction = 1,
        ColScale = 2,
        ColUnits = 3,
        ColOffset = 4,
        ColDeadband = 5,
        ColMeasured = 6,
        ColScaled = 7,
        ColumnCount = 8
    };

    explicit CIOConfAnalogInputsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CIOConfAnalogInputsView() override;

    void InitView() override;
    void UpdateTitleAndControls() override;
    void CollectGroups(std::vector<int>& groups) override;
    bool Validate() override;
    void Apply() override;
    void DiscardChanges() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    QTableWidget* Grid() const { return grid_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    AISigCnvEditor* RowEditor(int row) const { return rows_[static_cast<std::size_t>(row)].editor.get(); }
    bool IsTimerRunning() const;
    mfcext::mvc::LivePoll& LiveValuesPoll() const { return *poll_; }
    // The last "Input Error" shown on a cell.
    const QString& LastCellError() const { return lastCellError_; }
    // Every row's live values as the model holds them; empty cells when not connected.
    void ShowLiveValues();

protected:
    // The poll runs only while the form is shown: a closed form may outlive its session until its
    // frame is deleted.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Row {
        int input = 0;
        QString function;
        std::unique_ptr<AISigCnvEditor> editor;
    };

    void ClearRows();
    void BuildRows();
    void AddRow(int input, const QString& function, std::unique_ptr<AISigCnvEditor> editor);
    void FillRow(int row);
    void OnCellChanged(QTableWidgetItem* item);
    void ShowCellError(QTableWidgetItem* item, const QString& message);
    void FitColumns();
    void SetCell(int row, int column, const QString& text, bool editable);
    void StartPoll();
    // The drive's read of this tick; none once the drive is gone (the live cells are emptied).
    std::function<bool()> PrepareRead();
    // The editor of an input's use, prepared, with the view as its listener; null when none.
    std::unique_ptr<AISigCnvEditor> MakeEditor(int input, int resource, int configuration);

    QTableWidget* grid_;
    mfcext::mvc::LivePoll* poll_;
    std::vector<Row> rows_;
    std::vector<int> widths_;
    QString lastCellError_;
    bool filling_ = false;
    bool lastEditResult_ = true;
    int ticks_ = 0;
};

}  // namespace jov::setup::qor
