/*
 * Backs the commutation forms with three editors that translate between parameter ids and the
 * drive model: one for polarities and the null torque angle, one that reads the Hall sensor, and
 * one for the commutation type and its registration. Initialising loads the transfer groups they
 * share. Accepted values change model 1 at once, but reach the drive only when apply() writes the
 * groups; revertChanges() syncs those groups instead. Choosing a type replaces the commutation
 * object, which in turn decides the synchronisation, source and channel that the other parameters
 * work on. Angles are shown in degrees and kept in radians.
 */
#include "gui/commutation/AdvCommEditors.h"

#include "app/session/FormTransaction.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "gui/commutation/CommutationFormValues.h"
#include "gui/commutation/FormGroups.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/control/ControlSource.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/Motor.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
namespace transfer = motion::drive::transfer;
namespace CommutationType = electrical::CommutationType;
using mfcext::mvc::JOVDataEditor;
using model::control::ControlSource;
using model::control::SourceKind::CommutationSensor;

// A full turn is 360 degrees whatever the drive's angle format.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The configuration object of the serial encoder's null torque angle and its field.
constexpr int kSerialEncoderObject = transfer::kSerialEncoderObject;
constexpr int kNullTorqueAngleField = 5;
// Drives before protocol index 1 keep the commutation channel in this object.
constexpr int kLegacyCommutationObject = 3;

// The three polarity parameters share this list; the value 1 is also what the getters report when
// there is no device to ask.
const JOVDataEditor::EnumEntries& Polarities()
{
    static const JOVDataEditor::EnumEntries entries{{1, QStringLiteral("Standard"), false},
                                                    {0, QStringLiteral("Inverted"), false}};
    return entries;
}

struct TypeRow {
    std::int32_t type;
    const char* text;
};
// Incremental and absolute variants share a text. The user still sees it once, because
// IsTypeOffered() ties each variant to one feedback kind and the motor feedback has a single kind.
constexpr std::array<TypeRow, 7> kTypes{{{CommutationType::IncrementalBrushed, "Brushed"},
                                         {CommutationType::AbsoluteBrushed, "Brushed"},
                                         {CommutationType::Trapezoidal, "Trapezoidal"},
                                         {CommutationType::IncrementalSinusoidal, "Sinusoidal"},
                                         {CommutationType::AbsoluteSinusoidal, "Sinusoidal"},
                                         {CommutationType::IncrementalInduction, "AC Induction"},
                                         {CommutationType::AbsoluteInduction, "AC Induction"}}};

bool IsBrushedType(std::int32_t type)
{
    return type == CommutationType::IncrementalBrushed || type == CommutationType::AbsoluteBrushed;
}

// Null covers three cases at once: no drive, an empty slot and a device that is no feedback
// device. Callers need just the one test.
model::Device_Feedback* MotorFeedback(const model::DriveModel* drive)
{
    return drive != nullptr ? dynamic_cast<model::Device_Feedback*>(
                                  drive->GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel))
                            : nullptr;
}

bool HallSourceIn(const model::DriveModel* drive)
{
    return drive != nullptr &&
           !(drive->GetControl().driveConfiguration.GetControlSource(kCommutationSlot) == ControlSource::NoSource());
}

// The three editors call this with the same groups, so none depends on another form having been
// opened first.
void LoadFormGroups(mfcext::mvc::IFormSession& session)
{
    LoadMissingGroups(session, {transfer::kDriveConfigurationGroup, transfer::kMotorGroup, transfer::kFeedbackGroup,
                                transfer::kCommutationGroup, transfer::kPolePhaseSourceGroup});
}

// Writes each group, all of them even after a failure, and waits for the drive to take each
// write: several groups send the motor feedback's object, and a session closed right after the
// apply would lose writes still queued. True when every group was taken.
bool WriteGroups(mfcext::mvc::TransferEditor& editor, std::initializer_list<int> groups)
{
    mfcext::mvc::IFormSession* session = editor.GetSession();
    if (session == nullptr)
        return false;
    mfcext::mvc::FormTransaction::Plan plan;
    // Steps are added in the order of the list, so the caller's order is the order in the plan.
    for (const int group : groups)
        plan.steps.push_back({mfcext::mvc::FormTransaction::Step::Kind::Write, group, false, true, false});
    // The plan carries no edit kinds or changed groups; the editor's groups are marked below
    // instead, and only once the writes have succeeded.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    const mfcext::mvc::FormTransaction::Outcome outcome = mfcext::mvc::FormTransaction(*session).Apply(plan);
    if (!outcome.Succeeded())
        return false;
    mfcext::mvc::MarkEditorGroupsChanged(editor);
    return true;
}

}  // namespace

