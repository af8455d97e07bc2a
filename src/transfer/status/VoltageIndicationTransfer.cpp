/*
 * Moves the bus-voltage protection levels, the shunt settings and the nominal bus voltage between
 * the value cache and two model copies, copy 0 being the reference and copy 1 the edited one. The
 * levels are per-unit values in the drive and are scaled by the board voltage of copy 0, whichever
 * copy is loaded. The nominal voltage lives in a stored record and, where the version has one, in
 * a drive object as well; loading takes the record first and lets the object override it. The
 * external shunt may be absent from either copy and is then skipped.
 */
#include "transfer/status/VoltageIndicationTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "model/electrical/HardwareRecords.h"
#include "model/electrical/PowerBoard.h"

#include <array>
#include <bit>
#include <cstdint>

namespace jov::motion::drive::transfer::status {

namespace {

constexpr std::array<int, 1> kVoltageDependencies{38};
constexpr int kProtectionObject = 26;
// The values are the parameter numbers of object 26, so their order is fixed. The scale functions
// also rely on the first three, the voltage levels, being adjacent.
enum ProtectionParameter {
    kOverVoltage,
    kUnderVoltage,
    kShuntThreshold,
    kShuntConfig,
    kResistance,
    kPower,
    kInductance
};
// The nominal bus voltage: below protocol-version index 15 a float in volts in the set-up data;
// from 17 a per-unit fixed-point value of the current loop's object (3, from 22 on 178); at 15 and
// 16 the drive has no object for it.
using jov::motion::drive::config::kCurrentLoopConfig;
using jov::motion::drive::config::kSetupData;
constexpr int kCurrentLoopObject2 = 178;
constexpr int kNominalVoltageParameter = 0;
constexpr int kLastSetupVersion = 14;
constexpr int kFirstCurrentLoopVersion = 17;
constexpr int kFirstCurrentLoop2Version = 22;
constexpr int kNominalVoltageKey = 1076;

}  // namespace

VoltageIndicationTransfer::VoltageIndicationTransfer(DriveController* drive, ITransferHost* host)
    : IndicationTransfer(drive, kVoltageIndicationGroup, host)
{}

std::span<const int> VoltageIndicationTransfer::GetDependencies() const
{
    return kVoltageDependencies;
}

model::VoltageLimits& VoltageIndicationTransfer::Limits(int copy) const
{
    return GetModel(copy).GetStatus().voltageIndication;
}

// May return null when the copy has no external shunt, so callers test it.
model::electrical::Shunt* VoltageIndicationTransfer::ExternalShunt(int copy) const
{
    return GetModel(copy).GetElectrical().GetPowerBoard().GetExternalShunt();
}

double VoltageIndicationTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kProtectionObject)
        return 1.0;
    // One raw unit is the board's per-unit voltage: with 100 V per unit, a raw 0.5 stands for 50
    // V.
    if (parameter >= kOverVoltage && parameter <= kShuntThreshold)
        return GetModel(0).GetElectrical().GetPowerBoard().perUnitVoltage;
    // The raw inductance counts millionths of the model's unit, so 250 becomes 0.00025.
    return parameter == kInductance ? 1e-6 : 1.0;
}

// Repeats the per-unit factor for the three voltage levels only; the inductance's factor of 1e-6
// is left out here.
double VoltageIndicationTransfer::GetScale2(int objectId, int parameter)
{
    return objectId == kProtectionObject && parameter >= kOverVoltage && parameter <= kShuntThreshold
               ? GetScale(objectId, parameter)
               : 1.0;
}

void VoltageIndicationTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    const auto& board = GetModel(0).GetElectrical().GetPowerBoard();
    const double over = board.hardwareOverVoltage;
    const double under = board.hardwareUnderVoltage;
    switch (parameter) {
        // Both protection levels have to stay within what the board's hardware allows.
        case kOverVoltage:
        case kUnderVoltage:
            min = under;
            max = over;
            break;
        case kShuntThreshold:
            min = under;
            // The upper bound lies a little above the hardware limit: 400 V gives about 421 V.
            max = over / 0.95;
            break;
        case kResistance: min = 1.0; break;
        case kPower: min = 0.0; break;
        // With the scale of 1e-6 this maximum corresponds to a raw value of 1000.
        case kInductance:
            min = 0.0;
            max = 0.001;
            break;
        default: break;
    }
}

