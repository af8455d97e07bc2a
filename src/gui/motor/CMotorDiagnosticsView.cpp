#include "gui/motor/CMotorDiagnosticsView.h"

#include "control/commanders/PhaseDetectCommander.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "control/modes/BridgeControllers.h"
#include "framework/BackgroundWork.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motor/CommutationModeCheck.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/MotorDiagnosticsEditor.h"
#include "gui/motor/NumberEdit.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using DE = MotorDiagnosticsEditor;
constexpr const char* kRealFormat = "%10.3g";
constexpr int kRealDigits = 12;
// The event whose bridge inhibition the user may lift: the drive is merely disabled.
constexpr std::int32_t kDisabledEvent = 1;
constexpr int kPhaseDetectPollMs = 100;

}  // namespace

CMotorDiagnosticsView::CMotorDiagnosticsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("MotorDiagnostics"));
    auto* outer = new QVBoxLayout(this);
    auto* settings = new QGroupBox(QStringLiteral("Procedure Settings"), this);
    auto* grid = new QGridLayout(settings);
    const struct {
        int id;
        const char* label;
        const char* units;
    } rows[] = {{IdHoldingCurrent, "Holding &Current:", "Adc"},
                {IdHoldingTime, "Holding &Time:", "Seconds"},
                {IdPhaseAngle, "Commanded &Phase Angle:", "Degrees"}};
    int row = 0;
    for (const auto& shown : rows) {
        auto* edit = NumberEdit(settings);
        auto* label = new QLabel(QString::fromLatin1(shown.label), settings);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(shown.units), settings), row, 2);
        AddControl(shown.id, edit);
        ++row;
    }
    startStop_ = new QPushButton(QStringLiteral("&Start"), settings);
    grid->addWidget(startStop_, row, 1);
    grid->setColumnStretch(3, 1);
    AddControl(IdStartStop, startStop_);
    auto* row0 = new QHBoxLayout;
    row0->addWidget(settings);
    row0->addStretch(1);
    outer->addLayout(row0);
    outer->addStretch(1);
    RegisterEditControls({IdHoldingCurrent, IdPhaseAngle, IdHoldingTime});
    RegisterControls({IdStartStop});
    for (const auto& [id, control] : {std::pair{int(DE::kHoldingCurrent), int(IdHoldingCurrent)},
                                      std::pair{int(DE::kPhaseAngle), int(IdPhaseAngle)}}) {
        Controls().BindCommit(control, [this, id = id, control = control] {
            OnDoubleEditKillFocus(id, control);
            ShowDoubleValue(id, kRealDigits, kRealFormat, control);
        });
    }
    Controls().BindCommit(IdHoldingTime, [this] {
        OnIntEditKillFocus(DE::kHoldingTime, IdHoldingTime);
        ShowIntValue(DE::kHoldingTime, IdHoldingTime);
    });
    connect(startStop_, &QPushButton::clicked, this, [this] { OnStartStop(); });
}

CMotorDiagnosticsView::~CMotorDiagnosticsView()
{
    // The worker ends before the editor and its commander go.
    if (phase_ != nullptr) {
        phase_->Stop();
        phase_->Unsubscribe(this);
    }
}

MotorDiagnosticsEditor* CMotorDiagnosticsView::Editor() const
{
    return static_cast<MotorDiagnosticsEditor*>(GetEditor());
}

void CMotorDiagnosticsView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<MotorDiagnosticsEditor>(*session);
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    CJOVEditView::OnInitialUpdate();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this) {
        frame->setWindowTitle(QStringLiteral("MotorDiagnostics"));
        frame->installEventFilter(this);
    }
}

void CMotorDiagnosticsView::InitView()
{
    SetHelpTopic(7, 7);
    if (Editor() != nullptr && phase_ == nullptr) {
        phase_ = std::make_unique<CommandPhase>(Editor()->GetAbsNTZCommander());
        phase_->Subscribe(this);
    }
    ShowValues();
}

void CMotorDiagnosticsView::ShowValues()
{
    ShowDoubleValue(DE::kPhaseAngle, kRealDigits, kRealFormat, IdPhaseAngle);
    ShowDoubleValue(DE::kHoldingCurrent, kRealDigits, kRealFormat, IdHoldingCurrent);
    ShowIntValue(DE::kHoldingTime, IdHoldingTime);
}

void CMotorDiagnosticsView::UpdateTitleAndControls()
{
    CJOVEditView::UpdateTitleAndControls();
    EnableForState();
}

bool CMotorDiagnosticsView::IsControlEditable(int id)
{
    auto* session = GetFormSession();
    if (session == nullptr || !session->IsConnected() || session->GetDriveModel1() == nullptr)
        return false;
    const auto& motor = session->GetDriveModel1()->GetElectrical().GetMotor();
    const int dynamics = motor.GetDynamics().GetKind();
    if ((dynamics != 0 && dynamics != 2) || motor.commutated != 1)
        return false;
    // The commander applies the current while the hold runs: it is not changed meanwhile.
    return !(running_ && id == IdHoldingCurrent);
}

void CMotorDiagnosticsView::EnableForState()
{
    EnableControls(true);
}

