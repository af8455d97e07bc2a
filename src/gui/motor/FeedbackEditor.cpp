#include "gui/motor/FeedbackEditor.h"

#include "app/session/FormTransaction.h"
#include "config/cache/ConfigVersion.h"
#include "config/capability/CapabilityDescriptor.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/GroupWriteFailure.h"
#include "model/DriveModel.h"
#include "model/control/DriveLevelSources.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
namespace transfer = motion::drive::transfer;
namespace config = motion::drive::config;
namespace SourceKind = model::control::SourceKind;
using model::kPositionFeedbackSource;
using model::kVelocityFeedbackSource;

const config::ConfigVersion* VersionOf(motion::host::DriveController* drive)
{
    auto* resources = motion::host::HostResources::Find(drive);
    return resources != nullptr ? resources->GetConfigVersion() : nullptr;
}

int SlotOf(int id)
{
    return id == FeedbackEditor::kVelocitySource ? kVelocityFeedbackSource : kPositionFeedbackSource;
}

}  // namespace

FeedbackEditor::FeedbackEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

bool FeedbackEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    for (int group : {transfer::kDriveConfigurationGroup, transfer::kCommutationGroup, transfer::kPositionLoopGroup,
                      transfer::kVelocityLoopGroup, transfer::kGainSet0Group, transfer::kGainSet1Group})
        GetTransferSet()->EnsureTransfer(group);
    configuration_ = &GetModel1()->GetControl().driveConfiguration;
    return true;
}

int FeedbackEditor::GetTransferIndex(int)
{
    return transfer::kDriveConfigurationGroup;
}

bool FeedbackEditor::getLabel(int id, QString& text)
{
    if (id == kVelocitySource)
        text = QStringLiteral("Velocity Feedback Source");
    else if (id == kPositionSource)
        text = QStringLiteral("Position Feedback Source");
    else
        return false;
    return true;
}

void FeedbackEditor::ReadCapabilities()
{
    const auto* version = VersionOf(GetDriveController());
    if (version == nullptr)
        return;
    const auto* velocity = CapabilityForSlot(*version, *GetModel1(), kVelocityFeedbackSource);
    const auto* position = CapabilityForSlot(*version, *GetModel1(), kPositionFeedbackSource);
    velocityCapability_ = velocity != nullptr ? velocity->GetId() : -1;
    positionCapability_ = position != nullptr ? position->GetId() : -1;
}

bool FeedbackEditor::getEnumParam(int id, int& value)
{
    if (GetModel1() == nullptr)
        return false;
    if (id == kVelocitySource || id == kPositionSource) {
        if (velocityCapability_ == -1 || positionCapability_ == -1)
            ReadCapabilities();
        value = id == kVelocitySource ? velocityCapability_ : positionCapability_;
        return true;
    }
    const auto& gains = GetModel1()->GetControl().gainSet0;
    if (id == kVelocityDirection)
        value = gains.velocityDirection;
    else if (id == kPositionDirection)
        value = gains.positionFeedbackDirection;
    else
        return false;
    return true;
}

bool FeedbackEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == kVelocityDirection || id == kPositionDirection) {
        entries = {{0, QStringLiteral("Inverted")}, {1, QStringLiteral("Standard")}};
        return true;
    }
    const auto* version = VersionOf(GetDriveController());
    if (version == nullptr || (id != kVelocitySource && id != kPositionSource))
        return false;
    const auto* motorFeedback = CapabilityForSlot(*version, *GetModel1(), kMotorFeedbackSlot);
    const bool hallsCommutate =
        configuration_->GetControlSource(kCommutationSlot).GetKind() == SourceKind::CommutationSensor &&
        (motorFeedback == nullptr || motorFeedback->GetFeedbackClass() != 2);
    for (const auto* capability : version->GetAllDevices()) {
        const int kind = capability->GetKind();
        if (id == kPositionSource && (kind == config::kDeviceHalls || kind == config::kDeviceAnalogInput))
            continue;
        if (id == kVelocitySource && kind == config::kDeviceHalls) {
            // The Halls serve the velocity loop only where they commutate the motor, on its port.
            if (!hallsCommutate || motorFeedback == nullptr || capability->GetChannel() != motorFeedback->GetChannel())
                continue;
        }
        entries.push_back({capability->GetId(), QString::fromStdString(capability->GetDisplayName())});
    }
    return true;
}

void FeedbackEditor::SetCapabilityId(int id, int capabilityId)
{
    (id == kVelocitySource ? velocityCapability_ : positionCapability_) = capabilityId;
}

