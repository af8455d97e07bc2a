#include "gui/motor/MotorDiagnosticsEditor.h"

#include "app/session/FormTransaction.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <cmath>

namespace jov::setup::qor {

namespace {

namespace transfer = motion::drive::transfer;

}  // namespace

MotorDiagnosticsEditor::MotorDiagnosticsEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

MotorDiagnosticsEditor::~MotorDiagnosticsEditor()
{
    if (commander_)
        commander_->Restore();
    if (phaseDetect_)
        phaseDetect_->EndRequest();
}

bool MotorDiagnosticsEditor::initialize()
{
    if (GetTransferSet() == nullptr)
        return false;
    for (int group : {transfer::kCurrentIndicationGroup, transfer::kCurrentStatusGroup, transfer::kPolePhaseSourceGroup,
                      transfer::kPositionIndicationGroup, transfer::kSignalsGroup, transfer::kCaptureGroup})
        GetTransferSet()->EnsureTransfer(group);
    return true;
}

motion::host::control::AbsNTZCommander& MotorDiagnosticsEditor::GetAbsNTZCommander()
{
    if (!commander_)
        commander_ = std::make_unique<motion::host::control::AbsNTZCommander>(GetDriveController());
    return *commander_;
}

motion::host::control::PhaseDetectCommander& MotorDiagnosticsEditor::GetPhaseDetectCommander()
{
    if (!phaseDetect_)
        phaseDetect_ = std::make_unique<motion::host::control::PhaseDetectCommander>(GetDriveController());
    return *phaseDetect_;
}

bool MotorDiagnosticsEditor::apply()
{
    return GetSession() != nullptr && mfcext::mvc::FormTransaction(*GetSession())
                                          .Apply(mfcext::mvc::FormTransaction::WriteGroup(transfer::kWaveformGroup))
                                          .Succeeded();
}

bool MotorDiagnosticsEditor::isValid()
{
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kDriveConfigurationGroup);
}

bool MotorDiagnosticsEditor::discardChanges()
{
    if (GetTransferSet() == nullptr)
        return false;
    GetTransferSet()->SyncTransfer(transfer::kCommutationGroup);
    GetTransferSet()->SyncTransfer(transfer::kFeedbackGroup);
    return true;
}

int MotorDiagnosticsEditor::GetTransferIndex(int)
{
    return transfer::kWaveformGroup;
}

void MotorDiagnosticsEditor::ReloadWaveform()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->TransferFromCache(transfer::kWaveformGroup, 0);
}

bool MotorDiagnosticsEditor::getLabel(int id, QString& text)
{
    switch (id) {
        case kHoldingCurrent: text = QStringLiteral("Current"); return true;
        case kHoldingTime: text = QStringLiteral("Hold Time"); return true;
        case kPhaseAngle: text = QStringLiteral("Phase Angle"); return true;
        default: return false;
    }
}

double MotorDiagnosticsEditor::MaxHoldingCurrent() const
{
    const auto* reference = GetModel0();
    return reference != nullptr ? std::floor(reference->GetStatus().currentIndication.peakLimit + 0.5) : 0.0;
}

bool MotorDiagnosticsEditor::getDoubleParam(int id, double& value)
{
    if (id == kHoldingCurrent) {
        value = GetAbsNTZCommander().GetCommutationCurrent();
        return true;
    }
    if (id == kPhaseAngle) {
        value = phaseAngle_;
        return true;
    }
    return false;
}

bool MotorDiagnosticsEditor::getIntParam(int id, int& value)
{
    if (id != kHoldingTime)
        return false;
    value = static_cast<int>(holdingTime_);
    return true;
}

bool MotorDiagnosticsEditor::Store(int id, double value)
{
    switch (id) {
        case kHoldingCurrent:
            if (!checkRangeDouble(id, value, 0.0, MaxHoldingCurrent(), 0.0))
                return false;
            GetAbsNTZCommander().SetCommutationCurrent(value);
            return true;
        case kHoldingTime:
            if (!checkRangeDouble(id, value, 1.0, 60.0, 1.0))
                return false;
            holdingTime_ = value;
            return true;
        case kPhaseAngle:
            if (!checkRangeDouble(id, value, 0.0, 360.0, 0.0))
                return false;
            phaseAngle_ = value;
            return true;
        default: return false;
    }
}

bool MotorDiagnosticsEditor::acceptDoubleParam(int id, double value)
{
    Store(id, value);
    // Stored or not, the form is not modified: the view shows the editor's value again.
    return false;
}

bool MotorDiagnosticsEditor::acceptIntParam(int id, int value)
{
    Store(id, value);
    return false;
}

}  // namespace jov::setup::qor
