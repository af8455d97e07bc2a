#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <optional>
#include <string>
#include <vector>

namespace jov::motion::drivesim {

// Writes the drive refuses, whatever they carry, as a drive refuses a value its check does not
// take (application error 5, "parameter out of range"), so that a host's refused-write paths can
// be tried: each an object index, or an index and a sub-index. The drive is left as it was.
class RefusedWrites : public ObjectStoreDecorator {
public:
    struct Target {
        std::uint16_t index = 0;
        std::optional<std::uint8_t> subIndex;  // none: every sub-index
    };

    RefusedWrites(IObjectStore& next, std::vector<Target> targets)
        : ObjectStoreDecorator(next), targets_(std::move(targets))
    {}

    // "0x2035" or "0x2035:8" (numbers as C writes them: 0x hexadecimal, else decimal); throws
    // std::invalid_argument naming what is wrong.
    static Target Parse(const std::string& text);

    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    std::vector<Target> targets_;
};

}  // namespace jov::motion::drivesim
