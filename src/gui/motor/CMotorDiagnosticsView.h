#pragma once

#include "framework/CallQueue.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"
#include "gui/motor/CommandPhase.h"

#include <memory>
#include <string>

class QPushButton;

namespace jov::setup::qor {

class MotorDiagnosticsEditor;

// The form "MotorDiagnostics": holds the motor at a commanded electrical phase angle with a
// holding current for a holding time, then restores the drive. The hold runs on a worker
// (CommandPhase); "Stop" ends it at once.
class CMotorDiagnosticsView : public mfcext::mvc::CJOVEditView, public CommandPhase::ICommandPhaseSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::MotorDiagnostics;
    static constexpr int kDialogId = 1344;
    enum ControlIds : int { IdHoldingCurrent = 4068, IdHoldingTime = 1088, IdPhaseAngle = 1153, IdStartStop = 4073 };
    // The worker's reports, posted to the view: the hold ended by itself, or it failed.
    // How long the phase detection after a serial encoder's hold may take.
    static constexpr int kPhaseDetectTimeoutMs = 30000;

    explicit CMotorDiagnosticsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CMotorDiagnosticsView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool IsControlEditable(int id) override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool TracksModified() override { return false; }

    void OnStartStop();
    void StopProcedure();
    bool IsRunning() const { return running_; }
    // On closing: the hold ends, and a motor on a serial encoder finds its phase again (on a
    // worker behind a wait window, given up after the time-out). True when it succeeded or was
    // not needed.
    bool FinishOnClose();
    MotorDiagnosticsEditor* Editor() const;

    void PhaseFinished() override;
    void PhaseFailed(const std::string& reason) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckDriveReady();
    bool RunPhaseDetection();
    void ShowValues();
    void EnableForState();

    // The hold's thread reports through this queue; declared before the hold so that the hold's
    // thread has ended before the queue goes.
    mfcext::mvc::CallQueue calls_;
    std::unique_ptr<CommandPhase> phase_;
    QPushButton* startStop_;
    bool running_ = false;
    bool finished_ = false;
};

}  // namespace jov::setup::qor
