#pragma once

#include "model/control/ControlSource.h"
#include "model/devices/Device.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace jov::motion::drive::model {

// Every device of a drive, in three owned lists: 0 and 1 for the devices of command
// configurations 0 and 1, 2 for the drive-level devices. Devices are found and replaced by their
// key signal's kind and number.
class DeviceSet {
public:
    static constexpr int kConfiguration0 = 0;
    static constexpr int kConfiguration1 = 1;
    static constexpr int kDriveLevel = 2;
    static constexpr int kListCount = 3;

    using DeviceList = std::vector<std::unique_ptr<Device>>;
    using DeviceFactory = std::function<std::unique_ptr<Device>()>;

    DeviceSet() = default;
    DeviceSet(const DeviceSet&) = delete;
    // Device by device: equal devices stay, differing ones are assigned, missing ones cloned, and
    // devices the other set lacks are removed. Devices without a key signal are taken as the
    // other's clones.
    DeviceSet& operator=(const DeviceSet& other);
    // Same list lengths, and every device has its equal under the same key signal (devices without
    // one: in list order).
    bool operator==(const DeviceSet& other) const;

    // List 0-2; another index throws std::out_of_range.
    const DeviceList& GetList(int list) const;

    // Appends the device, first deleting the device bound to the same key signal. Returns the
    // device, now owned by the set.
    Device* AddDevice(std::unique_ptr<Device> device, int list);
    Device* AppendDevice(std::unique_ptr<Device> device, int list);
    // Hands the device back to the caller; null when the list does not hold it.
    std::unique_ptr<Device> TakeDevice(const Device* device, int list);
    void RemoveDevice(const digital::ControlSignal* signal, int list);

    // The first device whose key signal, or a used candidate, has the signal's kind and number.
    Device* FindDeviceBySignal(const digital::ControlSignal* signal, int list) const;
    // The first device of that type and subtype whose primary signal has the number.
    Device* FindDevice(std::int32_t type, std::int32_t subtype, std::int32_t number, int list) const;
    // The device (with a sensor) that serves a control source.
    Device* GetDevice(const control::ControlSource& source, int list) const;
    // The drive-level device of a fixed resource: captures 0-2, encoders 3-4, thermistor 7,
    // analog outputs 8-9, encoder output 10.
    Device* FindDeviceByType(int resource) const;
    // Keeps the source's device when the factory's device is of the same kind and sensor unit,
    // else replaces it by the factory's device. Returns the device now in the list.
    Device* GetOrReplaceDevice(int list, std::int32_t number, std::int32_t sourceType, const DeviceFactory& factory);
    void RemoveDevicesForSource(const control::ControlSource& source);
    // Appends the signals of every device (but those of the given device's type and subtype) that
    // conflict with the signal; true when none does.
    bool CollectConflicts(const Device* device, const digital::ControlSignal& signal,
                          std::vector<const digital::ControlSignal*>& conflicts) const;

private:
    DeviceList& List(int list);
    // Deletes the device bound to the key (nothing for a null key).
    void RemoveByKey(const digital::ControlSignal* key, int list);

    std::array<DeviceList, kListCount> lists_;
};

}  // namespace jov::motion::drive::model
