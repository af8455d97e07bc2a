/*
 * Edits how an analog input's voltage becomes a command, limit, temperature, angle or feedback
 * value, and reads the live input. An entered value is converted from display units, checked
 * against the range of its drive parameter and stored in the calibration of a device in the
 * working model; apply() then writes the analog source group. The subclasses decide which device
 * suits a use and how to create it. A small feedback interface maps resolution, polarity and
 * offset onto the parameter ids of whichever editor implements it. The potentiometer editor has no
 * parameter group of its own and works directly on the device.
 */
#include "gui/driveconfig/analog/AnalogInputEditors.h"

#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "model/devices/AnalogFeedbackDevices.h"
#include "model/devices/DeviceFactory.h"
#include "model/electrical/Calibration.h"
#include "model/electrical/Sensor.h"
#include "model/units/WorkingUnits.h"
#include "transfer/SelectorCode.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <cmath>
#include <numbers>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
namespace transfer = motion::drive::transfer;
namespace U = motion::drive::config::UnitIds;
namespace Q = motion::drive::config::QuantityIds;
using motion::drive::config::UnitExpression;

constexpr int kSourceClass = 21;          // the analog-source scaling blocks
constexpr int kLegacyDeadbandClass = 82;  // the deadband below protocol-version index 10
// Class of the values the drive measures, the input voltage and its scaled form.
constexpr int kStatusClass = 12;
// From this protocol-version index on, the deadband is addressed in the same class as scale and
// offset.
constexpr int kNewLayoutVersion = 10;
constexpr int kTachometerSubtype = 103;

// Parameter codes of the selector: 2 scale, 1 offset, 0 deadband.
constexpr int kParameterCode[] = {2, 1, 0};

// Editor for inputs that deliver a position, velocity or current command. Its devices carry a
// calibration with a deadband, unlike those of SensorEditor.
class CommandEditor : public AISigCnvEditor {
public:
    CommandEditor(mfcext::mvc::IFormSession& session, int use, int input, int configuration)
        : AISigCnvEditor(session, use, input, configuration)
    {}

protected:
    bool IsCommand() const override { return true; }
    // The device type alone decides; the output unit is not compared, so a generator is kept
    // whatever its unit.
    bool Serves(const model::Device& device) const override
    {
        return device.GetType() == model::DeviceType::AnalogGenerator;
    }
    // Builds a device with a gain of 1 from volts to the unit of the configuration's feedback
    // calibration. The caller owns the result until it hands it to the device set.
    std::unique_ptr<model::Device> createDevice() override
    {
        model::DriveModel& working = *GetModel1();
        auto device = model::CreateDevice(model::DeviceType::AnalogGenerator, 0, input_,
                                          &working.GetDigital().GetSignalSet(), nullptr);
        electrical::Sensor* sensor = device->GetSensor(0);
        sensor->SetRawUnit(Q::ElectricalPotential);
        auto calibration = std::make_unique<electrical::Calibration_LinearDeadband>();
        calibration->SetGain(1.0);
        calibration->setUnit(electrical::Calibration::kInputUnit, motion::drive::config::PredefinedUnits::Get(U::Volt));
        // Without a feedback calibration, or when that has no output unit, the output unit is left
        // as the new calibration has it.
        if (const auto* loop = working.GetFeedbackCalibration(configuration_); loop != nullptr && loop->GetOutputUnit())
            calibration->setUnit(electrical::Calibration::kOutputUnit, *loop->GetOutputUnit());
        sensor->SetCalibration(std::move(calibration));
        return device;
    }
};

