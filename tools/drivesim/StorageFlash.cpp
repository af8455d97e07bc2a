#include "drivesim/StorageFlash.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace jov::motion::drivesim {

namespace {

constexpr std::array<char, 8> kMagic{'D', 'S', 'I', 'M', 'F', 'L', 'S', 'H'};
constexpr std::uint32_t kFormat = 1;

[[noreturn]] void FlashFailure(const std::filesystem::path& file, const std::string& what)
{
    throw std::runtime_error(file.string() + ": " + what);
}

std::uint32_t FlashCrc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutFlashWord(std::string& bytes, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(word >> (8 * i) & 0xFF));
}

// Reads the file's words in order, refusing to read past its end.
class FlashReader {
public:
    FlashReader(const std::filesystem::path& file, const std::string& bytes) : file_(file), bytes_(bytes) {}

    std::uint32_t Word(const char* what)
    {
        Need(4, what);
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return word;
    }
    std::vector<std::uint8_t> Bytes(std::size_t count, const char* what)
    {
        Need(count, what);
        std::vector<std::uint8_t> bytes(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                        bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return bytes;
    }
    std::size_t At() const { return at_; }

private:
    void Need(std::size_t count, const char* what) const
    {
        if (bytes_.size() - at_ < count)
            FlashFailure(file_,
                         std::string("cut short in ") + what + ": the drive's storage files are not in it whole");
    }

    const std::filesystem::path& file_;
    const std::string& bytes_;
    std::size_t at_ = 0;
};

std::map<int, std::vector<std::uint8_t>> ReadFlash(const std::filesystem::path& file)
{
    std::ifstream input(file, std::ios::binary);
    if (!input)
        FlashFailure(file, std::string("cannot read: ") + std::strerror(errno));
    const std::string bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    if (input.bad())
        FlashFailure(file, "cannot read");
    return StorageFlash::Parse(bytes, file);
}

}  // namespace

std::map<int, std::vector<std::uint8_t>> StorageFlash::Parse(const std::string& bytes,
                                                             const std::filesystem::path& file)
{
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        FlashFailure(file, "is no storage file of the simulated drive (it does not begin with \"DSIMFLSH\")");
    if (bytes.size() < kMagic.size() + 12)
        FlashFailure(file, "cut short: the drive's storage files are not in it whole");
    const std::string body = bytes.substr(0, bytes.size() - 4);
    FlashReader crcReader(file, bytes);
    crcReader.Bytes(bytes.size() - 4, "the areas");
    if (crcReader.Word("the check sum") != FlashCrc32(body))
        FlashFailure(file,
                     "is damaged (its check sum does not match): the drive does not start from it, and the file is "
                     "left as it is");
    FlashReader reader(file, body);
    reader.Bytes(kMagic.size(), "the header");
    if (const std::uint32_t format = reader.Word("the header"); format != kFormat)
        FlashFailure(file, "has format " + std::to_string(format) + ", which this drive does not read");
    const std::uint32_t count = reader.Word("the header");
    std::map<int, std::vector<std::uint8_t>> areas;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto id = static_cast<int>(reader.Word("an area's header"));
        const std::uint32_t length = reader.Word("an area's header");
        areas[id] = reader.Bytes(length, "an area");
    }
    if (reader.At() != body.size())
        FlashFailure(file, "holds more than its areas");
    return areas;
}

std::string StorageFlash::Encode(const std::map<int, std::vector<std::uint8_t>>& areas)
{
    std::string bytes(kMagic.begin(), kMagic.end());
    PutFlashWord(bytes, kFormat);
    PutFlashWord(bytes, static_cast<std::uint32_t>(areas.size()));
    for (const auto& [id, area] : areas) {
        PutFlashWord(bytes, static_cast<std::uint32_t>(id));
        PutFlashWord(bytes, static_cast<std::uint32_t>(area.size()));
        bytes.append(area.begin(), area.end());
    }
    PutFlashWord(bytes, FlashCrc32(bytes));
    return bytes;
}

namespace {

void WriteFlash(const std::filesystem::path& file, const std::map<int, std::vector<std::uint8_t>>& areas)
{
    const std::string bytes = StorageFlash::Encode(areas);
    // Beside the file first, then moved over it: a failed write leaves the old file whole.
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream output(partial, std::ios::binary | std::ios::trunc);
        output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        output.flush();
        if (!output) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            FlashFailure(file, "cannot write");
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        FlashFailure(file, "cannot replace: " + error.message());
    }
}

}  // namespace

std::filesystem::path StorageFlash::BesideMemory(const std::filesystem::path& memoryFile)
{
    if (memoryFile.empty())
        return {};
    std::filesystem::path file = memoryFile;
    file += ".storage";
    return file;
}

StorageFlash::StorageFlash(std::filesystem::path file) : file_(std::move(file))
{
    std::error_code error;
    if (!file_.empty() && std::filesystem::exists(file_, error))
        areas_ = ReadFlash(file_);
}

std::optional<std::vector<std::uint8_t>> StorageFlash::Area(int id) const
{
    std::lock_guard lock(lock_);
    const auto area = areas_.find(id);
    if (area == areas_.end())
        return std::nullopt;
    return area->second;
}

bool StorageFlash::Keep(int id, std::vector<std::uint8_t> bytes, std::string* error)
{
    std::lock_guard lock(lock_);
    const auto present = areas_.find(id);
    if (present != areas_.end() && present->second == bytes)
        return true;
    std::map<int, std::vector<std::uint8_t>> areas = areas_;
    areas[id] = std::move(bytes);
    if (!file_.empty()) {
        try {
            WriteFlash(file_, areas);
        } catch (const std::runtime_error& failure) {
            if (error != nullptr)
                *error = failure.what();
            return false;
        }
    }
    areas_ = std::move(areas);
    return true;
}

}  // namespace jov::motion::drivesim
