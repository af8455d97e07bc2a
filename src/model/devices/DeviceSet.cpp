#include "model/devices/DeviceSet.h"

#include <algorithm>
#include <stdexcept>

namespace jov::motion::drive::model {

using control::ControlSource;
using digital::ControlSignal;
namespace SignalKind = digital::SignalKind;

namespace {

// The signal kind of the devices that serve a source type; None for the other source types.
std::int32_t SignalKindOfSource(std::int32_t sourceType)
{
    switch (sourceType) {
        case control::SourceKind::AnalogInput: return SignalKind::AnalogInput;
        case control::SourceKind::CommutationSensor: return SignalKind::CommutationInput;
        case control::SourceKind::CurrentSense: return SignalKind::CurrentSense;
        case control::SourceKind::Encoder: return SignalKind::EncoderInput;
        case control::SourceKind::PWMAndDirection: return SignalKind::PWMInput;
        case control::SourceKind::StepAndDirection: return SignalKind::StepAndDirInput;
        default: return SignalKind::None;
    }
}

bool SourceNumberMatters(std::int32_t sourceType)
{
    return sourceType == control::SourceKind::AnalogInput || sourceType == control::SourceKind::CommutationSensor ||
           sourceType == control::SourceKind::Encoder;
}

}  // namespace

const DeviceSet::DeviceList& DeviceSet::GetList(int list) const
{
    if (list < 0 || list >= kListCount) {
        throw std::out_of_range("device list out of range");
    }
    return lists_[static_cast<std::size_t>(list)];
}

DeviceSet::DeviceList& DeviceSet::List(int list)
{
    return const_cast<DeviceList&>(GetList(list));
}

Device* DeviceSet::FindDeviceBySignal(const ControlSignal* signal, int list) const
{
    if (signal == nullptr) {
        return nullptr;
    }
    for (const auto& device : GetList(list)) {
        const ControlSignal* key = device->GetKeySignal();
        if (key == nullptr) {
            continue;
        }
        if (key->Equals(*signal) || device->IsCandidateUsed(signal->GetKind(), signal->GetNumber())) {
            return device.get();
        }
    }
    return nullptr;
}

void DeviceSet::RemoveByKey(const ControlSignal* key, int list)
{
    if (key == nullptr) {
        return;
    }
    // The key may belong to the device that goes: keep a copy to search with.
    const ControlSignal search(key->GetKind(), key->GetNumber());
    if (Device* found = FindDeviceBySignal(&search, list)) {
        TakeDevice(found, list);
    }
}

Device* DeviceSet::AddDevice(std::unique_ptr<Device> device, int list)
{
    RemoveByKey(device->GetKeySignal(), list);
    return AppendDevice(std::move(device), list);
}

Device* DeviceSet::AppendDevice(std::unique_ptr<Device> device, int list)
{
    return List(list).emplace_back(std::move(device)).get();
}

std::unique_ptr<Device> DeviceSet::TakeDevice(const Device* device, int list)
{
    DeviceList& devices = List(list);
    std::unique_ptr<Device> taken;
    for (auto it = devices.begin(); it != devices.end();) {
        if (it->get() == device) {
            taken = std::move(*it);
            it = devices.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void DeviceSet::RemoveDevice(const ControlSignal* signal, int list)
{
    if (Device* found = FindDeviceBySignal(signal, list)) {
        TakeDevice(found, list);
    }
}

Device* DeviceSet::FindDevice(std::int32_t type, std::int32_t subtype, std::int32_t number, int list) const
{
    for (const auto& device : GetList(list)) {
        const ControlSignal* primary = device->GetPrimarySignal();
        if (device->GetType() == type && device->GetSubtype() == subtype && primary != nullptr &&
            primary->GetNumber() == number) {
            return device.get();
        }
    }
    return nullptr;
}

Device* DeviceSet::GetDevice(const ControlSource& source, int list) const
{
    const std::int32_t kind = SignalKindOfSource(source.GetKind());
    const bool anyNumber = !SourceNumberMatters(source.GetKind());
    for (const auto& device : GetList(list)) {
        if (device->GetSensorCount() == 0) {
            continue;
        }
        const ControlSignal* key = device->GetKeySignal();
        if (key != nullptr) {
            const bool kindMatches =
                key->GetKind() == kind || (kind == SignalKind::PWMInput && key->GetKind() == SignalKind::PWMDirInput);
            if (kindMatches && (anyNumber || key->GetNumber() == source.GetNumber())) {
                return device.get();
            }
        }
        if (device->IsCandidateUsed(kind, source.GetNumber())) {
            return device.get();
        }
    }
    return nullptr;
}

Device* DeviceSet::FindDeviceByType(int resource) const
{
    ControlSignal key;
    switch (resource) {
        case 0:
        case 1:
        case 2: key = ControlSignal(SignalKind::CaptureInput, resource); break;
        case 3:
        case 4: key = ControlSignal(SignalKind::EncoderInput, resource - 3); break;
        case 7: key = ControlSignal(SignalKind::ThermistorInput, 0); break;
        case 8:
        case 9: key = ControlSignal(SignalKind::AnalogOutput, resource - 8); break;
        case 10: key = ControlSignal(SignalKind::EncoderOutput, 0); break;
        default: return nullptr;
    }
    return FindDeviceBySignal(&key, kDriveLevel);
}

Device* DeviceSet::GetOrReplaceDevice(int list, std::int32_t number, std::int32_t sourceType,
                                      const DeviceFactory& factory)
{
    Device* existing = GetDevice(ControlSource(sourceType, number), list);
    std::unique_ptr<Device> created = factory();
    if (!created) {
        return existing;
    }
    if (existing != nullptr && existing->GetType() == created->GetType() &&
        existing->GetSubtype() == created->GetSubtype()) {
        electrical::Sensor* existingSensor = existing->GetSensor(0);
        electrical::Sensor* createdSensor = created->GetSensor(0);
        const std::int32_t existingUnit = existingSensor ? existingSensor->GetUnitId() : -1;
        const std::int32_t createdUnit = createdSensor ? createdSensor->GetUnitId() : -1;
        if (existingUnit == createdUnit) {
            return existing;
        }
    }
    if (existing != nullptr) {
        RemoveByKey(existing->GetKeySignal(), list);
    }
    RemoveByKey(created->GetKeySignal(), list);
    return AppendDevice(std::move(created), list);
}

void DeviceSet::RemoveDevicesForSource(const ControlSource& source)
{
    for (int list = 0; list < kListCount; ++list) {
        if (const Device* device = GetDevice(source, list)) {
            RemoveByKey(device->GetKeySignal(), list);
        }
    }
}

bool DeviceSet::CollectConflicts(const Device* device, const ControlSignal& signal,
                                 std::vector<const ControlSignal*>& conflicts) const
{
    bool none = true;
    for (const DeviceList& devices : lists_) {
        for (const auto& candidate : devices) {
            if (device != nullptr && candidate->GetType() == device->GetType() &&
                candidate->GetSubtype() == device->GetSubtype()) {
                continue;
            }
            if (const ControlSignal* conflict = candidate->FindConflictingSignal(signal)) {
                conflicts.push_back(conflict);
                none = false;
            }
        }
    }
    return none;
}

DeviceSet& DeviceSet::operator=(const DeviceSet& other)
{
    if (this == &other) {
        return *this;
    }
    for (int list = 0; list < kListCount; ++list) {
        // Devices without a key signal cannot be matched: the other's replace this set's.
        std::erase_if(List(list), [](const auto& device) { return device->GetKeySignal() == nullptr; });
        for (const auto& source : other.GetList(list)) {
            if (source->GetKeySignal() == nullptr) {
                AppendDevice(source->Clone(), list);
                continue;
            }
            Device* own = FindDeviceBySignal(source->GetKeySignal(), list);
            if (own != nullptr) {
                if (own->Equals(source.get())) {
                    continue;
                }
                try {
                    own->Assign(source.get());
                    continue;
                } catch (const std::invalid_argument&) {
                    // Another kind of device on the same signal: the clone below replaces it.
                }
            }
            std::unique_ptr<Device> clone = source->Clone();
            RemoveByKey(clone->GetKeySignal(), list);
            AppendDevice(std::move(clone), list);
        }
        std::vector<ControlSignal> orphans;
        for (const auto& own : GetList(list)) {
            const ControlSignal* key = own->GetKeySignal();
            if (key != nullptr && other.FindDeviceBySignal(key, list) == nullptr) {
                orphans.emplace_back(key->GetKind(), key->GetNumber());
            }
        }
        for (const ControlSignal& key : orphans) {
            RemoveByKey(&key, list);
        }
    }
    return *this;
}

bool DeviceSet::operator==(const DeviceSet& other) const
{
    for (int list = 0; list < kListCount; ++list) {
        const DeviceList& own = GetList(list);
        if (own.size() != other.GetList(list).size()) {
            return false;
        }
        // Devices without a key signal pair up in list order.
        std::vector<const Device*> unkeyed;
        for (const auto& device : other.GetList(list)) {
            if (device->GetKeySignal() == nullptr) {
                unkeyed.push_back(device.get());
            }
        }
        std::size_t nextUnkeyed = 0;
        for (const auto& device : own) {
            const Device* match = device->GetKeySignal() == nullptr
                                      ? (nextUnkeyed < unkeyed.size() ? unkeyed[nextUnkeyed++] : nullptr)
                                      : other.FindDeviceBySignal(device->GetKeySignal(), list);
            if (match == nullptr || !device->Equals(match)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace jov::motion::drive::model
