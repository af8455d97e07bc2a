/*
 * Edits the settings of two command sources, PWM and step-and-direction, for one of two drive
 * configurations. Both editors build on CommandDeviceEditor, which finds the configuration,
 * converts between the drive's and the user's units by the quantity the configuration commands,
 * and writes a group to the drive. PWM settings live in a device with a linear calibration,
 * step-and-direction settings in the configuration's gearing; initialize creates whichever is
 * missing, so it must come before the getters and setters. Edits change the working model at once
 * and reach the drive with apply; revertChanges syncs the source group again.
 */
#include "gui/driveconfig/io/CommandDeviceEditors.h"

#include "app/session/FormTransaction.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitIds.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/units/EditorRows.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/SelectorCode.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <cmath>

namespace jov::setup::qor {

namespace {

using namespace rows;

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
namespace SelectorCode = motion::drive::transfer::SelectorCode;
using model::control::SourceKind::PWMAndDirection;
using model::control::SourceKind::StepAndDirection;
using model::control::SourceQuantityCode::Position;
using model::control::SourceQuantityCode::Velocity;

constexpr int kPwmConfigClass = 86;
constexpr int kPwmStatusClass = 87;
// Item numbers for the selector code that GetParamFieldId packs: 1 and 2 name the two PWM
// calibration values, 3 and 4 the two sides of the gearing.
constexpr int kOffsetItem = 1;
constexpr int kScaleItem = 2;
constexpr int kGearingInputItem = 3;
constexpr int kGearingOutputItem = 4;

}  // namespace

// --- CommandDeviceEditor

model::CommandConfiguration* CommandDeviceEditor::Config() const
{
    // Null stands for either a missing working model or a configuration other than 0 and 1.
    // Callers lean on this: once Config() is not null, GetModel1() may be used without a test of
    // its own.
    if (GetModel1() == nullptr || (configuration_ != 0 && configuration_ != 1))
        return nullptr;
    return &GetModel1()->GetControl().driveConfiguration.GetConfiguration(configuration_);
}

std::int32_t CommandDeviceEditor::SourceQuantity() const
{
    return Config() != nullptr ? GetModel1()->GetSourceKind(configuration_) : 0;
}

QString CommandDeviceEditor::QuantityUnits() const
{
    // The quantity comes from the working model, the unit names from GetModel0. Whatever is
    // neither position nor velocity is labelled in amperes.
    switch (SourceQuantity()) {
        case Position: return UnitLabel(GetModel0(), 0);
        case Velocity: return UnitLabel(GetModel0(), 1);
        default: return QStringLiteral("A");
    }
}

double CommandDeviceEditor::QuantityToUser(double value) const
{
    // Position uses unit set 0 and velocity unit set 1, the same numbers QuantityUnits passes for
    // the labels; the two must agree, or a value would appear beside the wrong unit. Other
    // quantities keep the drive's value, which matches the "A" label.
    const std::int32_t quantity = SourceQuantity();
    return quantity == Position || quantity == Velocity ? ToUser(GetModel0(), quantity == Position ? 0 : 1, value)
                                                        : value;
}

double CommandDeviceEditor::QuantityFromUser(double value) const
{
    // The exact inverse choice of QuantityToUser, so that a value shown and entered again lands in
    // the same unit set.
    const std::int32_t quantity = SourceQuantity();
    return quantity == Position || quantity == Velocity ? FromUser(GetModel0(), quantity == Position ? 0 : 1, value)
                                                        : value;
}

// --- PWMDeviceEditor

model::Device_Simple_PWMSensor* PWMDeviceEditor::Device() const
{
    // Gives the first PWM sensor in the configuration's device list, or null. The configuration is
    // checked first, since its number selects the list.
    if (Config() == nullptr)
        return nullptr;
    for (const auto& device : GetModel1()->GetElectrical().GetDeviceSet().GetList(Configuration()))
        if (auto* pwm = dynamic_cast<model::Device_Simple_PWMSensor*>(device.get()))
            return pwm;
    return nullptr;
}

// Makes sure that the groups are present and that the configuration has a PWM sensor, building one
// with a signal and a calibration when it has none.
bool PWMDeviceEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr || Config() == nullptr)
        return false;
    for (int group : {groups::kDriveConfigurationGroup, groups::kPWMSourceGroup, groups::kPWMStatusGroup})
        transfers->EnsureTransfer(group);
    // An existing sensor keeps its settings, and calling initialize again does not add a second
    // one.
    if (Device() != nullptr)
        return true;
    model::DriveModel& working = *GetModel1();
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    std::unique_ptr<model::Device> made =
        model::CreateDevice(model::DeviceType::PWMSensor, 0, 0, &working.GetDigital().GetSignalSet(),
                            resources != nullptr ? resources->GetConfigVersion() : nullptr);
    // `pwm` only points into the device that `made` owns. It stays good until the move into the
    // device set below, and the device has to be fully set up by then.
    auto* pwm = dynamic_cast<model::Device_Simple_PWMSensor*>(made.get());
    if (pwm == nullptr)
        return false;
    // The new device takes over the drive's present input type: the direction signal is marked as
    // used just when the PWM input option is active.
    pwm->AssignSignal(model::digital::SignalKind::PWMDirInput, 0,
                      working.GetControl().driveConfiguration.IsOptionActive(model::PWMInputOption));
    // The calibration is handed over by one of two routes. If SetFeedbackCalibration fails and the
    // object is still held here, it is given to the sensor directly; the null test covers the case
    // where the call has already taken it.
    auto calibration = std::make_unique<model::electrical::Calibration_Linear>();
    // Scaled to the loop the configuration commands; without a loop the calibration stays 1:1.
    if (!working.SetFeedbackCalibration(
            Configuration(), pwm, calibration,
            motion::drive::config::PredefinedUnits::Get(motion::drive::config::UnitIds::Ratio)) &&
        calibration != nullptr)
        pwm->SetCalibration(std::move(calibration));
    working.GetElectrical().GetDeviceSet().AddDevice(std::move(made), Configuration());
    // The device is looked up again, so success means that Device() will find it for the other
    // methods.
    return Device() != nullptr;
}

