#pragma once

#include "app/controls/GenericProgressDialog.h"
#include "framework/CallQueue.h"
#include "framework/views/CJOVSetupPane.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"

#include <QEvent>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace jov::mfcext::mvc {
class DriveSession;
class IFormSession;
}  // namespace jov::mfcext::mvc
namespace jov::motion::host::AutoTune {
class AutoTuneBase;
}

namespace jov::setup::qor {

class AutoTuneResultsChartsPaneBase;
class CJOVNumEdit;

// The page (form view) a pane lies in, however deep in its group boxes; else its parent.
QWidget* HostPage(const QWidget* pane);

// The drive's bus voltage as it reads it now (V); 0 when it cannot be read.
double ReadBusVoltage(mfcext::mvc::IFormSession& session);

// The drive values a tuning run and its texts need, read when a pane is made.
struct AutoTuneDriveData {
    double busVoltage = 0;        // V
    double currentAmplitude = 0;  // A, the excitation's amplitude
    double peakCurrent = 0;       // A
    double velocityLimitA = 0;    // drive velocity units
    double velocityLimitB = 0;
    double positivePositionLimit = 0;  // drive position units
    double negativePositionLimit = 0;
};

// The lower half of an auto-tune page: it runs the tuning procedure of its loop on the drive,
// shows the run's progress and then the measured responses next to the identified model's, the
// step's rise time and overshoot and the closed-loop bandwidth. Its record is kept in the drive
// session under the loop key, so that it outlives the page and the outer loops can build on it.
//
// Threads: the procedure calls the subscriber on its worker; every call reaches the pane through
// its call queue carrying copies, so that nothing of the pane is touched off the user-interface
// thread. A run's progress window closes only once the procedure's task has ended and every call
// it made has been handled, so a finished run's record is always in place when it is read. A gain
// evaluation also runs on a thread of its own behind a progress window.
class AutoTuneResultsPaneBase : public mfcext::mvc::CJOVSetupPane, public motion::host::AutoTune::IAutoTuneSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1389;
    // WM_APP + 12: a run finished (wParam the mode), to the pane itself and then to its page.
    static constexpr int kRunFinishedEvent = QEvent::User + 12;
    enum ControlIds : int {
        IdRiseTime = 4143,
        IdOvershoot = 3623,
        IdOvershootUnits = 4159,
        IdBandwidth = 1020,
        IdIdentify = 4153,
        IdAutoTune = 4144,
        IdMagnify = 4175,
        IdTransferFunc = 4177,
        IdMinFreqLabel = 4522,
        IdMinFreq = 4145,
        IdMinFreqUnits = 4523,
        IdMaxFreqLabel = 4521,
        IdMaxFreq = 4445,
        IdMaxFreqUnits = 4025,
        IdDampingLabel = 4524,
        IdDamping = 4446,
        IdMaxBandwidthLabel = 4526,
        IdMaxBandwidth = 4447,
        IdMaxBandwidthUnits = 4525,
        IdChartPlaceholder = 4540,
        IdLayout = 4544,
    };
    // The loop keys of the session's records.
    enum LoopKey : int { CurrentLoop = 0, VelocityLoop = 1, PositionAroundVelocity = 2, PositionAroundCurrent = 3 };
    // Entries of the signal text table.
    enum SignalText : int {
        OpenInputUnits = 0,
        OpenOutputUnits = 1,
        ClosedInputUnits = 2,
        ClosedOutputUnits = 3,
        MeasuredUnits = 4,
        OpenInputName = 5,
        OpenOutputName = 6,
        ClosedInputName = 7,
        ClosedOutputName = 8,
        MeasuredName = 9,
    };
    using Results = motion::host::AutoTune::AutoTuneResults;
    using ResultsPtr = std::shared_ptr<Results>;
    using Tuner = motion::host::AutoTune::AutoTuneBase;
    using SignalTexts = std::array<QString, 10>;

