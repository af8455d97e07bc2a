#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace jov::motion::drivesim {

// A value image file holds every word of a drive's value cache, and nothing
// else: word i at bytes 2i (low byte) and 2i + 1 (high byte), so the file is
// exactly twice as long as the cache has words. The objects follow one
// another in catalogue order with the word counts and parameter offsets that
// `cfgdump <protocol index> <target variants>` prints for the same drive.
// The simulated drive reads its starting values from one (--image) and keeps
// its non-volatile memory in one (--nvm).

// Throws std::runtime_error "<file>: ..." when the file cannot be read or
// does not hold exactly wordCount words.
std::vector<std::uint16_t> ReadValueImage(const std::filesystem::path& file, int wordCount);

// Writes the words into a new file beside the target and moves it over the
// target, so the old file stays whole when the write fails. Throws
// std::runtime_error "<file>: ..." on failure.
void WriteValueImage(const std::filesystem::path& file, std::span<const std::uint16_t> words);

}  // namespace jov::motion::drivesim
