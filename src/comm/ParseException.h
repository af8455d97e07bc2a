#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace jov::motion::host::Messages {

// The failure of the message layer: a text and a code chosen by whoever raises
// it (0 for every failure of a message's own checks).
class ParseException : public std::logic_error {
public:
    explicit ParseException(const std::string& text, std::int32_t code = 0) : std::logic_error(text), code_(code) {}

    std::int32_t GetCode() const { return code_; }

private:
    std::int32_t code_;
};

}  // namespace jov::motion::host::Messages