bool FeedbackEditor::acceptEnumParam(int id, int value)
{
    if (GetModel1() == nullptr)
        return false;
    if (id == kVelocityDirection || id == kPositionDirection) {
        for (auto* gains : {&GetModel1()->GetControl().gainSet0, &GetModel1()->GetControl().gainSet1})
            (id == kVelocityDirection ? gains->velocityDirection : gains->positionFeedbackDirection) = value;
        return true;
    }
    const auto* version = VersionOf(GetDriveController());
    const auto* capability = version != nullptr ? version->FindCapability(value) : nullptr;
    if ((id != kVelocitySource && id != kPositionSource) || capability == nullptr || !capability->GetCommandSource())
        return false;
    SetCapabilityId(id, value);
    configuration_->SetControlSource(SlotOf(id),
                                     model::control::ControlSource(capability->GetCommandSource()->sourceType,
                                                                   capability->GetCommandSource()->index));
    EnsureFeedbackDevice(*capability, SlotOf(id), *GetModel1(), *GetTransferSet(), version);
    return true;
}

bool FeedbackEditor::isValid()
{
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kDriveConfigurationGroup);
}

bool FeedbackEditor::discardChanges()
{
    if (GetTransferSet() == nullptr)
        return false;
    for (int group : {transfer::kDriveConfigurationGroup, transfer::kVelocityLoopGroup, transfer::kPositionLoopGroup})
        GetTransferSet()->SyncTransfer(group);
    ReadCapabilities();
    return true;
}

void FeedbackEditor::AdjustCommutation()
{
    model::DriveModel& drive = *GetModel1();
    const auto feedback = transfer::ResolveFeedbackObject(GetDriveController(), 1, kMotorFeedbackSlot);
    const auto* commutation = drive.GetElectrical().GetCommutation();
    if (!feedback.IsFeedback() || commutation == nullptr)
        return;
    const int type = commutation->GetType();
    const bool brushed = drive.GetElectrical().GetMotor().GetMotorType() == electrical::MotorType::Brushed;
    if (feedback.deviceType == 1) {
        if (brushed && type != electrical::CommutationType::IncrementalBrushed)
            electrical::ApplyCommutationType(drive, electrical::CommutationType::IncrementalBrushed);
        else if (!brushed && type != electrical::CommutationType::IncrementalSinusoidal &&
                 type != electrical::CommutationType::Trapezoidal)
            electrical::ApplyCommutationType(drive, electrical::CommutationType::IncrementalSinusoidal);
    } else if (feedback.deviceType == 2 && type != electrical::CommutationType::AbsoluteSinusoidal) {
        electrical::ApplyCommutationType(drive, brushed ? electrical::CommutationType::AbsoluteBrushed
                                                        : electrical::CommutationType::AbsoluteSinusoidal);
    }
}

bool FeedbackEditor::apply()
{
    mfcext::mvc::IFormSession* session = GetSession();
    if (session == nullptr || GetTransferSet() == nullptr)
        return false;
    using Step = mfcext::mvc::FormTransaction::Step;
    mfcext::mvc::FormTransaction transaction(*session);
    mfcext::mvc::FormTransaction::Plan sources;
    sources.steps = {{Step::Kind::Write, transfer::kDriveConfigurationGroup, false, true, true},
                     {Step::Kind::Write, transfer::kFeedbackGroup, true, true, true}};
    sources.editKinds.clear();
    sources.changedGroups.clear();
    if (const auto outcome = transaction.Apply(sources); !outcome.Succeeded()) {
        setMessage(GroupWriteFailure(outcome));
        return false;
    }
    GetTransferSet()->ReloadSourceTransfers();
    // A loop that no longer uses a source kind has the transfer of that kind written back.
    for (int slot : {kVelocityFeedbackSource, kPositionFeedbackSource}) {
        const auto& before = GetModel0()->GetControl().driveConfiguration.GetControlSource(slot);
        if (before.GetKind() != configuration_->GetControlSource(slot).GetKind())
            GetTransferSet()->SourceTransferToCache(&before);
    }
    AdjustCommutation();
    mfcext::mvc::FormTransaction::Plan loops;
    for (int group : {transfer::kCommutationGroup, transfer::kPositionLoopGroup, transfer::kVelocityLoopGroup,
                      transfer::kGainSet0Group, transfer::kGainSet1Group})
        loops.steps.push_back({Step::Kind::Write, group, true, false, false});
    loops.editKinds.clear();
    loops.changedGroups = {2, 6};
    const auto outcome = transaction.Apply(loops);
    setMessage(GroupWriteFailure(outcome));
    session->RefreshGroupState(0);
    return outcome.Succeeded();
}

}  // namespace jov::setup::qor
