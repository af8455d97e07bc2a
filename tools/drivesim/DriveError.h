#pragma once

#include <cstdint>

namespace jov::motion::drivesim {

// A drive's refusal as a reply header carries it: byte 4 holds a data-link
// error code (bits 0-3) or a command error code (bits 4-7), byte 5 an
// application error code.
struct DriveError {
    std::uint8_t commandByte = 0;
    std::uint8_t applicationByte = 0;

    bool IsError() const { return commandByte != 0 || applicationByte != 0; }
};

namespace data_link_error {
inline constexpr std::uint8_t HeaderFormat = 1;
inline constexpr std::uint8_t NoStartMarker = 2;
inline constexpr std::uint8_t HeaderCrc = 3;
inline constexpr std::uint8_t DataCrc = 4;
inline constexpr std::uint8_t HostSentMore = 7;
}  // namespace data_link_error

namespace command_error {
inline constexpr std::uint8_t IndexNotSupported = 2;
inline constexpr std::uint8_t SubIndexNotSupported = 3;
inline constexpr std::uint8_t DataSizeMismatch = 5;
inline constexpr std::uint8_t InvalidDataLength = 9;
}  // namespace command_error

namespace application_error {
inline constexpr std::uint8_t GenericVerificationFailure = 1;
inline constexpr std::uint8_t InvalidParameter = 4;
inline constexpr std::uint8_t ParameterOutOfRange = 5;
inline constexpr std::uint8_t WriteAccessError = 7;
inline constexpr std::uint8_t ReadAccessError = 8;
inline constexpr std::uint8_t NonVolatileMemoryFailure = 25;
}  // namespace application_error

constexpr DriveError DataLinkError(std::uint8_t code)
{
    return {static_cast<std::uint8_t>(code & 0x0F), 0};
}
constexpr DriveError CommandError(std::uint8_t code)
{
    return {static_cast<std::uint8_t>((code & 0x0F) << 4), 0};
}
constexpr DriveError ApplicationError(std::uint8_t code)
{
    return {0, code};
}

}  // namespace jov::motion::drivesim
