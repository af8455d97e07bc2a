#pragma once

#include <cstdint>
#include <span>

namespace jov::motion::drive::config {
class ConfigParameter;
}

namespace jov::motion::drivesim {

// Whether the drive takes a written value of a parameter: the value the words
// hold must pass the parameter's own checks (its validator and, for fixed
// point, its format's range), as a value stored through the cache editor
// must. Answers 0 when it does, otherwise the drive's application error code:
// "Invalid Parameter" for a value outside a list of allowed values, "Verify
// Failed: Parameter out of range" for any other refusal. Texts, blocks and
// records take any bytes.
std::uint8_t CheckParameterWords(const drive::config::ConfigParameter& parameter, std::span<const std::uint16_t> words);

}  // namespace jov::motion::drivesim
