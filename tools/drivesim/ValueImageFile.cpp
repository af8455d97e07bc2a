/*
 * Converts between a vector of 16-bit words and a raw file with the low byte of each word first.
 * Reading takes the whole file into memory and checks its length before decoding a word. Writing
 * encodes all words in memory, puts them into a partial file beside the target and renames that
 * over the target as the last step.
 */
#include "drivesim/ValueImageFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace jov::motion::drivesim {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what)
{
    throw std::runtime_error(file.string() + ": " + what);
}

}  // namespace

std::vector<std::uint16_t> ReadValueImage(const std::filesystem::path& file, int wordCount)
{
    std::ifstream input(file, std::ios::binary);
    if (!input)
        Fail(file, std::string("cannot read: ") + std::strerror(errno));
    const std::vector<char> bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    if (input.bad())
        Fail(file, "cannot read");
    // The length is the only check made on the content: for 3 words a file of 6 bytes passes, 5 or
    // 7 are refused.
    if (bytes.size() != 2 * static_cast<std::size_t>(wordCount))
        Fail(file, "holds " + std::to_string(bytes.size()) + " bytes where this drive's value cache has " +
                       std::to_string(wordCount) + " words (" + std::to_string(2 * wordCount) +
                       " bytes): an image of another protocol version or interface?");
    std::vector<std::uint16_t> words(static_cast<std::size_t>(wordCount));
    // Bytes 0x34, 0x12 give 0x1234. Going through uint8_t keeps a char of 0x80 or above from being
    // sign-extended over the high byte.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                              static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return words;
}

void WriteValueImage(const std::filesystem::path& file, std::span<const std::uint16_t> words)
{
    std::string bytes;
    bytes.reserve(2 * words.size());
    for (const std::uint16_t word : words) {
        bytes.push_back(static_cast<char>(word & 0xFF));
        bytes.push_back(static_cast<char>(word >> 8));
    }
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        // The enclosing block closes the stream before the partial file is renamed.
        std::ofstream output(partial, std::ios::binary | std::ios::trunc);
        if (!output)
            Fail(file, std::string("cannot write: ") + std::strerror(errno));
        output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing here makes a full disk show in the stream's state, where the next test sees it;
        // the destructor would drop the error.
        output.flush();
        if (!output) {
            std::error_code ignored;
            // The error_code overload does not throw, so a failed removal cannot replace the write
            // error being reported.
            std::filesystem::remove(partial, ignored);
            Fail(file, "cannot write the whole image");
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        Fail(file, "cannot replace: " + error.message());
    }
}

}  // namespace jov::motion::drivesim