// --- coupling

AdvCommCouplingEditor::AdvCommCouplingEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{
    // Only the last row names an object and a field; the others have no address on the drive. The
    // array is static, so the pointer passed on stays valid after the constructor returns.
    static constexpr ParamRow kRows[] = {{kNoClass, kNoObject, 0xFFFF, kNoFlags},
                                         {kNoClass, kNoObject, 0xFFFF, kNoFlags},
                                         {kNoClass, kNoObject, 0xFFFF, kNoFlags},
                                         {kNoClass, kNoObject, 0xFFFF, kNoFlags},
                                         {kNoClass, kSerialEncoderObject, kNullTorqueAngleField, kNoFlags}};
    SetParamTable(kRows, static_cast<int>(std::size(kRows)));
}

bool AdvCommCouplingEditor::initialize()
{
    if (GetSession() == nullptr || GetTransferSet() == nullptr)
        return false;
    LoadFormGroups(*GetSession());
    return true;
}

bool AdvCommCouplingEditor::apply()
{
    // revertChanges() names the same three groups; a group added here but not there would be
    // written on apply yet left out of a revert.
    return WriteGroups(*this, {transfer::kMotorGroup, transfer::kFeedbackGroup, transfer::kCommutationGroup});
}

void AdvCommCouplingEditor::revertChanges()
{
    if (GetTransferSet() == nullptr)
        return;
    for (const int group : {transfer::kMotorGroup, transfer::kFeedbackGroup, transfer::kCommutationGroup})
        GetTransferSet()->SyncTransfer(group);
}

model::Device_Feedback* AdvCommCouplingEditor::Feedback() const
{
    return MotorFeedback(GetModel1());
}

// Only the null torque angle is conditional: it needs a digital absolute encoder together with
// absolute sinusoidal commutation. The double getter and setter call this first and rely on it,
// since a true result for that id also means that model 1 and its commutation exist.
bool AdvCommCouplingEditor::requiresParameter(int id)
{
    if (id != kNullTorqueAngle)
        return true;
    const electrical::Commutation* commutation =
        GetModel1() != nullptr ? GetModel1()->GetElectrical().GetCommutation() : nullptr;
    return dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(Feedback()) != nullptr &&
           commutation != nullptr && commutation->GetType() == CommutationType::AbsoluteSinusoidal;
}

bool AdvCommCouplingEditor::getLabel(int id, QString& text)
{
    text.clear();
    if (id != kNullTorqueAngle)
        return false;
    text = QStringLiteral("Null Torque Angle");
    return true;
}

bool AdvCommCouplingEditor::getUnits(int id, QString& text)
{
    text.clear();
    if (id != kNullTorqueAngle)
        return false;
    text = QStringLiteral("degree");
    return true;
}

bool AdvCommCouplingEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    // A range test, so the three polarity ids must stay consecutive, from kFeedbackPolarity to
    // kWiringPolarity.
    if (id < kFeedbackPolarity || id > kWiringPolarity)
        return false;
    entries = Polarities();
    return true;
}

// Falls back to 1 (Standard) when no device holds the value. The wiring polarity lives only in a
// digital absolute encoder, so other feedback devices report 1 for it too.
bool AdvCommCouplingEditor::getEnumParam(int id, int& value)
{
    const model::Device_Feedback* feedback = Feedback();
    switch (id) {
        case kFeedbackPolarity: value = feedback != nullptr ? feedback->GetFeedbackPolarity() : 1; return true;
        case kCommutationPolarity: value = feedback != nullptr ? feedback->GetCommutationPolarity() : 1; return true;
        case kWiringPolarity: {
            const auto* serial = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback);
            value = serial != nullptr ? serial->GetSerialCommutation() : 1;
            return true;
        }
        default: return false;
    }
}

