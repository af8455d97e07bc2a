/*
 * Moves encoder settings between the motor form and the session's drive model: one editor serves
 * incremental encoders, and a shared serial editor is extended for BiSS-C and SSI. Accepted device
 * settings go straight into the model, while apply writes the transfer groups to the drive and
 * discardChanges syncs them again. Device() looks the encoder up on each call, so the editors work
 * on whatever the slot holds at that moment. The BiSS-C and SSI editors handle the ids of their
 * own protocol and pass the others to the serial base. initialize should run first, since it
 * ensures the groups that the other methods read.
 */
#include "gui/motor/EncoderEditors.h"

#include "app/session/FormTransaction.h"
#include "config/units/UnitIds.h"
#include "framework/IFormSession.h"
#include "gui/motor/GroupWriteFailure.h"
#include "gui/motor/MotorFields.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
namespace transfer = motion::drive::transfer;
namespace U = motion::drive::config::UnitIds;
namespace SourceKind = model::control::SourceKind;
using Entries = mfcext::mvc::JOVDataEditor::EnumEntries;

// The control source slot in which AcceptIndex looks for the Hall sensor.
constexpr int kCommutationSlotOfEncoders = 7;
// The channel of an incremental commutation that AcceptIndex switches on with the index.
constexpr int kIndexChannel = 2;
// The registration method AcceptIndex sets when the index goes off without Halls, and which it
// takes as the sign to readjust the commutation when the index comes on.
constexpr int kEncoderStartupRegistration = 2;
using motorfields::kMillimetresPerInch;

// The value goes into the model and the text onto the screen. A value need not be the entry's
// position: the SSI clocks jump from 6 to 15.
struct Choice {
    int value;
    const char* text;
};
constexpr std::array<Choice, 2> kPolarities{{{0, "Inverted"}, {1, "Standard"}}};
constexpr std::array<Choice, 2> kResolutionUnitChoices{{{0, "cts / mm"}, {1, "cts / in"}}};
constexpr std::array<Choice, 3> kBissClocks{{{0, "2.3 MHz"}, {1, "5 MHz"}, {2, "10 MHz"}}};
constexpr std::array<Choice, 8> kSsiClocks{{{0, "0.5 MHz"},
                                            {1, "1   MHz"},
                                            {2, "1.5 MHz"},
                                            {3, "2   MHz"},
                                            {4, "2.5 MHz"},
                                            {5, "5   MHz"},
                                            {6, "10  MHz"},
                                            {15, "Custom"}}};
// The encoder makers' BiSS-C frames: multi-turn and single-turn bits.
struct BissPreset {
    const char* maker;
    int multiTurn;
    int singleTurn;
};
// An entry's position is its data-format number, so reordering the table changes what a stored
// format means. The last entry has to sit at kCustomFormat, below which
// BissCEncoderEditor::acceptEnumParam reads its frame from here.
constexpr std::array<BissPreset, 14> kBissPresets{{{"Kubler", 24, 17},
                                                   {"Posital", 16, 17},
                                                   {"Baumer", 0, 21},
                                                   {"Balluff", 0, 28},
                                                   {"Wachendorff", 0, 19},
                                                   {"Lika", 16, 17},
                                                   {"AMO", 0, 31},
                                                   {"Renishaw", 0, 31},
                                                   {"LSMecapion", 16, 21},
                                                   {"Dynapar", 12, 22},
                                                   {"Hengstler", 12, 22},
                                                   {"BEI", 0, 16},
                                                   {"Netzer", 0, 20},
                                                   {"Custom", 0, 0}}};
constexpr int kBissPresetClock = 1;  // "5 MHz"

// Both editors keep the commutation polarity as id 0 and the feedback polarity as id 1.
constexpr int kCommutationPolarityId = 0;
constexpr int kFeedbackPolarityId = 1;

// Serves the incremental and the serial editor alike. On false, value is left untouched.
bool ReadPolarity(const model::Device_Feedback* device, int id, int& value)
{
    if (device == nullptr || (id != kCommutationPolarityId && id != kFeedbackPolarityId))
        return false;
    value = id == kCommutationPolarityId ? device->GetCommutationPolarity() : device->GetFeedbackPolarity();
    return true;
}