// Writes one group to the drive for either editor's apply. False without a session or after a
// failed write, and in both cases nothing is marked as changed.
bool CommandDeviceEditor::ApplyWorkingGroup(int group)
{
    if (GetSession() == nullptr)
        return false;
    auto plan = mfcext::mvc::FormTransaction::WriteGroup(group, true);
    // The plan is emptied of its own change notes; the editor's groups are marked below instead,
    // once the write has succeeded.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    if (!mfcext::mvc::FormTransaction(*GetSession()).Apply(plan).Succeeded())
        return false;
    mfcext::mvc::MarkEditorGroupsChanged(*this);
    return true;
}

bool PWMDeviceEditor::apply()
{
    return ApplyWorkingGroup(groups::kPWMSourceGroup);
}

bool PWMDeviceEditor::updateValues()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    // The status group is loaded for 0 and then for 1. The first failure ends the chain, so the
    // exchange does not run on a half-loaded group.
    const bool loaded = transfers->TransferFromCache(groups::kPWMStatusGroup, 0) &&
                        transfers->TransferFromCache(groups::kPWMStatusGroup, 1);
    return loaded && transfers->ExchangeTransfer(groups::kPWMStatusGroup, false);
}

void PWMDeviceEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(groups::kPWMSourceGroup);
}

int PWMDeviceEditor::GetTransferIndex(int id)
{
    // The two live values belong to the status group and the settings to the source group.
    // GetParamClassId makes the same split, and the two have to stay in step.
    return id == Measured || id == Commanded ? groups::kPWMStatusGroup : groups::kPWMSourceGroup;
}

int PWMDeviceEditor::GetParamClassId(int id)
{
    return id == Measured || id == Commanded ? kPwmStatusClass : kPwmConfigClass;
}

// Offset and Scale get a selector code that includes the commanded quantity and the configuration,
// so their field id changes with either. Scale in configuration 1, for instance, packs item 2, the
// quantity and 1. The live values use fixed fields, and the remaining parameters their own id.
int PWMDeviceEditor::GetParamFieldId(int id)
{
    switch (id) {
        case Offset:
        case Scale:
            return static_cast<int>(SelectorCode::Pack(0, id == Offset ? kOffsetItem : kScaleItem,
                                                       static_cast<std::uint32_t>(SourceQuantity()), 0,
                                                       static_cast<std::uint32_t>(Configuration())));
        case Measured: return 1;
        case Commanded: return 0;
        default: return id;
    }
}

bool PWMDeviceEditor::requiresParameter(int id)
{
    // Live values are needed only while the drive is online. getDoubleParam asks this method
    // first, so offline it refuses them instead of returning old readings.
    if (id == Measured || id == Commanded)
        return IsDriveOnline();
    return id >= Offset && id <= InvertDirection;
}

