#pragma once

#include "model/control/ControlSource.h"
#include "transfer/ClassTransfer.h"

#include <memory>

namespace jov::motion::drive::model {
class Device;
class DeviceSet;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer {

// A group whose devices serve control sources of the drive (feedbacks, analog inputs, Hall
// sensors, PWM, step-and-direction, following inputs). The group names its sources through a
// cursor and says how the device of one source is read from and written to the cache; this base
// decides, configuration by configuration, when a device of the drive model is created, replaced,
// removed, stored or cleared, and keeps both copies in step.
//
// The model's device set has a list per command configuration (0 and 1) and one for the drive
// level (2). A source's device sits in the list of the configuration that uses it, except that
// analog feedback devices always sit in the drive-level list. Configurations are walked in the
// order 2, 1, 0.
class SourceTransfer : public ClassTransfer {
public:
    using SourceCursor = model::control::ControlSource;
    // FindSource's answer for a source that a configuration does not use.
    static constexpr int kSourceNotUsed = 12;

    using ClassTransfer::ClassTransfer;

    // Reconciles the source devices of the copy with the cache. Returns whether the source
    // devices of the two copies now differ.
    bool FromCache(int model) override;
    // Stores the device of every source in use, clears those that lost theirs, writes the
    // group's objects when anything was stored or cleared, and makes copy 0 follow (copy 0 is
    // selected afterwards). The first failing store ends the stores. writeEachParameter is not
    // used: the group's objects go to the drive as a whole.
    bool ToCache(bool writeEachParameter, bool wait) override;
    // Copy 0's source devices into the working copy; the selected copy stays as it was.
    void Sync() override;

    // The group's part, supplied by each source group. NextSource must depend on the cursor alone
    // (and on the drive's version), since the base walks the sources several times per call.
    // Sets the cursor to the group's next source (the first after the default source); false
    // after the last one.
    virtual bool NextSource(SourceCursor& source) = 0;
    virtual void AfterSync() {}
    // A new device built from the cache for the source used at `slot` of `configuration`; null
    // when the cache describes none.
    virtual std::unique_ptr<model::Device> LoadSourceDevice(const SourceCursor& source, int slot,
                                                            int configuration) = 0;
    // Writes the device's values to the cache.
    virtual bool StoreSourceDevice(model::Device& device, int slot, const SourceCursor& source, int configuration) = 0;
    // Writes the values of a source that no longer has a device.
    virtual bool ClearSourceDevice(const SourceCursor& source, int configuration) = 0;
    // Writes what the group needs when the source is not used in the configuration.
    virtual bool StoreSourceAbsent(int /*configuration*/) { return true; }
    // Writes the group's objects to the drive.
    virtual bool WriteSources(bool wait) = 0;
    // Called for each source and list before a device is copied from one copy into the other;
    // may replace the target device in `target` itself and then points `to` at the new one.
    virtual bool PrepareCopy(model::DeviceSet& /*target*/, const model::Device* /*from*/, model::Device*& /*to*/)
    {
        return true;
    }

protected:
    // The list that holds a source's device of the configuration: the drive-level list for
    // analog feedback devices.
    static int ListFor(const model::Device& device, int configuration);

private:
    // Makes the source devices of `to` equal those of `from`, source by source and list by list.
    void CopySourceDevices(const model::DeviceSet& from, model::DeviceSet& to);
    bool SourceDevicesEqual(const model::DeviceSet& a, const model::DeviceSet& b);
};

}  // namespace jov::motion::drive::transfer