// Ids other than the two polarities are refused, so the editors can pass on any enumeration id
// they do not handle themselves.
bool WritePolarity(model::Device_Feedback* device, int id, int value)
{
    if (device == nullptr || (id != kCommutationPolarityId && id != kFeedbackPolarityId))
        return false;
    if (id == kCommutationPolarityId)
        device->SetCommutationPolarity(value);
    else
        device->SetFeedbackPolarity(value);
    return true;
}

// The list is emptied first, so one reused for another parameter does not keep its old entries.
template <std::size_t N>
void Fill(Entries& entries, const std::array<Choice, N>& choices)
{
    entries.clear();
    for (const Choice& choice : choices)
        entries.push_back({choice.value, QString::fromLatin1(choice.text)});
}

}  // namespace

// --- incremental encoder

EncoderEditor::EncoderEditor(mfcext::mvc::IFormSession& session, int slot) : TransferEditor(session), slot_(slot)
{}

// The cast gives null when the slot holds another kind of device, so callers treat a wrong type
// just like a missing encoder.
model::Device_Feedback_Encoder* EncoderEditor::Device() const
{
    return GetModel1() != nullptr ? dynamic_cast<model::Device_Feedback_Encoder*>(
                                        GetModel1()->GetDevice(slot_, model::DriveModel::kDriveLevel))
                                  : nullptr;
}

bool EncoderEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    // The feedback group is not enough: the units come from the motor, and the index setting reads
    // the drive configuration and changes the commutation.
    for (int group : {transfer::kFeedbackGroup, transfer::kDriveConfigurationGroup,
                      transfer::kControlBoardFirmwareGroup, transfer::kCommutationGroup, transfer::kMotorGroup})
        GetTransferSet()->EnsureTransfer(group);
    return true;
}

int EncoderEditor::GetTransferIndex(int)
{
    return transfer::kFeedbackGroup;
}

int EncoderEditor::GetParamClassId(int id)
{
    // The test relies on the ids from kCommutationPolarity to kResolution being consecutive. They
    // share one feedback object, which depends on the slot and is looked up when asked for.
    if (id >= kCommutationPolarity && id <= kResolution)
        return transfer::ResolveFeedbackObject(GetDriveController(), 1, slot_).objectId;
    return kNoClass;
}

// Together with the class id this addresses the value whose limits CheckLines reads: field 1 for
// the resolution.
int EncoderEditor::GetParamFieldId(int id)
{
    return id == kResolution ? 1 : 0;
}

// Checks the stored resolution first, then writes the drive configuration and after it the
// feedback group in one transaction. A failed check returns before anything is sent.
bool EncoderEditor::apply()
{
    if (GetSession() == nullptr)
        return false;
    // A line count the drive cannot hold is refused here, with the range, rather than by the
    // drive, which would leave the drive configuration written and the encoder not.
    // (A drive's own count may hold quarter lines: only the range is checked here.)
    if (const auto* device = Device();
        device != nullptr && !validateDoubleRange(kResolution, device->GetResolution())) {
        // Takes out the text the range check left, so that it can become the last line of the
        // fuller message.
        QString range;
        takeMessage(range);
        setMessage(QStringLiteral("The encoder settings were not written: the resolution of %1 %2 cannot be "
                                  "written to the drive.\n%3")
                       .arg(device->GetResolution())
                       .arg(ResolutionUnits(), range));
        return false;
    }
    using Step = mfcext::mvc::FormTransaction::Step;
    mfcext::mvc::FormTransaction::Plan plan;
    plan.steps.push_back({Step::Kind::Write, transfer::kDriveConfigurationGroup, false, true, true});
    plan.steps.push_back({Step::Kind::Write, transfer::kFeedbackGroup, false, true, true});
    // The plan is left with its two writes; no edit kinds or changed groups are passed along with
    // them.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    const auto outcome = mfcext::mvc::FormTransaction(*GetSession()).Apply(plan);
    // Set whatever the outcome, so the message belongs to this attempt and not to an earlier one.
    setMessage(GroupWriteFailure(outcome));
    return outcome.Succeeded();
}

// Goes through getUnits and so shares its effect on the device's unit.
QString EncoderEditor::ResolutionUnits()
{
    QString units;
    getUnits(kResolution, units);
    return units;
}

