#include "gui/driveconfig/limits/CDriveConfStartUpView.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "gui/driveconfig/DriveConfigurationFlags.h"
#include "gui/driveconfig/units/EditorRows.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/Motor.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;

// The drive-level slot of the motor feedback, whose kind decides whether phase detection can run.
constexpr int kMotorFeedbackSlot = 6;
constexpr int kSetpointObject = 60;

}  // namespace

CDriveConfStartUpView::CDriveConfStartUpView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Power-up"));
    auto* outer = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    outer->addLayout(column);
    outer->addStretch(1);

    // One numbered step: a group of radio buttons, each a choice with its control id.
    const auto step = [&](const char* title, std::initializer_list<std::pair<int, const char*>> choices) {
        auto* group = new QGroupBox(QString::fromLatin1(title), this);
        auto* layout = new QHBoxLayout(group);
        auto* buttons = new QButtonGroup(this);
        int index = 0;
        for (const auto& [id, text] : choices) {
            auto* button = new QRadioButton(QString::fromLatin1(text), group);
            layout->addWidget(button);
            buttons->addButton(button, index++);
            AddControl(id, button);
        }
        layout->addStretch(1);
        column->addWidget(group);
        connect(buttons, &QButtonGroup::idClicked, this, [this] { SaveControls(); });
        return std::pair{group, buttons};
    };
    bridge_ = step("Step 1 - Bridge Status",
                   {{IdSoftwareEnable, "Software &Enable"}, {IdSoftwareDisable, "Software &Disable"}})
                  .second;
    configuration_ = step("Step 2 - Configuration Select",
                          {{IdConfiguration0, "Configuration &0"}, {IdConfiguration1, "Configuration &1"}})
                         .second;
    phaseDetect_ = step("Step 3 - Phase Detect", {{IdNoPhaseDetect, "&No Phase Detect"},
                                                  {IdPhaseDetectNow, "&Immediately"},
                                                  {IdPhaseDetectOnEnable, "On First Enable &Following Power-up"}})
                       .second;

    auto* position = new QGroupBox(QStringLiteral("Step 4 - Set Position"), this);
    auto* positionLayout = new QHBoxLayout(position);
    setPosition_ = new QCheckBox(QStringLiteral("&Set Position"), position);
    positionLayout->addWidget(setPosition_);
    positionLayout->addWidget(new QLabel(QStringLiteral("Setpoint:"), position));
    auto* setpoint = new QLabel(position);
    auto* setpointUnits = new QLabel(position);
    positionLayout->addWidget(setpoint);
    positionLayout->addWidget(setpointUnits);
    positionLayout->addStretch(1);
    column->addWidget(position);
    AddControl(IdSetPosition, setPosition_);
    AddControl(IdSetpoint, setpoint);
    AddControl(IdSetpointUnits, setpointUnits);
    connect(setPosition_, &QCheckBox::clicked, this, [this] { SaveControls(); });

    engine_ = step("Step 5 - Motion Engine", {{IdEngineDisable, "Disab&le"}, {IdEngineEnable, "Ena&ble"}}).second;

    advancedBox_ = new QCheckBox(QStringLiteral("&Advanced"), this);
    column->addWidget(advancedBox_);
    AddControl(IdAdvanced, advancedBox_);
    auto [triggerGroup, trigger] =
        step("RealTime Trigger option", {{IdTriggerDisabled, "Disabled"}, {IdTriggerEnabled, "Enabled"}});
    triggerGroup_ = triggerGroup;
    trigger_ = trigger;
    AddControl(IdTriggerGroup, triggerGroup_);
    column->addStretch(1);
    connect(advancedBox_, &QCheckBox::clicked, this, [this] { ShowAdvanced(!advanced_); });

    RegisterControls({IdSoftwareEnable, IdSoftwareDisable, IdConfiguration0, IdConfiguration1, IdNoPhaseDetect,
                      IdPhaseDetectNow, IdPhaseDetectOnEnable, IdSetPosition, IdEngineDisable, IdEngineEnable,
                      IdTriggerDisabled, IdTriggerEnabled});
}

void CDriveConfStartUpView::InitView()
{
    MarkModified(false);
    if (auto* session = GetFormSession()) {
        for (int group : {groups::kControlBoardFirmwareGroup, groups::kCurrentLoopGroup,
                          groups::kDriveConfigurationGroup, groups::kStartupOptionsGroup,
                          groups::kPositionIndicationGroup, groups::kFeedbackGroup, groups::kMotorGroup})
            session->GetTransferSet()->EnsureTransfer(group);
    }
    const bool hasAdvanced = ProtocolIndexOf(GetFormSession()) > kLastVersionWithoutAdvanced;
    advancedBox_->setVisible(hasAdvanced);
    advancedBox_->setEnabled(hasAdvanced);
    ShowAdvanced(false);
    SetHelpTopic(768, 712);
}

void CDriveConfStartUpView::ShowAdvanced(bool shown)
{
    advanced_ = shown;
    advancedBox_->setChecked(shown);
    triggerGroup_->setVisible(shown);
    triggerGroup_->setEnabled(shown);
}

