#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace jov::motion::host::AutoTune {

// A refusal or failure of a tuning procedure: a text for the user and a code
// (2 a value outside its limits, 3 a state conflict, 5 a failed drive
// exchange, 8 and 100 data not collected, 102 an analysis failure).
class AutoTuneException : public std::exception {
public:
    AutoTuneException(std::string message, std::int32_t code) : message_(std::move(message)), code_(code) {}

    const char* what() const noexcept override { return message_.c_str(); }
    std::int32_t GetCode() const noexcept { return code_; }

private:
    std::string message_;
    std::int32_t code_;
};

// A closed-loop step that recorded no data.
inline constexpr std::int32_t kNoStepRecorded = 8;
// The drive reached a watched limit or reported a bridge-disabling fault while a record ran.
inline constexpr std::int32_t kLimitOrFault = 103;

}  // namespace jov::motion::host::AutoTune