bool EncoderEditor::isValid()
{
    // Valid here means that the transfer set accepts a drive-configuration change; the entered
    // values are checked in apply and on entry.
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kDriveConfigurationGroup);
}

bool EncoderEditor::discardChanges()
{
    if (GetTransferSet() == nullptr)
        return false;
    // The commutation is synced too, because AcceptIndex edits it along with the encoder.
    for (int group : {transfer::kDriveConfigurationGroup, transfer::kFeedbackGroup, transfer::kCommutationGroup})
        GetTransferSet()->SyncTransfer(group);
    return true;
}

bool EncoderEditor::getLabel(int id, QString& text)
{
    switch (id) {
        case kCommutationPolarity: text = QStringLiteral("Polarity"); return true;
        case kFeedbackPolarity: text.clear(); return true;
        case kResolution: text = QStringLiteral("Resolution"); return true;
        case kIndex: text = QStringLiteral("Index / Ref Marker"); return true;
        default: return false;
    }
}

// For the resolution this is more than a read: a device whose unit differs from the motor's is
// switched over first, so that the text and the device agree. Without a device the text still
// follows the motor.
bool EncoderEditor::getUnits(int id, QString& text)
{
    if (id != kResolution || GetModel1() == nullptr)
        return TransferEditor::getUnits(id, text);
    const int unit = motorfields::PositionUnit(GetModel1()->GetElectrical().GetMotor());
    if (auto* device = Device(); device != nullptr && device->GetUnitId() != unit) {
        // The encoder counts in the motor's unit; its sensors are made again for it.
        device->SetUnitId(unit);
        device->DeleteSensors();
    }
    text = QStringLiteral("lines/");
    // A unit that is none of these three leaves the text at the bare "lines/".
    if (unit == U::Revolution)
        text += QStringLiteral("rev");
    else if (unit == U::Millimetre)
        text += QStringLiteral("mm");
    else if (unit == U::Inch)
        text += QStringLiteral("in");
    return true;
}

bool EncoderEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != kCommutationPolarity && id != kFeedbackPolarity)
        return false;
    Fill(entries, kPolarities);
    return true;
}

bool EncoderEditor::getEnumParam(int id, int& value)
{
    // These two are numbers rather than enumerations: the call succeeds but leaves value as it
    // was, and getIntParam delivers them.
    if (id == kResolution || id == kIndex)
        return true;
    return ReadPolarity(Device(), id, value);
}

bool EncoderEditor::acceptEnumParam(int id, int value)
{
    return WritePolarity(Device(), id, value);
}

bool EncoderEditor::getIntParam(int id, int& value)
{
    auto* device = Device();
    if (id == kResolution) {
        // Rounded to the nearest line, so 1000.25 reads as 1000 here while getDoubleParam gives
        // the exact count. A missing device reads as 0 and still counts as success.
        value = device != nullptr ? static_cast<int>(std::lround(device->GetResolution())) : 0;
        return true;
    }
    if (id == kIndex) {
        value = device != nullptr ? device->GetUseIndex() : 0;
        return true;
    }
    return false;
}

// Accepts whole lines within the drive's range and leaves a message for a fraction. The limits are
// rounded inwards: if the drive reported 0.25 to 1000.75, the range would be 1 to 1000. Rounding
// outwards would let through counts beyond its limits.
bool EncoderEditor::CheckLines(double lines)
{
    // A number equals its floor just when it has no fraction: 1024 passes and 1024.5 is refused.
    if (lines != std::floor(lines)) {
        setMessage(QStringLiteral("The resolution is a whole number of lines: %1 %2 cannot be set.")
                       .arg(QString::number(lines, 'g', 10), ResolutionUnits()));
        return false;
    }
    if (GetTransferSet() == nullptr)
        return false;
    double step = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    // Fills step, minimum and maximum through its last three arguments; the ids must be those of
    // the resolution, or the limits of another value would be applied.
    GetTransferSet()->GetModelValueInfo(GetTransferIndex(kResolution), GetParamClassId(kResolution),
                                        GetParamFieldId(kResolution), step, minimum, maximum);
    // The drive counts quarter lines: the range in whole lines lies within its own.
    return checkRangeDouble(kResolution, lines, std::ceil(minimum), std::floor(maximum), step);
}