    ~AutoTuneResultsPaneBase() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>&) override {}
    // The page view applies the gains (ApplyResults).
    bool Apply() override { return true; }

    // The page view's buttons.
    void EvaluateGains();
    void VerifyFrequencyResponse();
    // Writes the record's gains to the drive; AutoTuneException when the drive refuses them.
    virtual void ApplyResults() = 0;
    // Index 0 Kp, 1 Ki, 2 Kd, 3 velocity feed-forward, 4 acceleration feed-forward, 5 filter.
    virtual void SetGain(int index, double value);
    // Whether the last check step the drive made lies far from the model's step (the loops whose
    // check step is sized to the drive's limits, so that a departure says the gains do not do on
    // the drive what the model predicts).
    bool StepDepartsFromModel() const;
    // The text that says so, with the departure.
    QString StepDepartureText() const;

    // The loop's procedure for the frequency band; throws AutoTuneException when it cannot be
    // built (an inner loop not tuned yet).
    virtual std::unique_ptr<Tuner> CreateTuner(double minimumFrequency, double maximumFrequency) = 0;
    virtual QString GetIdentifyText() const = 0;
    virtual QString GetAutoTuneText() const = 0;
    virtual QString GetStepText() const = 0;
    virtual QString GetSweepText() const = 0;
    virtual QString GetOvershootUnits() const = 0;
    virtual SignalTexts GetSignalTexts() const = 0;
    // The step of the charts: mode 0 the open-loop excitation, 1 the closed-loop step.
    virtual double GetStepAmplitude(int mode) const = 0;
    virtual double GetMaxFrequencyLimit() const = 0;
    virtual double GetMinFrequencyLimit() const = 0;
    virtual double GetMaxBandwidthLimit() const = 0;
    virtual bool HasBandwidthTargets() const = 0;
    virtual int GetDefaultLayout(int mode) const = 0;
    virtual double GetMaxKp() const = 0;
    virtual double GetMaxKi() const = 0;
    virtual double GetMaxKd() const = 0;
    // Whether the page compares its check step with the model's (StepDepartsFromModel).
    virtual bool ChecksStepDeparture() const { return false; }
    // Connected with read/write access and the loop's procedure can be built (else a message).
    bool CanStartAutoTune();
    // False once the session lost the drive; the runs are then disabled, here and (by `lost`, set
    // by the page) the page's own.
    bool DriveConnected();
    void SetDriveLostHandler(std::function<void()> lost) { driveLost_ = std::move(lost); }
    // Why the drive's limits, as last read, allow no run of the loop (a text naming the limit and
    // where it is set); empty when they allow one.
    virtual QString LimitsRefusal() const { return {}; }
    // Reads the drive's limits again, with what is built from them: a limit set while the page is
    // open counts for the next run.
    virtual void ReloadDriveData() { driveData_ = GetAutoTuneDriveData(session_); }

    int loopKey() const { return loopKey_; }
    const ResultsPtr& record() const { return record_; }
    bool resultsAvailable() const { return resultsAvailable_; }
    bool runComplete() const { return runComplete_; }
    int mode() const { return mode_; }
    bool hasTuner() const { return tuner_ != nullptr; }
    AutoTuneResultsChartsPaneBase* chartPane() const { return chartPane_.get(); }
    GenericProgressDialog* progressDialog() const { return progress_; }
    const AutoTuneDriveData& driveData() const { return driveData_; }

    // The drive values of the session's drive (reads the bus voltage from the drive).
    static AutoTuneDriveData GetAutoTuneDriveData(mfcext::mvc::IFormSession& session);

protected:
    AutoTuneResultsPaneBase(int loopKey, mfcext::mvc::IFormSession& session, double defaultMinimum,
                            double defaultMaximum, QWidget* parent);

    bool event(QEvent* event) override;
    mfcext::mvc::IFormSession& session() const { return session_; }
    // The program's drive session behind the form session; null for another kind.
    mfcext::mvc::DriveSession* driveSession() const;
    // The record the session keeps for a loop (an empty one when none).
    ResultsPtr StoredRecord(int key) const;
    AutoTuneDriveData driveData_;

