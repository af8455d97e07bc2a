/*
 * Implements the drive's plain devices: analog, current and PWM devices, the hall commutation
 * sensor, programmable digital inputs and outputs, high-speed capture and thermistor. They share
 * one pattern: Clone copies the object, Assign takes over another device's fields once
 * CastForAssign yields a pointer, and Equals compares fields after a similar cast. Devices built
 * on Device_Simple are sensors too, so their Sensor part is assigned and compared along with the
 * device part. The analog output and the commutation sensor also build their own linear
 * calibration, one from its output source, the other from its speed unit and poles.
 */
#include "model/devices/SimpleDevices.h"

#include "config/units/PredefinedUnits.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/electrical/Calibration.h"

#include <cmath>

namespace jov::motion::drive::model {

namespace QuantityIds = config::QuantityIds;
namespace UnitIds = config::UnitIds;
using electrical::Calibration;
using electrical::Calibration_Linear;

namespace {

// The default unit of a quantity; null when the catalogue does not know it.
const config::UnitExpression* DefaultUnitOf(std::int32_t quantityId)
{
    return config::UnitCatalogue::Instance().GetDefaultUnit(quantityId);
}

}  // namespace

// Both bases hold state, so both are assigned: AssignBase covers the Device side and the qualified
// operator the Sensor side. A plain assignment of the object would pick Device_Simple's own
// operator instead.
void Device_Simple::AssignSimple(const Device_Simple& other)
{
    AssignBase(other);
    Sensor::operator=(other);
}

bool Device_Simple::EqualsSimple(const Device_Simple& other) const
{
    return EqualsBase(other) && Sensor::operator==(other);
}

// --- devices that differ only in their raw unit ---

#define QOR_SIMPLE_DEVICE(Class, Type, RawQuantity)                                                                    \
    Class::Class() : Device_Simple(Type)                                                                               \
    {                                                                                                                  \
        SetRawUnit(RawQuantity);                                                                                       \
    }                                                                                                                  \
    Class::Class(const Class& other) : Device_Simple(other)                                                            \
    {                                                                                                                  \
        SetRawUnit(RawQuantity);                                                                                       \
    }                                                                                                                  \
    std::unique_ptr<Device> Class::Clone() const                                                                       \
    {                                                                                                                  \
        return std::make_unique<Class>(*this);                                                                         \
    }                                                                                                                  \
    void Class::Assign(const Device* other)                                                                            \
    {                                                                                                                  \
        if (const Class* source = CastForAssign(*this, other)) {                                                       \
            AssignSimple(*source);                                                                                     \
        }                                                                                                              \
    }                                                                                                                  \
    bool Class::Equals(const Device* other) const                                                                      \
    {                                                                                                                  \
        if (other == this) {                                                                                           \
            return true;                                                                                               \
        }                                                                                                              \
        const Class* source = CastForEquals(*this, other);                                                             \
        return source != nullptr && EqualsSimple(*source);                                                             \
    }

// Each use writes both constructors, Clone, Assign and Equals for one class; the device type and
// the raw quantity are what differ. The copy constructor sets the raw unit again after copying the
// base, so a copy gets the quantity of its class whatever the source held. A class with fields of
// its own does not fit this macro, because Assign and Equals would leave them out.
QOR_SIMPLE_DEVICE(Device_Simple_AnalogGenerator, DeviceType::AnalogGenerator, QuantityIds::ElectricalPotential)
QOR_SIMPLE_DEVICE(Device_Simple_AnalogSensor, DeviceType::AnalogSensor, QuantityIds::ElectricalPotential)
QOR_SIMPLE_DEVICE(Device_Simple_CurrentSensor, DeviceType::CurrentSensor, QuantityIds::Count)
QOR_SIMPLE_DEVICE(Device_Simple_Generic, DeviceType::Generic, QuantityIds::Count)

#undef QOR_SIMPLE_DEVICE

// --- analog output ---

Device_Simple_AnalogOutput::Device_Simple_AnalogOutput() : Device_Simple(DeviceType::AnalogOutput)
{
    // SetCalibration takes the input unit of its calibration from this raw unit.
    SetRawUnit(QuantityIds::ElectricalPotential);
}

std::unique_ptr<Device> Device_Simple_AnalogOutput::Clone() const
{
    return std::make_unique<Device_Simple_AnalogOutput>(*this);
}

void Device_Simple_AnalogOutput::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignSimple(*source);
        // Copied directly and not through SetCalibration, which would put a newly built
        // calibration in place of what AssignSimple has just set.
        source_ = source->source_;
    }
}

bool Device_Simple_AnalogOutput::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsSimple(*source) && source_ == source->source_;
}