// Both the integer and the double entry end here, so they meet the same check. The device is left
// alone unless the check passes.
bool EncoderEditor::StoreLines(double lines)
{
    auto* device = Device();
    if (device == nullptr || !CheckLines(lines))
        return false;
    device->SetResolution(lines);
    // The sensors belong to the old line count and are dropped with it, as after a change of unit.
    device->DeleteSensors();
    return true;
}

bool EncoderEditor::getDoubleParam(int id, double& value)
{
    const auto* device = Device();
    if (id != kResolution || device == nullptr)
        return false;
    value = device->GetResolution();
    return true;
}

bool EncoderEditor::acceptDoubleParam(int id, double value)
{
    return id == kResolution && StoreLines(value);
}

bool EncoderEditor::acceptIntParam(int id, int value)
{
    auto* device = Device();
    if (device == nullptr)
        return false;
    if (id == kResolution)
        return StoreLines(value);
    // A 1 turns the index on; other values turn it off.
    if (id == kIndex) {
        AcceptIndex(value == 1);
        return true;
    }
    return false;
}

// Needs a device, which acceptIntParam has checked; a device also implies a model. The flag goes
// into the encoder and is then carried over to the commutation, so that the start-up behaviour
// matches. The two commutation casts are tested separately, and a null commutation fails both and
// is left out.
void EncoderEditor::AcceptIndex(bool on)
{
    Device()->SetUseIndex(on ? 1 : 0);
    model::DriveModel& drive = *GetModel1();
    auto* commutation = drive.GetElectrical().GetCommutation();
    const bool hallSource =
        drive.GetControl().driveConfiguration.GetControlSource(kCommutationSlotOfEncoders).GetKind() ==
        SourceKind::CommutationSensor;
    if (auto* incremental = dynamic_cast<electrical::IncrementalCommutation*>(commutation)) {
        // Turning the index on enables its channel; turning it off leaves the channel as it was.
        if (on)
            incremental->GetChannel(kIndexChannel)->SetEnabled(true);
        incremental->SetOptionByte(on);
        // The index outranks the Halls: with both present the word is 2. Once the index is off, it
        // is 1 with a Hall source and 0 without one.
        incremental->SetOptionWord(on ? 2 : hallSource ? 1 : 0);
    }
    auto* sinusoidal = dynamic_cast<electrical::IncrementalSinusoidalCommutation*>(commutation);
    if (sinusoidal == nullptr)
        return;
    // Without index and Halls the registration falls back to the encoder start-up method. With
    // Halls the method stays, and the option byte is cleared unless the registration flag is set.
    if (!on) {
        if (!hallSource)
            sinusoidal->SetRegistrationMethod(kEncoderStartupRegistration);
        else if (!sinusoidal->GetRegistrationFlag())
            sinusoidal->SetOptionByte(false);
    } else if (sinusoidal->GetRegistrationMethod() == kEncoderStartupRegistration) {
        // The start-up method was the fallback for a missing index, so the whole commutation is
        // adjusted again now that there is one. With another method just the option byte follows
        // the index, again unless the registration flag is set.
        electrical::AdjustIncrementalCommutation(drive);
    } else if (!sinusoidal->GetRegistrationFlag()) {
        sinusoidal->SetOptionByte(true);
    }
}

// Sets the polarity listed as "Standard"; without a device nothing happens.
void EncoderEditor::SetStandardCommutationPolarity()
{
    if (auto* device = Device())
        device->SetCommutationPolarity(1);
}

// --- serial encoders

SerialEncoderEditor::SerialEncoderEditor(mfcext::mvc::IFormSession& session, int slot, bool linear)
    : TransferEditor(session), slot_(slot), linear_(linear)
{}

// Matches the common base of the digital absolute encoders, so the same lookup serves BiSS-C and
// SSI; their editors narrow the type further.
model::Device_Feedback_DigitalAbsoluteEncoder* SerialEncoderEditor::Device() const
{
    return GetModel1() != nullptr ? dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(
                                        GetModel1()->GetDevice(slot_, model::DriveModel::kDriveLevel))
                                  : nullptr;
}

