#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace jov::motion::host::DataAcquisition {

// What every class of the scope raises: a text and a code that callers branch on.
//   1 not supported (kind, format, mode, signal)      2 invalid argument or configuration
//   3 refused while collecting                         4 a second acquisition object
//   5 reading or writing the drive failed              102 a computed signal where a drive signal is needed
//   103 a data block of the wrong size                 104 the file-transfer system is not ready
//   106 an internal lock was not obtained in time
class DataAcquisitionException : public std::exception {
public:
    DataAcquisitionException(std::string message, std::int32_t code) : message_(std::move(message)), code(code) {}
    DataAcquisitionException(const char* message, std::int32_t code) : message_(message), code(code) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;

public:
    std::int32_t code;
};

}  // namespace jov::motion::host::DataAcquisition
