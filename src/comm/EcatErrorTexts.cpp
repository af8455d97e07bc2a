#include "comm/EcatErrorTexts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace jov::motion::host::comm {

namespace {

template <typename Code, std::size_t N>
std::string_view Find(const std::array<std::pair<Code, std::string_view>, N>& table, Code code)
{
    const auto entry = std::find_if(table.begin(), table.end(), [code](const auto& e) { return e.first == code; });
    return entry != table.end() ? entry->second : std::string_view();
}

constexpr std::array<std::pair<std::uint32_t, std::string_view>, 34> kSdoAbortTexts = {{
    {0x05030000, "Toggle bit not alternated"},
    {0x05040000, "SDO protocol timed out"},
    {0x05040001, "Client/server command specifier not valid or unknown"},
    {0x05040002, "Invalid block size"},
    {0x05040003, "Invalid sequence number"},
    {0x05040004, "CRC error"},
    {0x05040005, "Out of memory"},
    {0x06010000, "Unsupported access to an object"},
    {0x06010001, "Attempt to read a write only object"},
    {0x06010002, "Attempt to write a read only object"},
    {0x06010003, "Subindex cannot be written, SI0 must be 0 for write access"},
    {0x06010004, "SDO Complete access not supported for objects of variable length"},
    {0x06010005, "Object length exceeds mailbox size"},
    {0x06020000, "Object does not exist in the object dictionary"},
    {0x06040041, "Object cannot be mapped to the PDO"},
    {0x06040042, "The number and length of the objects to be mapped would exceed the PDO length"},
    {0x06040043, "General parameter incompatibility reason"},
    {0x06040047, "General internal incompatibility in the device"},
    {0x06060000, "Access failed due to a hardware error"},
    {0x06070010, "Data type does not match, length of service parameter does not match"},
    {0x06070012, "Data type does not match, length of service parameter too high"},
    {0x06070013, "Data type does not match, length of service parameter too low"},
    {0x06090011, "Sub-index does not exist"},
    {0x06090030, "Invalid value for parameter (download only)"},
    {0x06090031, "Value of parameter written too high (download only)"},
    {0x06090032, "Value of parameter written too low (download only)"},
    {0x06090036, "Maximum value is less than minimum value"},
    {0x060A0023, "Resource not available: SDO connection"},
    {0x08000000, "General error"},
    {0x08000020, "Data cannot be transferred or stored to the application"},
    {0x08000021, "Data cannot be transferred or stored to the application because of local control"},
    {0x08000022, "Data cannot be transferred or stored to the application because of the present device state"},
    {0x08000023, "Object dictionary dynamic generation fails or no object dictionary is present"},
    {0x08000024, "No data available"},
}};

constexpr std::array<std::pair<std::uint16_t, std::string_view>, 42> kAlStatusCodeTexts = {{
    {0x0000, "No error"},
    {0x0001, "Unspecified error"},
    {0x0002, "No memory"},
    {0x0011, "Invalid requested state change"},
    {0x0012, "Unknown requested state"},
    {0x0013, "Bootstrap not supported"},
    {0x0014, "No valid firmware"},
    {0x0015, "Invalid mailbox configuration (BOOT)"},
    {0x0016, "Invalid mailbox configuration (PREOP)"},
    {0x0017, "Invalid sync manager configuration"},
    {0x0018, "No valid inputs available"},
    {0x0019, "No valid outputs"},
    {0x001A, "Synchronization error"},
    {0x001B, "Sync manager watchdog"},
    {0x001C, "Invalid sync manager types"},
    {0x001D, "Invalid output configuration"},
    {0x001E, "Invalid input configuration"},
    {0x001F, "Invalid watchdog configuration"},
    {0x0020, "Slave needs cold start"},
    {0x0021, "Slave needs INIT"},
    {0x0022, "Slave needs PREOP"},
    {0x0023, "Slave needs SAFEOP"},
    {0x0024, "Invalid input mapping"},
    {0x0025, "Invalid output mapping"},
    {0x0026, "Inconsistent settings"},
    {0x0027, "Freerun not supported"},
    {0x0028, "Synchronization not supported"},
    {0x0029, "Freerun needs 3 buffer mode"},
    {0x002A, "Background watchdog"},
    {0x002B, "No valid inputs and outputs"},
    {0x002C, "Fatal sync error"},
    {0x002D, "No sync error"},
    {0x0030, "Invalid DC SYNC configuration"},
    {0x0031, "Invalid DC latch configuration"},
    {0x0032, "PLL error"},
    {0x0033, "DC sync IO error"},
    {0x0034, "DC sync timeout error"},
    {0x0035, "DC invalid sync cycle time"},
    {0x0036, "DC sync0 cycle time"},
    {0x0037, "DC sync1 cycle time"},
    {0x0050, "EEPROM no access"},
    {0x0051, "EEPROM error"},
}};

constexpr std::array<std::pair<std::uint16_t, std::string_view>, 9> kMailboxErrorTexts = {{
    {0x0001, "Syntax of the mailbox header is wrong"},
    {0x0002, "The mailbox protocol is not supported"},
    {0x0003, "The channel field contains a wrong value"},
    {0x0004, "The service of the mailbox protocol is not supported"},
    {0x0005, "The header of the mailbox protocol is wrong"},
    {0x0006, "The mailbox data is too short"},
    {0x0007, "The mailbox protocol cannot be processed for lack of resources"},
    {0x0008, "The length of the data is inconsistent"},
    {0x0009, "The mailbox service is already in use"},
}};

}  // namespace

bool IsSdoAbortCode(std::uint32_t code)
{
    const std::uint32_t errorClass = code >> 24;
    return errorClass == 0x05 || errorClass == 0x06 || errorClass == 0x08;
}

std::string_view SdoAbortText(std::uint32_t code)
{
    return Find(kSdoAbortTexts, code);
}

std::string_view AlStatusCodeText(std::uint16_t code)
{
    return Find(kAlStatusCodeTexts, code);
}

std::string_view MailboxErrorText(std::uint16_t code)
{
    return Find(kMailboxErrorTexts, code);
}

}  // namespace jov::motion::host::comm