// The nominal voltage is asked for by a value id, since its object changes with the version and
// some versions have none. For any other value the result is false and the bounds are left
// untouched.
bool VoltageIndicationTransfer::GetRange(int valueId, int parameter, double& step, double& min, double& max)
{
    if (valueId != kNominalVoltageValue || parameter != 0)
        return false;
    const auto& board = GetModel(0).GetElectrical().GetPowerBoard();
    step = 0.1;
    min = board.hardwareUnderVoltage;
    max = board.hardwareOverVoltage;
    return true;
}

double VoltageIndicationTransfer::GetModelValue(int valueId, int parameter, double)
{
    return valueId == kNominalVoltageValue && parameter == 0 ? Limits(1).nominalBusVoltage : 0.0;
}

double VoltageIndicationTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    // Display shows the edited copy.
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr)
        return 0.0;
    const model::VoltageLimits& limits = Limits(1);
    const model::electrical::Shunt* shunt = ExternalShunt(1);
    double value = 0.0;
    switch (parameter) {
        case kOverVoltage: value = limits.overVoltageLimit; break;
        case kUnderVoltage: value = limits.underVoltageLimit; break;
        case kShuntThreshold: value = limits.shuntEnableThreshold; break;
        // Without an external shunt its three values show as 0.
        case kResistance: value = shunt != nullptr ? shunt->resistance : 0.0; break;
        case kPower: value = shunt != nullptr ? shunt->power : 0.0; break;
        case kInductance: value = shunt != nullptr ? shunt->inductance : 0.0; break;
        default: break;
    }
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

// Returns 0 both for an unknown version and for one without an object; the load and store
// functions take that as nothing to transfer.
int VoltageIndicationTransfer::NominalVoltageObject() const
{
    const int version = GetVersionIndex();
    if (version < 0)
        return 0;
    if (version <= kLastSetupVersion)
        return kSetupData;
    if (version < kFirstCurrentLoopVersion)
        return 0;
    return version < kFirstCurrentLoop2Version ? kCurrentLoopConfig : kCurrentLoopObject2;
}

// Takes the value from the selected copy, so the copy to be saved must be selected beforehand. A
// voltage of 48 has the float bits 0x42400000 and is stored as the bytes 00 00 40 42.
void VoltageIndicationTransfer::CollectStoredData(int key, int, int, StoredBlocks& blocks)
{
    if (key != kNominalVoltageKey)
        return;
    // The float's bits, little-endian as the drive's storage area keeps its values.
    const auto bits =
        std::bit_cast<std::uint32_t>(static_cast<float>(Limits(GetSelectedModelIndex()).nominalBusVoltage));
    blocks.push_back({static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                      static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)});
}

void VoltageIndicationTransfer::ApplyStoredData(int key, int index, int, StoredBlocks& blocks)
{
    if (key != kNominalVoltageKey)
        return;
    // A record too short for the value counts as none.
    if (blocks.empty() || blocks.front().size() < sizeof(float)) {
        // Falls back to the default voltage instead of reading past the end of a short block.
        NoStoredData(key, index);
        return;
    }
    const StoredBlock& block = blocks.front();
    // The top byte is widened to unsigned before the shift, because shifting it by 24 as an int
    // could reach the sign bit.
    const std::uint32_t bits = block[0] | block[1] << 8 | block[2] << 16 | static_cast<std::uint32_t>(block[3]) << 24;
    Limits(GetSelectedModelIndex()).nominalBusVoltage = std::bit_cast<float>(bits);
}