bool SerialEncoderEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(transfer::kFeedbackGroup);
    auto* device = Device();
    // A rotary encoder needs no alignment, and a missing device is not a failure: the editor still
    // opens.
    if (!linear_ || device == nullptr)
        return true;
    // A linear encoder keeps its bits where the drive expects them.
    const auto before =
        std::array{device->GetSingleTurnDataWidth(), device->GetMultiTurnDataWidth(), device->GetSingleTurnResolution(),
                   device->GetMultiTurnResolution(), device->GetMultiTurnReservedBits()};
    // The resolution is noted beside the bit counts before anything changes, so that the
    // comparison below can tell whether the alignment altered the device.
    const double counts = device->GetResolution();
    // The order counts: the reserved bits are cleared before the frame is normalised, and the
    // resolution is updated last so that it follows from the final bits.
    device->SetMultiTurnReservedBits(0);
    const auto& motor = GetModel1()->GetElectrical().GetMotor();
    const model::MotorGeometry geometry{static_cast<std::uint32_t>(motor.linear), motor.poles};
    device->NormalizeLinear(geometry);
    device->UpdateResolution(geometry);
    const auto after =
        std::array{device->GetSingleTurnDataWidth(), device->GetMultiTurnDataWidth(), device->GetSingleTurnResolution(),
                   device->GetMultiTurnResolution(), device->GetMultiTurnReservedBits()};
    // A device that was already aligned leaves the editor unmodified. One that had to be changed
    // counts as edited, though the user has typed nothing.
    if (before != after || counts != device->GetResolution())
        setModified(true);
    return true;
}

int SerialEncoderEditor::GetTransferIndex(int)
{
    return transfer::kFeedbackGroup;
}

bool SerialEncoderEditor::apply()
{
    // The lambda is called on the spot, so the ready-made plan can have its edit kinds and changed
    // groups emptied before Apply receives it. Without a session the result is false.
    return GetSession() != nullptr &&
           mfcext::mvc::FormTransaction(*GetSession())
               .Apply([] {
                   auto plan = mfcext::mvc::FormTransaction::WriteGroup(transfer::kFeedbackGroup, false, true);
                   plan.editKinds.clear();
                   plan.changedGroups.clear();
                   return plan;
               }())
               .Succeeded();
}

bool SerialEncoderEditor::isValid()
{
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kFeedbackGroup);
}

bool SerialEncoderEditor::discardChanges()
{
    if (GetTransferSet() == nullptr)
        return false;
    GetTransferSet()->SyncTransfer(transfer::kFeedbackGroup);
    return true;
}

bool SerialEncoderEditor::getLabel(int id, QString& text)
{
    // Indexed by the parameter id, so the order and number of entries have to follow the id
    // enumeration up to kLinearEncoderResolution. The bounds test below keeps other ids out of the
    // array.
    static const char* const labels[] = {"Polarity",
                                         "",
                                         "Multi-turn Resolution",
                                         "Single-turn Resolution",
                                         "Single-turn DataWidth",
                                         "Multi-turn DataWidth",
                                         "Total Bits Used",
                                         "Multi-turn Reserved Bits",
                                         "Single-turn Reserved Bits",
                                         "Data Format",
                                         "Clock Frequency",
                                         "Pre-Trigger",
                                         "",
                                         "",
                                         "",
                                         ""};
    if (id < 0 || id > kLinearEncoderResolution)
        return false;
    text = QString::fromLatin1(labels[id]);
    return true;
}

bool SerialEncoderEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id == kCommutationPolarity || id == kFeedbackPolarity) {
        Fill(entries, kPolarities);
        return true;
    }
    if (id == kResolutionUnits) {
        Fill(entries, kResolutionUnitChoices);
        return true;
    }
    return false;
}

bool SerialEncoderEditor::getEnumParam(int id, int& value)
{
    // The unit is a display setting held by the editor and not by the device, so it can be read
    // even when there is no encoder.
    if (id == kResolutionUnits) {
        value = resolutionUnits_;
        return true;
    }
    return ReadPolarity(Device(), id, value);
}

