#pragma once

#include "framework/CallQueue.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"
#include "gui/commutation/AutoCommConfirmation.h"
#include "gui/commutation/AutoCommEdgeAnalysis.h"
#include "gui/commutation/NTZDetermination.h"
#include "transfer/status/TraceInterfaces.h"

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::motion::drive::transfer::status {
class ScopeAcquisition;
}

namespace jov::setup::qor {

class AutoCommutationConfirmationEditor;

// The progress of an "AutoComm" run, read from the form every half second: ends with OK once the
// run completed, Cancel when the recording failed or the engineer cancelled, and 3 when the drive
// connection was lost.
class CAutoCommProgressDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 311;
    static constexpr int kLostConnection = 3;
    static constexpr int kTickMs = 500;
    enum ControlIds : int { IdCancel = 2, IdProgress = 1985, IdText = 4398 };

    // `progress` 0 to 100 while moving, 103 done, 222 failed; `connected` asks the drive's link.
    CAutoCommProgressDialog(const std::atomic<double>& progress, std::function<bool()> connected, QWidget* parent);

    int Progress() const;

private:
    void OnTick();

    const std::atomic<double>& progress_;
    std::function<bool()> connected_;
    QProgressBar* bar_;
    QTimer* timer_;
};

// Shown while the offset of an absolute encoder is determined: the motor moves. Ends by itself once
// the flag it watches is set; Cancel ends it with Cancel.
class CWiringCheckDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 384;
    static constexpr int kTimerId = 310;
    static constexpr int kCheckMs = 100;

    explicit CWiringCheckDialog(QWidget* parent = nullptr);
    void SetDoneFlag(const std::atomic<bool>* done) { done_ = done; }

private:
    const std::atomic<bool>* done_ = nullptr;
    QTimer* timer_;
};

// The form "AutoComm": runs automatic commutation with the drive's own commutation commander while
// the drive's trace records the field angle, the Hall state, the encoder position and the index
// capture; shows the present feedback, Hall and commutation settings beside the values the run
// found, lets the engineer confirm or change them and writes them with Apply. A run on an
// incremental encoder switches the drive to sinusoidal commutation with its index for the run;
// closing the form without Apply writes the configuration from before back.
//
// Threads: the trace arrives on the acquisition thread, which only copies the rows and queues them;
// the run's progress is atomic. The drive's waits (the lock of the rotor, the clearing of a sensor
// error) run off the user-interface thread behind the program's background work.
class CAutoCommDataConfirmationView : public mfcext::mvc::CJOVEditView,
                                      public motion::drive::ITraceSubscriber,
                                      public NTZDetermination::INTZSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::AutoComm;
    static constexpr int kDialogId = 307;
    static constexpr double kDoneProgress = 103;
    static constexpr double kFailedProgress = 222;
    enum ControlIds : int {
        IdStart = 1045,
        IdDetails = 1952,
        IdPresentEncoder = 3787,
        IdEncoder = 3352,
        IdPresentIndex = 3792,
        IdIndex = 3794,
        IdResolutionLabel = 1917,
        IdPresentResolution = 1955,
        IdResolution = 1929,
        IdUnits = 3800,
        IdPresentPolarity = 2119,
        IdPolarity = 2121,
        IdHallsCaption = 3811,
        IdHallsLine = 3812,
        IdHallsLabel = 1915,
        IdPresentHalls = 3790,
        IdHalls = 3785,
        IdAngleLabel = 1926,
        IdPresentAngle = 1954,
        IdAngle = 1984,
        IdCommutationCaption = 3808,
        IdCommutationLine = 3810,
        IdPresentType = 2082,
        IdType = 3804,
        IdPresentSync = 2083,
        IdSync = 3806,
        IdReacquire = 2500,
    };

    explicit CAutoCommDataConfirmationView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CAutoCommDataConfirmationView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    void Apply() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }

    AutoCommutationConfirmationEditor* Editor() const;
    void OnStartAutoComm();
    bool IsRunDone() const { return runDone_; }
    const CommutationCheckData& CheckData() const { return checkData_; }
    double Progress() const { return progress_.load(); }

    // motion::drive::ITraceSubscriber: the acquisition thread.
    void OnTraceRestarted() override {}
    void OnTraceData(int reserved) override;
    void OnTraceFault() override;
    void OnTraceRunning() override {}
    void OnTraceIdle() override {}

    // NTZDetermination::INTZSubscriber: the determination's worker.
    void OnNTZComplete(double offset, bool isPositive, bool isSameDirection) override;
    void OnNTZError(std::string text) override;

    // The trace's signals in the order the rows hold them.
    static constexpr std::array<int, 4> kTraceSignals{42, 63, 64, 65};

protected:
    bool IsControlEditable(int id) override;
    bool ChangeMarksModified(int) override { return true; }
    void closeEvent(QCloseEvent* event) override;
    // After a run on an incremental encoder that gave no values, and on closing without Apply,
    // the configuration the form was opened with comes back (once a run): the working model's,
    // and on the drive the groups the run wrote for itself, no others.
    void RestoreUnappliedRun();
    // The run of the start button once the drive is ready for it.
    void RunAutoComm();

private:
    bool CheckReadyToRun();
    // The recording: forwards over the travel and back, with the progress window. Its result.
    int Record();
    void TakeRows(std::vector<AutoCommTraceRow> rows);
    void Analyse();
    void DetermineOffset();
    void Evaluate(const AutoCommEdgeAnalysis& analysis);
    int HallCheck();
    int EncoderCheck();
    int IndexCheck(const AutoCommEdgeAnalysis& analysis);
    void ShowPresentValues();
    void SetRowVisibility();
    void ShowDifferences();
    void ResetForNewValues();
    void EndRecording();
    // The drive's Hall-angle tolerance; nothing when the drive's record of it cannot be read.
    std::optional<double> HallTolerance();
    bool Ask(const QString& text, const QString& caption, QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton yes);
    void Restore();
    // While a run has the drive set up, what the session says of the drive comes into the run's
    // own box; once the run is over, what no box of the run told is shown as the session would.
    void TakeSessionNotices();
    void GiveBackSessionNotices();
    // The session's words gathered since the run took them, blank-line separated; none after.
    QString TakeGatheredNotices();
    // What a control shows: an edit's or label's text, a combo's selected text.
    QString textOf(int id) const;

    // Declared first, destroyed last: a batch posted by the acquisition is dropped with it.
    mfcext::mvc::CallQueue calls_;
    QString report_;
    CommutationCheckData checkData_;
    bool runDone_ = false;
    bool applied_ = false;
    bool incrementalRun_ = false;
    // The groups the run wrote to the drive for itself (the commutation type, the index).
    std::vector<int> groupsWrittenForRun_;
    QStringList sessionNotices_;
    int measuredCounts_ = 0;
    bool polarityPositive_ = true;
    bool encoderReversed_ = false;
    std::unique_ptr<motion::drive::model::DriveModel> modelSnapshot_;
    motion::drive::transfer::status::ScopeAcquisition* acquisition_ = nullptr;
    std::vector<AutoCommTraceRow> rows_;
    std::size_t samplesReceived_ = 0;
    std::size_t reversedAt_ = 0;
    int travel_ = 0;
    std::atomic<double> progress_{0};
    std::unique_ptr<NTZDetermination> determination_;
    std::atomic<bool> determinationDone_{false};
    QPushButton* start_;
};

}  // namespace jov::setup::qor
