#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace jov::motion::drivesim {

// A number someone outside the drive puts on one of its inputs (the levels on its digital inputs,
// the resistance of the motor's thermistor), as a test sets it or as a control file gives it: the
// file holds one number, decimal or hexadecimal with "0x", and is read again whenever it changed.
// A file that holds no such number leaves the value as it was and says why (Problem); until the
// file exists the value stays as given.
// Thread-safe: the server's thread reads while a test sets.
class ControlledNumber {
public:
    // `what` names what the file should hold, for the problem's text.
    ControlledNumber(std::uint32_t value, std::filesystem::path file, std::string what);

    void Set(std::uint32_t value);
    // The value now (from the file when it changed since the last look).
    std::uint32_t Value();
    // What was wrong with the file when it was read last; none when it was fine.
    std::optional<std::string> Problem() const;

private:
    void ReadFile();

    mutable std::mutex lock_;
    std::uint32_t value_;
    std::filesystem::path file_;
    std::string what_;
    std::optional<std::filesystem::file_time_type> readAt_;
    std::optional<std::string> problem_;
};

}  // namespace jov::motion::drivesim
