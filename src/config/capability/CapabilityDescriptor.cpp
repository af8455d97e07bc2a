#include "config/capability/CapabilityDescriptor.h"

#include <atomic>
#include <string_view>

namespace jov::motion::drive::config {

namespace {

constexpr std::string_view kUnknown = "Unknown";

// Ids keep growing for the whole run; configuration versions may be built on several threads.
constinit std::atomic<int> nextDescriptorId{0};

std::string_view KindName(int kind)
{
    switch (kind) {
        case kDeviceHalls: return "Halls";
        case kDeviceIncremental: return "Incremental";
        case kDeviceBiSS: return "BiSS";
        case kDeviceEnDat22: return "EnDat 2.2";
        case kDeviceTamagawaNikon: return "Tamagawa/Nikon";
        case kDeviceSSI: return "SSI";
        case kDeviceAnalogInput: return "Analog Input";
        case kDeviceNetworkInterface: return "Network Interface";
        default: return kUnknown;
    }
}

std::string_view ChannelName(int channel)
{
    switch (channel) {
        case 1: return "FB1";
        case 2: return "FB2";
        default: return kUnknown;
    }
}

int FeedbackClassOfKind(int kind)
{
    if (kind == kDeviceIncremental) {
        return kFeedbackClassIncremental;
    }
    return kind >= kDeviceBiSS && kind <= kDeviceSSI ? kFeedbackClassSerial : kFeedbackClassNone;
}

std::optional<CommandSourceId> CommandSourceOf(int kind, int channel)
{
    switch (channel) {
        case 0:
            if (kind == kDeviceHalls || kind == kDeviceAnalogInput) {
                return CommandSourceId{kSourceNone, 0};
            }
            if (kind == kDeviceNetworkInterface) {
                return CommandSourceId{kSourceNetworkInterface, 0};
            }
            return std::nullopt;
        case 1: return CommandSourceId{kSourceFeedbackInput, 0};
        case 2: return CommandSourceId{kSourceFeedbackInput, 1};
        default: return std::nullopt;
    }
}

}  // namespace

int ProtocolCodeOfKind(int kind) noexcept
{
    switch (kind) {
        case kDeviceBiSS: return 1;
        case kDeviceEnDat22: return 2;
        case kDeviceTamagawaNikon: return 3;
        case kDeviceSSI: return 4;
        default: return 0;
    }
}

CapabilityDescriptor::CapabilityDescriptor(int kind, int channel)
    : id_(nextDescriptorId.fetch_add(1, std::memory_order_relaxed)), kind_(kind), channel_(channel),
      displayName_(channel != 0 ? std::string(ChannelName(channel)) + " - " + std::string(KindName(kind))
                                : std::string(KindName(kind))),
      commandSource_(CommandSourceOf(kind, channel)), feedbackClass_(FeedbackClassOfKind(kind)),
      protocolCode_(ProtocolCodeOfKind(kind))
{}

std::string CapabilityDescriptor::GetKindName() const
{
    return std::string(KindName(kind_));
}

std::string CapabilityDescriptor::GetChannelName() const
{
    return std::string(ChannelName(channel_));
}

}  // namespace jov::motion::drive::config
