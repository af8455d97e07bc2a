/*
 * Gives the drive model its copy and comparison rules and links its control sources to the
 * devices, sensors and calibrations behind them. A lookup starts in SourceOf, which picks a source
 * from the drive-level or per-axis configuration; GetDevice finds its device, and
 * GetSourceCalibration and GetSourceScale work from there. GetFeedbackCalibration adds
 * calibrations owned by the model for feedback that comes through an interface input. The
 * remaining functions bind signals to devices, look for signal conflicts, and create, remove or
 * find analog feedback devices at the drive level.
 */
#include "model/DriveModel.h"

#include "config/cache/ConfigVersion.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/Quantity.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/devices/AnalogFeedbackDevices.h"

#include <algorithm>
#include <stdexcept>

namespace jov::motion::drive::model {

using control::ControlSource;
using digital::ControlSignal;
using electrical::Calibration;
using electrical::Calibration_Linear;
namespace QuantityIds = config::QuantityIds;
namespace UnitIds = config::UnitIds;

// --- AxisUnitsSelection, Application ---

AxisUnitsSelection::AxisUnitsSelection() : unit_(config::PredefinedUnits::Get(UnitIds::DegreeCelsius))
{}

// Copies the axis units themselves, so the two selections share no objects afterwards. An entry
// missing in the source is dropped here as well.
AxisUnitsSelection& AxisUnitsSelection::operator=(const AxisUnitsSelection& other)
{
    if (this == &other) {
        return *this;
    }
    unit_ = other.unit_;
    for (std::size_t i = 0; i < kAxisCount; ++i) {
        if (!other.axes_[i]) {
            axes_[i].reset();
        } else if (!axes_[i]) {
            // A new object is made just where none exists; otherwise the existing one is
            // overwritten in place, which keeps pointers from GetAxisUnits valid.
            axes_[i] = std::make_unique<AxisUnits>(*other.axes_[i]);
        } else {
            *axes_[i] = *other.axes_[i];
        }
    }
    return *this;
}

bool AxisUnitsSelection::operator==(const AxisUnitsSelection& other) const
{
    if (!(unit_ == other.unit_)) {
        return false;
    }
    for (std::size_t i = 0; i < kAxisCount; ++i) {
        // Two missing entries count as equal, while one missing entry makes the selections differ.
        // The units are compared by value, not by address.
        if (!axes_[i] || !other.axes_[i]) {
            if (axes_[i] || other.axes_[i]) {
                return false;
            }
        } else if (!(*axes_[i] == *other.axes_[i])) {
            return false;
        }
    }
    return true;
}

// Replaces whatever the slot held, so earlier pointers or references to that axis's units become
// invalid. An n outside the array, negative numbers included, throws std::out_of_range through
// at().
AxisUnits& AxisUnitsSelection::CreateAxisUnits(int n, std::int32_t linear)
{
    auto& slot = axes_.at(static_cast<std::size_t>(n));
    slot = std::make_unique<AxisUnits>(linear);
    return *slot;
}

// Null means either an n other than 0 and 1 or an axis whose units have not been created.
AxisUnits* AxisUnitsSelection::GetAxisUnits(int n)
{
    return n == 0 || n == 1 ? axes_[static_cast<std::size_t>(n)].get() : nullptr;
}

Application& Application::operator=(const Application& other)
{
    if (this != &other) {
        userParameters = other.userParameters;
        workingUnits = other.workingUnits;
    }
    return *this;
}

bool Application::operator==(const Application& other) const
{
    return userParameters == other.userParameters && workingUnits == other.workingUnits;
}

// --- DriveModel ---

DriveModel& DriveModel::operator=(const DriveModel& other)
{
    if (this == &other) {
        return *this;
    }
    // The calibrations that GetFeedbackCalibration builds on demand take no part in copying or
    // comparing; each model makes its own when asked.
    application_ = other.application_;
    control_ = other.control_;
    digital_ = other.digital_;
    electrical_.Assign(other.electrical_);
    motion_ = other.motion_;
    protocol_ = other.protocol_;
    status_ = other.status_;
    return *this;
}

bool DriveModel::operator==(const DriveModel& other) const
{
    return application_ == other.application_ && control_ == other.control_ && digital_ == other.digital_ &&
           electrical_.Equals(other.electrical_) && motion_ == other.motion_ && protocol_ == other.protocol_ &&
           status_ == other.status_;
}

// Here n is the source slot and c the level: kDriveLevel selects the drive-wide sources, 0 or 1
// one of the two configurations. Other values give null rather than an error, which GetDevice
// passes on as "no device".
const ControlSource* DriveModel::SourceOf(int n, std::int32_t c) const
{
    if (n < 0 || n >= DriveConfiguration::kSourceCount) {
        return nullptr;
    }
    const DriveConfiguration& configuration = control_.driveConfiguration;
    if (c == kDriveLevel) {
        return &configuration.GetControlSource(n);
    }
    if (c == 0 || c == 1) {
        return &configuration.GetConfiguration(c).GetSource(n);
    }
    return nullptr;
}

// The same level serves for both the source and the device search, so a source is matched with
// devices of its own level.
Device* DriveModel::GetDevice(int n, std::int32_t c) const
{
    const ControlSource* source = SourceOf(n, c);
    return source ? electrical_.GetDeviceSet().GetDevice(*source, c) : nullptr;
}

// Stricter than SourceOf: kDriveLevel is refused here with an exception, as are other values
// besides 0 and 1. A configuration without a first source quantity counts as None.
std::int32_t DriveModel::GetSourceKind(std::int32_t c) const
{
    if (c != 0 && c != 1) {
        throw std::runtime_error("Internal software error");
    }
    const control::SourceQuantity* quantity = control_.driveConfiguration.GetConfiguration(c).GetSourceQuantity(0);
    return quantity ? quantity->quantity : control::SourceQuantityCode::None;
}

Calibration_Linear* DriveModel::GetSourceCalibration(int n, std::int32_t c) const
{
    Device* device = GetDevice(n, c);
    if (device == nullptr) {
        return nullptr;
    }
    // Slots other than 3 and 4 take the first sensor as it is. The cast turns a calibration of
    // another kind into null, so callers must expect null even when a device exists.
    if (n != 3 && n != 4) {
        electrical::Sensor* sensor = device->GetSensor(0);
        return sensor ? dynamic_cast<Calibration_Linear*>(sensor->GetCalibration()) : nullptr;
    }
    // Slot 3 wants a position sensor (counts to angle or length), slot 4 a velocity sensor (rate
    // to angular or linear velocity).
    const std::int32_t raw = n == 3 ? QuantityIds::Count : QuantityIds::Rate;
    const std::int32_t first = n == 3 ? QuantityIds::Angle : QuantityIds::AngularVelocity;
    const std::int32_t second = n == 3 ? QuantityIds::Length : QuantityIds::Velocity;
    // The first sensor with matching units decides. For slot 3, a device listing a rate to angular
    // velocity sensor and then a count to angle sensor skips the first and uses the second. If the
    // match has no linear calibration the result is null, and the search does not go on.
    for (int index = 0; index < device->GetSensorCount(); ++index) {
        electrical::Sensor* sensor = device->GetSensor(index);
        if (sensor != nullptr && sensor->GetRawUnitId() == raw &&
            (sensor->GetUnitId() == first || sensor->GetUnitId() == second)) {
            return dynamic_cast<Calibration_Linear*>(sensor->GetCalibration());
        }
    }
    return nullptr;
}

// Runs one raw unit through the calibration and expresses the result in the base unit of its
// quantity. Without a calibration or an output unit the factor is 1, so values multiplied by it
// stay unchanged.
double DriveModel::GetSourceScale(int n, std::int32_t c) const
{
    const Calibration_Linear* calibration = GetSourceCalibration(n, c);
    if (calibration == nullptr || calibration->GetOutputUnit() == nullptr) {
        return 1.0;
    }
    return config::Quantity(calibration->Apply(1.0, false), *calibration->GetOutputUnit()).ToBaseValue();
}

// The source kind chooses the drive-level slot: current 5, position 3, velocity 4. Other kinds
// give null, and a c other than 0 or 1 throws in GetSourceKind. The caller does not own the
// result.
Calibration_Linear* DriveModel::GetFeedbackCalibration(std::int32_t c)
{
    int slot = 0;
    switch (GetSourceKind(c)) {
        case control::SourceQuantityCode::Current: slot = 5; break;
        case control::SourceQuantityCode::Position: slot = 3; break;
        case control::SourceQuantityCode::Velocity: slot = 4; break;
        default: return nullptr;
    }
    if (control_.driveConfiguration.GetControlSource(slot).GetKind() != control::SourceKind::InterfaceInput) {
        return GetSourceCalibration(slot, kDriveLevel);
    }
    // An interface input gets a calibration kept in the model, with the same unit on both sides:
    // counts per second for slot 4, counts for slots 3 and 5, which share one object. It is built
    // once, so later calls return the same object with any changes made to it.
    auto& calibration = slot == 4 ? feedbackCalibrationB_ : feedbackCalibrationA_;
    if (!calibration) {
        const config::UnitExpression& unit =
            config::PredefinedUnits::Get(slot == 4 ? UnitIds::CountsPerSecond : UnitIds::Count);
        calibration = std::make_unique<Calibration_Linear>();
        calibration->setUnit(Calibration::kInputUnit, unit);
        calibration->setUnit(Calibration::kOutputUnit, unit);
    }
    return calibration.get();
}

// Fits a new calibration to the feedback now in use and hands it to the sensor if there is one.
// With a null sensor it still sets the units and returns true, and the caller keeps ownership. It
// returns false, with nothing altered, when there is no current feedback calibration or no new
// one.
bool DriveModel::SetFeedbackCalibration(std::int32_t c, electrical::Sensor* sensor,
                                        std::unique_ptr<Calibration_Linear>& calibration,
                                        const config::UnitExpression& inputUnit)
{
    const Calibration_Linear* current = GetFeedbackCalibration(c);
    if (current == nullptr || calibration == nullptr) {
        return false;
    }
    const config::UnitCatalogue& catalogue = config::UnitCatalogue::Instance();
    std::int32_t outputId = -1;
    if (current->GetOutputUnit() != nullptr) {
        catalogue.FindUnitId(*current->GetOutputUnit(), outputId);
    }
    // The new calibration keeps the quantity of the current output but not necessarily its unit:
    // it takes the catalogue's default unit for that quantity, if there is one.
    const std::int32_t outputQuantity = catalogue.GetQuantityOfUnit(outputId);
    calibration->setUnit(Calibration::kInputUnit, inputUnit);
    if (const config::UnitExpression* output = catalogue.GetDefaultUnit(outputQuantity)) {
        calibration->setUnit(Calibration::kOutputUnit, *output);
    }
    if (sensor == nullptr) {
        return true;
    }
    std::int32_t inputId = -1;
    catalogue.FindUnitId(inputUnit, inputId);
    sensor->SetRawUnit(catalogue.GetQuantityOfUnit(inputId));
    sensor->SetUnit(outputQuantity);
    // The handover comes last because it empties the caller's pointer, and because the current
    // calibration may belong to this same sensor; nothing reads either of them afterwards.
    sensor->SetCalibration(std::move(calibration));
    return true;
}

// Shares the model's signal with the device instead of copying it. An unknown kind and number
// leaves the device as it was, without any report to the caller.
void DriveModel::AttachSignal(Device& device, std::int32_t kind, std::int32_t number, bool add) const
{
    SignalRef signal = digital_.GetSignalSet().FindSharedSignal(kind, number);
    if (!signal) {
        return;
    }
    if (add) {
        device.AddCandidateSignal(std::move(signal));
    } else {
        device.SetPrimarySignal(std::move(signal));
    }
}

// Matches by content, not by address, and takes out at most one entry for each signal the device
// uses: from A, A, B a device using A leaves A, B. Null entries are passed over, and the signals
// themselves are not destroyed.
void DriveModel::RemoveDeviceSignals(std::vector<const ControlSignal*>& signals, Device& device)
{
    std::vector<const ControlSignal*> own;
    device.CollectUsedSignals(own);
    for (const ControlSignal* signal : own) {
        const auto found = std::find_if(signals.begin(), signals.end(), [signal](const ControlSignal* entry) {
            return entry != nullptr && entry->Equals(*signal);
        });
        if (found != signals.end()) {
            signals.erase(found);
        }
    }
}

// Drops all entries of one kind from the list and leaves null entries where they are.
void DriveModel::UnbindSignals(std::vector<const ControlSignal*>& signals, std::int32_t kind)
{
    std::erase_if(signals,
                  [kind](const ControlSignal* signal) { return signal != nullptr && signal->GetKind() == kind; });
}

bool DriveModel::IsSignalFree(std::int32_t kind, std::int32_t number,
                              std::vector<const ControlSignal*>& conflicts) const
{
    const ControlSignal* signal = digital_.GetSignalSet().FindSignal(kind, number);
    // A signal that the drive does not have counts as not free, and conflicts then stays as the
    // caller passed it.
    if (signal == nullptr) {
        return false;
    }
    return electrical_.GetDeviceSet().CollectConflicts(nullptr, *signal, conflicts);
}

bool DriveModel::HasSignalConflict(Device& device) const
{
    std::vector<const ControlSignal*> own;
    device.CollectUsedSignals(own);
    std::vector<const ControlSignal*> conflicts;
    bool conflict = false;
    for (const ControlSignal* signal : own) {
        // Once set, the result stays true whatever the later signals give. The device is passed
        // along here, unlike in IsSignalFree, which asks on behalf of no device.
        conflict = !electrical_.GetDeviceSet().CollectConflicts(&device, *signal, conflicts) || conflict;
    }
    return conflict;
}

// --- analog feedback at the drive level ---

Device_AnalogFeedback& CreateAnalogFeedbackDevice(DriveModel& model, std::int32_t subtype, std::int32_t number,
                                                  const config::ConfigVersion* version)
{
    // Without a version, -1 and 255 are passed in place of the protocol index and the
    // communication type.
    std::unique_ptr<Device_AnalogFeedback> device = CreateAnalogFeedback(
        subtype, version ? version->GetProtocolIndex() : -1, version ? version->GetCommunicationType() : 255);
    model.AttachSignal(*device, digital::SignalKind::AnalogInput, number, false);
    // The reference is taken before the move, which empties the pointer. The device stays at its
    // address, so the reference holds for as long as the device set keeps it.
    Device_AnalogFeedback& created = *device;
    model.GetElectrical().GetDeviceSet().AppendDevice(std::move(device), DeviceSet::kDriveLevel);
    return created;
}

void RemoveAnalogFeedbackDevice(DriveModel& model, const Device* device)
{
    model.GetElectrical().GetDeviceSet().TakeDevice(device, DeviceSet::kDriveLevel);
}

// Searches the same level at which CreateAnalogFeedbackDevice appends. The pointer refers to a
// device in the model's own set, and it can be changed through it although the model is const.
Device* FindDeviceEntry(const DriveModel& model, std::int32_t subtype, std::int32_t number)
{
    return model.GetElectrical().GetDeviceSet().FindDevice(DeviceType::AnalogFeedback, subtype, number,
                                                           DeviceSet::kDriveLevel);
}

}  // namespace jov::motion::drive::model
