#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace jov::motion::drivesim {

// The flash in which the drive keeps its storage files (the configuration file with the user or
// private record, the shared-data file) and its motion-script area, apart from the non-volatile
// memory of its parameters. With a file the areas outlive the simulated drive: every area written
// is kept in the file at once, and a drive started with the file starts with what it holds.
//
// The file holds "DSIMFLSH", a format word (1) and the number of areas (32 bits each), then each
// area as its id and its length (32 bits each) and its bytes, then a CRC-32 of everything before
// it; numbers little-endian.
class StorageFlash {
public:
    // Area ids: the storage files by the file type that reads them, the motion-script area by its
    // block window's index, the fault log by its entry object's index.
    static constexpr int kConfigurationFile = 3;
    static constexpr int kSharedDataFile = 5;
    static constexpr int kMotionScriptArea = 0x20DE;
    // The fault log, by the index of the object that shows its entries.
    static constexpr int kFaultLogArea = 0x209C;

    // Where a drive whose non-volatile memory lives in `memoryFile` keeps its flash:
    // "<memoryFile>.storage"; empty for an empty path.
    static std::filesystem::path BesideMemory(const std::filesystem::path& memoryFile);

    // Empty: the areas live as long as the object. A file that exists is read at once: throws
    // std::runtime_error "<file>: ..." when it cannot be read or is no flash file (damaged,
    // cut short), and leaves it as it is.
    explicit StorageFlash(std::filesystem::path file = {});

    // The areas a flash file's bytes hold; throws std::runtime_error "<file>: ..." for bytes that
    // are no flash file. Encode gives the bytes of a file that holds the areas.
    static std::map<int, std::vector<std::uint8_t>> Parse(const std::string& bytes, const std::filesystem::path& file);
    static std::string Encode(const std::map<int, std::vector<std::uint8_t>>& areas);

    std::optional<std::vector<std::uint8_t>> Area(int id) const;
    // Keeps the area, in the file too; false, with the area and the file as they were and the
    // reason in `error`, when the file cannot be written.
    bool Keep(int id, std::vector<std::uint8_t> bytes, std::string* error = nullptr);
    const std::filesystem::path& File() const { return file_; }

private:
    mutable std::mutex lock_;
    std::filesystem::path file_;
    std::map<int, std::vector<std::uint8_t>> areas_;
};

}  // namespace jov::motion::drivesim
