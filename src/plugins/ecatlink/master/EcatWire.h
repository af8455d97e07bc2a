#pragma once

// What an EtherCAT master and slave agree on by standard: the frame and
// datagram layout, the commands, the slave controller's registers, the AL
// states and the mailbox and CoE codes. Every multi-byte field on the wire is
// little-endian.

#include <cstddef>
#include <cstdint>

namespace jov::motion::fieldbus::ecatlink {

// Ethernet framing of EtherCAT.
inline constexpr std::uint16_t kEtherType = 0x88A4;
inline constexpr std::size_t kEthernetHeaderSize = 14;
inline constexpr std::size_t kEcatHeaderSize = 2;
inline constexpr std::size_t kDatagramHeaderSize = 10;
inline constexpr std::size_t kWorkingCounterSize = 2;
// Ethernet frames are at least 60 bytes (without the check sequence) and at most 1514.
inline constexpr std::size_t kMinFrameSize = 60;
inline constexpr std::size_t kMaxFrameSize = 1514;
// Data one datagram can carry when it is alone in a frame.
inline constexpr std::size_t kMaxDatagramData =
    kMaxFrameSize - kEthernetHeaderSize - kEcatHeaderSize - kDatagramHeaderSize - kWorkingCounterSize;
// EtherCAT header: bits 0..10 length of the datagrams, bits 12..15 type (1 = datagrams).
inline constexpr std::uint16_t kEcatTypeDatagrams = 0x1000;
// Datagram length word: bits 0..10 data length, bit 15 "another datagram follows".
inline constexpr std::uint16_t kDatagramLengthMask = 0x07FF;
inline constexpr std::uint16_t kDatagramMoreFollows = 0x8000;

// Datagram commands.
enum class Command : std::uint8_t {
    NOP = 0,
    APRD = 1,  // auto-increment physical read
    APWR = 2,
    APRW = 3,
    FPRD = 4,  // configured-address physical read
    FPWR = 5,
    FPRW = 6,
    BRD = 7,  // broadcast read
    BWR = 8,
    BRW = 9,
    LRD = 10,  // logical read
    LWR = 11,
    LRW = 12,
    ARMW = 13,
    FRMW = 14,  // configured-address read, then write by every following slave
};

// A physical datagram address: slave position or station address, and register offset.
constexpr std::uint32_t PhysicalAddress(std::uint16_t slave, std::uint16_t offset)
{
    return static_cast<std::uint32_t>(slave) | (static_cast<std::uint32_t>(offset) << 16);
}

// Slave controller registers.
namespace reg {
inline constexpr std::uint16_t Type = 0x0000;
inline constexpr std::uint16_t Features = 0x0008;  // bit 2: distributed clocks
inline constexpr std::uint16_t StationAddress = 0x0010;
inline constexpr std::uint16_t StationAlias = 0x0012;
inline constexpr std::uint16_t AlControl = 0x0120;
inline constexpr std::uint16_t AlStatus = 0x0130;
inline constexpr std::uint16_t AlStatusCode = 0x0134;
inline constexpr std::uint16_t EepromConfig = 0x0500;
inline constexpr std::uint16_t EepromControl = 0x0502;
inline constexpr std::uint16_t EepromAddress = 0x0504;
inline constexpr std::uint16_t EepromData = 0x0508;
inline constexpr std::uint16_t Fmmu0 = 0x0600;
inline constexpr std::uint16_t SyncManager0 = 0x0800;
inline constexpr std::uint16_t DcReceiveTimes = 0x0900;  // ports 0..3, 32 bits each; a write latches them
inline constexpr std::uint16_t DcSystemTime = 0x0910;
inline constexpr std::uint16_t DcReceiveTimeUnit = 0x0918;
inline constexpr std::uint16_t DcSystemTimeOffset = 0x0920;
inline constexpr std::uint16_t DcSystemTimeDelay = 0x0928;
}  // namespace reg

inline constexpr std::uint16_t kFeatureDistributedClocks = 0x0004;
inline constexpr std::size_t kFmmuSize = 16;
inline constexpr std::size_t kFmmuCount = 16;
inline constexpr std::size_t kSyncManagerSize = 8;
inline constexpr std::size_t kSyncManagerCount = 16;

// Offsets inside one FMMU entry.
namespace fmmu {
inline constexpr std::size_t LogicalStart = 0;  // 32 bits
inline constexpr std::size_t Length = 4;        // 16 bits
inline constexpr std::size_t LogicalStartBit = 6;
inline constexpr std::size_t LogicalStopBit = 7;
inline constexpr std::size_t PhysicalStart = 8;  // 16 bits
inline constexpr std::size_t PhysicalStartBit = 10;
inline constexpr std::size_t Type = 11;  // bit 0 read, bit 1 write
inline constexpr std::size_t Activate = 12;
inline constexpr std::uint8_t TypeRead = 0x01;
inline constexpr std::uint8_t TypeWrite = 0x02;
}  // namespace fmmu

// Offsets inside one sync manager entry.
namespace syncm {
inline constexpr std::size_t PhysicalStart = 0;  // 16 bits
inline constexpr std::size_t Length = 2;         // 16 bits
inline constexpr std::size_t Control = 4;
inline constexpr std::size_t Status = 5;    // bit 3: mailbox full
inline constexpr std::size_t Activate = 6;  // bit 0: enabled
inline constexpr std::size_t PdiControl = 7;
inline constexpr std::uint8_t StatusMailboxFull = 0x08;
// Control bytes of the mailbox sync managers: mailbox mode, write (0) or read (1) by the master.
inline constexpr std::uint8_t ControlMailboxWrite = 0x26;
inline constexpr std::uint8_t ControlMailboxRead = 0x22;
// Default control bytes of the process-data sync managers: buffered mode.
inline constexpr std::uint8_t ControlOutputs = 0x64;
inline constexpr std::uint8_t ControlInputs = 0x20;
}  // namespace syncm

// EEPROM (slave information interface) access.
namespace eeprom {
inline constexpr std::uint16_t CommandRead = 0x0100;
inline constexpr std::uint16_t StatusBusy = 0x8000;
inline constexpr std::uint16_t StatusErrors = 0x6000;  // command and acknowledge errors
inline constexpr std::uint16_t StatusRead8Bytes = 0x0040;
}  // namespace eeprom

// Word addresses of the slave information.
namespace sii {
inline constexpr std::uint16_t VendorId = 0x0008;
inline constexpr std::uint16_t ProductCode = 0x000A;
inline constexpr std::uint16_t RevisionNumber = 0x000C;
inline constexpr std::uint16_t SerialNumber = 0x000E;
inline constexpr std::uint16_t MailboxOutStart = 0x0018;  // written by the master (sync manager 0)
inline constexpr std::uint16_t MailboxOutSize = 0x0019;
inline constexpr std::uint16_t MailboxInStart = 0x001A;  // read by the master (sync manager 1)
inline constexpr std::uint16_t MailboxInSize = 0x001B;
inline constexpr std::uint16_t MailboxProtocols = 0x001C;
// The EEPROM's size in KBit, less 1.
inline constexpr std::uint16_t EepromSize = 0x003E;
inline constexpr std::uint16_t FirstCategory = 0x0040;
inline constexpr std::uint16_t CategorySyncManagers = 41;
inline constexpr std::uint16_t CategoryEnd = 0xFFFF;
inline constexpr std::uint16_t ProtocolCoe = 0x0004;
}  // namespace sii

// AL states (low nibble of AL control and AL status).
namespace al_state {
inline constexpr std::uint16_t None = 0x00;
inline constexpr std::uint16_t Init = 0x01;
inline constexpr std::uint16_t PreOp = 0x02;
inline constexpr std::uint16_t Boot = 0x03;
inline constexpr std::uint16_t SafeOp = 0x04;
inline constexpr std::uint16_t Operational = 0x08;
inline constexpr std::uint16_t Mask = 0x0F;
// AL status: the slave refused a change; AL control: the master acknowledges it.
inline constexpr std::uint16_t Error = 0x10;
inline constexpr std::uint16_t Acknowledge = 0x10;
}  // namespace al_state

// Mailbox header (6 bytes): length of what follows, address, channel and
// priority, type (bits 0..3) and counter (bits 4..6).
namespace mbx {
inline constexpr std::size_t HeaderSize = 6;
inline constexpr std::uint8_t TypeError = 0x00;
inline constexpr std::uint8_t TypeCoe = 0x03;
inline constexpr std::uint8_t TypeMask = 0x0F;
inline constexpr std::uint8_t CounterShift = 4;
inline constexpr std::uint8_t CounterMask = 0x07;
}  // namespace mbx

// CoE header (2 bytes after the mailbox header): bits 12..15 the service.
namespace coe {
inline constexpr std::size_t HeaderSize = 2;
inline constexpr std::uint16_t ServiceEmergency = 1;
inline constexpr std::uint16_t ServiceSdoRequest = 2;
inline constexpr std::uint16_t ServiceSdoResponse = 3;
inline constexpr int ServiceShift = 12;
// SDO command byte followed by index (2), sub-index (1) and 4 data bytes.
inline constexpr std::size_t SdoHeaderSize = 8;
// Bytes of a mailbox around the data of an initiate request: mailbox, CoE and SDO headers.
inline constexpr std::size_t InitiateOverhead = mbx::HeaderSize + HeaderSize + SdoHeaderSize;
// Bytes of a mailbox around the data of a segment: mailbox and CoE headers, command byte.
inline constexpr std::size_t SegmentOverhead = mbx::HeaderSize + HeaderSize + 1;
// A segment carries at least 7 data bytes; shorter data is padded and counted in the command.
inline constexpr std::size_t MinSegmentData = 7;

// Command specifiers (bits 5..7 of the command byte) and flags.
inline constexpr std::uint8_t SpecifierMask = 0xE0;
inline constexpr std::uint8_t DownloadSegmentRequest = 0x00;
inline constexpr std::uint8_t DownloadInitiateRequest = 0x20;
inline constexpr std::uint8_t UploadInitiateRequest = 0x40;
inline constexpr std::uint8_t UploadSegmentRequest = 0x60;
inline constexpr std::uint8_t AbortTransfer = 0x80;
inline constexpr std::uint8_t UploadSegmentResponse = 0x00;
inline constexpr std::uint8_t DownloadSegmentResponse = 0x20;
inline constexpr std::uint8_t UploadInitiateResponse = 0x40;
inline constexpr std::uint8_t DownloadInitiateResponse = 0x60;
inline constexpr std::uint8_t FlagSizeIndicated = 0x01;
inline constexpr std::uint8_t FlagExpedited = 0x02;
inline constexpr std::uint8_t FlagToggle = 0x10;
inline constexpr std::uint8_t FlagLastSegment = 0x01;
// Unused bytes: bits 2..3 of an expedited initiate, bits 1..3 of a segment.
inline constexpr int ExpeditedUnusedShift = 2;
inline constexpr int SegmentUnusedShift = 1;
}  // namespace coe

// SDO abort codes (CiA 301) this code raises or checks.
namespace abort_code {
inline constexpr std::uint32_t ToggleBitNotAlternated = 0x05030000;
inline constexpr std::uint32_t SdoProtocolTimedOut = 0x05040000;
inline constexpr std::uint32_t CommandSpecifierUnknown = 0x05040001;
inline constexpr std::uint32_t OutOfMemory = 0x05040005;
inline constexpr std::uint32_t ReadOfWriteOnly = 0x06010001;
inline constexpr std::uint32_t WriteOfReadOnly = 0x06010002;
inline constexpr std::uint32_t ObjectDoesNotExist = 0x06020000;
inline constexpr std::uint32_t LengthDoesNotMatch = 0x06070010;
inline constexpr std::uint32_t LengthTooHigh = 0x06070012;
inline constexpr std::uint32_t LengthTooLow = 0x06070013;
inline constexpr std::uint32_t SubIndexDoesNotExist = 0x06090011;
inline constexpr std::uint32_t ValueRangeExceeded = 0x06090030;
inline constexpr std::uint32_t GeneralError = 0x08000000;
inline constexpr std::uint32_t NotStoredByApplication = 0x08000020;
inline constexpr std::uint32_t NotStoredInDeviceState = 0x08000022;
}  // namespace abort_code

// Objects a master reads to size the process data (CiA 301 / ETG.1000.6).
namespace pdo {
inline constexpr std::uint16_t OutputAssignment = 0x1C12;  // sync manager 2
inline constexpr std::uint16_t InputAssignment = 0x1C13;   // sync manager 3
}  // namespace pdo

// Little-endian field access.
inline std::uint16_t GetLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t GetLe64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(GetLe32(p)) | (static_cast<std::uint64_t>(GetLe32(p + 4)) << 32);
}
inline void PutLe16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t value)
{
    PutLe16(p, static_cast<std::uint16_t>(value));
    PutLe16(p + 2, static_cast<std::uint16_t>(value >> 16));
}
inline void PutLe64(std::uint8_t* p, std::uint64_t value)
{
    PutLe32(p, static_cast<std::uint32_t>(value));
    PutLe32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace jov::motion::fieldbus::ecatlink