// Returns true for the three polarity ids even when no device can hold the value; nothing is
// stored then, and the getter goes on reporting 1. False means that the id is not an enum
// parameter here.
bool AdvCommCouplingEditor::acceptEnumParam(int id, int value)
{
    model::Device_Feedback* feedback = Feedback();
    switch (id) {
        case kFeedbackPolarity:
            if (feedback != nullptr)
                feedback->SetFeedbackPolarity(value);
            return true;
        case kCommutationPolarity:
            if (feedback != nullptr)
                feedback->SetCommutationPolarity(value);
            return true;
        case kWiringPolarity:
            if (auto* serial = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback))
                serial->SetSerialCommutation(value);
            return true;
        default: return false;
    }
}

// Decided by the instance number of the resolved feedback object, not by the class of the device.
bool AdvCommCouplingEditor::IsIncrementalEncoder() const
{
    return transfer::ResolveFeedbackObject(GetDriveController(), 1, kMotorFeedbackSlot).instance == 1;
}

// Reads model 0, not the model 1 that the setters change. An encoder's resolution counts lines,
// worth four counts each: 1000 lines and 2 pole pairs give 4 * 1000 / 2 = 2000. For other devices
// the resolution is taken as it is, so 65536 with 4 pole pairs gives 16384.
double AdvCommCouplingEditor::CountsPerElectricalCycle() const
{
    const model::DriveModel* reference = GetModel0();
    const model::Device_Feedback* feedback = MotorFeedback(reference);
    if (feedback == nullptr)
        return 0.0;
    // `reference` cannot be null here, because MotorFeedback() returns null for a null drive and
    // that case has already left.
    const double polePairs = reference->GetElectrical().GetMotor().poles;
    // A motor without pole pairs has no electrical cycle to count over.
    if (polePairs == 0.0)
        return 0.0;
    const double countsPerLine = dynamic_cast<const model::Device_Feedback_Encoder*>(feedback) != nullptr ? 4.0 : 1.0;
    return countsPerLine * feedback->GetResolution() / polePairs;
}

bool AdvCommCouplingEditor::getDoubleParam(int id, double& value)
{
    if (id == kCountsPerCycle) {
        value = CountsPerElectricalCycle();
        return true;
    }
    if (id == kNullTorqueAngle && requiresParameter(id)) {
        const auto* absolute = dynamic_cast<const electrical::AbsoluteMotorFrameCommutation*>(
            GetModel1()->GetElectrical().GetCommutation());
        value = toDisplayUnits(id, absolute != nullptr ? absolute->GetOffset() : 0.0);
        return true;
    }
    value = 0.0;
    return false;
}

// Converts first and checks the range on the radians that would be stored, so a refused value
// leaves the model as it was. An entry of 90 is checked and stored as about 1.5708.
bool AdvCommCouplingEditor::acceptDoubleParam(int id, double value)
{
    if (id != kNullTorqueAngle || !requiresParameter(id))
        return false;
    const double radians = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, radians))
        return false;
    auto* absolute =
        dynamic_cast<electrical::AbsoluteMotorFrameCommutation*>(GetModel1()->GetElectrical().GetCommutation());
    if (absolute == nullptr)
        return false;
    absolute->SetOffset(radians);
    return true;
}

double AdvCommCouplingEditor::toDisplayUnits(int id, double value)
{
    return id == kNullTorqueAngle ? value * kDegreesPerRadian : value;
}

double AdvCommCouplingEditor::fromDisplayUnits(int id, double value)
{
    return id == kNullTorqueAngle ? value * kRadiansPerDegree : value;
}

// The null torque angle is kept in the model's commutation but travels with the feedback group, as
// its object in the parameter table is the serial encoder's.
int AdvCommCouplingEditor::GetTransferIndex(int id)
{
    return id == kNullTorqueAngle ? transfer::kFeedbackGroup : transfer::kNoTransfer;
}

// --- Halls

AdvCommHallsEditor::AdvCommHallsEditor(mfcext::mvc::IFormSession& session) : session_(&session)
{}

