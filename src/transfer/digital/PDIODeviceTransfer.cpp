#include "transfer/digital/PDIODeviceTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"
#include "model/digital/SignalSet.h"
#include "transfer/digital/DigitalFunctionTables.h"

#include <algorithm>

namespace jov::motion::drive::transfer::digital {

namespace {

constexpr int kInputConfig = 18;
constexpr int kOutputConfig = 17;
constexpr int kInputState = 22;
constexpr int kOutputStateOld = 23;
constexpr int kActiveLevelMask = 0;
// From this protocol-version index on the output states are parameter 3 of the input states.
constexpr int kOutputStateInInputObjectVersion = 22;
constexpr int kOutputStateParameter = 3;

constexpr int kEventList = 0;
constexpr int kFunctionList = 1;
constexpr int kDriveLevel = model::DriveModel::kDriveLevel;

int ConfigObject(bool output)
{
    return output ? kOutputConfig : kInputConfig;
}

}  // namespace

PDIODeviceTransfer::PDIODeviceTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kPDIODeviceGroup, host)
{}

int PDIODeviceTransfer::PinCount(bool output) const
{
    const model::SignalSet& signals = GetModel(0).GetDigital().GetSignalSet();
    return std::min(
        16, signals.GetSignalCount(output ? model::SignalSet::DigitalOutputs : model::SignalSet::DigitalInputs));
}

model::Device_PDIO* PDIODeviceTransfer::Pin(model::DriveModel& model, bool output, int i, bool create) const
{
    const std::int32_t kind =
        output ? model::digital::SignalKind::DigitalOutput : model::digital::SignalKind::DigitalInput;
    const std::int32_t type = output ? model::DeviceType::DigitalOutput : model::DeviceType::DigitalInput;
    model::DeviceSet& devices = model.GetElectrical().GetDeviceSet();
    const model::digital::ControlSignal key(kind, i);
    if (auto* found = dynamic_cast<model::Device_PDIO*>(devices.FindDeviceBySignal(&key, kDriveLevel));
        found != nullptr && found->GetType() == type)
        return found;
    if (!create)
        return nullptr;
    std::unique_ptr<model::Device> made =
        model::CreateDevice(type, 0, i, &model.GetDigital().GetSignalSet(), GetConfigVersion());
    // A pin the board's signal set lacks could never be found again: it gets no device.
    if (made->GetKeySignal() == nullptr)
        return nullptr;
    return static_cast<model::Device_PDIO*>(devices.AddDevice(std::move(made), kDriveLevel));
}

bool PDIODeviceTransfer::HasMask(int objectId, int parameter) const
{
    const config::ConfigVersion* version = GetConfigVersion();
    return parameter != kNoMask && version != nullptr && version->FindParameter(objectId, parameter);
}

bool PDIODeviceTransfer::PinsEqual() const
{
    for (const bool output : {false, true}) {
        for (int i = 0; i < PinCount(output); ++i) {
            const model::Device_PDIO* reference = Pin(GetModel(0), output, i, false);
            const model::Device_PDIO* working = Pin(GetModel(1), output, i, false);
            if (reference == nullptr || working == nullptr || !reference->Equals(working))
                return false;
        }
    }
    return true;
}

