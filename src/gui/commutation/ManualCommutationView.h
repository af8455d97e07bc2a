#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"
#include "gui/commutation/HallStateDial.h"
#include "gui/commutation/ManualCommutationController.h"

#include <QPushButton>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;

namespace jov::setup::qor {

// What a form with press-and-hold move buttons hears.
class ManualCommButtonCallbacks {
public:
    virtual ~ManualCommButtonCallbacks() = default;
    virtual void OnButtonPressed(int buttonId) = 0;
    virtual void OnButtonReleased() = 0;
};

// A button that moves the motor while it is held: it reports the press and the release. A release
// anywhere counts (the button holds the mouse while pressed), and so do the focus leaving the
// button and the mouse leaving or the window losing activation: a held move never outlives the
// engineer's hand on it.
class CManualCommButton : public QPushButton {
    Q_OBJECT
public:
    CManualCommButton(const QString& text, ManualCommButtonCallbacks* callbacks, int buttonId,
                      QWidget* parent = nullptr);
    int ButtonId() const { return buttonId_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LetGo();

    ManualCommButtonCallbacks* callbacks_;
    int buttonId_;
};

// A short line of the legend in a signal's colour: dashed for the configured pattern, solid for
// the measured one.
class HallLegendLine : public QWidget {
    Q_OBJECT
public:
    HallLegendLine(QRgb colour, bool dashed, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {48, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb colour_;
    bool dashed_;
};

// The controls of the manual commutation forms (dialog template 1328).
struct ManualCommLayout {
    QComboBox* direction = nullptr;
    QComboBox* sequence = nullptr;
    QLineEdit* offset = nullptr;
    QLineEdit* rate = nullptr;
    QLineEdit* current = nullptr;
    QLabel* currentText = nullptr;
    QProgressBar* progress = nullptr;
    QLineEdit* angle = nullptr;
    QLineEdit* position = nullptr;
    QPushButton* reset = nullptr;
    CManualCommButton* movePositive = nullptr;
    CManualCommButton* moveNegative = nullptr;
    CPhaseHallsStateCtrl* dial = nullptr;
};
// Lays the controls out on the form, handing each with its control id to `add`; `makeEdit` makes
// the three numeric edits.
ManualCommLayout BuildManualCommLayout(QWidget* form, ManualCommButtonCallbacks* callbacks,
                                       const std::function<void(int, QWidget*)>& add,
                                       const std::function<QLineEdit*(QWidget*)>& makeEdit);

// The readiness of the drive for a manual move, from its active events.
enum class ManualMoveReadiness {
    Ready,
    // Only event 1 (the drive is disabled): ask to enable it.
    Disabled,
    // Any other event inhibits the bridge.
    Inhibited,
};
ManualMoveReadiness ReadinessOf(const std::vector<std::int32_t>& activeEvents);
// Tells the engineer what the readiness means: nothing when ready (true); for a disabled drive
// the question whether to enable it (true on OK); otherwise the bridge message (false).
bool ConfirmReadiness(ManualMoveReadiness readiness);
// Raises (up) or lowers the use counts of status values of the session's reference model, so
// that the signals group reads them while a form shows them.
void ChangeSignalUse(mfcext::mvc::IFormSession* session, std::initializer_list<int> signals, bool up);

// The position counter as the form shows it: as many significant digits as the whole part has,
// so rounded half away from zero to whole counts.
QString PositionText(double counts);

// The classic manual commutation form ("ManualComm"): the engineer holds "Move Positive" or "Move
// Negative" to sweep the commanded electrical angle while the form shows the measured angle, the
// position and the current, and draws the measured Hall levels against the configured pattern on
// a round dial; the encoder direction, Hall sequence and offset are corrected until both agree,
// then applied.
class CManualCommutationView : public mfcext::mvc::CJOVEditView,
                               public ManualCommutationController::ITraceSubscriber,
                               public ManualCommButtonCallbacks {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::ManualComm;
    static constexpr int kDialogId = 1328;
    enum ControlIds : int {
        IdDirection = 4036,
        IdSequence = 4038,
        IdOffset = 4035,
        IdRate = 3754,
        IdCurrent = 1083,
        IdCurrentText = 4075,
        IdProgress = 1489,
        IdPhaseAngle = 1153,
        IdPosition = 3621,
        IdResetPosition = 3644,
        IdMoveNegative = 4034,
        IdMovePositive = 3649,
        IdDial = 4019,
        IdLegendA = 4040,
        IdLegendB = 4041,
        IdLegendC = 4042,
    };
    enum TimerIds : int { kStatusTimer = 331, kAngleTimer = 332, kSettleTimer = 333 };
    static constexpr int kStatusPeriodMs = 100;
    static constexpr int kAnglePeriodMs = 400;
    static constexpr int kSettlePeriodMs = 400;
    // The status values the form watches: the position and the motor current.
    static constexpr int kPositionSignal = 9;
    static constexpr int kCurrentSignal = 25;
    static constexpr int kHallSlot = 7;

    using Bands = CPhaseHallsStateCtrl::Bands;
    using Arcs = CPhaseHallsStateCtrl::Arcs;
    // The configured pattern of a sequence: bands and arcs of the dial's three signals.
    struct Pattern {
        std::array<Bands, CPhaseHallsStateCtrl::kSignals> bands;
        std::array<Arcs, CPhaseHallsStateCtrl::kSignals> arcs;
    };
    static Pattern PatternOf(int sequence);

    explicit CManualCommutationView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CManualCommutationView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool CanStayWithScope() override { return false; }
    void DiscardChanges() override;

    ManualCommutationController* Controller() const;
    CPhaseHallsStateCtrl* Dial() const { return dial_; }
    bool IsMoving() const { return moving_; }
    // The readiness check before a move; false when the move must not start.
    bool CheckReady();

    // ManualCommButtonCallbacks
    void OnButtonPressed(int buttonId) override;
    void OnButtonReleased() override;

    // ManualCommutationController::ITraceSubscriber
    void OnMeasurement(int reserved) override;
    void OnAcquisitionWaiting() override { pauseAcquisition_ = true; }
    void OnMoveStopped() override { pauseAcquisition_ = true; }

protected:
    bool IsControlEditable(int id) override;
    // Current and rate are settings of the run, not of the drive.
    bool ChangeMarksModified(int id) override { return id != IdCurrent && id != IdRate; }
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowCurrent();
    void ShowOffset();
    void ShowRate();
    void ShowAngle();
    void DrawConfigured(bool redraw);
    void OnStatusTick();
    void OnAngleTick();
    void OnSettleTick();
    void StartRefresh();
    void Teardown();
    bool HallsCommutate() const;
    void ChangeSignalUse(bool up);

    CPhaseHallsStateCtrl* dial_;
    QProgressBar* progress_;
    QLabel* currentText_;
    CManualCommButton* movePositive_;
    CManualCommButton* moveNegative_;
    QTimer* statusTimer_;
    QTimer* angleTimer_;
    QTimer* settleTimer_;
    bool moving_ = false;
    bool skipStatusTick_ = true;
    bool skipAngleTick_ = true;
    bool settleFirstTick_ = true;
    bool pauseAcquisition_ = false;
    bool signalsWatched_ = false;
    bool tornDown_ = false;
};

}  // namespace jov::setup::qor
