#pragma once

#include <cstdint>

namespace jov::motion::fieldbus {

// Result classes of ICommInterface::ReadObject and WriteObject, as the program
// keeps them in each object request and names them in its logs.
namespace status_class {
inline constexpr std::int32_t Success = 0;
inline constexpr std::int32_t LineFailure = 1;
inline constexpr std::int32_t DataWrongSize = 2;
inline constexpr std::int32_t CrcCheckFailed = 3;
inline constexpr std::int32_t PacketSequenceInvalid = 4;
inline constexpr std::int32_t DriveNotReady = 5;
inline constexpr std::int32_t NoWriteAccess = 6;
inline constexpr std::int32_t UnknownObjectOrParameter = 7;
inline constexpr std::int32_t CannotWriteParameter = 8;
inline constexpr std::int32_t CannotReadParameter = 9;
inline constexpr std::int32_t DataInvalid = 10;
inline constexpr std::int32_t CommandError = 11;
inline constexpr std::int32_t ApplicationError = 12;
inline constexpr std::int32_t NoReply = 13;
// Number of defined classes; a class of this value or above has no name.
inline constexpr std::int32_t Count = 14;
}  // namespace status_class

// Results of ICommInterface::Open.
namespace open_result {
inline constexpr int Opened = 0;
// The drive did not answer, the port or transport could not be opened, or the
// EtherCAT master could not be started.
inline constexpr int NotReached = 1;
inline constexpr int NodeAddressNotSet = 2;
// A description of the wrong type, or the USB device could not be opened.
inline constexpr int WrongChannel = 3;
// The port is open for a channel that may not share it, or the EtherCAT master
// runs on another adapter.
inline constexpr int InUse = 4;
inline constexpr int ConfigureFailed = 5;
inline constexpr int PortNotRegistered = 6;
}  // namespace open_result

}  // namespace jov::motion::fieldbus
