#pragma once

#include "config/capability/CapabilityDescriptor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::drive::config {

class ICommandSourceModel;

/// The feedback and command devices a drive reports in its 64-bit capability word:
///   bit 0       the drive has an analog-input device
///   bits 1+3k.. the 3-bit count of device kind k (0 Halls to 5 SSI): 1 on the first feedback
///               channel, 2 on the second, 3 or 4 on both, 5 to 7 give no device.
/// Every drive also has its network interface. Descriptors are ordered by channel.
class CapabilityInventory {
public:
    using DescriptorList = std::vector<const CapabilityDescriptor*>;

    explicit CapabilityInventory(std::uint64_t capabilityWord);

    CapabilityInventory(const CapabilityInventory&) = delete;
    CapabilityInventory& operator=(const CapabilityInventory&) = delete;

    /// The descriptor with that id among this drive's descriptors, or null.
    const CapabilityDescriptor* FindDescriptor(int id) const;
    /// The first descriptor that provides the command source in `slot` of the drive model, or null.
    const CapabilityDescriptor* FindForSource(const ICommandSourceModel& model, int slot) const;

    /// The 3-bit count of kind 0 to 5; -1 for any other kind.
    int GetDeviceCount(int kind) const;
    bool HasAnalogInput() const noexcept { return hasAnalogInput_; }
    /// The protocol code of the first serial kind present (1 BiSS, 2 EnDat 2.2, 3 Tamagawa/Nikon,
    /// 4 SSI), 0 when there is none.
    int GetSerialProtocolCode() const noexcept { return serialProtocolCode_; }

    /// Every descriptor but the analog input and the network interface.
    const DescriptorList& GetFeedbackDevices() const noexcept { return feedbackDevices_; }
    const DescriptorList& GetAllDevices() const noexcept { return allDevices_; }
    const DescriptorList& GetDevicesWithoutHallsAndAnalogInput() const noexcept { return withoutHallsAndAnalog_; }

private:
    static constexpr int kCountedKinds = 6;

    bool hasAnalogInput_;
    int serialProtocolCode_ = 0;
    std::array<int, kCountedKinds> counts_{};
    std::vector<std::unique_ptr<CapabilityDescriptor>> descriptors_;
    DescriptorList feedbackDevices_;
    DescriptorList allDevices_;
    DescriptorList withoutHallsAndAnalog_;
};

}  // namespace jov::motion::drive::config