// Editor for inputs that measure something: a current limit, a motor temperature, a voltage or a
// motor angle. These uses share one device type, so the output unit of the calibration tells them
// apart.
class SensorEditor : public AISigCnvEditor {
public:
    SensorEditor(mfcext::mvc::IFormSession& session, int use, int input, int configuration)
        : AISigCnvEditor(session, use, input, configuration)
    {}

protected:
    // The unit of the scaled value: ratio, temperature, volt or angle.
    std::int32_t OutputUnitId() const
    {
        switch (use_) {
            case AISignalUse::CurrentLimit: return U::Ratio;
            case AISignalUse::MotorFeedbackAngle: return U::Radian;
            case AISignalUse::Voltage: return U::Volt;
            // Motor temperature ends up here. It has no fixed unit because the user picks the
            // temperature unit, and the negative value tells the other methods to handle it by
            // compatibility.
            default: return -1;
        }
    }
    // Decides whether the input's present device can stay. A device without a sensor, calibration
    // or output unit does not serve and gets replaced by getDevice().
    bool Serves(const model::Device& device) const override
    {
        if (device.GetType() != model::DeviceType::AnalogSensor)
            return false;
        // The cast is there because GetSensor() is called on a non-const device; the sensor is
        // used here only to read its unit.
        auto* sensor = const_cast<model::Device&>(device).GetSensor(0);
        const auto* calibration = sensor != nullptr ? sensor->GetCalibration() : nullptr;
        const auto* output =
            calibration != nullptr ? calibration->GetUnit(electrical::Calibration::kOutputUnit) : nullptr;
        // Any unit compatible with degrees Celsius will do, so a device stays in place when the
        // user switches to another temperature unit. The other uses need exactly their own unit.
        if (OutputUnitId() < 0)
            return output != nullptr &&
                   output->IsCompatible(motion::drive::config::PredefinedUnits::Get(U::DegreeCelsius));
        return output != nullptr && *output == motion::drive::config::PredefinedUnits::Get(OutputUnitId());
    }
    // The output unit set here has to satisfy Serves(). If it did not, getDevice() would find the
    // new device unsuitable on its next call and replace it again, losing the values entered.
    std::unique_ptr<model::Device> createDevice() override
    {
        model::DriveModel& working = *GetModel1();
        auto device = model::CreateDevice(model::DeviceType::AnalogSensor, 0, input_,
                                          &working.GetDigital().GetSignalSet(), nullptr);
        electrical::Sensor* sensor = device->GetSensor(0);
        sensor->SetRawUnit(Q::ElectricalPotential);
        auto calibration = std::make_unique<electrical::Calibration_Linear>();
        calibration->SetGain(1.0);
        calibration->setUnit(electrical::Calibration::kInputUnit, motion::drive::config::PredefinedUnits::Get(U::Volt));
        if (OutputUnitId() >= 0)
            calibration->setUnit(electrical::Calibration::kOutputUnit,
                                 motion::drive::config::PredefinedUnits::Get(OutputUnitId()));
        else
            calibration->setUnit(electrical::Calibration::kOutputUnit,
                                 working.GetApplication().workingUnits.GetTemperatureUnit());
        sensor->SetCalibration(std::move(calibration));
        return device;
    }
};

}  // namespace

// Takes the input before the use, while the constructors take the use before the input; both are
// integers, so the compiler does not catch a swap. A use without a case gives null, which the
// caller has to expect.
std::unique_ptr<AISigCnvEditor> AISigCnvEditor::Factory(mfcext::mvc::IFormSession& session, int input, int use,
                                                        int configuration)
{
    switch (use) {
        case AISignalUse::PositionCommand:
        case AISignalUse::VelocityCommand:
        case AISignalUse::CurrentCommand: return std::make_unique<CommandEditor>(session, use, input, configuration);
        case AISignalUse::CurrentLimit:
        case AISignalUse::MotorTemperature:
        case AISignalUse::Voltage:
        case AISignalUse::MotorFeedbackAngle: return std::make_unique<SensorEditor>(session, use, input, configuration);
        default: return nullptr;
    }
}

// The scale id is passed for both scaling and polarity, because the polarity of such an input is
// simply the sign of its scale.
AISigCnvEditor::AISigCnvEditor(mfcext::mvc::IFormSession& session, int use, int input, int configuration)
    : TransferEditor(session), AI_TransferEditor_Feedback_Interface(kScale, kScale, kOffset), use_(use), input_(input),
      configuration_(configuration)
{}

int AISigCnvEditor::ProtocolIndex() const
{
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    return resources != nullptr && resources->GetConfigVersion() != nullptr
               ? resources->GetConfigVersion()->GetProtocolIndex()
               : -1;
}

