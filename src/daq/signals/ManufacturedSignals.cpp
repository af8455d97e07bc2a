/*
 * Derives power and voltage from the decoded signals of one record, so nothing is read from the
 * drive's buffer here. Each computing constructor first runs the plain one to set id, unit and
 * scaling, then looks up its inputs by id, throws if one is absent, and stores the product through
 * SetComputed. GetValue applies the unit's prefix to that product only when it is read.
 */
#include "daq/signals/ManufacturedSignals.h"

#include "daq/DataAcquisitionException.h"

#include <optional>

namespace jov::motion::host::DataAcquisition {
namespace {

constexpr std::int32_t kCurrentMeasured = 38;
constexpr std::int32_t kVoltageOutput = 40;
constexpr std::int32_t kBusVoltage = 104;
// The last value of the id in the record; none when the record lacks it (a
// value of its own, so that a reading of -1 is not taken for a missing one).
std::optional<double> ValueIn(const std::vector<const ISignal*>& recordSignals, std::int32_t id)
{
    std::optional<double> value;
    // Null entries are skipped, and a later signal with the same id replaces an earlier one.
    for (const ISignal* signal : recordSignals)
        if (signal != nullptr && signal->GetId() == id)
            value = signal->GetValue();
    return value;
}

}  // namespace

// The base version converts the raw value, which carries no result here, so this one reads value_
// instead.
double ManufacturedSignal::GetValue() const
{
    return Prefixed(value_, GetUnitPrefix());
}

// The base GetRequiredIds calls this, so a derived class must override that as well or it throws
// too.
std::int32_t ManufacturedSignal::GetFirmwareId() const
{
    throw DataAcquisitionException("Signal: " + GetName() + " is not a firmware signal.", 102);
}

OutputPowerSignal::OutputPowerSignal(std::int32_t id, const SignalScaling& scaling)
    : SignalOf(id, E_UnitType::Watts, scaling)
{}

OutputPowerSignal::OutputPowerSignal(std::int32_t id, const std::vector<const ISignal*>& recordSignals,
                                     const SignalScaling& scaling)
    : OutputPowerSignal(id, scaling)
{
    const auto current = ValueIn(recordSignals, kCurrentMeasured);
    const auto output = ValueIn(recordSignals, kVoltageOutput);
    const auto bus = ValueIn(recordSignals, kBusVoltage);
    if (!current || !output || !bus)
        throw DataAcquisitionException("OutputPowerSignal cannot be calculated. Missing data.", 2);
    // Dividing by full scale turns the output into a signed share: with a full scale of 100, an
    // output of -50, 2 A and a 48 V bus give -0.5 * 2 * 48 = -48 W.
    SetComputed(*output / Scaling().outputVoltageFullScale * *current * *bus);
}

double OutputPowerSignal::GetMaxPhysical() const
{
    return Scaling().outputVoltageFullScale * Scaling().busVoltageFullScale * Scaling().currentFullScale;
}
double OutputPowerSignal::GetMinPhysical() const
{
    return -GetMaxPhysical();
}

OutputVoltageSignal::OutputVoltageSignal(std::int32_t id, const SignalScaling& scaling)
    : SignalOf(id, E_UnitType::Volts, scaling)
{}

OutputVoltageSignal::OutputVoltageSignal(std::int32_t id, const std::vector<const ISignal*>& recordSignals,
                                         const SignalScaling& scaling)
    : OutputVoltageSignal(id, scaling)
{
    const auto output = ValueIn(recordSignals, kVoltageOutput);
    const auto bus = ValueIn(recordSignals, kBusVoltage);
    if (!output || !bus)
        throw DataAcquisitionException("OutputVoltageSignal cannot be calculated. Missing data.", 2);
    SetComputed(*output / Scaling().outputVoltageFullScale * *bus);
}

double OutputVoltageSignal::GetMaxPhysical() const
{
    return Scaling().outputVoltageFullScale * Scaling().busVoltageFullScale;
}
// Both factors swing either way, so their product does too.
double OutputVoltageSignal::GetMinPhysical() const
{
    return -GetMaxPhysical();
}

}  // namespace jov::motion::host::DataAcquisition
