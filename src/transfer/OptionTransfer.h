#pragma once

#include "transfer/ClassTransfer.h"

#include <memory>
#include <vector>

namespace jov::motion::drive::model {
class Device;
class DeviceSet;
class DriveConfiguration;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer {

// A group whose device exists only while one of the drive's options is switched on (captures,
// analog outputs, the thermistor). The group names its option devices through a cursor and says
// how one device is read from and written to the cache; this base decides when a device of the
// drive model is created, replaced, removed, stored or cleared, and keeps both copies in step.
//
// The option devices live in the drive-level list of the model's device set, each found by its
// option number (DeviceSet::FindDeviceByType).
class OptionTransfer : public ClassTransfer {
public:
    // The option numbers of one option device of the group, normally one. The first names the
    // device; the device is wanted while any of them is active.
    using OptionCursor = std::vector<int>;
    // Where every walk over the group's options starts: before the first option.
    static constexpr int kBeforeFirstOption = 11;

    using ClassTransfer::ClassTransfer;

    // Reconciles the option devices of the copy with the cache. Returns whether the option
    // devices of the two copies now differ.
    bool FromCache(int model) override;
    // Stores the devices the working copy changed, clears the options it dropped, writes the
    // group's objects when anything changed and makes copy 0 follow. writeEachParameter is not
    // used: the group's objects go to the drive as a whole.
    bool ToCache(bool writeEachParameter, bool wait) override;
    // Copy 0's option devices into the working copy; leaves copy 0 selected.
    void Sync() override;

    // The group's part, supplied by each option group.
    // Replaces the cursor's content by the options of the group's next device; false after the
    // last one.
    virtual bool NextOption(OptionCursor& options) = 0;
    virtual void AfterSync() {}
    // A new device built from the cache for the option; null when the cache describes none.
    virtual std::unique_ptr<model::Device> LoadOptionDevice(const OptionCursor& options) = 0;
    // Writes the device's values to the cache; the device is never null.
    virtual bool StoreOptionDevice(model::Device& device, const OptionCursor& options) = 0;
    // Writes the values that mean the option has no device.
    virtual bool ClearOption(const OptionCursor& options) = 0;
    // Writes the values that mean no option of the group is active.
    virtual bool ClearAllOptions() { return true; }
    // Writes the group's objects to the drive.
    virtual bool WriteOptions(bool wait) = 0;

protected:
    // Whether any option of the cursor is active in the configuration; an empty cursor is not.
    static bool IsActive(const model::DriveConfiguration& configuration, const OptionCursor& options);
    // The option device the cursor names in the set; null when there is none.
    static model::Device* FindOptionDevice(const model::DeviceSet& devices, const OptionCursor& options);

private:
    // Makes the option devices of `to` equal those of `from`, device by device.
    void CopyOptionDevices(const model::DeviceSet& from, model::DeviceSet& to);
    bool OptionDevicesEqual(const model::DeviceSet& a, const model::DeviceSet& b);
};

}  // namespace jov::motion::drive::transfer