// Looks up the object that holds the deadband in this protocol version and asks for its access. An
// object the version does not have counts as not writable, while an unknown version counts as
// writable.
bool AISigCnvEditor::IsDeadbandWritable() const
{
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    const auto* version = resources != nullptr ? resources->GetConfigVersion() : nullptr;
    if (version == nullptr)
        return true;  // a project without a drive keeps what is typed
    // Index 9 still looks at the separate deadband class, index 10 at the source class.
    // GetParamClassId() makes the same choice, and the two must stay in step.
    const int object = version->GetProtocolIndex() < kNewLayoutVersion ? kLegacyDeadbandClass : kSourceClass;
    const auto* found = version->FindObjectVersion(object);
    return found != nullptr && found->GetObject().GetAccess() != motion::drive::config::ObjectAccess::ReadOnly;
}

// Gives the channel part of the parameter selector. Uses 4 and 5 share channel 1, and a use
// without a case gets channel 0.
int AISigCnvEditor::ChannelByUse() const
{
    switch (use_) {
        case 1: return 2;
        case 3: return 4;
        case 4:
        case 5: return 1;
        case 6: return 3;
        case 8: return 5;
        default: return 0;
    }
}

// Relies on the numeric order of the uses: CurrentLimit and those numbered above it belong to
// group 2. A new use has to be numbered with this in mind.
int AISigCnvEditor::GroupByUse() const
{
    return use_ >= AISignalUse::CurrentLimit ? 2 : 0;
}

// Makes sure that the groups are there before values are read. The working units are requested
// only for commands and the tachometer; the source and status groups are needed by each use.
bool AISigCnvEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    if (IsCommand() || use_ == AISignalUse::Tachometer)
        GetTransferSet()->EnsureTransfer(transfer::kWorkingUnitsGroup);
    GetTransferSet()->EnsureTransfer(transfer::kAnalogSourceGroup);
    GetTransferSet()->EnsureTransfer(transfer::kAnalogStatusGroup);
    return true;
}

bool AISigCnvEditor::apply()
{
    // Each write waits for the drive's answer: a value it refuses fails the apply here, not later
    // on a form that has said it was done.
    if (ApplyGroup(transfer::kAnalogSourceGroup, false, true))
        return true;
    setMessage(QStringLiteral("The drive refused the analog input settings (scale, offset, deadband)."));
    return false;
}

void AISigCnvEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(transfer::kAnalogSourceGroup);
}

// Tells which fields apply to the use. For a voltage input, scale, offset and scaled value are
// left out, and the measured values are offered only while a drive is online.
bool AISigCnvEditor::requiresParameter(int id)
{
    const bool voltage = use_ == AISignalUse::Voltage;
    switch (id) {
        case kScale:
        case kOffset: return !voltage;
        case kDeadband: return HasDeadband() || !voltage;
        case kInput: return IsDriveOnline();
        case kScaled: return !voltage && IsDriveOnline();
        default: return false;
    }
}

// Current, limit, voltage, angle and tachometer have fixed texts. Temperature, position and
// velocity follow the user's working units, and the text is empty if no model or unit selection is
// there.
QString AISigCnvEditor::getScaledUnits()
{
    switch (use_) {
        case AISignalUse::Tachometer: return QStringLiteral("krpm");
        case AISignalUse::CurrentCommand: return QStringLiteral("A");
        case AISignalUse::CurrentLimit: return QStringLiteral("%");
        case AISignalUse::Voltage: return QStringLiteral("V");
        case AISignalUse::MotorFeedbackAngle: return QStringLiteral("Deg");
        default: break;
    }
    if (GetModel1() == nullptr)
        return QString();
    const auto& selection = GetModel1()->GetApplication().workingUnits;
    if (use_ == AISignalUse::MotorTemperature)
        return UnitName(&selection.GetTemperatureUnit());
    const auto* units = selection.GetWorkingUnits();
    if (units == nullptr)
        return QString();
    // Index 0 is the position unit and 1 the velocity unit, the same indexes toDisplayUnits() and
    // fromDisplayUnits() use to convert.
    return UnitName(units->GetUnit(0, use_ == AISignalUse::PositionCommand ? 0 : 1));
}

