#pragma once

#include <cstdint>
#include <string_view>

namespace jov::motion::host::comm {

// Texts of the codes an EtherCAT slave reports, as the communication log
// shows them. Each answers an empty text for a code it does not know.

// Whether code has the form of an SDO abort code: its top byte is one of the
// error classes (0x05 protocol, 0x06 access, 0x08 other). Status classes and
// other small codes are not.
bool IsSdoAbortCode(std::uint32_t code);
// The meaning of an SDO abort code (CANopen, with the codes CoE adds).
std::string_view SdoAbortText(std::uint32_t code);
// The meaning of an AL status code: why a slave refused a state change.
std::string_view AlStatusCodeText(std::uint16_t code);
// The meaning of a mailbox error code: why a slave refused a mailbox.
std::string_view MailboxErrorText(std::uint16_t code);

}  // namespace jov::motion::host::comm