// Takes the first commutation sensor found, number 0 before number 1. Finding none is no failure:
// sensor_ stays null and the getters return false. The pointer refers to a device of model 1 and
// is looked up only here, so initialize() has to run before the getters and again if that device
// is replaced.
bool AdvCommHallsEditor::initialize()
{
    if (session_->GetTransferSet() == nullptr)
        return false;
    LoadFormGroups(*session_);
    const auto drive = session_->GetDriveModel1();
    if (drive == nullptr)
        return false;
    const model::DeviceSet& devices = drive->GetElectrical().GetDeviceSet();
    for (const int number : {0, 1}) {
        sensor_ = dynamic_cast<model::Device_Simple_CommutationSensor*>(
            devices.GetDevice(ControlSource(CommutationSensor, number), model::DriveModel::kDriveLevel));
        if (sensor_ != nullptr)
            break;
    }
    return true;
}

bool AdvCommHallsEditor::getDoubleParam(int id, double& value)
{
    // An id packs two things: the low byte says which quantity, the bits above it which Hall
    // state. (2 << 8) | kPhaseCentre asks for the centre of state 2.
    const int index = id >> 8;
    if (sensor_ == nullptr || !IsValidId(id) || (id & 0xFF) != kPhaseCentre || index >= kHallStates)
        return false;
    value = sensor_->GetHallAngle(index) * kDegreesPerRadian;
    return true;
}

bool AdvCommHallsEditor::getIntParam(int id, int& value)
{
    if (sensor_ == nullptr || !IsValidId(id) || (id & 0xFF) != kHallMask)
        return false;
    value = sensor_->GetHallMask();
    return true;
}

// --- registration

AdvCommRegistrationEditor::AdvCommRegistrationEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

bool AdvCommRegistrationEditor::initialize()
{
    if (GetSession() == nullptr || GetTransferSet() == nullptr)
        return false;
    LoadFormGroups(*GetSession());
    // The protocol index selects the object and field numbers below, so it has to be read before a
    // range is asked for. Without host resources the member keeps the value it had.
    if (const auto* resources = motion::host::HostResources::Find(GetDriveController()))
        protocolIndex_ = resources->GetProtocolIndex();
    return true;
}

bool AdvCommRegistrationEditor::apply()
{
    return WriteGroups(*this, {transfer::kCommutationGroup});
}

void AdvCommRegistrationEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(transfer::kCommutationGroup);
}

// Looked up afresh on each call, because AcceptType() sets a new commutation in the model; a
// pointer held across a change of type must not be relied on.
electrical::Commutation* AdvCommRegistrationEditor::Commutation() const
{
    return GetModel1() != nullptr ? GetModel1()->GetElectrical().GetCommutation() : nullptr;
}

std::int32_t AdvCommRegistrationEditor::Type() const
{
    const electrical::Commutation* commutation = Commutation();
    return commutation != nullptr ? commutation->GetType() : -1;
}

// Brushed types are turned away before the cast, so the source, error limits and edge angles are
// unavailable for them whatever class their commutation has.
electrical::IncrementalCommutation* AdvCommRegistrationEditor::Incremental() const
{
    return IsBrushedType(Type()) ? nullptr : dynamic_cast<electrical::IncrementalCommutation*>(Commutation());
}

// The channel follows the registration source. After a change of source the same parameter ids
// read and write another channel's values.
electrical::CommutationChannel* AdvCommRegistrationEditor::Channel() const
{
    electrical::IncrementalCommutation* incremental = Incremental();
    return incremental != nullptr ? incremental->GetChannel(incremental->GetRegistrationSource()) : nullptr;
}

int AdvCommRegistrationEditor::FeedbackKind() const
{
    const transfer::FeedbackObjectRef feedback =
        transfer::ResolveFeedbackObject(GetDriveController(), 1, kMotorFeedbackSlot);
    return feedback.IsFeedback() ? feedback.deviceType : 0;
}

int AdvCommRegistrationEditor::FeedbackObject() const
{
    return transfer::ResolveFeedbackObject(GetDriveController(), 1, kMotorFeedbackSlot).objectId;
}

bool AdvCommRegistrationEditor::HasHallSource() const
{
    return HallSourceIn(GetModel1());
}

bool AdvCommRegistrationEditor::EncoderHasIndex() const
{
    const auto* encoder = dynamic_cast<const model::Device_Feedback_Encoder*>(MotorFeedback(GetModel1()));
    return encoder != nullptr && encoder->GetUseIndex() != 0;
}