bool AISigCnvEditor::getLabel(int id, QString& text)
{
    // The parameter id is the index, so the texts must keep the order of the ids, and the range
    // test must come first.
    static const char* const labels[] = {"Scale", "Offset", "Deadband", "Input", "Scaled"};
    if (id < kScale || id > kScaled) {
        text.clear();
        return false;
    }
    text = QString::fromLatin1(labels[id]);
    return true;
}

bool AISigCnvEditor::getUnits(int id, QString& text)
{
    switch (id) {
        // The scale is given per volt of input, so a velocity scale reads as the velocity unit
        // followed by "/ V".
        case kScale: text = QStringLiteral("%1 / V").arg(getScaledUnits()); return true;
        case kOffset:
        case kInput: text = QStringLiteral("V"); return true;
        case kDeadband: text = QStringLiteral("mV"); return true;
        case kScaled: text = getScaledUnits(); return true;
        default: text.clear(); return false;
    }
}

// Splits the parameters into measured ones, in the status group, and settings, in the source
// group. Updating the former can thus be done without transferring the latter.
int AISigCnvEditor::GetTransferIndex(int id)
{
    return id == kInput || id == kScaled ? transfer::kAnalogStatusGroup : transfer::kAnalogSourceGroup;
}

int AISigCnvEditor::GetParamClassId(int id)
{
    switch (id) {
        case kScale:
        case kOffset: return kSourceClass;
        case kDeadband: return ProtocolIndex() < kNewLayoutVersion ? kLegacyDeadbandClass : kSourceClass;
        case kInput:
        case kScaled: return kStatusClass;
        default: return kNoClass;
    }
}

// For a setting, the field is a packed selector of input, parameter code, channel, group and
// configuration, so one class can hold the values of many inputs and uses. A measured value needs
// only the input, and an unknown id gives 0xFFFF.
int AISigCnvEditor::GetParamFieldId(int id)
{
    if (id >= kScale && id <= kDeadband)
        return static_cast<int>(transfer::SelectorCode::Pack(
            static_cast<std::uint32_t>(input_), static_cast<std::uint32_t>(kParameterCode[id]),
            static_cast<std::uint32_t>(ChannelByUse()), static_cast<std::uint32_t>(GroupByUse()),
            static_cast<std::uint32_t>(configuration_)));
    if (id == kInput || id == kScaled)
        return StatusFieldByInput(input_);
    return 0xFFFF;
}

// Expects the value in the drive's units, already converted by fromDisplayUnits(). The limits are
// looked up by group, class and field, so an error in one of those three lookups also makes this
// check use the wrong limits.
bool AISigCnvEditor::validateDoubleRange(int id, double value)
{
    if (GetTransferSet() == nullptr)
        return false;
    double step = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    GetTransferSet()->GetValueInfo(GetTransferIndex(id), GetParamClassId(id), GetParamFieldId(id), step, minimum,
                                   maximum);
    return checkRangeDouble(id, value, minimum, maximum, step);
}

// Finds the device of this input and configuration in the working model, and adds one if none is
// suitable. Even a plain read can therefore change the model; the result is null only without a
// model or if adding fails.
model::Device* AISigCnvEditor::getDevice()
{
    model::DriveModel* working = GetModel1();
    if (working == nullptr)
        return nullptr;
    auto& devices = working->GetElectrical().GetDeviceSet();
    const model::control::ControlSource source(model::control::SourceKind::AnalogInput, input_);
    model::Device* device = devices.GetDevice(source, configuration_);
    if (device != nullptr && Serves(*device))
        return device;
    // The use needs another kind of device: the input's device is replaced.
    return devices.AddDevice(createDevice(), configuration_);
}

// Analog feedback devices are asked for the calibration of sensor 0 directly; for other devices it
// is taken from the sensor. The result is null if that calibration is not a linear one, so callers
// must test it.
electrical::Calibration_Linear* AISigCnvEditor::Calibration()
{
    model::Device* device = getDevice();
    if (device == nullptr)
        return nullptr;
    if (auto* analog = dynamic_cast<model::Device_AnalogFeedback*>(device))
        return analog->GetSensorCalibration(0);
    electrical::Sensor* sensor = device->GetSensor(0);
    return sensor != nullptr ? dynamic_cast<electrical::Calibration_Linear*>(sensor->GetCalibration()) : nullptr;
}

