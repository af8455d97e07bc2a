/*
 * Keeps a group's option devices in line with the active options, the value cache and the other
 * model copy. Each walk starts a cursor at kBeforeFirstOption, lets NextOption move it on, and
 * finds a device by the cursor's first option. FromCache fills the chosen copy, ToCache stores
 * what copy 1 holds differently from copy 0, and Sync overwrites copy 1 from copy 0. Copy 0 is the
 * baseline for what needs storing, so ToCache brings it level only after its writes.
 */
#include "transfer/OptionTransfer.h"

#include "model/DriveModel.h"

#include <algorithm>

namespace jov::motion::drive::transfer {

namespace {

constexpr int kDriveLevel = model::DeviceSet::kDriveLevel;

model::DeviceSet& Devices(model::DriveModel& model)
{
    return model.GetElectrical().GetDeviceSet();
}

}  // namespace

bool OptionTransfer::IsActive(const model::DriveConfiguration& configuration, const OptionCursor& options)
{
    return std::any_of(options.begin(), options.end(),
                       [&](int option) { return configuration.IsOptionActive(option); });
}

// With a cursor of {3, 4} the device is looked up under 3 even when only 4 is active, whereas
// IsActive accepts either number.
model::Device* OptionTransfer::FindOptionDevice(const model::DeviceSet& devices, const OptionCursor& options)
{
    return options.empty() ? nullptr : devices.FindDeviceByType(options.front());
}

bool OptionTransfer::FromCache(int model)
{
    SelectModel(model);
    model::DriveModel& selected = GetSelectedModel();
    const model::DriveConfiguration& configuration = selected.GetControl().driveConfiguration;
    model::DeviceSet& devices = Devices(selected);

    OptionCursor options{kBeforeFirstOption};
    while (NextOption(options)) {
        model::Device* existing = FindOptionDevice(devices, options);
        if (!IsActive(configuration, options)) {
            if (existing != nullptr)
                devices.TakeDevice(existing, kDriveLevel);
            continue;
        }
        // When the cache describes no device, an existing one stays; a device goes without a
        // replacement only when its option is inactive.
        std::unique_ptr<model::Device> loaded = LoadOptionDevice(options);
        if (loaded == nullptr)
            continue;
        if (existing == nullptr) {
            // A device without a signal could never be found again: it is not kept.
            if (loaded->GetKeySignal() != nullptr)
                devices.AddDevice(std::move(loaded), kDriveLevel);
            continue;
        }
        if (existing->Equals(loaded.get()))
            continue;
        // The old device leaves before the new one enters, so the list does not hold two devices
        // for one option.
        devices.TakeDevice(existing, kDriveLevel);
        devices.AddDevice(std::move(loaded), kDriveLevel);
    }
    return !OptionDevicesEqual(Devices(GetModel(0)), Devices(GetModel(1)));
}

bool OptionTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    model::DriveModel& working = GetModel(1);
    const model::DriveConfiguration& configuration = working.GetControl().driveConfiguration;
    model::DeviceSet& workingDevices = Devices(working);
    model::DeviceSet& referenceDevices = Devices(GetModel(0));

    bool ok = true;
    bool changed = false;
    bool anyActive = false;
    OptionCursor options{kBeforeFirstOption};
    while (NextOption(options)) {
        model::Device* device1 = FindOptionDevice(workingDevices, options);
        if (!IsActive(configuration, options)) {
            if (device1 != nullptr) {
                changed = true;
                if (!anyActive)
                    ClearOption(options);
                workingDevices.TakeDevice(device1, kDriveLevel);
            }
            continue;
        }
        anyActive = true;
        // A device that copy 0 lacks counts as new and is stored. One equal to its counterpart is
        // skipped and does not by itself cause a WriteOptions.
        const model::Device* device0 = FindOptionDevice(referenceDevices, options);
        if (device1 == nullptr || (device0 != nullptr && device0->Equals(device1)))
            continue;
        changed = true;
        // The store stands left of the &&, so it runs even after an earlier one failed, and the
        // failure still reaches the result.
        ok = StoreOptionDevice(*device1, options) && ok;
    }
    if (!anyActive)
        ok = ClearAllOptions() && ok;
    if (changed)
        ok = WriteOptions(wait) && ok;
    // Copy 0 follows even when a write failed: the caller learns of the failure from the result,
    // not from a difference left between the copies.
    CopyOptionDevices(workingDevices, referenceDevices);
    return ok;
}

void OptionTransfer::Sync()
{
    SelectModel(0);
    CopyOptionDevices(Devices(GetModel(0)), Devices(GetModel(1)));
    // The hook runs last, when the option devices of both copies already agree.
    AfterSync();
}

void OptionTransfer::CopyOptionDevices(const model::DeviceSet& from, model::DeviceSet& to)
{
    OptionCursor options{kBeforeFirstOption};
    while (NextOption(options)) {
        const model::Device* source = FindOptionDevice(from, options);
        model::Device* target = FindOptionDevice(to, options);
        if (source != nullptr && target != nullptr && target->Equals(source))
            continue;
        if (target != nullptr)
            to.TakeDevice(target, kDriveLevel);
        // A clone, since each copy owns its devices; the source stays in its own set.
        if (source != nullptr)
            to.AddDevice(source->Clone(), kDriveLevel);
    }
}

bool OptionTransfer::OptionDevicesEqual(const model::DeviceSet& a, const model::DeviceSet& b)
{
    OptionCursor options{kBeforeFirstOption};
    while (NextOption(options)) {
        const model::Device* first = FindOptionDevice(a, options);
        const model::Device* second = FindOptionDevice(b, options);
        // Missing on both sides counts as equal, missing on one side as different; the null tests
        // keep Equals from being called through a null pointer.
        if ((first == nullptr) != (second == nullptr) || (first != nullptr && !first->Equals(second)))
            return false;
    }
    return true;
}

}  // namespace jov::motion::drive::transfer