void PDIODeviceTransfer::LoadCodes(int objectId, int parameter, std::uint32_t code, int list, bool output)
{
    if (!HasMask(objectId, parameter))
        return;
    unsigned short mask = 0;
    if (!GetCacheEditor()->getValue<unsigned short>(objectId, parameter, mask))
        return;
    for (int i = 0; i < PinCount(output); ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        model::Device_PDIO* pin = Pin(GetSelectedModel(), output, i, true);
        if (pin == nullptr)
            continue;
        std::vector<std::uint32_t>& codes = pin->GetFunctions(list);
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
}

void PDIODeviceTransfer::LoadLevels(bool output)
{
    unsigned short mask = 0;
    if (!GetCacheEditor()->getValue<unsigned short>(ConfigObject(output), kActiveLevelMask, mask))
        return;
    for (int i = 0; i < PinCount(output); ++i) {
        const bool set = (mask & (1u << i)) != 0;
        // An input's mask bit marks it active low; an output's marks it active high.
        if (model::Device_PDIO* pin = Pin(GetSelectedModel(), output, i, true))
            pin->SetActiveLevel(output ? (set ? 1u : 0u) : (set ? 0u : 1u));
    }
}

bool PDIODeviceTransfer::FromCache(int model)
{
    SelectModel(model);
    if (GetCacheEditor() == nullptr)
        return false;
    for (const bool output : {false, true}) {
        for (int i = 0; i < PinCount(output); ++i) {
            if (model::Device_PDIO* pin = Pin(GetSelectedModel(), output, i, false)) {
                pin->GetFunctions(kEventList).clear();
                pin->GetFunctions(kFunctionList).clear();
            }
        }
    }
    for (const bool output : {false, true}) {
        for (const EventMaskRow& row : GetEventMaskRows())
            LoadCodes(ConfigObject(output), output ? row.outputParameter : row.inputParameter, row.code, kEventList,
                      output);
    }
    for (const FunctionMaskRow& row : GetInputFunctionRows())
        LoadCodes(kInputConfig, row.parameter, row.code, kFunctionList, false);
    for (const FunctionMaskRow& row : GetOutputFunctionRows())
        LoadCodes(kOutputConfig, row.parameter, row.code, kFunctionList, true);
    LoadLevels(false);
    LoadLevels(true);
    return !PinsEqual();
}

bool PDIODeviceTransfer::StoreMask(int objectId, int parameter, std::uint16_t mask)
{
    config::CacheEditor* editor = GetCacheEditor();
    unsigned short cached = 0;
    if (!editor->getValue<unsigned short>(objectId, parameter, cached) || cached == mask)
        return true;
    return editor->setValue<unsigned short>(objectId, parameter, mask) &&
           TransferParameter(objectId, parameter, kDirectionWrite, WaitForDrive());
}

std::uint16_t PDIODeviceTransfer::BuildCodeMask(std::uint32_t code, int list, bool output)
{
    std::uint16_t mask = 0;
    for (int i = 0; i < PinCount(output); ++i) {
        const model::Device_PDIO* pin = Pin(GetModel(1), output, i, false);
        if (pin == nullptr)
            continue;
        const std::vector<std::uint32_t>& codes = pin->GetFunctions(list);
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            mask = static_cast<std::uint16_t>(mask | (1u << i));
    }
    return mask;
}

bool PDIODeviceTransfer::StoreCodeMasks(int list, bool output)
{
    const int object = ConfigObject(output);
    if (list == kEventList) {
        for (const EventMaskRow& row : GetEventMaskRows()) {
            const int parameter = output ? row.outputParameter : row.inputParameter;
            if (HasMask(object, parameter) && !StoreMask(object, parameter, BuildCodeMask(row.code, list, output)))
                return false;
        }
        return true;
    }
    for (const FunctionMaskRow& row : output ? GetOutputFunctionRows() : GetInputFunctionRows()) {
        if (HasMask(object, row.parameter) && !StoreMask(object, row.parameter, BuildCodeMask(row.code, list, output)))
            return false;
    }
    return true;
}

bool PDIODeviceTransfer::StoreLevels(bool output)
{
    std::uint16_t mask = 0;
    for (int i = 0; i < PinCount(output); ++i) {
        const model::Device_PDIO* pin = Pin(GetModel(1), output, i, false);
        if (pin != nullptr && pin->GetActiveLevel() == (output ? 1u : 0u))
            mask = static_cast<std::uint16_t>(mask | (1u << i));
    }
    return StoreMask(ConfigObject(output), kActiveLevelMask, mask);
}

bool PDIODeviceTransfer::ToCache(bool writeEachParameter, bool wait)
{
    if (PinsEqual())
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    const bool ok = StoreCodeMasks(kEventList, false) && StoreCodeMasks(kEventList, true) &&
                    StoreCodeMasks(kFunctionList, false) && StoreCodeMasks(kFunctionList, true) && StoreLevels(false) &&
                    StoreLevels(true);
    // Copy 0 shows what the cache holds, whatever was written.
    FromCache(0);
    return ok;
}

LiveRead::Access PDIODeviceTransfer::StatesOf(bool output) const
{
    if (!output)
        return {kInputState, 0};
    return GetVersionIndex() >= kOutputStateInInputObjectVersion ? LiveRead::Access{kInputState, kOutputStateParameter}
                                                                 : LiveRead::Access{kOutputStateOld, 0};
}

std::vector<LiveRead::Access> PDIODeviceTransfer::LiveAccesses() const
{
    return {StatesOf(false), StatesOf(true)};
}

bool PDIODeviceTransfer::TakeStates(bool output)
{
    const LiveRead::Access states = StatesOf(output);
    unsigned short bits = 0;
    if (GetCacheEditor() == nullptr ||
        !GetCacheEditor()->getValue<unsigned short>(states.objectId, states.parameterId, bits))
        return false;
    for (int i = 0; i < PinCount(output); ++i) {
        if (model::Device_PDIO* pin = Pin(GetModel(0), output, i, false))
            pin->SetState((bits & (1u << i)) != 0 ? 1u : 0u);
    }
    return true;
}

void PDIODeviceTransfer::TakeLiveValues()
{
    TakeStates(false);
    TakeStates(true);
}

bool PDIODeviceTransfer::Exchange(bool)
{
    if (!IsDriveConnected() || GetCacheEditor() == nullptr)
        return false;
    bool read = true;
    for (const bool output : {false, true}) {
        const LiveRead::Access states = StatesOf(output);
        read =
            TransferParameter(states.objectId, states.parameterId, kDirectionRead, true) && TakeStates(output) && read;
    }
    return read;
}

void PDIODeviceTransfer::Sync()
{
    model::DeviceSet& working = GetModel(1).GetElectrical().GetDeviceSet();
    for (const bool output : {false, true}) {
        for (int i = 0; i < PinCount(output); ++i) {
            if (const model::Device_PDIO* pin = Pin(GetModel(1), output, i, false)) {
                const model::digital::ControlSignal key(pin->GetKeySignal()->GetKind(),
                                                        pin->GetKeySignal()->GetNumber());
                working.RemoveDevice(&key, kDriveLevel);
            }
            if (const model::Device_PDIO* pin = Pin(GetModel(0), output, i, false))
                working.AddDevice(pin->Clone(), kDriveLevel);
        }
    }
}

}  // namespace jov::motion::drive::transfer::digital