// Converts a stored value for display. A deadband of 0.05 V is shown as 50 mV, a current limit of
// 0.5 as 50 % and an angle scale of pi as 180; position and velocity go through the working units.
// What matches no case is returned unchanged.
double AISigCnvEditor::toDisplayUnits(int id, double value)
{
    const auto* units = GetModel1() != nullptr ? GetModel1()->GetApplication().workingUnits.GetWorkingUnits() : nullptr;
    if ((use_ == AISignalUse::PositionCommand || use_ == AISignalUse::VelocityCommand) &&
        (id == kScale || id == kScaled) && units != nullptr)
        return units->ToUserUnits(use_ == AISignalUse::PositionCommand ? 0 : 1, value);
    if (id == kDeadband && HasDeadband())
        return value * 1000.0;
    if (use_ == AISignalUse::CurrentLimit && (id == kScale || id == kScaled))
        return value * 100.0;
    if (use_ == AISignalUse::MotorFeedbackAngle && id == kScale)
        return value * 180.0 / std::numbers::pi;
    return value;
}

// The inverse of toDisplayUnits() for the values that can be entered: 50 mV becomes 0.05 V and 50
// % becomes 0.5. A conversion changed in one of the two must be changed in the other, or a value
// would shift each time it is shown and stored.
double AISigCnvEditor::fromDisplayUnits(int id, double value)
{
    const auto* units = GetModel1() != nullptr ? GetModel1()->GetApplication().workingUnits.GetWorkingUnits() : nullptr;
    if ((use_ == AISignalUse::PositionCommand || use_ == AISignalUse::VelocityCommand) && id == kScale &&
        units != nullptr)
        return units->FromUserUnits(use_ == AISignalUse::PositionCommand ? 0 : 1, value);
    if (id == kDeadband && HasDeadband())
        return value / 1000.0;
    if (use_ == AISignalUse::CurrentLimit && (id == kScale || id == kScaled))
        return value / 100.0;
    if (use_ == AISignalUse::MotorFeedbackAngle && id == kScale)
        return value * std::numbers::pi / 180.0;
    return value;
}

// The scaled value is taken from the device's sensor; the others go through the base class. Asking
// for a deadband where the use has none fails instead of giving a zero.
bool AISigCnvEditor::getDoubleParam(int id, double& value)
{
    if (getDevice() == nullptr || id < kScale || id > kScaled || (id == kDeadband && !HasDeadband()))
        return false;
    if (id == kScaled) {
        electrical::Sensor* sensor = getDevice()->GetSensor(0);
        value = toDisplayUnits(kScaled, sensor != nullptr ? sensor->GetScaledValue() : 0.0);
        return true;
    }
    return TransferEditor::getDoubleParam(id, value);
}

// Refreshes the measured values. Only the status group is named in these calls, while entered
// scale, offset and deadband belong to the source group.
bool AISigCnvEditor::updateValues()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    transfers->TransferFromCache(transfer::kAnalogStatusGroup, 0);
    transfers->TransferFromCache(transfer::kAnalogStatusGroup, 1);
    return transfers->ExchangeTransfer(transfer::kAnalogStatusGroup, false);
}

// Switches the deadband feature of the one configuration this editor belongs to. Only
// configurations 0 and 1 have the bit; another number changes nothing.
void AISigCnvEditor::SetDeadbandBit(bool on)
{
    if (configuration_ == 0 || configuration_ == 1)
        GetModel1()->GetControl().driveConfiguration.GetConfiguration(configuration_).SetFeatureBit(0, on);
}

