#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace jov::motion::host::FWDownload {

// A firmware version as a header writes it ("Firmware_Name 1.4.2.17"). The first number of
// the text is held in the last slot, so slot 3 is the most significant part.
struct FirmwareVersion {
    std::array<std::int32_t, 4> slots{};

    // The four numbers in one word: first number in bits 24-31, then 16, 8 and 0. Numbers
    // above 255 spill into the next part; that is the form drives and packages agree on.
    std::uint32_t Packed() const;

    bool operator==(const FirmwareVersion&) const = default;
};

// Reads a version text: the numbers begin after the first blank that is directly followed by a
// digit and are separated by "."; numbers after the fourth are checked and dropped. Answers
// false with the reason in `error` and leaves `version` unchanged when the text is no version.
bool ParseVersionText(std::string_view text, FirmwareVersion& version, std::string& error);

}  // namespace jov::motion::host::FWDownload