// Crosses the kind of motor with the kind of feedback. A brushed motor with incremental feedback
// is offered the incremental brushed type alone; a motor neither brushed nor induction, with
// incremental feedback, gets sinusoidal, and trapezoidal as well when there is a Hall source.
bool AdvCommRegistrationEditor::IsTypeOffered(std::int32_t type) const
{
    if (GetModel1() == nullptr)
        return false;
    const electrical::Motor& motor = GetModel1()->GetElectrical().GetMotor();
    const bool brushed = motor.GetMotorType() == electrical::MotorType::Brushed;
    const bool induction = motor.GetDynamics().GetKind() == electrical::MotorDynamics::kInduction;
    const bool incremental = FeedbackKind() == model::Device_Feedback::kIncremental;
    const bool absolute = FeedbackKind() == model::Device_Feedback::kDigitalAbsolute;
    switch (type) {
        case CommutationType::IncrementalBrushed: return brushed && incremental;
        case CommutationType::AbsoluteBrushed: return brushed && absolute;
        case CommutationType::Trapezoidal: return !brushed && !induction && incremental && HasHallSource();
        case CommutationType::IncrementalInduction: return induction && incremental;
        case CommutationType::AbsoluteInduction: return induction && absolute;
        case CommutationType::IncrementalSinusoidal: return !brushed && !induction && incremental;
        case CommutationType::AbsoluteSinusoidal: return !brushed && !induction && absolute;
        default: return false;
    }
}

// Asks whether one choice may be listed. Under incremental sinusoidal commutation, 0 may always be
// chosen, while 1 needs Halls or an encoder index to synchronise to. Under other types neither
// may, and the list stays empty.
bool AdvCommRegistrationEditor::IsSynchronizationAllowed(int value) const
{
    return Type() == CommutationType::IncrementalSinusoidal && (HasHallSource() || EncoderHasIndex() || value == 0);
}

bool AdvCommRegistrationEditor::IsIndexSourceAvailable() const
{
    return EncoderHasIndex();
}

// Halls alone are enough. Beside an encoder index they count only while registration by method 1
// is active.
bool AdvCommRegistrationEditor::IsHallSourceAvailable() const
{
    if (!HasHallSource())
        return false;
    if (!EncoderHasIndex())
        return true;
    const auto* sine = dynamic_cast<const electrical::IncrementalSinusoidalCommutation*>(Commutation());
    return sine != nullptr && sine->GetRegistrationMethod() == 1 && sine->GetRegistrationActive();
}

bool AdvCommRegistrationEditor::getLabel(int id, QString& text)
{
    // Indexed by id - kMaxError, so the order must match the four consecutive ids from kMaxError
    // to kSecondEdge.
    static const char* const kLabels[] = {"Max Error", "Max Adjust", "First Edge", "Second Edge"};
    text.clear();
    if (id < kMaxError || id > kSecondEdge)
        return false;
    text = QString::fromLatin1(kLabels[id - kMaxError]);
    return true;
}

bool AdvCommRegistrationEditor::getUnits(int id, QString& text)
{
    text.clear();
    if (id < kMaxError || id > kSecondEdge)
        return false;
    text = QStringLiteral("degree");
    return true;
}

bool AdvCommRegistrationEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    switch (id) {
        case kType:
            for (const TypeRow& row : kTypes)
                if (IsTypeOffered(row.type))
                    entries.push_back({row.type, QString::fromLatin1(row.text), false});
            return true;
        case kSynchronization:
            for (const auto& [value, text] : {std::pair{1, "Enabled"}, std::pair{0, "Disabled"}})
                if (IsSynchronizationAllowed(value))
                    entries.push_back({value, QString::fromLatin1(text), false});
            return true;
        case kSource:
            // Exactly one entry is listed, with the index ahead of the Halls; a drive that has
            // both shows "Index".
            if (IsIndexSourceAvailable())
                entries.push_back({kSourceIndex, QStringLiteral("Index"), false});
            else if (IsHallSourceAvailable())
                entries.push_back({kSourceHalls, QStringLiteral("Halls"), false});
            else
                entries.push_back({kSourceNone, QStringLiteral("None"), false});
            return true;
        default: return false;
    }
}