// Stores one entered setting in the working model; nothing is sent to the drive before apply().
// The tests run from cheap to specific, and the calibration is touched only after all of them, so
// a refused value leaves the stored one as it was.
bool AISigCnvEditor::acceptDoubleParam(int id, double value)
{
    if (id < kScale || id > kDeadband)
        return false;
    // Tested before the conversion so that the user is told the real reason and not a range error.
    if (id == kDeadband && HasDeadband() && !IsDeadbandWritable()) {
        setMessage(QStringLiteral("This drive's firmware keeps the deadband read-only: it cannot be changed."));
        return false;
    }
    const double v = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, v))
        return false;
    electrical::Calibration_Linear* calibration = Calibration();
    if (calibration == nullptr)
        return false;
    switch (id) {
        case kScale:
            // A zero scale would map every voltage to the same result, and getResolution() could
            // not take its reciprocal.
            if (value == 0.0) {
                setMessage(QString::fromLatin1(ZeroScaleMessage()));
                return false;
            }
            calibration->SetGain(v);
            return true;
        case kOffset: calibration->SetOffset(v); return true;
        default:
            // A use without a deadband accepts the value and ignores it, so a form can pass its
            // fields on without asking first.
            if (!HasDeadband())
                return true;
            if (auto* deadband = dynamic_cast<electrical::Calibration_LinearDeadband*>(calibration))
                deadband->SetDeadband(v);
            // The feature bit follows the value: 50 mV stores 0.05 and turns the deadband on, 0
            // turns it off.
            SetDeadbandBit(v != 0.0);
            return true;
    }
}

// --- feedback interface

bool AI_TransferEditor_Feedback_Interface::getResolution(double& resolution, QString& error)
{
    // Resolution is the reciprocal of the scale's size: a scale of -4 gives 0.25. The sign is left
    // to getPolarity(), and a scale of zero is reported as a failure because it has no reciprocal.
    double scale = 0.0;
    if (!FeedbackValues().getDoubleParam(scaleId_, scale) || scale == 0.0) {
        FeedbackValues().getMessage(error);
        return false;
    }
    resolution = 1.0 / std::fabs(scale);
    return true;
}

// The shared path of the three setters: the editor's own checks apply, and its message is handed
// to the caller when it refuses the value.
bool AI_TransferEditor_Feedback_Interface::Set(int id, double value, QString& error)
{
    if (FeedbackValues().setDoubleParam(id, value))
        return true;
    FeedbackValues().takeMessage(error);
    return false;
}

bool AI_TransferEditor_Feedback_Interface::setScaling(double scaling, QString& error)
{
    return Set(scaleId_, scaling, error);
}

bool AI_TransferEditor_Feedback_Interface::getPolarity(int& polarity, QString& error)
{
    double value = 0.0;
    if (!FeedbackValues().getDoubleParam(polarityId_, value)) {
        FeedbackValues().getMessage(error);
        return false;
    }
    // A value of zero counts as positive polarity.
    polarity = value < 0.0 ? -1 : 1;
    return true;
}

// The argument replaces the whole polarity parameter, not just its sign. Where that parameter is
// the scale itself, turning 2.5 around means passing -2.5; passing -1 would also change the size.
bool AI_TransferEditor_Feedback_Interface::setPolarity(double scaling, QString& error)
{
    return Set(polarityId_, scaling, error);
}

bool AI_TransferEditor_Feedback_Interface::getOffset(double& offset, QString& error)
{
    if (FeedbackValues().getDoubleParam(offsetId_, offset))
        return true;
    FeedbackValues().getMessage(error);
    return false;
}

bool AI_TransferEditor_Feedback_Interface::setOffset(double offset, QString& error)
{
    return Set(offsetId_, offset, error);
}

// --- tachometer

AISigCnvEditor_Feedback_Tachometer::AISigCnvEditor_Feedback_Tachometer(mfcext::mvc::IFormSession& session, int input)
    : AISigCnvEditor(session, AISignalUse::Tachometer, input, kDriveLevel)
{}

// Analog feedback devices come in several subtypes, so the type alone is not enough to recognise a
// tachometer.
bool AISigCnvEditor_Feedback_Tachometer::Serves(const model::Device& device) const
{
    return device.GetType() == model::DeviceType::AnalogFeedback && device.GetSubtype() == kTachometerSubtype;
}

std::unique_ptr<model::Device> AISigCnvEditor_Feedback_Tachometer::createDevice()
{
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    return model::CreateDevice(model::DeviceType::AnalogFeedback, kTachometerSubtype, input_,
                               &GetModel1()->GetDigital().GetSignalSet(),
                               resources != nullptr ? resources->GetConfigVersion() : nullptr);
}

