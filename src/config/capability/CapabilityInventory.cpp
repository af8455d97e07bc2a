#include "config/capability/CapabilityInventory.h"

#include "config/capability/ICommandSourceModel.h"

#include <algorithm>

namespace jov::motion::drive::config {

CapabilityInventory::CapabilityInventory(std::uint64_t capabilityWord) : hasAnalogInput_((capabilityWord & 1u) != 0)
{
    for (int kind = 0; kind < kCountedKinds; ++kind) {
        const int count = static_cast<int>((capabilityWord >> (1 + 3 * kind)) & 7u);
        counts_[static_cast<std::size_t>(kind)] = count;
        if (serialProtocolCode_ == 0 && count != 0) {
            serialProtocolCode_ = ProtocolCodeOfKind(kind);
        }
    }

    if (hasAnalogInput_) {
        descriptors_.push_back(std::make_unique<CapabilityDescriptor>(kDeviceAnalogInput, 0));
    }
    descriptors_.push_back(std::make_unique<CapabilityDescriptor>(kDeviceNetworkInterface, 0));
    for (int kind = 0; kind < kCountedKinds; ++kind) {
        const int count = counts_[static_cast<std::size_t>(kind)];
        if (count == 1 || count == 3 || count == 4) {
            descriptors_.push_back(std::make_unique<CapabilityDescriptor>(kind, 1));
        }
        if (count == 2 || count == 3 || count == 4) {
            descriptors_.push_back(std::make_unique<CapabilityDescriptor>(kind, 2));
        }
    }
    std::stable_sort(descriptors_.begin(), descriptors_.end(),
                     [](const auto& a, const auto& b) { return a->GetChannel() < b->GetChannel(); });

    for (const auto& d : descriptors_) {
        const int kind = d->GetKind();
        if (kind != kDeviceAnalogInput && kind != kDeviceNetworkInterface) {
            feedbackDevices_.push_back(d.get());
        }
        allDevices_.push_back(d.get());
        if (kind != kDeviceHalls && kind != kDeviceAnalogInput) {
            withoutHallsAndAnalog_.push_back(d.get());
        }
    }
}

const CapabilityDescriptor* CapabilityInventory::FindDescriptor(int id) const
{
    for (const auto& d : descriptors_) {
        if (d->GetId() == id) {
            return d.get();
        }
    }
    return nullptr;
}

const CapabilityDescriptor* CapabilityInventory::FindForSource(const ICommandSourceModel& model, int slot) const
{
    const std::optional<CommandSourceId> source = model.GetCommandSource(slot);
    if (!source) {
        return nullptr;
    }
    const int type = source->sourceType;
    const int deviceIndex = source->index;
    const int feedbackClass = type == kSourceFeedbackInput ? model.GetFeedbackClass(slot) : kFeedbackClassNone;

    for (const auto& d : descriptors_) {
        const std::optional<CommandSourceId>& provided = d->GetCommandSource();
        bool matches = false;
        if (type == kSourceAnalogInput) {
            matches = d->GetKind() == kDeviceAnalogInput;
        } else if (type == kSourceHalls && d->GetKind() == kDeviceHalls) {
            matches = provided && provided->index == deviceIndex;
        } else if (provided && provided->sourceType == type) {
            matches = type != kSourceFeedbackInput ||
                      (provided->index == deviceIndex && d->GetFeedbackClass() == feedbackClass);
        }
        if (matches) {
            return d.get();
        }
    }
    return nullptr;
}

int CapabilityInventory::GetDeviceCount(int kind) const
{
    if (kind < 0 || kind >= kCountedKinds) {
        return -1;
    }
    return counts_[static_cast<std::size_t>(kind)];
}

}  // namespace jov::motion::drive::config