// Replaces the calibration with one for the given source. The unit field of the source is a
// quantity id, not a unit id: DefaultUnitOf looks up the default unit of that quantity, and
// SetUnit receives the quantity itself. The value -1 stands for no quantity and leaves the sensor
// without a calibration.
void Device_Simple_AnalogOutput::SetCalibration(const OutputSource& source)
{
    if (source.unit == -1) {
        // The qualified name is needed here and below because this class's own SetCalibration
        // hides the one of Sensor.
        Sensor::SetCalibration(nullptr);
        source_ = source;
        SetUnit(-1);
        return;
    }
    auto calibration = std::make_unique<Calibration_Linear>();
    // Either unit may be missing, for instance when the catalogue does not know the quantity. The
    // calibration is then installed without it, and the source is stored all the same.
    if (const config::UnitExpression* raw = GetRawUnitExpression()) {
        calibration->setUnit(Calibration::kInputUnit, *raw);
    }
    // The output unit is set for every new source, so that the calibration is complete also
    // when the previous source had the same unit.
    if (const config::UnitExpression* output = DefaultUnitOf(source.unit)) {
        calibration->setUnit(Calibration::kOutputUnit, *output);
    }
    Sensor::SetCalibration(std::move(calibration));
    source_ = source;
    SetUnit(source.unit);
}

// --- PWM sensor ---

std::unique_ptr<Device> Device_Simple_PWMSensor::Clone() const
{
    return std::make_unique<Device_Simple_PWMSensor>(*this);
}

void Device_Simple_PWMSensor::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignSimple(*source);
        // The flags are copied one by one, so a further flag needs a line here and another in
        // Equals.
        flags_[0] = source->flags_[0];
        flags_[1] = source->flags_[1];
    }
}

bool Device_Simple_PWMSensor::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsSimple(*source) && flags_[0] == source->flags_[0] &&
           flags_[1] == source->flags_[1];
}

// --- commutation sensor ---

Device_Simple_CommutationSensor::Device_Simple_CommutationSensor() : Device_Simple(DeviceType::CommutationSensor)
{
    ApplyCalibration();
    SetMethodValue(kHalls120);
    // SetMethod would return at once, since the method already starts as 120 degrees, and the
    // angles would stay 0. The direct call fills them from row 0 of the table, for example state 1
    // with 60 degrees and state 2 with 300.
    ResetHallAngles();
}

Device_Simple_CommutationSensor::Device_Simple_CommutationSensor(const Device_Simple_CommutationSensor& other)
    : Device_Simple(other), PolePhaseCommutation(other)
{
    // The base constructor has already copied the hall fields; this call also builds the
    // calibration of the copy.
    CopyHallData(other);
}

// Uses the setters without side effects, because SetMethod, SetSequence and SetHallMask can
// overwrite or clear the angles, and SetPoles and SetSpeedUnit would each call the change hook.
// Speed unit and poles have to be in place before ApplyCalibration, which reads them. The
// calibration is rebuilt from these two values and not taken from the source.
void Device_Simple_CommutationSensor::CopyHallData(const Device_Simple_CommutationSensor& other)
{
    SetSpeedUnitValue(other.GetSpeedUnit());
    SetPolesValue(other.GetPoles());
    SetMethodValue(other.GetMethod());
    SetMaskValue(other.GetHallMask());
    SetSequenceValue(other.GetSequence());
    ApplyCalibration();
    SetAngles(other.GetAngles());
}

std::unique_ptr<Device> Device_Simple_CommutationSensor::Clone() const
{
    return std::make_unique<Device_Simple_CommutationSensor>(*this);
}

void Device_Simple_CommutationSensor::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignSimple(*source);
        // Comes after AssignSimple, so that the calibration built here is the one that stays.
        CopyHallData(*source);
    }
}

bool Device_Simple_CommutationSensor::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    if (source == nullptr) {
        return false;
    }
    for (std::int32_t state = 0; state < kStateCount; ++state) {
        // Angles are compared in single precision, so that rounding does not make devices differ:
        // 60 degrees held as the double 1.0471975511965976 equals the same angle after a trip
        // through a float. The poles below are compared exactly.
        if (static_cast<float>(GetHallAngle(state)) != static_cast<float>(source->GetHallAngle(state))) {
            return false;
        }
    }
    return EqualsSimple(*source) && GetSpeedUnit() == source->GetSpeedUnit() && GetPoles() == source->GetPoles() &&
           GetMethod() == source->GetMethod() && GetHallMask() == source->GetHallMask() &&
           GetSequence() == source->GetSequence();
}