public:
    // IAutoTuneSubscriber, on the procedure's thread.
    void OnProgress(std::int32_t percent) override;
    void OnLog(const std::string& line) override;
    void OnError(std::int32_t code, const std::string& message) override;
    void OnResults(const Results& results) override;
    // As the Drive Status pane names the event.
    std::string EventName(std::int32_t event) const override;

private:
    void OnIdentify();
    void OnAutoTune();
    void OnMagnify();
    void OnTransferFunction();
    void OnLayoutChanged(int layout);
    void OnRunFinished(int mode);
    void ShowResults(int layout, int mode);
    // The chart pane takes the place of the one before (or of the placeholder).
    void InstallChartPane(std::unique_ptr<AutoTuneResultsChartsPaneBase> pane);
    void LoadFromSession();
    void SetUpCaptureAndButtons();
    bool ConfirmStart(const QString& text);
    // The limits read afresh; false, with the refusal shown, when they allow no run.
    bool LimitsAllowRun();
    bool FrequenciesInOrder();
    // Evaluation or verification of the record's gains (mode 1) after the question.
    void RunClosedLoopCheck(const QString& question, const std::function<bool()>& run);
    // A run of the procedure's worker (open loop, or closed loop with the record's gains).
    bool RunTuner(bool closedLoop);
    // Clamps the gains to the loop's limits, then analyses them on a thread of its own.
    bool EvaluateRecordGains();
    // Shows the progress window until `finished` is posted; false when the user cancelled.
    bool RunBehindProgress(const std::function<void()>& start, const std::function<bool()>& ended);
    void ShowBandwidthTargets(bool on);
    void ShowError(const QString& text);
    void ClampGain(std::size_t index, double limit, const char* name);
    void UpdateTransferFuncButton();

    // Handles the procedure's calls on the user-interface thread.
    void HandleProgress(int percent);
    // Runs the calls still queued without taking them (after a cancel).
    void DropQueuedCalls();
    void HandleError(int code, const QString& message);
    void HandleResults(ResultsPtr results);

    mfcext::mvc::IFormSession& session_;
    int loopKey_;
    double defaultMinimum_;
    double defaultMaximum_;
    ResultsPtr record_;
    bool runComplete_ = false;
    bool errorFlag_ = false;
    bool resultsAvailable_ = false;
    double riseTime_ = 0;
    double overshoot_ = 0;
    int mode_ = 0;
    bool dropping_ = false;

    QComboBox* layout_;
    QPushButton* identify_;
    QPushButton* autoTune_;
    QToolButton* magnify_;
    QPushButton* transferFunc_;
    QLineEdit* riseTimeEdit_;
    QLineEdit* overshootEdit_;
    QLabel* overshootUnits_;
    QLineEdit* bandwidthEdit_;
    CJOVNumEdit* minFrequency_;
    CJOVNumEdit* maxFrequency_;
    // The test frequencies last taken (Hz), given back when a typed one is refused.
    double acceptedMinimum_ = 0.0;
    double acceptedMaximum_ = 0.0;
    CJOVNumEdit* damping_;
    CJOVNumEdit* maxBandwidth_;
    QWidget* chartPlaceholder_;
    std::unique_ptr<AutoTuneResultsChartsPaneBase> chartPane_;
    QPointer<GenericProgressDialog> progress_;
    // Watches the session for a lost drive while runs are offered.
    QTimer* connectionWatch_;
    std::function<void()> driveLost_;

    // Declared last: the procedure and its evaluation thread end before the queue they post to.
    mfcext::mvc::CallQueue calls_;
    std::unique_ptr<Tuner> tuner_;
    std::thread evaluation_;
};

}  // namespace jov::setup::qor
