#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/editors/TransferEditor.h"
#include "framework/views/CJOVEditView.h"
#include "model/motion/Motion.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace jov::motion::host::control {
class PhaseDetectCommander;
}

namespace jov::setup::qor {

// The drive's phase-detect settings: the pulse current, how far the routine may move the motor
// (electrical radians in the model, the user's position unit on the form), its settling time and
// whether the travel limits are ignored meanwhile. Every change is applied at once.
class PhaseDetectEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kDisablePositiveLimit = 0,
        kDisableNegativeLimit = 1,
        kMaxCurrent = 2,
        kRestrictMotion = 3,
        kMaxMotion = 4,
        kSettlingTime = 5
    };
    static constexpr const char* kCurrentReduced = "Max Current was reduced to the Drive's Peak Current Limit";

    explicit PhaseDetectEditor(mfcext::mvc::IFormSession& session);

    // Loads the groups the form needs and lowers a maximum current above the drive's peak limit.
    bool initialize() override;
    bool apply() override;
    bool discardChanges() override;
    bool cacheValues() override;
    bool requiresParameter(int) override { return true; }
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getDoubleParam(int id, double& value) override;
    bool getParamRange(int id, double& min, double& max) override;
    bool getEnumEntries(int, EnumEntries& entries) override
    {
        entries.clear();
        return false;
    }
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    void revertChanges() override;
    int GetTransferIndex(int id) override;
    int GetParamClassId(int id) override;
    int GetParamObjectId(int id) override;
    int GetParamFieldId(int id) override;

private:
    motion::drive::model::PhaseDetect* Settings();
    // Counts a revolution over 2 pi times the pole pairs: electrical radians to feedback counts.
    double CountsPerRadian() const;

    std::optional<motion::drive::model::PhaseDetect> saved_;
};

// The form "Phase Detect": sets up the drive's phase detection and runs it by hand. The drive
// runs the routine; the form polls it once a second and ends the request when the drive reports
// the routine done or failed.
class CPhaseDetectionView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::PhaseDetect;
    static constexpr int kDialogId = 482;
    static constexpr int kTimerId = 230;
    static constexpr int kTimerPeriodMs = 1000;
    enum ControlIds : int {
        IdStart = 3368,
        IdDisablePositive = 3031,
        IdDisableNegative = 1553,
        IdRestrictMotion = 3966,
        IdMaxMotion = 1354,
        IdMaxCurrent = 1838,
        IdSettlingTime = 1843,
        IdMotionUnits = 2734,
    };

    explicit CPhaseDetectionView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CPhaseDetectionView() override;

protected:
    void closeEvent(QCloseEvent* event) override;

public:
    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override;

    void OnStartEnd();
    // The timer's tick: ends the request once the drive reports the routine's end.
    void Poll();
    PhaseDetectEditor* Editor() const;
    bool IsDetecting() const { return detecting_; }
    // The line under the button: why the routine cannot start, that it runs, or how it ended.
    QString StatusText() const;

private:
    // Shows the values as the drive holds them; one outside its range is said so (on the form and on
    // its edit), not moved into the range: the form writes nothing the engineer did not enter.
    void ShowValues();
    // The note on a value of the editor id outside its range; empty within it.
    QString OutOfRangeNote(int id) const;
    void UpdateControls();
    void OnBoxClicked(int id, int control);
    void End();

    std::unique_ptr<motion::host::control::PhaseDetectCommander> commander_;
    QPushButton* start_;
    QLabel* status_;
    QLabel* motionUnits_;
    QTimer* timer_;
    bool limitOptions_ = false;
    bool detecting_ = false;
    // How the last routine the form ended came out; empty before one ended.
    QString outcome_;
    // What the form says of values the drive holds outside the ranges they are entered in.
    QString rangeNote_;
};

}  // namespace jov::setup::qor