// Builds the linear calibration from counts per second to the speed unit per second. It reads the
// speed unit and the poles when called, so it has to run again after either changes. With speed
// unit -1 the calibration is removed, while raw unit and unit stay as they were. An id for which
// the catalogue has no unit falls back to revolutions.
void Device_Simple_CommutationSensor::ApplyCalibration()
{
    if (GetSpeedUnit() == -1) {
        Sensor::SetCalibration(nullptr);
        return;
    }
    const config::UnitCatalogue& catalogue = config::UnitCatalogue::Instance();
    const config::UnitExpression* speed = catalogue.GetUnit(GetSpeedUnit());
    const config::UnitExpression velocity = (speed ? *speed : config::PredefinedUnits::Get(UnitIds::Revolution))
                                                .Divide(config::PredefinedUnits::Get(UnitIds::Second));
    // SetUnit wants a quantity, which the catalogue looks up by unit id, so the composed
    // expression is first turned back into an id. Starting at -1 keeps that lookup defined if
    // FindUnitId sets nothing.
    std::int32_t velocityUnit = -1;
    catalogue.FindUnitId(velocity, velocityUnit);

    SetRawUnit(QuantityIds::Rate);
    SetUnit(catalogue.GetQuantityOfUnit(velocityUnit));
    auto calibration = std::make_unique<Calibration_Linear>();
    calibration->setUnit(Calibration::kInputUnit, config::PredefinedUnits::Get(UnitIds::CountsPerSecond));
    calibration->setUnit(Calibration::kOutputUnit, velocity);
    calibration->SetGain(1.0 / (6.0 * GetPoles()));
    Sensor::SetCalibration(std::move(calibration));
}

// --- programmable digital inputs and outputs ---

void Device_PDIO::RefreshSignals()
{
    // Calling front() on an empty list is undefined, so a device without candidate signals leaves
    // here unchanged.
    if (GetCandidateSignals().empty()) {
        return;
    }
    // One entry in either list is enough. The lists are read at the time of the call, so the
    // signal reflects a later change only after another call.
    const bool hasFunction = !firstFunctions_.empty() || !secondFunctions_.empty();
    AssignSignal(digital::SignalKind::DigitalInput, GetCandidateSignals().front()->GetNumber(), hasFunction);
}

void Device_PDIO::AssignPDIO(const Device_PDIO& other)
{
    AssignBase(other);
    activeLevel_ = other.activeLevel_;
    firstFunctions_ = other.firstFunctions_;
    secondFunctions_ = other.secondFunctions_;
    state_ = other.state_;
}

// state_ is left out although AssignPDIO copies it: two devices with the same settings are equal
// even while their states differ.
bool Device_PDIO::EqualsPDIO(const Device_PDIO& other) const
{
    return EqualsBase(other) && activeLevel_ == other.activeLevel_ && firstFunctions_ == other.firstFunctions_ &&
           secondFunctions_ == other.secondFunctions_;
}

#define QOR_PDIO_DEVICE(Class)                                                                                         \
    std::unique_ptr<Device> Class::Clone() const                                                                       \
    {                                                                                                                  \
        return std::make_unique<Class>(*this);                                                                         \
    }                                                                                                                  \
    void Class::Assign(const Device* other)                                                                            \
    {                                                                                                                  \
        if (const Class* source = CastForAssign(*this, other)) {                                                       \
            AssignPDIO(*source);                                                                                       \
        }                                                                                                              \
    }                                                                                                                  \
    bool Class::Equals(const Device* other) const                                                                      \
    {                                                                                                                  \
        if (other == this) {                                                                                           \
            return true;                                                                                               \
        }                                                                                                              \
        const Class* source = CastForEquals(*this, other);                                                             \
        return source != nullptr && EqualsPDIO(*source);                                                               \
    }

// Both classes get the same bodies around AssignPDIO and EqualsPDIO; a setting added to the shared
// base belongs in those two functions, not in the macro.
QOR_PDIO_DEVICE(Device_PDIO_PDI)
QOR_PDIO_DEVICE(Device_PDIO_PDO)

#undef QOR_PDIO_DEVICE

// --- capture and thermistor ---

std::unique_ptr<Device> Device_HighSpeedCapture::Clone() const
{
    return std::make_unique<Device_HighSpeedCapture>(*this);
}

void Device_HighSpeedCapture::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignBase(*source);
        trigger_ = source->trigger_;
        edgeConfiguration_ = source->edgeConfiguration_;
        source_ = source->source_;
        capturedValue_ = source->capturedValue_;
    }
}

// capturedValue_ is copied by Assign but not compared, so a new capture does not make two equally
// configured devices differ.
bool Device_HighSpeedCapture::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsBase(*source) && trigger_ == source->trigger_ &&
           edgeConfiguration_ == source->edgeConfiguration_ && source_ == source->source_;
}

std::unique_ptr<Device> Device_Thermistor::Clone() const
{
    return std::make_unique<Device_Thermistor>(*this);
}

// There is no Sensor part here, so AssignBase and the device's own settings are enough. When the
// cast yields null, nothing is changed. A new setting has to be added both here and in Equals.
void Device_Thermistor::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignBase(*source);
        sensorType_ = source->sensorType_;
        activeWhen_ = source->activeWhen_;
    }
}

bool Device_Thermistor::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    // The null test has to stay first, since the comparisons after it read through the pointer.
    return source != nullptr && EqualsBase(*source) && sensorType_ == source->sensorType_ &&
           activeWhen_ == source->activeWhen_;
}

}  // namespace jov::motion::drive::model
