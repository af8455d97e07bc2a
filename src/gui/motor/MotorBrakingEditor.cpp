/*
 * Binds the braking pane to two parts of the drive model: the brake delays and the event actions,
 * which hold the on/off state. initialize fetches both, and until it succeeds values can be
 * neither read nor set. Edits change the model at once; apply then stores both groups as one plan,
 * while revertChanges syncs the same two groups again.
 */
#include "gui/motor/MotorBrakingEditor.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <array>

namespace jov::setup::qor {

namespace {

namespace transfer = motion::drive::transfer;

// Indexed by the Param ids, so the order must match the enum: id 1 gives "Brake Applied Delay".
const std::array<const char*, 3> kBrakeLabels{"Brake Enabled", "Brake Applied Delay", "Brake Release Delay"};

}  // namespace

MotorBrakingEditor::MotorBrakingEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

int MotorBrakingEditor::GetTransferIndex(int)
{
    return transfer::kBrakeControlGroup;
}

// Fails before touching anything if the transfer set or model is absent. Both groups are ensured
// before pointers into the model are taken.
bool MotorBrakingEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(transfer::kBrakeControlGroup);
    GetTransferSet()->EnsureTransfer(transfer::kEventActionsGroup);
    brake_ = &GetModel1()->GetControl().brakeControl;
    actions_ = &GetModel1()->GetStatus().eventActions;
    return true;
}

bool MotorBrakingEditor::apply()
{
    if (GetSession() == nullptr)
        return false;
    using Step = mfcext::mvc::FormTransaction::Step;
    mfcext::mvc::FormTransaction::Plan plan;
    plan.steps.push_back({Step::Kind::Write, transfer::kBrakeControlGroup, false, false, true});
    plan.steps.push_back({Step::Kind::Write, transfer::kEventActionsGroup, false, false, true});
    // Cleared so that the plan consists of the two write steps alone.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    return mfcext::mvc::FormTransaction(*GetSession()).Apply(plan).Succeeded();
}

void MotorBrakingEditor::revertChanges()
{
    if (GetTransferSet() != nullptr) {
        GetTransferSet()->SyncTransfer(transfer::kBrakeControlGroup);
        GetTransferSet()->SyncTransfer(transfer::kEventActionsGroup);
    }
}

bool MotorBrakingEditor::isValid()
{
    // The verdict comes from the drive configuration group, not from the two groups edited here.
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kDriveConfigurationGroup);
}

bool MotorBrakingEditor::getLabel(int id, QString& text)
{
    if (id < 0 || id >= static_cast<int>(kBrakeLabels.size()))
        return false;
    text = QString::fromLatin1(kBrakeLabels[static_cast<std::size_t>(id)]);
    return true;
}

bool MotorBrakingEditor::getIntParam(int id, int& value)
{
    // initialize sets both pointers together, so testing this one covers actions_ too.
    if (brake_ == nullptr)
        return false;
    switch (id) {
        case kBrakeEnabled: value = actions_->GetSwitchFlag() ? 1 : 0; return true;
        case kApplyDelay: value = brake_->applyDelay; return true;
        case kReleaseDelay: value = brake_->releaseDelay; return true;
        default: return false;
    }
}

bool MotorBrakingEditor::acceptIntParam(int id, int value)
{
    if (brake_ == nullptr)
        return false;
    switch (id) {
        // Only 1 switches brake control on; 0 or, say, 2 switches it off.
        case kBrakeEnabled: actions_->ResetActions(value == 1); return true;
        case kApplyDelay: brake_->SetApplyDelay(value); return true;
        case kReleaseDelay: brake_->SetReleaseDelay(value); return true;
        default: return false;
    }
}

}  // namespace jov::setup::qor