// Replaces the base lookup by source and configuration: a tachometer is found by its subtype and
// input, because it belongs to the drive and not to one configuration. A missing device is created
// in the working model, so only a missing model gives null.
model::Device* AISigCnvEditor_Feedback_Tachometer::getDevice()
{
    model::DriveModel* working = GetModel1();
    if (working == nullptr)
        return nullptr;
    if (model::Device* entry = model::FindDeviceEntry(*working, kTachometerSubtype, input_))
        return entry;
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    return &model::CreateAnalogFeedbackDevice(*working, kTachometerSubtype, input_,
                                              resources != nullptr ? resources->GetConfigVersion() : nullptr);
}

// Scale and scaled value are worked out from the device's own calibration; the other ids take the
// path of the base class.
bool AISigCnvEditor_Feedback_Tachometer::getDoubleParam(int id, double& value)
{
    if (id == kScale) {
        electrical::Calibration_Linear* calibration = Calibration();
        if (calibration == nullptr)
            return false;
        value = toDisplayUnits(kScale, calibration->GetGain());
        return true;
    }
    if (id == kScaled) {
        electrical::Calibration_Linear* calibration = Calibration();
        if (calibration == nullptr || GetTransferSet() == nullptr)
            return false;
        // The scaled value is the measured input field converted with the calibration's gain, so a
        // new scale shows its effect before it is applied.
        value = GetTransferSet()->ConvertValue(transfer::kAnalogStatusGroup, kStatusClass, StatusFieldByInput(input_),
                                               toDisplayUnits(kScaled, calibration->GetGain()));
        return true;
    }
    return AISigCnvEditor::getDoubleParam(id, value);
}

// The tachometer is not bound to one configuration, so the deadband has to be switched in both.
void AISigCnvEditor_Feedback_Tachometer::SetDeadbandBit(bool on)
{
    for (int configuration : {0, 1})
        GetModel1()->GetControl().driveConfiguration.GetConfiguration(configuration).SetFeatureBit(0, on);
}

// --- potentiometer

AI_TransferEditor_Feedback_MotorParameters::AI_TransferEditor_Feedback_MotorParameters(
    mfcext::mvc::IFormSession& session, int use, int input, int type)
    : TransferEditor(session), AI_TransferEditor_Feedback_Interface(kResolution, kPolarity, kOffset), use_(use),
      input_(input), type_(type)
{}

// Only the working units are requested, because the potentiometer's values are not read from a
// parameter group.
bool AI_TransferEditor_Feedback_MotorParameters::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(transfer::kWorkingUnitsGroup);
    return true;
}

// Each parameter gets the same answer: it has no transfer. The getters and setters below therefore
// go straight to the device in the working model.
int AI_TransferEditor_Feedback_MotorParameters::GetTransferIndex(int)
{
    return transfer::kNoTransfer;
}

// Unlike the tachometer's getDevice(), this creates nothing. It gives null if the entry is missing
// or is another kind of device, and the getters and setters then return false.
model::Device_AnalogFeedback_Pot* AI_TransferEditor_Feedback_MotorParameters::Potentiometer() const
{
    model::DriveModel* working = GetModel1();
    return working != nullptr
               ? dynamic_cast<model::Device_AnalogFeedback_Pot*>(model::FindDeviceEntry(*working, type_, input_))
               : nullptr;
}

bool AI_TransferEditor_Feedback_MotorParameters::getLabel(int id, QString& text)
{
    // Indexed by parameter id, so the nine texts must keep the order of the ids and
    // requiresParameter() must accept no id beyond them.
    static const char* const labels[] = {"Resolution",     "CTS/PosUnit",      "CTS/VelUnit", "Polarity",   "Offset",
                                         "ADC Resolution", "Rollover Enabled", "Voltage Min", "Voltage Max"};
    if (!requiresParameter(id)) {
        text.clear();
        return false;
    }
    text = QString::fromLatin1(labels[id]);
    return true;
}

