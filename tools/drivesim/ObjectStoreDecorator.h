#pragma once

#include "drivesim/IObjectStore.h"

namespace jov::motion::drivesim {

// A store in front of another: it passes every access on unless it has a
// concern of its own with it (non-volatile memory, extra objects, and later
// scope data, the motor model, commanders, firmware download). Each concern
// is one decorator, so a drive is assembled as a chain ending in its
// dictionary.
class ObjectStoreDecorator : public IObjectStore {
public:
    explicit ObjectStoreDecorator(IObjectStore& next) : next_(next) {}

    bool Answering() const override { return next_.Answering(); }
    std::optional<int> StationAddress() const override { return next_.StationAddress(); }
    std::optional<std::uint32_t> StationIpAddress() const override { return next_.StationIpAddress(); }
    void ServedOn(std::uint32_t address) override { next_.ServedOn(address); }
    ObjectLookup Lookup(ObjectAddress address) const override { return next_.Lookup(address); }
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override
    {
        return next_.Read(address, value);
    }
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        return next_.Write(address, data);
    }

protected:
    IObjectStore& Next() const { return next_; }

private:
    IObjectStore& next_;
};

}  // namespace jov::motion::drivesim