bool SerialEncoderEditor::acceptEnumParam(int id, int value)
{
    if (id == kResolutionUnits) {
        if (value != kCountsPerMillimetre && value != kCountsPerInch)
            return false;
        // The stored resolution does not change with the unit; getIntParam and acceptIntParam
        // convert on the way out and in.
        resolutionUnits_ = value;
        return true;
    }
    return WritePolarity(Device(), id, value);
}

bool SerialEncoderEditor::getIntParam(int id, int& value)
{
    auto* device = Device();
    if (device == nullptr)
        return false;
    switch (id) {
        case kMultiTurnResolution: value = device->GetMultiTurnResolution(); return true;
        case kSingleTurnResolution: value = device->GetSingleTurnResolution(); return true;
        case kSingleTurnDataWidth: value = device->GetSingleTurnDataWidth(); return true;
        case kMultiTurnDataWidth: value = device->GetMultiTurnDataWidth(); return true;
        // Derived from the two resolutions: 12 multi-turn and 19 single-turn bits give 31.
        // acceptIntParam has no case for it, so it can be read but not set.
        case kTotalBits: value = device->GetMultiTurnResolution() + device->GetSingleTurnResolution(); return true;
        case kMultiTurnReserved: value = device->GetMultiTurnReservedBits(); return true;
        case kSingleTurnReserved: value = device->GetSingleTurnReservedBits(); return true;
        // The device holds counts per millimetre, so 1000 of them show as 25400 when the unit is
        // inches. The result is rounded to a whole count.
        case kLinearResolution: {
            const double shown =
                device->GetResolution() * (resolutionUnits_ == kCountsPerInch ? kMillimetresPerInch : 1.0);
            value = static_cast<int>(std::lround(shown));
            return true;
        }
        // A linear encoder has no turns, so both fields are shown as one width; the resolution in
        // bits is treated likewise.
        case kLinearDataWidth: value = device->GetSingleTurnDataWidth() + device->GetMultiTurnDataWidth(); return true;
        case kLinearEncoderResolution:
            value = device->GetSingleTurnResolution() + device->GetMultiTurnResolution();
            return true;
        default: return false;
    }
}

// Checks the bare range of one value; how it fits the other settings is left to acceptIntParam and
// ValidateDevice. Ids without a limit here go to the base class.
bool SerialEncoderEditor::validateIntRange(int id, int value)
{
    if (Device() == nullptr) {
        setMessage(QString::fromLatin1(kNoDevice));
        return false;
    }
    // Checked as unsigned: a negative entry fails.
    const auto bits = static_cast<unsigned>(value);
    // Sets the message on failure and leaves it alone otherwise. An entry of -1 becomes 4294967295
    // and so exceeds each limit below.
    const auto within = [&](unsigned maximum, const QString& message) {
        if (bits <= maximum)
            return true;
        setMessage(message);
        return false;
    };
    switch (id) {
        case kMultiTurnResolution:
        case kSingleTurnResolution:
        case kLinearEncoderResolution: return within(31, QStringLiteral("Value must be between 0 and 31 bits."));
        case kSingleTurnDataWidth:
        case kMultiTurnDataWidth:
        case kLinearDataWidth: return within(54, QStringLiteral("Value must be between 0 and 54 bits."));
        case kMultiTurnReserved:
        case kSingleTurnReserved: return within(7, QStringLiteral("Value must be between 0 and 7 bits."));
        // A non-negative int cannot exceed this limit, so the test turns away just the negative
        // entries.
        case kLinearResolution: return within(2147483647u, QStringLiteral("Value must be between 0 and 2147483647."));
        default: return TransferEditor::validateIntRange(id, value);
    }
}