bool PWMDeviceEditor::getLabel(int id, QString& text)
{
    // Indexed by parameter id, with Commanded as the last; a new parameter needs its label at the
    // matching place.
    static const char* const kLabels[] = {"Offset",           "Scale",          "PWMInputType",   "Invert PWM Logic",
                                          "Invert Dir Logic", "Measured Value", "Commanded Value"};
    if (id < 0 || id > Commanded)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool PWMDeviceEditor::getUnits(int id, QString& text)
{
    if (id == Offset || id == Measured)
        text = QStringLiteral("%");
    else if (id == Scale || id == Commanded)
        text = QuantityUnits();
    else
        return false;
    return true;
}

double PWMDeviceEditor::toDisplayUnits(int id, double value)
{
    // Offset and measured value are held as fractions and shown in percent: 0.25 reads as 25, and
    // fromDisplayUnits turns 25 back into 0.25.
    if (id == Offset || id == Measured)
        return value * 100.0;
    return id == Scale || id == Commanded ? QuantityToUser(value) : value;
}

double PWMDeviceEditor::fromDisplayUnits(int id, double value)
{
    if (id == Offset || id == Measured)
        return value / 100.0;
    return id == Scale || id == Commanded ? QuantityFromUser(value) : value;
}

bool PWMDeviceEditor::getDoubleParam(int id, double& value)
{
    auto* device = Device();
    if (device == nullptr || !requiresParameter(id))
        return false;
    // A missing sensor is treated in two ways below: the live values read 0 and succeed, while
    // offset and scale fail, because they need a linear calibration to read from.
    auto* sensor = device->GetSensor(0);
    if (id == Measured) {
        value = sensor != nullptr ? toDisplayUnits(id, sensor->GetValue()) : 0.0;
        return true;
    }
    if (id == Commanded) {
        value = sensor != nullptr ? toDisplayUnits(id, sensor->GetScaledValue()) : 0.0;
        return true;
    }
    if (id == Offset || id == Scale) {
        const auto* calibration =
            sensor != nullptr ? dynamic_cast<const model::electrical::Calibration_Linear*>(sensor->GetCalibration())
                              : nullptr;
        if (calibration == nullptr)
            return false;
        value = toDisplayUnits(id, id == Offset ? calibration->GetOffset() : calibration->GetGain());
        return true;
    }
    return false;
}

bool PWMDeviceEditor::acceptDoubleParam(int id, double value)
{
    auto* device = Device();
    if ((id != Offset && id != Scale) || device == nullptr || device->GetSensor(0) == nullptr)
        return false;
    auto* calibration = dynamic_cast<model::electrical::Calibration_Linear*>(device->GetSensor(0)->GetCalibration());
    if (calibration == nullptr)
        return false;
    // The range is checked on the stored value, not on the typed one: an offset entered as 50 is
    // tested as 0.5. A refused value leaves the calibration untouched.
    const double stored = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, stored))
        return false;
    if (id == Offset)
        calibration->SetOffset(stored);
    else
        calibration->SetGain(stored);
    return true;
}

bool PWMDeviceEditor::getEnumParam(int id, int& value)
{
    auto* device = Device();
    if (device == nullptr)
        return false;
    switch (id) {
        case InputType: {
            // The device's signal says what the drive option says.
            const bool both = device->IsCandidateUsed(model::digital::SignalKind::PWMDirInput, 0);
            // This getter also writes: it sets the option in the working model from the device's
            // signal, so the signal wins where the two differ.
            GetModel1()->GetControl().driveConfiguration.activateOption(model::PWMInputOption, both ? 1 : 0);
            value = both ? 1 : 0;
            return true;
        }
        case InvertPwm:
        // The flag number is the distance from InvertPwm, so InvertPwm is flag 0 and
        // InvertDirection flag 1; the two ids must stay adjacent.
        case InvertDirection: value = device->GetFlag(id - InvertPwm) != 0 ? 1 : 0; return true;
        default: return false;
    }
}

bool PWMDeviceEditor::acceptEnumParam(int id, int value)
{
    auto* device = Device();
    if (device == nullptr)
        return false;
    switch (id) {
        case InputType:
            // Option and signal are changed together. If the option alone were set, the next
            // getEnumParam would put it back to what the signal says. Any value but 1 means plain
            // PWM.
            GetModel1()->GetControl().driveConfiguration.activateOption(model::PWMInputOption, value == 1 ? 1 : 0);
            device->AssignSignal(model::digital::SignalKind::PWMDirInput, 0, value == 1);
            return true;
        case InvertPwm:
        case InvertDirection: device->SetFlag(id - InvertPwm, value == 1 ? 1 : 0); return true;
        default: return false;
    }
}

bool PWMDeviceEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == InputType) {
        entries.push_back({0, QStringLiteral("PWM"), false});
        entries.push_back({1, QStringLiteral("PWM and Direction"), false});
    } else if (id == InvertPwm || id == InvertDirection) {
        entries.push_back({0, QStringLiteral("Normal"), false});
        entries.push_back({1, QStringLiteral("Inverted"), false});
    } else {
        return false;
    }
    return true;
}

bool PWMDeviceEditor::isValid()
{
    auto* device = Device();
    // Device() is null without a working model, so the model can be used once the device is known
    // to exist. A sensor whose signals conflict with another use makes the settings invalid.
    return device != nullptr && !GetModel1()->HasSignalConflict(*device);
}