bool AI_TransferEditor_Feedback_MotorParameters::getDoubleParam(int id, double& value)
{
    model::Device_AnalogFeedback_Pot* pot = Potentiometer();
    if (pot == nullptr)
        return false;
    // Sensor 0 turns volts into the unit, sensors 1 and 2 counts into velocity and position.
    const auto gainOf = [pot](int sensor) {
        const auto* calibration = pot->GetSensorCalibration(sensor);
        return calibration != nullptr ? calibration->GetGain() : 0.0;
    };
    // Turns a gain in units per count into counts per unit: 0.001 gives 1000. A gain of zero is
    // shown as 0 and not divided by.
    const auto countsOf = [&](int sensor) {
        const double gain = gainOf(sensor);
        return gain != 0.0 ? 1.0 / gain : 0.0;
    };
    switch (id) {
        // Both ids give the signed gain of the first sensor; getResolution() uses its size and
        // getPolarity() its sign.
        case kResolution:
        case kPolarity: value = gainOf(0); return true;
        case kCountsPerPosition: value = countsOf(2); return true;
        case kCountsPerVelocity: value = countsOf(1); return true;
        case kOffset: {
            const auto* calibration = pot->GetSensorCalibration(0);
            value = calibration != nullptr ? calibration->GetOffset() : 0.0;
            return true;
        }
        // The settings hold the ADC bits in slot 0, the rollover flag in slot 1 and the lowest and
        // highest voltage in slots 2 and 3. The setters below use the same slots.
        case kVoltageMin: value = pot->GetSettings()[2]; return true;
        case kVoltageMax: value = pot->GetSettings()[3]; return true;
        default: return false;
    }
}

bool AI_TransferEditor_Feedback_MotorParameters::getIntParam(int id, int& value)
{
    model::Device_AnalogFeedback_Pot* pot = Potentiometer();
    if (pot == nullptr || (id != kAdcBits && id != kRollover))
        return false;
    value = static_cast<int>(pot->GetSettings()[id == kAdcBits ? 0 : 1]);
    return true;
}

// Takes the value without range limits from the drive, since there is no parameter group to ask;
// what is refused here is a number that is not finite, and zero for the gains.
bool AI_TransferEditor_Feedback_MotorParameters::acceptDoubleParam(int id, double value)
{
    model::Device_AnalogFeedback_Pot* pot = Potentiometer();
    if (pot == nullptr || !std::isfinite(value))
        return false;
    switch (id) {
        case kResolution:
        case kPolarity:
        case kCountsPerPosition:
        case kCountsPerVelocity: {
            // Zero is refused for all four ids, because the counts are stored as a reciprocal and
            // a gain of zero could not be turned back into a resolution.
            if (value == 0.0) {
                setMessage(QStringLiteral("Resolution cannot be zero."));
                return false;
            }
            const int sensor = id == kCountsPerPosition ? 2 : id == kCountsPerVelocity ? 1 : 0;
            auto* calibration = pot->GetSensorCalibration(sensor);
            if (calibration == nullptr)
                return false;
            // The first sensor's gain is stored as entered, the count values as their reciprocal:
            // 1000 counts per unit becomes a gain of 0.001, which getDoubleParam() turns back into
            // 1000.
            calibration->SetGain(sensor == 0 ? value : 1.0 / value);
            return true;
        }
        case kOffset: {
            auto* calibration = pot->GetSensorCalibration(0);
            if (calibration == nullptr)
                return false;
            calibration->SetOffset(value);
            return true;
        }
        case kVoltageMin:
        case kVoltageMax: {
            // This is a copy, so the change takes effect only through SetSettings(), and the other
            // slots keep their values.
            auto settings = pot->GetSettings();
            settings[id == kVoltageMin ? 2 : 3] = value;
            pot->SetSettings(settings);
            return true;
        }
        default: return false;
    }
}

bool AI_TransferEditor_Feedback_MotorParameters::acceptIntParam(int id, int value)
{
    model::Device_AnalogFeedback_Pot* pot = Potentiometer();
    if (pot == nullptr || (id != kAdcBits && id != kRollover))
        return false;
    auto settings = pot->GetSettings();
    settings[id == kAdcBits ? 0 : 1] = value;
    pot->SetSettings(settings);
    return true;
}

}  // namespace jov::setup::qor