// With no usable record the voltage defaults to the middle of the hardware range: limits of 20 V
// and 60 V give 40 V.
void VoltageIndicationTransfer::NoStoredData(int key, int)
{
    if (key != kNominalVoltageKey)
        return;
    const auto& board = GetSelectedModel().GetElectrical().GetPowerBoard();
    Limits(GetSelectedModelIndex()).nominalBusVoltage = (board.hardwareUnderVoltage + board.hardwareOverVoltage) / 2.0;
}

// Leaves the voltage as it is when there is no editor, no object or no cached value, so what the
// stored record gave remains in force.
void VoltageIndicationTransfer::LoadNominalVoltage(model::VoltageLimits& limits)
{
    config::CacheEditor* editor = GetCacheEditor();
    const int objectId = NominalVoltageObject();
    if (editor == nullptr || objectId == 0)
        return;
    // The set-up data holds plain volts, so no scale is applied here.
    if (objectId == kSetupData) {
        float volts = 0.0f;
        if (editor->getValue<float>(objectId, kNominalVoltageParameter, volts))
            limits.nominalBusVoltage = volts;
        return;
    }
    // The current loop holds it per unit of the board's voltage, like the protection levels.
    double perUnit = 0.0;
    if (editor->getValue<double>(objectId, kNominalVoltageParameter, perUnit))
        limits.nominalBusVoltage = perUnit * GetModel(0).GetElectrical().GetPowerBoard().perUnitVoltage;
}

void VoltageIndicationTransfer::StoreNominalVoltage(double volts, bool wait)
{
    config::CacheEditor* editor = GetCacheEditor();
    const int objectId = NominalVoltageObject();
    if (editor == nullptr || objectId == 0)
        return;
    if (objectId == kSetupData) {
        editor->setValue<float>(objectId, kNominalVoltageParameter, static_cast<float>(volts));
    } else {
        const double perUnitVoltage = GetModel(0).GetElectrical().GetPowerBoard().perUnitVoltage;
        // A board voltage of 0 cannot serve as a divisor, so neither the cache nor the drive is
        // touched.
        if (perUnitVoltage == 0.0)
            return;
        editor->setValue<double>(objectId, kNominalVoltageParameter, volts / perUnitVoltage);
    }
    // The record keeps the value as well: a refused write does not fail the group.
    TransferObject(objectId, kDirectionWrite, wait);
}

// Fills one copy and returns whether the limits of the two copies differ afterwards, not whether
// the reads worked.
bool VoltageIndicationTransfer::FromCache(int model)
{
    SelectModel(model);
    model::VoltageLimits& limits = Limits(model);
    // The record has to come before the object's value: in the opposite order an old record, or
    // the default for a missing one, would replace what the cache holds.
    LoadStoredData(kNominalVoltageKey, 0);
    LoadNominalVoltage(limits);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return !(Limits(0) == Limits(1));

    Load<double>(limits, &model::VoltageLimits::overVoltageLimit, kProtectionObject, kOverVoltage);
    Load<double>(limits, &model::VoltageLimits::underVoltageLimit, kProtectionObject, kUnderVoltage);
    unsigned short config = 0;
    // The shunt configuration is a word taken over as it stands, without a scale, and a failed
    // read keeps the current one.
    if (editor->getValue<unsigned short>(kProtectionObject, kShuntConfig, config))
        limits.SetShuntConfigurationWord(config);
    Load<double>(limits, &model::VoltageLimits::shuntEnableThreshold, kProtectionObject, kShuntThreshold);
    // The shunt's values are loaded only into a copy that has an external shunt to hold them.
    if (model::electrical::Shunt* shunt = ExternalShunt(model)) {
        Load<unsigned short>(*shunt, &model::electrical::Shunt::power, kProtectionObject, kPower);
        Load<unsigned short>(*shunt, &model::electrical::Shunt::resistance, kProtectionObject, kResistance);
        Load<unsigned short>(*shunt, &model::electrical::Shunt::inductance, kProtectionObject, kInductance);
    }
    return !(Limits(0) == Limits(1));
}