void CDriveConfStartUpView::LoadControls()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    const model::StartupOptions& options = session->GetDriveModel1()->GetControl().startupOptions;
    bridge_->button(options.sequenceField0Inverted != 0 ? 1 : 0)->setChecked(true);
    configuration_->button(options.sequenceField1 != 0 ? 1 : 0)->setChecked(true);
    const int phase =
        options.startupPhaseDetect >= 0 && options.startupPhaseDetect <= 2 ? options.startupPhaseDetect : 0;
    phaseDetect_->button(phase)->setChecked(true);
    setPosition_->setChecked(options.sequenceField3 != 0);
    engine_->button(options.sequenceField4 != 0 ? 1 : 0)->setChecked(true);
    trigger_->button(options.realtimeTrigger != 0 ? 1 : 0)->setChecked(true);
}

void CDriveConfStartUpView::SaveControls()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    model::StartupOptions& options = session->GetDriveModel1()->GetControl().startupOptions;
    options.sequenceField0Inverted = bridge_->checkedId() == 0 ? 0 : 1;
    options.sequenceField1 = configuration_->checkedId() == 1 ? 1 : 0;
    options.startupPhaseDetect = std::max(phaseDetect_->checkedId(), 0);
    options.sequenceField3 = setPosition_->isChecked() ? 1 : 0;
    options.sequenceField4 = engine_->checkedId() == 1 ? 1 : 0;
    options.realtimeTrigger = trigger_->checkedId() == 1 ? 1 : 0;
    if (session->GetAccessState() != mfcext::mvc::IFormSession::ReadWrite)
        return;
    MarkModified(!(options == session->GetDriveModel0()->GetControl().startupOptions));
}

void CDriveConfStartUpView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SaveControls();
        return;
    }
    CJOVSetupView::keyPressEvent(event);
}

bool CDriveConfStartUpView::PhaseDetectAllowed() const
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return true;
    auto reference = session->GetDriveModel0();
    auto working = session->GetDriveModel1();
    const auto* feedback = dynamic_cast<const model::Device_Feedback*>(
        reference->GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel));
    if (feedback == nullptr)
        return true;
    if (feedback->GetType() == 2)
        return true;
    // An incremental encoder needs Halls (or a motor that commutes without them) to find its phase.
    return feedback->GetType() == 1 && working->GetDevice(0, model::DriveModel::kDriveLevel) == nullptr &&
           working->GetDevice(1, model::DriveModel::kDriveLevel) == nullptr &&
           working->GetElectrical().GetMotor().GetDynamics().GetKind() != model::electrical::MotorDynamics::kInduction;
}

bool CDriveConfStartUpView::IsControlEditable(int id)
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return false;
    switch (id) {
        case IdConfiguration1:
            return session->GetDriveModel0()->GetControl().driveConfiguration.GetFlag(kSecondConfigurationFlag) != 0;
        case IdNoPhaseDetect:
        case IdPhaseDetectNow:
        case IdPhaseDetectOnEnable: return PhaseDetectAllowed();
        case IdTriggerDisabled:
        case IdTriggerEnabled: return advanced_;
        default: return true;
    }
}

void CDriveConfStartUpView::UpdateTitleAndControls()
{
    auto* session = GetFormSession();
    if (session != nullptr) {
        LoadControls();
        auto reference = session->GetDriveModel0();
        const double scale = ToUser(reference.get(), rows::kPositionSet, 1.0);
        QString text = QString::asprintf(
            "%g", session->GetTransferSet()->ConvertValue(groups::kPositionIndicationGroup, kSetpointObject, 0, scale));
        mfcext::mvc::NumberFormatter::TrimExponentZeros(text);
        Controls().SetControlText(IdSetpoint, text);
        Controls().SetControlText(IdSetpointUnits, UnitLabel(reference.get(), rows::kPositionSet));
    }
    CJOVSetupView::UpdateTitleAndControls();
}

void CDriveConfStartUpView::CollectGroups(std::vector<int>& groups)
{
    groups.push_back(2);
    groups.push_back(6);
    CJOVSetupView::CollectGroups(groups);
}

bool CDriveConfStartUpView::Validate()
{
    auto* session = GetFormSession();
    return session == nullptr || session->GetTransferSet()->NotifyChanged(groups::kStartupOptionsGroup);
}

void CDriveConfStartUpView::Apply()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    auto plan = mfcext::mvc::FormTransaction::WriteGroup(groups::kStartupOptionsGroup);
    if (!mfcext::mvc::FormTransaction(*session).Apply(plan).Succeeded()) {
        MarkModified(true);
        SetLastApplySucceeded(false);
    }
}

void CDriveConfStartUpView::DiscardChanges()
{
    if (auto* session = GetFormSession())
        mfcext::mvc::FormTransaction(*session).Discard(std::array<int, 1>{groups::kStartupOptionsGroup});
    MarkModified(false);
}

}  // namespace jov::setup::qor
