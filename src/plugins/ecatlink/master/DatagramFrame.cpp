#include "plugins/ecatlink/master/DatagramFrame.h"

#include <cstring>

namespace jov::motion::fieldbus::ecatlink {

namespace {

constexpr std::size_t kFirstDatagram = kEthernetHeaderSize + kEcatHeaderSize;
// Datagram header fields.
constexpr std::size_t kCommandField = 0;
constexpr std::size_t kIndexField = 1;
constexpr std::size_t kAddressField = 2;
constexpr std::size_t kLengthField = 6;
constexpr std::size_t kInterruptField = 8;

// The master sends as a locally administered unicast address; every slave
// passes the frame on and the last one sends it back.
constexpr std::uint8_t kBroadcastMac[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kMasterMac[6] = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01};

}  // namespace

DatagramFrame::DatagramFrame(std::uint8_t index) : index_(index)
{
    bytes_.resize(kFirstDatagram);
    std::memcpy(bytes_.data(), kBroadcastMac, 6);
    std::memcpy(bytes_.data() + 6, kMasterMac, 6);
    bytes_[12] = static_cast<std::uint8_t>(kEtherType >> 8);  // network byte order
    bytes_[13] = static_cast<std::uint8_t>(kEtherType & 0xFF);
}

DatagramFrame::Datagram DatagramFrame::Add(Command command, std::uint32_t address, const std::uint8_t* data,
                                           std::uint16_t length)
{
    if (lastHeader_ != 0) {
        std::uint8_t* previous = bytes_.data() + lastHeader_ + kLengthField;
        PutLe16(previous, static_cast<std::uint16_t>(GetLe16(previous) | kDatagramMoreFollows));
    }
    Datagram datagram{bytes_.size(), length};
    bytes_.resize(bytes_.size() + kDatagramHeaderSize + length + kWorkingCounterSize, 0);
    std::uint8_t* header = bytes_.data() + datagram.headerOffset;
    header[kCommandField] = static_cast<std::uint8_t>(command);
    header[kIndexField] = index_;
    PutLe32(header + kAddressField, address);
    PutLe16(header + kLengthField, static_cast<std::uint16_t>(length & kDatagramLengthMask));
    PutLe16(header + kInterruptField, 0);
    if (data != nullptr && length > 0)
        std::memcpy(bytes_.data() + datagram.DataOffset(), data, length);
    lastHeader_ = datagram.headerOffset;
    return datagram;
}

std::size_t DatagramFrame::SpaceLeft() const
{
    const std::size_t overhead = kDatagramHeaderSize + kWorkingCounterSize;
    return bytes_.size() + overhead >= kMaxFrameSize ? 0 : kMaxFrameSize - bytes_.size() - overhead;
}

const std::vector<std::uint8_t>& DatagramFrame::Bytes()
{
    const auto datagramBytes = static_cast<std::uint16_t>(bytes_.size() - kFirstDatagram);
    PutLe16(bytes_.data() + kEthernetHeaderSize, static_cast<std::uint16_t>(datagramBytes | kEcatTypeDatagrams));
    padded_ = bytes_;
    if (padded_.size() < kMinFrameSize)
        padded_.resize(kMinFrameSize, 0);
    return padded_;
}

bool DatagramFrame::Parse(const std::uint8_t* frame, std::size_t length, std::vector<Datagram>& datagrams)
{
    datagrams.clear();
    if (frame == nullptr || length < kFirstDatagram + kDatagramHeaderSize + kWorkingCounterSize)
        return false;
    if (frame[12] != (kEtherType >> 8) || frame[13] != (kEtherType & 0xFF))
        return false;
    const std::uint16_t ecatHeader = GetLe16(frame + kEthernetHeaderSize);
    if ((ecatHeader & 0xF000) != kEcatTypeDatagrams)
        return false;
    const std::size_t end = kFirstDatagram + (ecatHeader & kDatagramLengthMask);
    if (end > length)
        return false;

    std::size_t offset = kFirstDatagram;
    for (;;) {
        if (offset + kDatagramHeaderSize + kWorkingCounterSize > end)
            return false;
        const std::uint16_t lengthWord = GetLe16(frame + offset + kLengthField);
        Datagram datagram{offset, static_cast<std::uint16_t>(lengthWord & kDatagramLengthMask)};
        if (datagram.WorkingCounterOffset() + kWorkingCounterSize > end)
            return false;
        datagrams.push_back(datagram);
        if ((lengthWord & kDatagramMoreFollows) == 0)
            return true;
        offset = datagram.WorkingCounterOffset() + kWorkingCounterSize;
    }
}

Command DatagramFrame::CommandOf(const std::uint8_t* frame, const Datagram& datagram)
{
    return static_cast<Command>(frame[datagram.headerOffset + kCommandField]);
}

std::uint32_t DatagramFrame::AddressOf(const std::uint8_t* frame, const Datagram& datagram)
{
    return GetLe32(frame + datagram.headerOffset + kAddressField);
}

void DatagramFrame::SetAddress(std::uint8_t* frame, const Datagram& datagram, std::uint32_t address)
{
    PutLe32(frame + datagram.headerOffset + kAddressField, address);
}

std::uint16_t DatagramFrame::WorkingCounterOf(const std::uint8_t* frame, const Datagram& datagram)
{
    return GetLe16(frame + datagram.WorkingCounterOffset());
}

void DatagramFrame::SetWorkingCounter(std::uint8_t* frame, const Datagram& datagram, std::uint16_t counter)
{
    PutLe16(frame + datagram.WorkingCounterOffset(), counter);
}

}  // namespace jov::motion::fieldbus::ecatlink
