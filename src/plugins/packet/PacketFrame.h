#pragma once

#include <cstdint>

// The layout of the drive packet frame, shared by the host's packet operators
// and by the simulated drive.
//
// Serial request header (10 bytes): start byte, node, control word (LE), object
// index (LE), sub-index, sequence number, CRC-16 of bytes 0-7 (high byte first).
// A write request carries its data and the data's CRC-16 behind the header; a
// read request is the header alone and names the length it expects back.
//
// A reply has the same size of header: byte 1 is the reply marker, the low
// four bits of byte 2 echo the request's sequence number, bytes 4 and 5 hold
// the drive's command and application error codes, bytes 8-9 the header CRC.
// A read reply carries the data and its CRC behind the header.
namespace jov::motion::fieldbus::packet_frame {

inline constexpr std::uint8_t kStartByte = 0xA5;
// Byte 1 of every reply: on a half-duplex line it tells the reply from the
// echo of the request, whose byte 1 is a node address.
inline constexpr std::uint8_t kReplyMarker = 0xFF;

inline constexpr int kSerialHeaderSize = 10;
inline constexpr int kPlainHeaderSize = 8;
inline constexpr int kCrcSize = 2;

inline constexpr int kNodeOffset = 1;
inline constexpr int kControlOffset = 2;
inline constexpr int kIndexOffset = 4;
inline constexpr int kSubIndexOffset = 6;
inline constexpr int kSequenceOffset = 7;
inline constexpr int kHeaderCrcOffset = 8;
// In a reply.
inline constexpr int kReplySequenceOffset = 2;
inline constexpr int kCommandErrorOffset = 4;
inline constexpr int kApplicationErrorOffset = 5;

inline constexpr std::uint16_t kDataFollowsFlag = 0x0001;
inline constexpr int kLengthShift = 2;
inline constexpr int kMaxLengthWords = 0x3FFF;  // 14 bits
inline constexpr int kSequenceModulus = 16;

// The longest payload the control word can describe: its length field counts
// whole 16-bit words, so one odd byte more fits.
inline constexpr int kMaxPayloadLength = 2 * kMaxLengthWords + 1;
// The longest frame of either direction; every buffer is this large.
inline constexpr int kMaxFrameLength = kSerialHeaderSize + kMaxPayloadLength + kCrcSize;

// The control word of a request for length data bytes (odd lengths round down).
constexpr std::uint16_t ControlWord(bool dataFollows, int length)
{
    return static_cast<std::uint16_t>((((length / 2) & kMaxLengthWords) << kLengthShift) |
                                      (dataFollows ? kDataFollowsFlag : 0));
}

// The data length in whole words that a control word names.
constexpr int LengthWords(std::uint16_t controlWord)
{
    return controlWord >> kLengthShift;
}

inline std::uint16_t GetU16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline void PutU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// CRC fields go high byte first, unlike every other field of the frame.
inline void PutCrc(std::uint8_t* at, std::uint16_t crc)
{
    at[0] = static_cast<std::uint8_t>(crc >> 8);
    at[1] = static_cast<std::uint8_t>(crc & 0xFF);
}

}  // namespace jov::motion::fieldbus::packet_frame
