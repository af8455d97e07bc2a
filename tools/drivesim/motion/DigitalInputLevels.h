#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace jov::motion::drivesim {

// The levels someone puts on the drive's digital inputs (bit n: input n + 1 high), as a test sets
// them or as a control file gives them: the file holds one number, decimal or hexadecimal with
// "0x" ("0x05": inputs 1 and 3 high), and is read again whenever it changed. A file that holds no
// such number leaves the levels as they were and says why (Problem); until the file exists the
// levels stay as given.
// Thread-safe: the server's thread reads while a test sets.
class DigitalInputLevels {
public:
    explicit DigitalInputLevels(std::uint32_t levels = 0, std::filesystem::path file = {});

    void Set(std::uint32_t levels);
    // The levels now (from the file when it changed since the last look).
    std::uint32_t Levels();
    // What was wrong with the file when it was read last; none when it was fine.
    std::optional<std::string> Problem() const;

private:
    void ReadFile();

    mutable std::mutex lock_;
    std::uint32_t levels_;
    std::filesystem::path file_;
    std::optional<std::filesystem::file_time_type> readAt_;
    std::optional<std::string> problem_;
};

}  // namespace jov::motion::drivesim