bool AdvCommRegistrationEditor::getEnumParam(int id, int& value)
{
    switch (id) {
        case kType: value = Type(); return true;
        case kSynchronization: {
            // Synchronisation is on while the registration (method 1) is active.
            const auto* sine = dynamic_cast<const electrical::IncrementalSinusoidalCommutation*>(Commutation());
            value = Type() == CommutationType::IncrementalSinusoidal && sine != nullptr &&
                            sine->GetRegistrationMethod() == 1 && sine->GetRegistrationActive()
                        ? 1
                        : 0;
            return true;
        }
        case kSource:
            if (const electrical::IncrementalCommutation* incremental = Incremental()) {
                value = incremental->GetRegistrationSource();
                return true;
            }
            value = 0;
            return false;
        default: return false;
    }
}

bool AdvCommRegistrationEditor::acceptEnumParam(int id, int value)
{
    switch (id) {
        case kType: return AcceptType(value);
        case kSynchronization: return AcceptSynchronization(value);
        case kSource: {
            electrical::IncrementalCommutation* incremental = Incremental();
            if (incremental == nullptr)
                return false;
            incremental->SetOptionWord(value);
            // True for the index alone; choosing Halls or none clears it. AcceptSynchronization()
            // also sets the source through this case, so the word and the byte change together.
            incremental->SetOptionByte(value == kSourceIndex);
            return true;
        }
        default: return false;
    }
}

bool AdvCommRegistrationEditor::AcceptType(int value)
{
    // Choosing the current type again must not rebuild it, or the values typed so far would be
    // replaced by the cached ones.
    if (value == Type())
        return true;
    const std::unique_ptr<electrical::Commutation> fresh = electrical::CreateCommutation(value);
    // An unknown type is refused before the model has been touched.
    if (fresh == nullptr || GetModel1() == nullptr)
        return false;
    GetModel1()->GetElectrical().SetCommutation(fresh.get());
    // The new commutation takes what the drive holds for it; values typed for the old type go.
    GetTransferSet()->TransferFromCache(transfer::kCommutationGroup, 1);
    // Has to follow both steps above: it reads the new type and adjusts what the cache has just
    // loaded. Synchronisation is switched on wherever it is possible; a registration loaded as
    // active keeps its source.
    return AcceptSynchronization(IsSynchronizationAllowed(1) ? 1 : 0);
}

// Brings method, state, flags and source into line with the choice. Three outcomes differ: with
// neither Halls nor index the method becomes 2 whatever was asked; "Disabled" keeps method 1 but
// clears the state and the source; "Enabled" is method 1 with the state set. getEnumParam()
// reports 1 only for an active method 1.
bool AdvCommRegistrationEditor::AcceptSynchronization(int value)
{
    auto* sine = dynamic_cast<electrical::IncrementalSinusoidalCommutation*>(Commutation());
    // Other types have no synchronisation to set. This counts as success, so that AcceptType() can
    // end with this call for any type.
    if (sine == nullptr)
        return true;
    if (!IsSynchronizationAllowed(1)) {
        sine->SetRegistrationMethod(2);
        return true;
    }
    if (value != 1) {
        sine->SetRegistrationState(0);
        sine->SetRegistrationMethod(1);
        sine->UpdateRegistrationFlag(false);
        sine->SetRegistrationFlag(false);
        return acceptEnumParam(kSource, kSourceNone);
    }
    // Already on: return before the source is chosen again, which could switch the channel under
    // the user's values.
    if (sine->GetRegistrationActive())
        return true;
    sine->SetRegistrationMethod(1);
    sine->SetRegistrationState(1);
    sine->UpdateRegistrationFlag(true);
    sine->SetRegistrationFlag(true);
    // At least one source exists at this point, so "not Halls" means the index. Halls with an
    // index give kSourceIndex; Halls alone give kSourceHalls.
    const bool halls = HasHallSource() && !IsIndexSourceAvailable();
    return acceptEnumParam(kSource, halls ? kSourceHalls : kSourceIndex);
}