// An entry has to pass its own range and then, for two of the resolutions, fit within the data
// width already given. The device is changed after both checks, so a refused entry leaves it as it
// was.
bool SerialEncoderEditor::acceptIntParam(int id, int value)
{
    auto* device = Device();
    if (device == nullptr) {
        setMessage(QString::fromLatin1(kNoDevice));
        return false;
    }
    if (!validateIntRange(id, value))
        return false;
    // A width of 0 is one not given yet: the frame's counts may be typed in any order.
    const int width = id == kSingleTurnResolution ? device->GetSingleTurnDataWidth()
                      : id == kLinearEncoderResolution
                          ? device->GetSingleTurnDataWidth() + device->GetMultiTurnDataWidth()
                          : 0;
    // With a width of 17 bits a resolution of 18 is refused, and with a width of 0 it is taken.
    // For a linear encoder the sum counts: fields of 20 and 6 bits allow 26. Other ids have a
    // width of 0 here and skip the comparison.
    if (width > 0 && value > width) {
        setMessage(QStringLiteral("The %1 of %2 bits cannot exceed the %3 of %4 bits.")
                       .arg(id == kSingleTurnResolution ? QStringLiteral("single-turn resolution")
                                                        : QStringLiteral("resolution"))
                       .arg(value)
                       .arg(id == kSingleTurnResolution ? QStringLiteral("single-turn data width")
                                                        : QStringLiteral("data width"))
                       .arg(width));
        return false;
    }
    switch (id) {
        case kMultiTurnResolution: device->SetMultiTurnResolution(value); return true;
        case kSingleTurnResolution: device->SetSingleTurnResolution(value); return true;
        case kSingleTurnDataWidth: device->SetSingleTurnDataWidth(value); return true;
        case kMultiTurnDataWidth: device->SetMultiTurnDataWidth(value); return true;
        case kMultiTurnReserved: device->SetMultiTurnReservedBits(value); return true;
        case kSingleTurnReserved: device->SetSingleTurnReservedBits(value); return true;
        case kLinearResolution:
            // The reverse of getIntParam: 25400 counts per inch are stored as 1000 per millimetre.
            device->SetResolution(resolutionUnits_ == kCountsPerInch ? value / kMillimetresPerInch : value);
            return true;
        // The whole width goes into the single-turn field. The multi-turn field has to be zeroed,
        // or the sum that getIntParam shows would exceed what was entered.
        case kLinearDataWidth:
            device->SetSingleTurnDataWidth(value);
            device->SetMultiTurnDataWidth(0);
            return true;
        // Split like the width: all bits are single-turn, so that the sum reads back as entered.
        case kLinearEncoderResolution:
            device->SetSingleTurnResolution(value);
            device->SetMultiTurnResolution(0);
            return true;
        default: return false;
    }
}

// Judges the frame as a whole, which the checks on single entries cannot do. It also works on the
// device itself: the bits are normalised and the resolution updated before the check, and these
// changes remain even when the result is false.
bool SerialEncoderEditor::ValidateDevice(QString& message)
{
    auto* device = Device();
    if (device == nullptr) {
        message = QString::fromLatin1(kNoDevice);
        return false;
    }
    // The model needs no check of its own, since Device() returns null without one.
    const auto& motor = GetModel1()->GetElectrical().GetMotor();
    const model::MotorGeometry geometry{static_cast<std::uint32_t>(motor.linear), motor.poles};
    device->NormalizeLinear(geometry);
    device->UpdateResolution(geometry);
    std::string text;
    const bool valid = device->Validate(geometry, text);
    // The message is replaced on success as well, with whatever text Validate left.
    message = QString::fromStdString(text);
    return valid;
}

// --- BiSS-C

bool BissCEncoderEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id == kDataFormat) {
        entries.clear();
        // The position in the table becomes the entry's value, which acceptEnumParam later uses to
        // find the frame.
        for (std::size_t i = 0; i < kBissPresets.size(); ++i)
            entries.push_back({static_cast<int>(i), QString::fromLatin1(kBissPresets[i].maker)});
        return true;
    }
    if (id == kClockFrequency) {
        Fill(entries, kBissClocks);
        return true;
    }
    return SerialEncoderEditor::getEnumEntries(id, entries);
}

bool BissCEncoderEditor::getEnumParam(int id, int& value)
{
    auto* biss = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_Biss*>(Device());
    // The BiSS-C type matters for these three ids alone. The polarities and the resolution unit go
    // to the base, which does not need it.
    if (id == kDataFormat || id == kClockFrequency || id == kPreTrigger) {
        if (biss == nullptr)
            return false;
        value = id == kDataFormat       ? biss->GetDataFormat()
                : id == kClockFrequency ? biss->GetClockFrequency()
                                        : biss->GetPreTrigger();
        return true;
    }
    return SerialEncoderEditor::getEnumParam(id, value);
}