// --- StepAndDirDeviceEditor

bool StepAndDirDeviceEditor::initialize()
{
    auto* transfers = GetTransferSet();
    auto* config = Config();
    if (transfers == nullptr || config == nullptr)
        return false;
    transfers->EnsureTransfer(groups::kDriveConfigurationGroup);
    transfers->EnsureTransfer(groups::kStepAndDirSourceGroup);
    // A configuration without gearing starts at 1:1, since the getters and setters refuse when
    // there is none. Gearing already present is kept.
    if (config->GetGearing() == nullptr) {
        model::electrical::Calibration_Gearing gearing;
        gearing.SetNumerator(1.0);
        gearing.SetDenominator(1.0);
        config->SetGearing(&gearing);
    }
    return config->GetGearing() != nullptr;
}

bool StepAndDirDeviceEditor::apply()
{
    return ApplyWorkingGroup(groups::kStepAndDirSourceGroup);
}

bool StepAndDirDeviceEditor::updateValues()
{
    return GetTransferSet() != nullptr && GetTransferSet()->TransferFromCache(groups::kStepAndDirSourceGroup, 1);
}

void StepAndDirDeviceEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(groups::kStepAndDirSourceGroup);
}

int StepAndDirDeviceEditor::GetTransferIndex(int)
{
    return groups::kStepAndDirSourceGroup;
}

int StepAndDirDeviceEditor::GetParamFieldId(int id)
{
    // Input packs item 3 and any other id item 4, again with the quantity and the configuration,
    // so the same side of the gearing has a separate code in each configuration.
    return static_cast<int>(SelectorCode::Pack(0, id == 0 ? kGearingInputItem : kGearingOutputItem,
                                               static_cast<std::uint32_t>(SourceQuantity()), 0,
                                               static_cast<std::uint32_t>(Configuration())));
}

bool StepAndDirDeviceEditor::getLabel(int id, QString& text)
{
    if (id != 0 && id != 1)
        return false;
    text = id == 0 ? QStringLiteral("Input") : QStringLiteral("Output");
    return true;
}

bool StepAndDirDeviceEditor::getUnits(int id, QString& text)
{
    // The gearing relates input counts to an output in the commanded quantity's units, hence a
    // fixed label for one side and a looked-up one for the other.
    if (id == 0)
        text = QStringLiteral("counts");
    else if (id == 1)
        text = QuantityUnits();
    else
        return false;
    return true;
}

bool StepAndDirDeviceEditor::getIntParam(int id, int& value)
{
    // Only the input side has an integer form; the output goes through getDoubleParam.
    if (id != 0 || Config() == nullptr || Config()->GetGearing() == nullptr)
        return false;
    // Whole steps, half away from zero.
    value = static_cast<int>(std::lround(Config()->GetGearing()->GetNumerator()));
    return true;
}

bool StepAndDirDeviceEditor::acceptIntParam(int id, int value)
{
    // Passes through the double setter, so whole numbers meet the same conversion and range check.
    return id == 0 && acceptDoubleParam(0, value);
}

bool StepAndDirDeviceEditor::getDoubleParam(int id, double& value)
{
    // The input is read through getIntParam, so both getters give the same whole number: a
    // numerator of 2.5 reads as 3 here too.
    if (id == 0) {
        int steps = 0;
        if (!getIntParam(0, steps))
            return false;
        value = steps;
        return true;
    }
    if (id != 1 || Config() == nullptr || Config()->GetGearing() == nullptr)
        return false;
    value = toDisplayUnits(1, Config()->GetGearing()->GetDenominator());
    return true;
}

bool StepAndDirDeviceEditor::acceptDoubleParam(int id, double value)
{
    if ((id != 0 && id != 1) || Config() == nullptr || Config()->GetGearing() == nullptr)
        return false;
    const double stored = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, stored))
        return false;
    // Starts from the present gearing, so that changing one side of the ratio keeps the other. It
    // is set back only after the range check has passed.
    model::electrical::Calibration_Gearing gearing = *Config()->GetGearing();
    if (id == 0)
        gearing.SetNumerator(stored);
    else
        gearing.SetDenominator(stored);
    Config()->SetGearing(&gearing);
    return true;
}

bool StepAndDirDeviceEditor::isValid()
{
    auto* config = Config();
    if (config == nullptr || config->GetSource(0).GetKind() != StepAndDirection)
        return false;
    auto* device = GetModel1()->GetElectrical().GetDeviceSet().GetDevice(config->GetSource(0), Configuration());
    // With no device for the source there is nothing that could conflict, so the settings count as
    // valid; the PWM editor, whose values live in its device, answers false in that case.
    return device == nullptr || !GetModel1()->HasSignalConflict(*device);
}

}  // namespace jov::setup::qor