bool VoltageIndicationTransfer::ToCache(bool writeEachParameter, bool wait)
{
    // Saving the record and scaling the values work on the selected model, so the edited copy is
    // selected first. Copy 0 is not reloaded here; the comparison uses it as last loaded or
    // stored.
    SelectModel(1);
    model::VoltageLimits& reference = Limits(0);
    model::VoltageLimits& working = Limits(1);
    config::CacheEditor* editor = GetCacheEditor();
    bool changed = false;
    if (!(reference == working)) {
        changed = true;
        RecordWriteFlags(writeEachParameter, wait);
        SaveStoredData(kNominalVoltageKey, 0, 0);
        StoreNominalVoltage(working.nominalBusVoltage, wait);
        // The nominal voltage is not read back from the cache, so the reference takes it directly.
        // Otherwise the copies would still differ and the next call would write it again.
        reference.nominalBusVoltage = working.nominalBusVoltage;
        using Limits = model::VoltageLimits;
        StoreIfChanged(reference, working, &Limits::overVoltageLimit, kProtectionObject, kOverVoltage, false);
        StoreIfChanged(reference, working, &Limits::underVoltageLimit, kProtectionObject, kUnderVoltage, false);
        if (working.GetShuntConfigurationWord() != reference.GetShuntConfigurationWord() && editor != nullptr) {
            editor->setValue<unsigned short>(kProtectionObject, kShuntConfig,
                                             static_cast<unsigned short>(working.GetShuntConfigurationWord()));
            // In this mode the word is sent on its own, because the write of the whole object at
            // the end is skipped.
            if (writeEachParameter)
                TransferParameter(kProtectionObject, kShuntConfig, kDirectionWrite, wait);
            unsigned short stored = 0;
            if (editor->getValue<unsigned short>(kProtectionObject, kShuntConfig, stored)) {
                // Both copies take the word the cache now holds, which leaves them equal even if
                // it differs from the one set.
                reference.SetShuntConfigurationWord(stored);
                working.SetShuntConfigurationWord(stored);
            }
        }
        StoreIfChanged(reference, working, &Limits::shuntEnableThreshold, kProtectionObject, kShuntThreshold, false);
    }
    // The shunt belongs to the power board and not to the limits, so it needs a comparison of its
    // own and can cause a write even when the limits are equal.
    model::electrical::Shunt* before = ExternalShunt(0);
    model::electrical::Shunt* after = ExternalShunt(1);
    if (before != nullptr && after != nullptr && !(*before == *after)) {
        changed = true;
        RecordWriteFlags(writeEachParameter, wait);
        using Shunt = model::electrical::Shunt;
        StoreIfChangedWord<unsigned short>(*before, *after, &Shunt::power, kProtectionObject, kPower);
        StoreIfChangedWord<unsigned short>(*before, *after, &Shunt::resistance, kProtectionObject, kResistance);
        StoreIfChangedWord<unsigned short>(*before, *after, &Shunt::inductance, kProtectionObject, kInductance);
    }
    // With single-parameter writes there is no object write left to do. Otherwise the changes
    // collected in the cache go out together in one write of object 26.
    if (!changed || writeEachParameter)
        return true;
    return TransferObject(kProtectionObject, kDirectionWrite, wait);
}

// Reads the protection object only; the object with the nominal voltage is not requested here.
bool VoltageIndicationTransfer::Exchange(bool wait)
{
    return TransferObject(kProtectionObject, kDirectionRead, wait);
}

void VoltageIndicationTransfer::Sync()
{
    Limits(1) = Limits(0);
    model::electrical::Shunt* before = ExternalShunt(0);
    model::electrical::Shunt* after = ExternalShunt(1);
    // Copies the shunt's values into the edited copy's own shunt, which needs both to exist; the
    // pointers themselves stay as they are.
    if (before != nullptr && after != nullptr)
        *after = *before;
}

}  // namespace jov::motion::drive::transfer::status
