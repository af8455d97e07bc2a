#pragma once

#include "config/capability/CommandSourceId.h"

#include <optional>
#include <string>

namespace jov::motion::drive::config {

/// Device kinds a drive's capability word can report (there is no kind 6).
enum DeviceKind : int {
    kDeviceHalls = 0,
    kDeviceIncremental = 1,
    kDeviceBiSS = 2,
    kDeviceEnDat22 = 3,
    kDeviceTamagawaNikon = 4,
    kDeviceSSI = 5,
    kDeviceAnalogInput = 7,
    kDeviceNetworkInterface = 8,
};

/// Feedback classes of a device.
constexpr int kFeedbackClassNone = 0;
constexpr int kFeedbackClassIncremental = 1;
constexpr int kFeedbackClassSerial = 2;

/// One feedback or command device of a drive, on a feedback channel (1 or 2) or on none (0).
/// Every descriptor of a run gets its own id, so a device can be found again by id after the
/// drive's configuration version has been rebuilt.
class CapabilityDescriptor {
public:
    CapabilityDescriptor(int kind, int channel);

    CapabilityDescriptor(const CapabilityDescriptor&) = delete;
    CapabilityDescriptor& operator=(const CapabilityDescriptor&) = delete;

    int GetId() const noexcept { return id_; }
    int GetKind() const noexcept { return kind_; }
    int GetChannel() const noexcept { return channel_; }
    /// "FB1" + " - " + "BiSS" for a device on a channel, the kind's name alone without one.
    const std::string& GetDisplayName() const noexcept { return displayName_; }
    /// The command source this device provides, if any.
    const std::optional<CommandSourceId>& GetCommandSource() const noexcept { return commandSource_; }

    /// The kind's name ("EnDat 2.2"), or "Unknown".
    std::string GetKindName() const;
    /// The channel's name ("FB1", "FB2"), or "Unknown" (also for channel 0).
    std::string GetChannelName() const;
    /// 1 incremental, 2 serial, 0 otherwise.
    int GetFeedbackClass() const noexcept { return feedbackClass_; }
    /// The serial protocol: 1 BiSS, 2 EnDat 2.2, 3 Tamagawa/Nikon, 4 SSI; 0 otherwise.
    int GetProtocolCode() const noexcept { return protocolCode_; }

private:
    int id_;
    int kind_;
    int channel_;
    std::string displayName_;
    std::optional<CommandSourceId> commandSource_;
    int feedbackClass_;
    int protocolCode_;
};

/// The serial protocol code of a device kind, 0 for kinds without one.
int ProtocolCodeOfKind(int kind) noexcept;

}  // namespace jov::motion::drive::config
