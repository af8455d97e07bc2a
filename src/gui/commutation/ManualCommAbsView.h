#pragma once

#include "framework/CallQueue.h"
#include "framework/FormTemplateIds.h"
#include "framework/editors/TransferEditor.h"
#include "framework/views/CJOVEditView.h"
#include "gui/commutation/NTZDetermination.h"

#include <memory>

class QPushButton;
class QTimer;

namespace jov::motion::host::control {
class AbsNTZCommander;
class PhaseDetectCommander;
}  // namespace jov::motion::host::control

namespace jov::setup::qor {

// The editor of the absolute-encoder manual commutation: the run's settings (holding current,
// holding time, commanded phase angle), which never mark the form, and the results it writes into
// the working model (null torque angle, feedback and wiring polarity), which do.
class ManualCommutationAbsEncEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kHoldingCurrent = 0,
        kHoldingTime = 1,
        kMeasuredCurrent = 2,
        kPositionCounts = 3,
        kFeedbackPolarity = 4,
        kWiringPolarity = 5,
        kPhaseAngle = 6,
        kNullTorqueAngle = 7,
    };
    static constexpr int kMinHoldingTime = 1;
    static constexpr int kMaxHoldingTime = 60;

    explicit ManualCommutationAbsEncEditor(mfcext::mvc::IFormSession& session);
    ~ManualCommutationAbsEncEditor() override;

    bool initialize() override;
    // The program's check of a drive-configuration change.
    bool isValid() override;
    // The commutation group, then the feedback group when that succeeded.
    bool apply() override;
    void revertChanges() override;
    bool getLabel(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getIntParam(int id, int& value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptIntParam(int id, int value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool isDeferred(int id) override { return id == kHoldingCurrent || id == kHoldingTime || id == kPhaseAngle; }
    int GetTransferIndex(int id) override;
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}

    motion::host::control::AbsNTZCommander& GetNtzCommander();
    motion::host::control::PhaseDetectCommander& GetPhaseDetectCommander();
    bool ReadSignals();
    // The highest holding current taken: the drive's peak limit, bounded by the motor's peak.
    double MaxHoldingCurrent();
    void SetPositionCounts(int counts) { positionCounts_ = counts; }
    void SetMeasuredCurrent(double amperes) { measuredCurrent_ = amperes; }

private:
    std::unique_ptr<motion::host::control::AbsNTZCommander> commander_;
    std::unique_ptr<motion::host::control::PhaseDetectCommander> phaseDetect_;
    int positionCounts_ = 0;
    double phaseAngle_ = 0;
    double holdingTime_ = 5.0;
    double holdingCurrent_ = 0;
    double measuredCurrent_ = 0;
};

// The form "ManualCommAbs": finds the null torque angle of a motor whose commutation comes from an
// absolute encoder. It holds the rotor at the commanded phase angle and 5 degrees on while the
// determination reads the encoder, then shows the angle and the polarity it found; Apply writes
// them. The determination reports on its worker; the form takes its result on the user-interface
// thread.
class CManualCommutationAbsEncView : public mfcext::mvc::CJOVEditView, public NTZDetermination::INTZSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::ManualCommAbs;
    static constexpr int kDialogId = 1342;
    static constexpr int kTimerId = 335;
    static constexpr int kStatusPeriodMs = 200;
    enum ControlIds : int {
        IdHoldingCurrent = 4068,
        IdHoldingTime = 1088,
        IdPhaseAngle = 1153,
        IdStart = 4073,
        IdCurrent = 4079,
        IdPosition = 3621,
        IdPolarity = 4072,
        IdNullTorqueAngle = 4071,
    };

    explicit CManualCommutationAbsEncView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CManualCommutationAbsEncView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    ManualCommutationAbsEncEditor* Editor() const;
    bool IsRunning() const { return running_; }
    void OnStartStop();

    void OnNTZComplete(double offset, bool isPositive, bool isSameDirection) override;
    void OnNTZError(std::string text) override;

protected:
    bool IsControlEditable(int id) override;
    bool ChangeMarksModified(int) override { return false; }
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowValues();
    void Reset();
    void OnTick();
    // Ends the run and gives the editor back; `rerunPhaseDetection` when the form closes on a
    // connected drive.
    void Teardown(bool rerunPhaseDetection);
    void ChangeSignalUse(bool up);

    // Declared first, destroyed last: a result posted by the worker is dropped with it.
    mfcext::mvc::CallQueue calls_;
    std::unique_ptr<NTZDetermination> determination_;
    QPushButton* start_;
    QTimer* timer_;
    bool running_ = false;
    bool signalsWatched_ = false;
    bool tornDown_ = false;
};

}  // namespace jov::setup::qor
