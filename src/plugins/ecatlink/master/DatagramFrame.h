#pragma once

#include "plugins/ecatlink/master/EcatWire.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jov::motion::fieldbus::ecatlink {

// One EtherCAT frame: Ethernet header, EtherCAT header and a chain of
// datagrams, each with its header, data and working counter. The master builds
// frames with Add; the master (reading a reply) and a simulated slave
// (processing a frame in place) walk them with Parse.
class DatagramFrame {
public:
    // One datagram inside the frame's bytes.
    struct Datagram {
        std::size_t headerOffset = 0;
        std::uint16_t length = 0;

        std::size_t DataOffset() const { return headerOffset + kDatagramHeaderSize; }
        std::size_t WorkingCounterOffset() const { return DataOffset() + length; }
    };

    // An empty frame whose datagrams carry index (the master matches replies by it).
    explicit DatagramFrame(std::uint8_t index);

    // Appends a datagram and returns it; data may be null (zeros are sent).
    // The caller keeps the frame within kMaxFrameSize.
    Datagram Add(Command command, std::uint32_t address, const std::uint8_t* data, std::uint16_t length);
    // Bytes that Add may still place in the frame as the data of one more datagram.
    std::size_t SpaceLeft() const;

    // The frame as sent: padded to the Ethernet minimum.
    const std::vector<std::uint8_t>& Bytes();
    std::uint8_t Index() const { return index_; }

    // The datagrams of a received frame; false when it is no well-formed EtherCAT frame.
    static bool Parse(const std::uint8_t* frame, std::size_t length, std::vector<Datagram>& datagrams);
    // The index of a received frame's first datagram; call after a successful Parse.
    static std::uint8_t IndexOf(const std::uint8_t* frame) { return frame[kEthernetHeaderSize + kEcatHeaderSize + 1]; }

    // Field access of one datagram in a frame's bytes.
    static Command CommandOf(const std::uint8_t* frame, const Datagram& datagram);
    static std::uint32_t AddressOf(const std::uint8_t* frame, const Datagram& datagram);
    static void SetAddress(std::uint8_t* frame, const Datagram& datagram, std::uint32_t address);
    static std::uint16_t WorkingCounterOf(const std::uint8_t* frame, const Datagram& datagram);
    static void SetWorkingCounter(std::uint8_t* frame, const Datagram& datagram, std::uint16_t counter);

private:
    std::uint8_t index_;
    std::vector<std::uint8_t> bytes_;
    std::size_t lastHeader_ = 0;
    std::vector<std::uint8_t> padded_;
};

}  // namespace jov::motion::fieldbus::ecatlink
