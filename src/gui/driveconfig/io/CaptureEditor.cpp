/*
 * Edits one capture unit's record in the working model and moves the capture group between model,
 * cache and drive. Each getter and setter finds the record anew through Record and refuses when
 * there is none, so initialize must first bring the record in. Settings are read and stored as
 * plain integers; the scaled value alone goes through a unit conversion, which depends on the
 * captured signal. updateValues takes over what a poll has already read, after which the value
 * getters return the new capture.
 */
#include "gui/driveconfig/io/CaptureEditor.h"

#include "daq/categories/SignalCategories.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/multimeter/MeterScale.h"
#include "gui/driveconfig/units/EditorRows.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using Capture = model::Device_HighSpeedCapture;

}  // namespace

CaptureEditor::CaptureEditor(mfcext::mvc::IFormSession& session, int deviceType)
    : TransferEditor(session), deviceType_(deviceType)
{}

// Looked up at each call instead of being kept, so the caller gets the record the working model
// holds now. Null when there is no working model, no device of this type, or a device of another
// class.
Capture* CaptureEditor::Record() const
{
    model::DriveModel* working = GetModel1();
    return working != nullptr
               ? dynamic_cast<Capture*>(working->GetElectrical().GetDeviceSet().FindDeviceByType(deviceType_))
               : nullptr;
}

bool CaptureEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    transfers->EnsureTransfer(groups::kControlBoardGroup);
    transfers->EnsureTransfer(groups::kCaptureGroup);
    // The cache is used just when the record is missing; a record already there may hold edits not
    // yet applied, and loading would overwrite them.
    if (Record() == nullptr)
        transfers->TransferFromCache(groups::kCaptureGroup, 1);
    // Without its unit's record the editor has nothing to edit: every operation refuses.
    return Record() != nullptr;
}

bool CaptureEditor::apply()
{
    return ApplyGroup(groups::kCaptureGroup);
}

void CaptureEditor::revertChanges()
{
    // The sync names the whole capture group, not this unit's record alone.
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(groups::kCaptureGroup);
}

int CaptureEditor::GetTransferIndex(int)
{
    return groups::kCaptureGroup;
}

bool CaptureEditor::getLabel(int id, QString& text)
{
    // Indexed by Param, so the order must follow the enum. ScaledValue (4) lies past the end: it
    // is refused, with the text left empty.
    static const char* const kLabels[] = {"Captured Signal", "Trigger Edge", "Trigger Mode", "Captured Value"};
    text.clear();
    if (id < Signal || id > CapturedValue)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool CaptureEditor::getUnits(int, QString& text)
{
    text.clear();
    return true;
}

bool CaptureEditor::getDoubleParam(int id, double& value)
{
    const Capture* record = Record();
    if (id != ScaledValue || record == nullptr)
        return false;
    // The capture group scales the captured value into the drive's units; the user's come here.
    value = toDisplayUnits(id, record->GetConvertedValue());
    return true;
}

// Converts by the kind of quantity the captured signal has. The signal comes from the working
// record, the user's units from the other model, GetModel0. Without a signal or that model the
// value is returned unchanged.
double CaptureEditor::toDisplayUnits(int id, double value)
{
    int signal = 0;
    if (id != ScaledValue || !getEnumParam(Signal, signal) || signal == 0)
        return value;
    const model::DriveModel* reference = GetModel0();
    if (reference == nullptr)
        return value;
    return meter::CapturedToUser(value, SignalCategories::Instance().quantityKindOf(signal),
                                 [reference](int kind, double drive) {
                                     // Kinds without a case here pass through as the drive gives
                                     // them.
                                     switch (kind) {
                                         case SignalCategories::Position:
                                             return ToUser(reference, rows::kPositionSet, drive);
                                         case SignalCategories::Velocity:
                                             return ToUser(reference, rows::kVelocitySet, drive);
                                         case SignalCategories::Temperature:
                                             return reference->GetApplication().workingUnits.TemperatureToUser(drive);
                                         default: return drive;
                                     }
                                 });
}

bool CaptureEditor::getEnumParam(int id, int& value)
{
    const Capture* record = Record();
    if (record == nullptr)
        return false;
    switch (id) {
        // The record's kNoSource is shown to callers as 0; acceptEnumParam does the reverse and
        // stores kNoSource for 0 or a negative id.
        case Signal: value = record->GetSource() == Capture::kNoSource ? 0 : record->GetSource(); return true;
        case Edge: value = record->GetEdgeConfiguration(); return true;
        case Mode: value = record->GetTrigger(); return true;
        default: return false;
    }
}

bool CaptureEditor::getIntParam(int id, int& value)
{
    const Capture* record = Record();
    if (id != CapturedValue || record == nullptr)
        return false;
    value = record->GetCapturedValue();
    return true;
}

bool CaptureEditor::isValid()
{
    const Capture* record = Record();
    // Both kNoSource and 0 count as no signal. The trigger mode is not tested, because its 0 is a
    // real choice, Single, while an edge of 0 is none of the three edges.
    return record != nullptr && record->GetSource() != Capture::kNoSource && record->GetSource() != 0 &&
           record->GetEdgeConfiguration() != 0;
}

bool CaptureEditor::updateValues()
{
    // The pane's poll has read the drive; the values go into the model here.
    if (GetTransferSet() == nullptr)
        return false;
    GetTransferSet()->TakeLiveValues(groups::kCaptureGroup);
    return true;
}

bool CaptureEditor::acceptEnumParam(int id, int value)
{
    Capture* record = Record();
    if (record == nullptr)
        return false;
    switch (id) {
        case Signal: record->SetSource(value > 0 ? value : Capture::kNoSource); return true;
        case Edge: record->SetEdgeConfiguration(value); return true;
        case Mode: record->SetTrigger(value); return true;
        default: return false;
    }
}

bool CaptureEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    switch (id) {
        case Edge:
            entries = {{Rising, QStringLiteral("Rising")},
                       {Falling, QStringLiteral("Falling")},
                       {Both, QStringLiteral("Both")}};
            return true;
        case Mode:
            entries = {{Single, QStringLiteral("Single")}, {Continuous, QStringLiteral("Continuous")}};
            return true;
        // Signal ends here too: its choices come from the pane's catalogue menu, not from a fixed
        // list.
        default: return false;
    }
}

}  // namespace jov::setup::qor