// Without a channel, as for brushed types, the value is 0 and the result false. The two edges are
// angles 0 and 1 of the channel, found by their distance from kFirstEdge.
bool AdvCommRegistrationEditor::getDoubleParam(int id, double& value)
{
    const electrical::CommutationChannel* channel = Channel();
    value = 0.0;
    if (channel == nullptr)
        return false;
    switch (id) {
        case kMaxError: value = channel->maxError; return true;
        case kMaxAdjust: value = channel->maxAdjust; return true;
        case kFirstEdge:
        case kSecondEdge: value = toDisplayUnits(id, channel->GetAngle(id - kFirstEdge)); return true;
        default: return false;
    }
}

bool AdvCommRegistrationEditor::acceptDoubleParam(int id, double value)
{
    electrical::CommutationChannel* channel = Channel();
    // Ids outside the four are refused here, so the default case of the switch below can only be
    // one of the two edges.
    if (channel == nullptr || id < kMaxError || id > kSecondEdge)
        return false;
    const double stored = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, stored))
        return false;
    switch (id) {
        case kMaxError: channel->SetParameter0(stored); break;
        case kMaxAdjust: channel->SetParameter1(stored); break;
        default: channel->SetAngle(id - kFirstEdge, stored); break;
    }
    return true;
}

bool AdvCommRegistrationEditor::validateDoubleRange(int id, double value)
{
    if (id != kFirstEdge && id != kSecondEdge)
        return TransferEditor::validateDoubleRange(id, value);
    // The drive's range of an edge angle is in degrees; the model keeps radians.
    double step = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    GetTransferSet()->GetValueInfo(GetTransferIndex(id), GetParamObjectId(id), GetParamFieldId(id), step, minimum,
                                   maximum);
    // All three limits are converted because the value arrives in radians. With a range of 0 to
    // 360 degrees, an entry of 400 arrives as about 6.98 and is refused against 6.28; compared
    // with a plain 360 it would pass.
    return checkRangeDouble(id, value, fromDisplayUnits(id, minimum), fromDisplayUnits(id, maximum),
                            fromDisplayUnits(id, step));
}

double AdvCommRegistrationEditor::toDisplayUnits(int id, double value)
{
    // The model keeps the edge angles in radians, the maximum error and adjustment in degrees.
    return id == kFirstEdge || id == kSecondEdge ? value * kDegreesPerRadian : value;
}

double AdvCommRegistrationEditor::fromDisplayUnits(int id, double value)
{
    // Must stay the exact inverse of toDisplayUnits() and cover the same two ids, or an edge angle
    // would change each time it is shown and accepted.
    return id == kFirstEdge || id == kSecondEdge ? value * kRadiansPerDegree : value;
}

int AdvCommRegistrationEditor::GetTransferIndex(int)
{
    return transfer::kCommutationGroup;
}

int AdvCommRegistrationEditor::GetParamClassId(int)
{
    return kNoClass;
}

int AdvCommRegistrationEditor::GetParamObjectId(int)
{
    // On newer protocols the values sit in the motor feedback's own object, so the address changes
    // with the feedback device.
    return protocolIndex_ <= 0 ? kLegacyCommutationObject : FeedbackObject();
}

// Gives the field number within the object chosen by GetParamObjectId(); both test protocolIndex_
// the same way and must go on agreeing. 0xFFFF stands for no field, as in the coupling editor's
// table.
int AdvCommRegistrationEditor::GetParamFieldId(int id)
{
    if (id < kMaxError || id > kSecondEdge || IsBrushedType(Type()))
        return 0xFFFF;
    // The edge ids serve directly as field numbers here, so renumbering kFirstEdge or kSecondEdge
    // would address other fields on the drive.
    if (protocolIndex_ > 0)
        return id == kMaxError ? 7 : id == kMaxAdjust ? 8 : id;
    // Each source has its own pair of edge fields: the second edge is 23 for Halls and 25
    // otherwise, "none" included. The source comes from model 1, so choosing another one moves the
    // address before anything is applied.
    const bool halls = Incremental() != nullptr && Incremental()->GetRegistrationSource() == kSourceHalls;
    switch (id) {
        case kMaxError: return 27;
        case kMaxAdjust: return 28;
        case kFirstEdge: return halls ? 22 : 24;
        default: return halls ? 23 : 25;
    }
}

}  // namespace jov::setup::qor
