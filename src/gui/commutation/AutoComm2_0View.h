#pragma once

#include "framework/CallQueue.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"
#include "procedures/commutation/AutoCommutation.h"

#include <QPointer>
#include <QStringList>

#include <functional>

#include <memory>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QGroupBox;
class QScrollArea;
class QLabel;

class QTimer;

namespace jov::setup::qor {

class AutoCommDetailsBasePane;
class CCSConfigPane;
class AutoCommRawResultsPane;
class GenericProgressDialog;

// The form "AutoComm 2.0": runs automatic commutation on the connected drive, compares what it
// found with what is configured and applies what the engineer chose. The procedure reports on its
// worker; each report reaches the form as a queued call carrying a copy. Closing the form gives
// the drive its configuration from before the run back.
class AutoComm2_0View : public mfcext::mvc::CJOVSetupView, public motion::host::AutoComm::IAutoCommSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::AutoComm2;
    static constexpr int kDialogId = 4219;
    enum ControlIds : int {
        IdStart = 1045,
        IdRawGroup = 4348,
        IdProvidedPlace = 4350,
        IdDetailsPlace = 4356,
        IdLog = 4372,
        IdMeasuredPlace = 4375,
        IdLogLabel = 4386,
    };
    enum PaneKind : int { SerialDetails = 0, IncrementalDetails = 1, RawResults = 2 };
    // How long a run's failure waits for the failures that follow it before it is shown.
    static constexpr int kRunErrorGatherMs = 3000;

    using AutoCommData = motion::host::AutoComm::CommutationSettings;
    using Factory = std::function<std::unique_ptr<motion::host::AutoComm::AutoCommutation>(
        motion::host::HostResources*, motion::host::AutoComm::IAutoCommSubscriber*)>;

    explicit AutoComm2_0View(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~AutoComm2_0View() override;

    void OnInitialUpdate() override;
    void InitView() override {}
    void Apply() override;
    bool Validate() override { return true; }
    bool CanStayWithScope() override { return false; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    void OnStartAutoComm();
    // The hidden features were switched on: the raw panes and the log show.
    void OnShowHiddenFeatures();

    AutoCommDetailsBasePane* DetailsPane() const { return detailsPane_; }
    AutoCommRawResultsPane* ProvidedPane() const { return providedPane_; }
    AutoCommRawResultsPane* MeasuredPane() const { return measuredPane_; }
    motion::host::AutoComm::AutoCommutation* Procedure() const { return procedure_.get(); }
    QString LogText() const;

    // Why a run at this current (amperes) is refused: none moves the motor. Empty when it may run.
    static QString NoCurrentRefusal(double current);
    // The travel warning of a provided record: its text, or an empty text with the reason in
    // `refusal` when the record gives no pole pairs to work it out.
    static QString MovementWarning(const AutoCommData& provided, const QString& unitName, QString& refusal);
    // The details pane a provided record gets: the serial pane for a serial encoder, the
    // incremental pane for Halls or an incremental encoder, none (-1) without a feedback device.
    static int DetailsKindFor(const AutoCommData& provided);
    // Revolutions each way of a rotary motor with the pole-pair ratio: ((2 pp + 1) 360) / 360 / pp.
    static double Revolutions(double polePairs);

    // Tests make the procedure on their own terms (a shorter pause, another acquisition).
    static void SetProcedureFactory(Factory factory);

    // IAutoCommSubscriber: worker or user-interface thread.
    void OnProgress(int percent) override;
    void OnLog(const std::string& text) override;
    void OnError(int code, const std::string& message) override;
    void OnResults(const AutoCommData& settings) override;
    void OnReady() override;

protected:
    void OnPanesDetached() override;
    // The drive's configuration goes back, and the drive's data acquisition is free for the form
    // opened next, as the form closes (not only once its window is deleted).
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateProcedure();
    void LoadCommutationGroups();
    CCSConfigPane* CreatePane(int kind);
    void PlacePane(QWidget* pane, QGroupBox* place);
    void ShowDebugControls(bool show);
    void ShowAutoCommException(const QString& text);
    void OnAutoCommReady();
    void OnAutoCommResults(const AutoCommData& measured);
    void AppendLog(const QString& text);
    void SetProgress(int percent);
    // A run's failures: the first, and what went wrong while the drive was set back after it,
    // are gathered for a moment and shown in one box.
    void AddRunError(const QString& text);
    void ShowRunErrors();
    // A notice of the session (the link broken on a failed exchange) while a run is under way or its
    // failures are gathered goes into the run's box; true when it did.
    bool TakeSessionNotice(const QString& text);
    QString MotorUnitName() const;

    // Declared first, destroyed last: the procedure's worker has ended before the queue goes.
    mfcext::mvc::CallQueue calls_;
    std::unique_ptr<motion::host::AutoComm::AutoCommutation> procedure_;
    AutoCommDetailsBasePane* detailsPane_ = nullptr;
    AutoCommRawResultsPane* providedPane_ = nullptr;
    AutoCommRawResultsPane* measuredPane_ = nullptr;
    QPointer<GenericProgressDialog> progressDialog_;
    QPushButton* start_;
    QGroupBox* detailsPlace_;
    QGroupBox* rawGroup_;
    QScrollArea* rawScroll_;
    QGroupBox* providedPlace_;
    QGroupBox* measuredPlace_;
    QPlainTextEdit* log_;
    QLabel* logLabel_;
    bool restoreDone_ = false;
    QStringList runErrors_;
    QTimer* errorTimer_;
    bool errorBoxOpen_ = false;
    // From the start of a run (the drive set up for it) to its results or its failures' box.
    bool runUnderWay_ = false;
};

}  // namespace jov::setup::qor