bool BissCEncoderEditor::acceptEnumParam(int id, int value)
{
    auto* biss = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_Biss*>(Device());
    if (id != kDataFormat && id != kClockFrequency && id != kPreTrigger)
        return SerialEncoderEditor::acceptEnumParam(id, value);
    // Tested after the ids of the base have been passed on, so a device of another type blocks
    // just the BiSS-C settings.
    if (biss == nullptr) {
        setMessage(QString::fromLatin1(kNoDevice));
        return false;
    }
    if (id == kClockFrequency) {
        biss->SetClockFrequency(value);
    } else if (id == kPreTrigger) {
        // Limited before it is narrowed to a byte, so that an entry of 300 ends at the device's
        // maximum instead of wrapping to 44. A negative entry becomes 0; neither is reported as an
        // error.
        biss->SetPreTrigger(static_cast<std::uint8_t>(std::clamp<int>(value, 0, biss->GetMaxPreTrigger())));
    } else {
        biss->SetDataFormat(value);
        // "Custom" keeps what the engineer entered; a maker's frame replaces it.
        if (value >= 0 && value < kCustomFormat) {
            const BissPreset& preset = kBissPresets[static_cast<std::size_t>(value)];
            biss->SetSingleTurnResolution(preset.singleTurn);
            biss->SetSingleTurnDataWidth(preset.singleTurn);
            biss->SetMultiTurnDataWidth(preset.multiTurn);
            // The two resolutions together may take 31 bits, and the multi-turn part gives way. A
            // frame of 16 and 17 bits makes 33, so multi-turn drops to 14; one of 0 and 21 bits
            // fits and stays as it is. The data widths keep the full frame.
            biss->SetMultiTurnResolution(preset.multiTurn + preset.singleTurn <= 31 ? preset.multiTurn
                                                                                    : 31 - preset.singleTurn);
            // Reserved bits left from an earlier frame would not belong to the chosen one, so both
            // are cleared.
            biss->SetMultiTurnReservedBits(0);
            biss->SetSingleTurnReservedBits(0);
            // Choosing a frame also replaces the clock set before; it can be changed afterwards
            // without leaving the preset.
            biss->SetClockFrequency(kBissPresetClock);
        }
    }
    return true;
}

bool BissCEncoderEditor::acceptIntParam(int id, int value)
{
    // These four describe the frame itself. Setting one by hand means the maker's preset no longer
    // holds, so the format turns to custom; the resolutions are not counted among them.
    const bool framing = id == kSingleTurnDataWidth || id == kMultiTurnDataWidth || id == kMultiTurnReserved ||
                         id == kSingleTurnReserved;
    // Checked beforehand so that a refused entry leaves the format alone. The base checks the
    // range again, and for these ids it has no further test that could fail once the format has
    // changed.
    if (framing && validateIntRange(id, value)) {
        if (auto* biss = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_Biss*>(Device()))
            biss->SetDataFormat(kCustomFormat);
    }
    return SerialEncoderEditor::acceptIntParam(id, value);
}

// --- SSI

bool SsiEncoderEditor::getEnumEntries(int id, EnumEntries& entries)
{
    // The clock list is the one enumeration that differs from the serial base; polarities and
    // units come from there.
    if (id == kClockFrequency) {
        Fill(entries, kSsiClocks);
        return true;
    }
    return SerialEncoderEditor::getEnumEntries(id, entries);
}

bool SsiEncoderEditor::getEnumParam(int id, int& value)
{
    if (id != kClockFrequency)
        return SerialEncoderEditor::getEnumParam(id, value);
    // A device of another serial type gives null here, and value is then left untouched.
    auto* ssi = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_SSI*>(Device());
    if (ssi == nullptr)
        return false;
    value = ssi->GetClockFrequency();
    return true;
}

bool SsiEncoderEditor::acceptEnumParam(int id, int value)
{
    if (id != kClockFrequency)
        return SerialEncoderEditor::acceptEnumParam(id, value);
    auto* ssi = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_SSI*>(Device());
    if (ssi == nullptr) {
        setMessage(QString::fromLatin1(kNoDevice));
        return false;
    }
    // Takes the entry's value and not its position: "Custom" arrives as 15, although it is the
    // eighth in the list.
    ssi->SetClockFrequency(value);
    return true;
}

}  // namespace jov::setup::qor
