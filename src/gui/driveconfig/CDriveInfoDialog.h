#pragma once

#include <QDialog>

#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QGridLayout;
class QTextEdit;

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// The dialog "Drive Information": the drive's part and serial numbers and firmware, and, under
// "Details >>", the main firmware, the control and power boards and whether the drive runs the
// motion engine. A connected drive that is not ready shows only the board data. Ctrl+right-click
// reads the firmware texts from the cache again.
class CDriveInfoDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 249;
    enum ControlIds : int {
        IdPowerBoardName = 1803,
        IdPowerBoardSerial = 1806,
        IdPowerBoardVersion = 1805,
        IdControlBoard = 1809,
        IdControlBoardVersion = 1810,
        IdControlBoardSerial = 1811,
        IdBootLoader = 1814,
        IdMainFirmware = 1815,
        IdDriveFirmware = 1818,
        IdPartNumber = 1821,
        IdSeparator = 3202,
        IdDetails = 3204,
        IdSerialNumber = 3206,
        IdMotionEngine = 3846,
    };

    // `projectOpen`: the application has a project file (motion-engine support is shown then).
    CDriveInfoDialog(mfcext::mvc::IFormSession& session, bool projectOpen, QWidget* parent = nullptr);

    QString Text(int id) const;
    bool IsExpanded() const { return expanded_; }
    void ToggleDetails();
    // Reads the control-board firmware group from the cache again and shows its texts.
    void ReloadFirmware();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* AddRow(QGridLayout* grid, int row, int labelId, const QString& label, int valueId);
    void ShowValues();
    void SetExpanded(bool expanded);

    mfcext::mvc::IFormSession& session_;
    bool projectOpen_;
    bool detailsAllowed_ = true;
    bool expanded_ = false;
    std::map<int, QLabel*> values_;
    QTextEdit* powerBoardName_;
    std::vector<QWidget*> details_;
    QPushButton* detailsButton_;
    QString savedPartNumber_;
};

}  // namespace jov::setup::qor
