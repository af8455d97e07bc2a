/*
 * Turns a signal id into an object of the class that decodes and scales that signal. CreateSignal
 * picks the class; CreateSelectedSignal and CreateSignalFromData build on it and then fill in a
 * raw value, either given directly or decoded from sample bytes. DeriveSignal takes another path:
 * it searches the signals already decoded from one record and copies, extracts or computes the
 * wanted one. Apart from id 0, which creation answers with an empty pointer, an id that leads to
 * no signal ends in an exception.
 */
#include "daq/signals/SignalFactory.h"

#include "daq/DataAcquisitionException.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/ManufacturedSignals.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/Signals.h"
#include "daq/signals/WrapperSignals.h"

namespace jov::motion::host::DataAcquisition {
namespace {

// Both ids lie inside the status-bit range that starts at 1025, so they need tests of their own
// ahead of the general id > 1024 test.
constexpr std::int32_t kOutputPower = 1057;
constexpr std::int32_t kOutputVoltage = 1058;

bool In(std::int32_t id, std::int32_t first, std::int32_t last)
{
    return id >= first && id <= last;
}

template <typename Signal>
SignalPtr Make(std::int32_t id)
{
    return std::make_unique<Signal>(id);
}

template <typename Signal>
SignalPtr Make(std::int32_t id, const SignalScaling& scaling)
{
    return std::make_unique<Signal>(id, scaling);
}

// The drive signals (below 1024) by class; empty for one the scope does not offer.
SignalPtr CreateDriveSignal(std::int32_t id, const SignalScaling& s)
{
    // The id sets below do not overlap, so the order of the tests does not matter. A new id
    // belongs in one set only, since the first match wins.
    if (In(id, 1, 4) || id == 6 || id == 7 || In(id, 111, 117) || id == 198)
        return Make<CountsSignal>(id);
    if (id == 5 || In(id, 80, 86) || id == 89 || id == 92 || id == 95 || id == 103 || id == 106 || id == 109 ||
        id == 110 || id == 123 || id == 124 || In(id, 132, 139) || In(id, 191, 196) || id == 200)
        return Make<UnitlessSignalUInt16>(id);
    if (id == 8 || id == 9)
        return Make<DegreesSignal>(id);
    if (id == 10 || id == 11)
        return Make<CommutationFrequencySignal>(id);
    // Ids 12 to 19 alternate between two sample forms: the even ones are 2-byte 16S14, the odd
    // ones 4-byte 32S30.
    if (id == 12 || id == 14 || id == 16 || id == 18 || id == 20 || id == 21 || id == 33 || In(id, 37, 39) ||
        In(id, 42, 44) || id == 202)
        return Make<CurrentSignal16S14>(id, s);
    if (id == 13 || id == 15 || id == 17 || id == 19)
        return Make<CurrentSignal32S30>(id, s);
    if (In(id, 22, 32) || id == 40 || id == 45 || id == 164)
        return Make<VoltsPercentOfBusSignal>(id, s);
    if (In(id, 34, 36) || id == 41 || In(id, 118, 121))
        return Make<CurrentSignal32S16>(id, s);
    if (In(id, 46, 52))
        return Make<VelocitySignal>(id, s);
    if (In(id, 53, 59))
        return Make<PositionSignal>(id, s);
    if (In(id, 60, 64) || In(id, 73, 76))
        return Make<CommandSourceSignal>(id, s);
    if (In(id, 65, 72))
        return Make<BiQuadSignal>(id, s);
    if (id == 77 || id == 78 || id == 102 || In(id, 140, 147))
        return Make<UnitlessSignalInt16>(id);
    if (id == 87 || id == 90 || id == 93 || id == 96)
        return Make<AnalogInputSignal16S14>(id, s);
    if (id == 88 || id == 91 || id == 94 || id == 97)
        return Make<AnalogInputSignal32S30>(id, s);
    if (id == 99 || id == 100 || id == 107 || id == 108 || In(id, 156, 163))
        return Make<UnitlessSignalInt32>(id);
    if (id == 101)
        return Make<UnitlessSignal32S16>(id);
    if (id == 104)
        return Make<VoltsSignal>(id, s);
    if (id == 122 || In(id, 148, 155))
        return Make<UnitlessSignalUInt32>(id);
    if (id == 165)
        return Make<FrequencySignal>(id);
    if (id == 199)
        return Make<CurrentMonitorSignal>(id, s);
    // Ids in the gaps, such as 79, 98 or 105, and those from 203 to 1024 end here; CreateSignal
    // turns the empty pointer into its exception.
    return nullptr;
}

}  // namespace

SignalPtr CreateSignal(std::int32_t id, const SignalScaling& scaling)
{
    if (id == 0)
        return nullptr;
    SignalPtr signal;
    // The computed ids come first because the id > 1024 branch would otherwise send them to
    // CreateBitfieldSignal. A negative id matches no branch and leaves the pointer empty.
    if (id == kOutputPower)
        signal = std::make_unique<OutputPowerSignal>(id, scaling);
    else if (id == kOutputVoltage)
        signal = std::make_unique<OutputVoltageSignal>(id, scaling);
    else if (id > 1024)
        signal = CreateBitfieldSignal(id);
    else if (id > 0)
        signal = CreateDriveSignal(id, scaling);
    if (!signal)
        throw DataAcquisitionException("Signal: " + HiResSignalText(id) + " is not supported.", 1);
    return signal;
}

SignalPtr CreateSelectedSignal(std::int32_t id, std::int64_t raw, const SignalScaling& scaling)
{
    SignalPtr signal = CreateSignal(id, scaling);
    // Empty only for id 0; an unsupported id has already thrown in CreateSignal.
    if (signal)
        signal->SetRawValue(raw);
    return signal;
}

SignalPtr CreateSignalFromData(std::int32_t id, const std::uint8_t* data, const SignalScaling& scaling)
{
    SignalPtr signal = CreateSignal(id, scaling);
    // No length is passed along, so data must hold a whole sample of this signal: 4 bytes for id
    // 1, 2 bytes for id 5.
    if (signal)
        signal->DecodeRaw(data);
    return signal;
}

SignalPtr DeriveSignal(std::int32_t id, const std::vector<const ISignal*>& recordSignals, const SignalScaling& scaling)
{
    for (const ISignal* recorded : recordSignals) {
        if (recorded == nullptr)
            continue;
        // Ids from 1024 on are not matched by id: each recorded signal is tried as the status word
        // that may contain the bit, and the first one that yields a signal wins.
        if (id == 0 || id >= 1024) {
            if (auto bit = CreateBitfieldSignalFromWord(recorded->GetId(), id, recorded->GetRaw()))
                return bit;
        } else if (recorded->GetId() == id) {
            return recorded->Clone();
        }
    }
    // Reached when no recorded signal yielded the id. The computed classes receive the whole
    // record instead of a single sample.
    if (id == kOutputPower)
        return std::make_unique<OutputPowerSignal>(id, recordSignals, scaling);
    if (id == kOutputVoltage)
        return std::make_unique<OutputVoltageSignal>(id, recordSignals, scaling);
    throw DataAcquisitionException("Signal: " + HiResSignalText(id) + " not supported yet.", 2);
}

}  // namespace jov::motion::host::DataAcquisition
