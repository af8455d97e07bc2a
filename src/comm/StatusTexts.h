#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace jov::motion::host::comm {

// Names of the status classes that a channel object returns for a request
// (jov::motion::fieldbus::status_class); a class of 14 or more has none.
inline constexpr std::array<std::string_view, 14> SdoStatusTexts = {
    "Success",
    "Line failure",
    "Data wrong size",
    "CRC check failed",
    "Packet sequence invalid",
    "Drive not ready",
    "No write access",
    "Unknown object or parameter",
    "Cannot write parameter",
    "Cannot read parameter",
    "Data invalid",
    "Command Error",
    "Application Error",
    "No reply",
};

// The programmatic names of the same classes, as exceptions and traces carry them.
inline constexpr std::array<std::string_view, 14> SdoStatusNames = {
    "SDO_OK",
    "SDO_FAIL",
    "SDO_WRONG_SIZE",
    "SDO_CRC_ERROR",
    "SDO_SEQUENCE_FAULT",
    "SDO_DRIVE_ERROR",
    "SDO_NO_WRITE_ACCESS",
    "SDO_INVALID_PARAM",
    "SDO_READONLY_PARAM",
    "SDO_WRITEONLY_PARAM",
    "SDO_INVALID_DATA",
    "SDO_COMMAND_ERROR",
    "SDO_APPLICATION_ERROR",
    "SDO_NO_REPLY",
};

// The name of a status class; "SDO status <n>" for a class without one.
std::string SdoStatusName(std::int32_t statusClass);

// The network states whose change can fail, by the index the EtherCAT plug-in reports.
inline constexpr std::array<std::string_view, 5> NetworkStateTexts = {"Safe", "Run", "Configure", "Reboot", "Reset"};

// Data-link error codes: bits 0..3 of the detail word of a Command Error. The
// texts stay as users have always seen them, run-together words included.
inline constexpr std::array<std::string_view, 11> DataLinkErrorTexts = {
    "Success",
    "Data was received but the format of the header did not match the expected JOV Open format",
    "Message Frame ErrorNo valid start of header marker found",
    "Message header CRC error",
    "Message data CRC error",
    "The communication channel doesn\u2019t have access to the command",
    "There is not enough memory to store the accompanying data.",
    "Host sent more than expected",
    "Host sent unexpected data. The target is busy with executing a command",
    "The target timed out while expecting additional data-packets from the host",
    "",
};

// Command error codes: bits 4..7 of the detail word of a Command Error whose
// data-link code is 0.
inline constexpr std::array<std::string_view, 13> CommandErrorTexts = {
    "Success",
    "Command Fail",
    "Command Index not supported",
    "Sub-Index not supported",
    "Command processor busy",
    "Sub-Index Data size mismatch",
    "Invalid Write",
    "Axis not supported",
    "Command buffer not available",
    "Invalid data length",
    "Command Processor busy",
    "Invalid Offset length",
    "Command failed to complete",
};

// Parameter-verification and process error codes: the detail word of an
// Application Error.
inline constexpr std::array<std::string_view, 28> ApplicationErrorTexts = {
    "Success",
    "Generic Verification failure",
    "Verify failed: Non-negative parameter",
    "Verify Failed: Positive Parameter",
    "Invalid Parameter",
    "Verify Failed: Parameter out of range",
    "Verify Failed: Parameters out of order",
    "Write Access Error",
    "Read Access Error",
    "Parameter not supported",
    "Invalid Element",
    "Data Wrong size",
    "Buffer too small",
    "Invalid Mapping",
    "Transaction Incomplete",
    "Internal Process Busy",
    "Invalid type",
    "Invalid Command",
    "Not ready",
    "Write failure",
    "Read failure",
    "File not found",
    "Invalid Configuration",
    "Invalid Drive State",
    "Parameter must not be zero",
    "Non volatile memory access failure",
    "File data invalid, CRC error",
    "Data mismatch",
};

// The text that explains the detail word of a failed request of status class
// statusClass: for a Command Error the data-link or command error, for an
// Application Error the verification error; empty for every other class.
std::string DescribeStatusDetail(std::int32_t statusClass, std::int32_t detail);

}  // namespace jov::motion::host::comm
