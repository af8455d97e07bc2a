#pragma once

#include <exception>
#include <string>

namespace jov::motion::host::AutoComm {

// The failure of the commutation procedures: a text and a code (2 invalid data,
// 3 wrong state, 5 drive or transfer failure, 8 time-out, 100 and up
// acquisition and set-up failures). Declared here because the commander
// messages raise it below the procedures' layer.
class AutoCommException : public std::exception {
public:
    AutoCommException(std::string text, int code) : text_(std::move(text)), code_(code) {}

    const char* what() const noexcept override { return text_.c_str(); }
    int GetCode() const { return code_; }

private:
    std::string text_;
    int code_;
};

}  // namespace jov::motion::host::AutoComm