bool CMotorDiagnosticsView::CheckDriveReady()
{
    auto* session = GetFormSession();
    if (session == nullptr || session->GetDriveModel0() == nullptr || session->GetTransferSet() == nullptr)
        return false;
    std::vector<std::int32_t> events;
    session->GetDriveModel0()->GetStatus().ListEnabledEvents(session->GetTransferSet()->CopyEvents(0), events);
    if (events.empty())
        return true;
    if (events.size() == 1 && events.front() == kDisabledEvent)
        return mfcext::mvc::FormMessageBox(
                   QStringLiteral(
                       "The Drive is Disabled. The Drive must be Enabled for Motor Diagnostics.\nClick OK to "
                       "Enable the Drive and to proceed with Motor Diagnostics."),
                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question,
                   QStringLiteral("Motor Diagnostics:Required changes")) == QMessageBox::Ok;
    mfcext::mvc::FormMessageBox(QStringLiteral("The drive's bridge is disabled due to one or more bridge-inhibiting "
                                               "events.\nClear all bridge-inhibiting events before proceeding."),
                                QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

void CMotorDiagnosticsView::OnStartStop()
{
    if (running_) {
        StopProcedure();
        return;
    }
    auto* session = GetFormSession();
    if (Editor() == nullptr || phase_ == nullptr || session == nullptr || session->GetTransferSet() == nullptr)
        return;
    CommitFocusedEdit();
    // The drive may give more current than the motor is rated for.
    double holding = 0.0;
    Editor()->getDoubleParam(DE::kHoldingCurrent, holding);
    const double peak = session->GetDriveModel1()->GetElectrical().GetMotor().peakCurrent;
    if (peak > 0.0 && holding > peak &&
        mfcext::mvc::FormMessageBox(QStringLiteral("The holding current of %1 A is above the motor's peak current of "
                                                   "%2 A.\nHold the motor at this current?")
                                        .arg(holding)
                                        .arg(peak),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                                    QStringLiteral("Motor Diagnostics")) != QMessageBox::Yes)
        return;
    if (!CheckDriveReady())
        return;
    // The bridge's state is taken before the drive configuration is checked: that check turns a
    // bridge that is on off (asking "to apply changes", which this form does not do).
    const std::optional<bool> bridgeWasOn = PrepareCommutationMode(
        *session, Editor()->GetAbsNTZCommander().GetBridgeController(),
        QStringLiteral("The bridge is disabled while the drive is put into its commutation mode for the motor "
                       "diagnostics, and enabled again when the hold ends."));
    if (!bridgeWasOn)
        return;
    phase_->SetBridgeWasOn(*bridgeWasOn);
    startStop_->setText(QStringLiteral("&Stop"));
    running_ = true;
    EnableForState();
    int seconds = 5;
    double angle = 0.0;
    Editor()->getIntParam(DE::kHoldingTime, seconds);
    Editor()->getDoubleParam(DE::kPhaseAngle, angle);
    Editor()->ReloadWaveform();
    phase_->SetHoldingTime(seconds);
    phase_->SetPhaseAngle(angle);
    phase_->Start();
}

void CMotorDiagnosticsView::StopProcedure()
{
    if (phase_ != nullptr)
        phase_->Stop();
    startStop_->setText(QStringLiteral("&Start"));
    running_ = false;
    EnableForState();
}

void CMotorDiagnosticsView::PhaseFinished()
{
    calls_.Post([this] { StopProcedure(); });
}

void CMotorDiagnosticsView::PhaseFailed(const std::string& reason)
{
    calls_.Post([this, reason] {
        mfcext::mvc::FormMessageBox(QStringLiteral("The following error was encountered: \n") +
                                        QString::fromStdString(reason),
                                    QMessageBox::Ok, QMessageBox::Critical);
        StopProcedure();
    });
}

bool CMotorDiagnosticsView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == TitleWindow())
        FinishOnClose();
    return CJOVEditView::eventFilter(watched, event);
}

bool CMotorDiagnosticsView::FinishOnClose()
{
    if (finished_)
        return true;
    finished_ = true;
    StopProcedure();
    auto* session = GetFormSession();
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    const auto* feedback = reference != nullptr ? dynamic_cast<const model::Device_Feedback*>(reference->GetDevice(
                                                      kMotorFeedbackSlot, model::DriveModel::kDriveLevel))
                                                : nullptr;
    if (feedback == nullptr || feedback->GetSubtype() != model::Device_Feedback::kDigitalAbsolute ||
        !session->IsConnected())
        return true;
    return RunPhaseDetection();
}

bool CMotorDiagnosticsView::RunPhaseDetection()
{
    auto& detect = Editor()->GetPhaseDetectCommander();
    bool failed = false;
    const bool ran = mfcext::mvc::BackgroundWork::Run(
        this,
        [&](const mfcext::mvc::BackgroundWork::Progress& progress) {
            progress(-1, "Phase detection");
            detect.Release();
            if (!detect.StartDetection())
                return false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPhaseDetectTimeoutMs);
            while (!detect.IsFinished()) {
                if (std::chrono::steady_clock::now() > deadline) {
                    failed = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kPhaseDetectPollMs));
                detect.Release();
            }
            failed = failed || detect.HasFailed();
            detect.EndRequest();
            return !failed;
        },
        [](int, const QString&) {});
    if (!ran)
        mfcext::mvc::FormMessageBox(QStringLiteral("Phase detection after the motor diagnostics did not succeed."),
                                    QMessageBox::Ok, QMessageBox::Critical);
    return ran;
}

}  // namespace jov::setup::qor
