/*
 * Matches the devices that serve control sources with the sources the drive configuration uses, in
 * two model copies. FromCache and ToCache ask for each source's slot in each configuration: a slot
 * leads to loading or storing a device, kSourceNotUsed to removing it. Copying and comparing
 * ignore slots and go through the lists, so they follow whatever devices stand there. ToCache
 * works from copy 1 and then makes copy 0 follow; Sync goes the other way.
 */
#include "transfer/SourceTransfer.h"

#include "model/DriveModel.h"

#include <array>

namespace jov::motion::drive::transfer {

namespace {

// Drive level first: its devices (the feedbacks above all) are in place before the
// configurations' devices are matched.
constexpr std::array<int, 3> kConfigurationOrder{model::DeviceSet::kDriveLevel, model::DeviceSet::kConfiguration1,
                                                 model::DeviceSet::kConfiguration0};

}  // namespace

// An analog feedback device loaded for configuration 0 goes to the drive-level list 2; another
// device loaded for configuration 0 goes to list 0.
int SourceTransfer::ListFor(const model::Device& device, int configuration)
{
    return device.GetType() == model::DeviceType::AnalogFeedback ? model::DeviceSet::kDriveLevel : configuration;
}

bool SourceTransfer::FromCache(int model)
{
    SelectModel(model);
    model::DriveModel& selected = GetSelectedModel();
    const model::DriveConfiguration& drive = selected.GetControl().driveConfiguration;
    model::DeviceSet& devices = selected.GetElectrical().GetDeviceSet();

    for (const int configuration : kConfigurationOrder) {
        // Each configuration needs a fresh cursor: NextSource goes on from where the cursor
        // stands, and one that has reached the end would not start over.
        SourceCursor source;
        while (NextSource(source)) {
            model::Device* existing = devices.GetDevice(source, configuration);
            const int slot = drive.FindSource(source, configuration);
            if (slot == kSourceNotUsed) {
                if (existing != nullptr)
                    devices.TakeDevice(existing, configuration);
                continue;
            }
            std::unique_ptr<model::Device> loaded = LoadSourceDevice(source, slot, configuration);
            // The model stays as it is when the cache describes no device or one equal to the
            // device in place.
            if (loaded == nullptr || (existing != nullptr && existing->Equals(loaded.get())))
                continue;
            if (existing != nullptr)
                devices.TakeDevice(existing, configuration);
            // Worked out before the AddDevice call: the order in which arguments are evaluated is
            // not fixed, so `loaded` could already be moved from when ListFor reads it.
            const int list = ListFor(*loaded, configuration);
            devices.AddDevice(std::move(loaded), list);
        }
    }
    return !SourceDevicesEqual(GetModel(0).GetElectrical().GetDeviceSet(), GetModel(1).GetElectrical().GetDeviceSet());
}

bool SourceTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    model::DriveModel& working = GetModel(1);
    const model::DriveConfiguration& drive = working.GetControl().driveConfiguration;
    model::DeviceSet& workingDevices = working.GetElectrical().GetDeviceSet();

    bool ok = true;
    bool changed = false;
    for (const int configuration : kConfigurationOrder) {
        SourceCursor source;
        while (NextSource(source)) {
            const int slot = drive.FindSource(source, configuration);
            model::Device* device = workingDevices.GetDevice(source, configuration);
            if (slot == kSourceNotUsed) {
                if (device != nullptr) {
                    if (!changed) {
                        changed = true;
                        ok = ok && ClearSourceDevice(source, configuration);
                    }
                    workingDevices.TakeDevice(device, configuration);
                }
                ok = ok && StoreSourceAbsent(configuration);
                continue;
            }
            // A source in use counts as changed without a comparison with copy 0, unlike in the
            // option groups.
            changed = true;
            // A source in use without a device in the working copy has nothing to store.
            if (device != nullptr)
                ok = ok && StoreSourceDevice(*device, slot, source, configuration);
        }
    }
    // Skipped after a failed store or clear, so a partly updated cache is not written to the
    // drive.
    if (changed)
        ok = ok && WriteSources(wait);
    SelectModel(0);
    // workingDevices still refers to copy 1 although copy 0 is now selected. The copying also
    // happens after a failure, which shows in the result alone.
    CopySourceDevices(workingDevices, GetModel(0).GetElectrical().GetDeviceSet());
    return ok;
}

void SourceTransfer::Sync()
{
    // Remembered because copy 1 has to be selected while AfterSync runs; the caller's selection
    // comes back at the end.
    const int selected = GetSelectedModelIndex();
    SelectModel(1);
    CopySourceDevices(GetModel(0).GetElectrical().GetDeviceSet(), GetModel(1).GetElectrical().GetDeviceSet());
    AfterSync();
    SelectModel(selected);
}

void SourceTransfer::CopySourceDevices(const model::DeviceSet& from, model::DeviceSet& to)
{
    SourceCursor source;
    while (NextSource(source)) {
        for (int list = 0; list < model::DeviceSet::kListCount; ++list) {
            const model::Device* original = from.GetDevice(source, list);
            model::Device* target = to.GetDevice(source, list);
            // Comes before the equality test because it may put a new device in the target set and
            // repoint `target`; the test and the removal below then work on that device.
            PrepareCopy(to, original, target);
            if (original != nullptr && target != nullptr && target->Equals(original))
                continue;
            if (target != nullptr)
                to.TakeDevice(target, list);
            // The clone's list is chosen by its type again, so an analog feedback device lands in
            // the drive-level list here too.
            if (original != nullptr)
                to.AddDevice(original->Clone(), ListFor(*original, list));
        }
    }
}

bool SourceTransfer::SourceDevicesEqual(const model::DeviceSet& a, const model::DeviceSet& b)
{
    SourceCursor source;
    while (NextSource(source)) {
        for (int list = 0; list < model::DeviceSet::kListCount; ++list) {
            const model::Device* first = a.GetDevice(source, list);
            const model::Device* second = b.GetDevice(source, list);
            // A device on one side only is a difference, and Equals is called only when both
            // exist.
            if ((first == nullptr) != (second == nullptr) || (first != nullptr && !first->Equals(second)))
                return false;
        }
    }
    return true;
}

}  // namespace jov::motion::drive::transfer
