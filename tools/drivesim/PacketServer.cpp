/*
 * Answers one request frame at a time under a single lock. Handle passes it to HandleFrame, which
 * checks start byte, length, header CRC and node before it trusts any other header field, and then
 * goes to HandleRead or HandleWrite by the data-follows flag. Both look the object up before they
 * touch the store, and every error reply goes through Refuse, which counts and logs it. The last
 * applied write is remembered with its reply, so a frame sent again is acknowledged without a
 * second write.
 */
#include "drivesim/PacketServer.h"

#include "drivesim/SimulatorLog.h"
#include "plugins/packet/Crc16.h"
#include "plugins/packet/PacketFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace jov::motion::drivesim {

using namespace fieldbus::packet_frame;
using fieldbus::Crc16Xmodem;

namespace {

// A request sets only the data-follows flag and the length; bit 1 is always 0.
constexpr std::uint16_t kReservedControlBit = 0x0002;

DriveError ErrorFor(const StoreResult& result)
{
    switch (result.status) {
        case StoreStatus::Done: return {};
        case StoreStatus::UnknownIndex: return CommandError(command_error::IndexNotSupported);
        case StoreStatus::UnknownSubIndex: return CommandError(command_error::SubIndexNotSupported);
        case StoreStatus::WrongSize: return CommandError(command_error::DataSizeMismatch);
        case StoreStatus::NotReadable: return ApplicationError(application_error::ReadAccessError);
        case StoreStatus::NotWritable: return ApplicationError(application_error::WriteAccessError);
        case StoreStatus::Refused: break;
    }
    // Only a plain refusal gets here. The store's own code goes to the host if it gave one; a code
    // of 0 is replaced, so that the refusal still names an error.
    return ApplicationError(result.applicationError != 0 ? result.applicationError
                                                         : application_error::GenericVerificationFailure);
}

const char* Reason(StoreStatus status)
{
    switch (status) {
        case StoreStatus::Done: return "done";
        case StoreStatus::UnknownIndex: return "unknown index";
        case StoreStatus::UnknownSubIndex: return "unknown sub-index";
        case StoreStatus::WrongSize: return "wrong size";
        case StoreStatus::NotReadable: return "object is write-only";
        case StoreStatus::NotWritable: return "object is read-only";
        case StoreStatus::Refused: break;
    }
    return "refused by the store";
}

// The refusal a look-up already decides, if any.
std::optional<StoreResult> CheckLookup(const ObjectLookup& lookup)
{
    // The index is checked first, so that a missing info then means an unknown sub-index. With no
    // refusal returned, the caller may dereference lookup.info.
    if (!lookup.indexKnown)
        return StoreResult{StoreStatus::UnknownIndex};
    if (!lookup.info)
        return StoreResult{StoreStatus::UnknownSubIndex};
    return std::nullopt;
}

std::string ErrorText(DriveError error)
{
    char text[64];
    std::snprintf(text, sizeof text, "(command byte 0x%02x, application byte %u)", error.commandByte,
                  static_cast<unsigned>(error.applicationByte));
    return text;
}

}  // namespace

// data must not point into frame: the assign below overwrites that memory before data is copied.
// HandleRead keeps to this by holding the value and the spent frame in separate buffers.
std::vector<std::uint8_t> BuildReplyFrame(int sequence, DriveError error, std::span<const std::uint8_t> data,
                                          bool withData, std::vector<std::uint8_t> frame)
{
    // At most one allocation for the whole frame, written in place.
    frame.assign(static_cast<std::size_t>(kSerialHeaderSize) +
                     (withData ? data.size() + static_cast<std::size_t>(kCrcSize) : 0),
                 0);
    frame[0] = kStartByte;
    frame[kNodeOffset] = kReplyMarker;
    frame[kReplySequenceOffset] = static_cast<std::uint8_t>(sequence & 0x0F);
    frame[kCommandErrorOffset] = error.commandByte;
    frame[kApplicationErrorOffset] = error.applicationByte;
    frame[kSequenceOffset] = static_cast<std::uint8_t>(sequence & 0x0F);
    // Covers all bytes in front of it, so the header fields must be set before this.
    PutCrc(frame.data() + kHeaderCrcOffset, Crc16Xmodem(frame.data(), kHeaderCrcOffset));
    if (withData) {
        if (!data.empty())
            std::memcpy(frame.data() + kSerialHeaderSize, data.data(), data.size());
        // Computed over the data alone, not the header. A read of no bytes still carries this CRC,
        // while an acknowledgement or refusal ends with the header.
        PutCrc(frame.data() + frame.size() - kCrcSize, Crc16Xmodem(data.data(), data.size()));
    }
    return frame;
}

PacketServer::PacketServer(IObjectStore& store, SimulatorLog& log) : store_(store), log_(log)
{}

void PacketServer::SetNodeAddress(int node)
{
    std::lock_guard lock(lock_);
    node_ = node;
}

void PacketServer::SetSerialLine(bool serial)
{
    std::lock_guard lock(lock_);
    serialLine_ = serial;
}

ServerCounters PacketServer::Counters() const
{
    std::lock_guard lock(lock_);
    return counters_;
}

// The control word counts whole words, so an odd size loses its last byte there. For lengthWords
// 2, an object of 5 bytes gives 5; an object of any other size, or an unknown one, gives 4.
int PacketServer::WriteDataLength(ObjectAddress address, int lengthWords) const
{
    const ObjectLookup lookup = store_.Lookup(address);
    if (lookup.info && lookup.info->size == 2 * lengthWords + 1)
        return lookup.info->size;
    return 2 * lengthWords;
}

// Expects lock_ to be held, as it is on the way from Handle, because it changes counters_. The
// reply carries no data and no delay.
ServerReply PacketServer::Refuse(int sequence, DriveError error, const std::string& what)
{
    ++counters_.refused;
    log_.Write("refused " + what + " " + ErrorText(error));
    return {BuildReplyFrame(sequence, error, {}, false), {}};
}

ServerReply PacketServer::Refuse(int sequence, const StoreResult& result, const std::string& what)
{
    // The other overload does the counting and logging, so a refusal is counted once. The time the
    // store was busy is added afterwards, since a refused access may take time too.
    ServerReply reply = Refuse(sequence, ErrorFor(result), what + ": " + Reason(result.status));
    reply.delay = result.busyFor;
    return reply;
}

void PacketServer::SetFrameObserver(FrameObserver observer)
{
    std::lock_guard lock(lock_);
    frameObserver_ = std::move(observer);
}

std::optional<ServerReply> PacketServer::Handle(std::span<const std::uint8_t> request, std::vector<std::uint8_t> spent)
{
    std::lock_guard lock(lock_);
    // Keeps the larger of the two buffers, so a small acknowledgement given back does not displace
    // one that has grown to hold a long read.
    if (spent.capacity() > spentFrame_.capacity())
        spentFrame_ = std::move(spent);
    std::optional<ServerReply> reply = HandleFrame(request);
    // Runs with lock_ held: an observer that calls Handle, Counters or a setter of this server
    // would lock the mutex a second time on the same thread.
    if (frameObserver_)
        frameObserver_(request.size(), reply ? reply->frame.size() : 0);
    return reply;
}

std::optional<ServerReply> PacketServer::HandleFrame(std::span<const std::uint8_t> request)
{
    // Counts every call, including those that end without a reply.
    ++counters_.requests;
    if (request.empty() || !store_.Answering())
        return std::nullopt;  // nothing, or a drive that is restarting
    // Taken before any check so that refusals can echo it too; a frame too short to hold it is
    // answered with 0.
    const int sequence =
        request.size() > static_cast<std::size_t>(kSequenceOffset) ? request[kSequenceOffset] & 0x0F : 0;
    if (request[0] != kStartByte)
        return Refuse(sequence, DataLinkError(data_link_error::NoStartMarker), "frame without start byte");
    if (request.size() < static_cast<std::size_t>(kSerialHeaderSize))
        return Refuse(sequence, DataLinkError(data_link_error::HeaderFormat), "frame shorter than a header");
    // Runs over the header together with its own CRC: with this CRC the result is 0 exactly when
    // the two agree. Index, control word and node are read only after this.
    if (Crc16Xmodem(request.data(), kSerialHeaderSize) != 0)
        return Refuse(sequence, DataLinkError(data_link_error::HeaderCrc), "frame with a damaged header");
    // The drive's own station address counts only on a serial line and only if the store has one;
    // otherwise the configured node applies.
    const int node = serialLine_ ? store_.StationAddress().value_or(node_) : node_;
    if (node != 0 && request[kNodeOffset] != node) {
        ++counters_.ignored;
        log_.Detail("ignored a frame for node " + std::to_string(request[kNodeOffset]));
        return std::nullopt;
    }
    const std::uint16_t control = GetU16(request.data() + kControlOffset);
    const ObjectAddress address{GetU16(request.data() + kIndexOffset), request[kSubIndexOffset]};
    if ((control & kReservedControlBit) != 0)
        return Refuse(sequence, DataLinkError(data_link_error::HeaderFormat),
                      "frame with an unknown control word for " + FormatAddress(address));
    // Neither this branch nor the refusals above clear the remembered write, so a damaged frame in
    // between does not turn a retry into a second write.
    if ((control & kDataFollowsFlag) != 0)
        return HandleWrite(sequence, address, LengthWords(control), request);
    // Any other request ends the chance that a write is sent again.
    lastAppliedWrite_.clear();
    return HandleRead(sequence, address, LengthWords(control), request.size());
}

std::optional<ServerReply> PacketServer::HandleRead(int sequence, ObjectAddress address, int lengthWords,
                                                    std::size_t frameSize)
{
    // Built only when a line is written: most requests log nothing.
    const auto what = [&] { return "read of " + FormatAddress(address); };
    // A read request is a bare header; anything longer is refused, not cut.
    if (frameSize != static_cast<std::size_t>(kSerialHeaderSize))
        return Refuse(sequence, DataLinkError(data_link_error::HostSentMore), what() + ": data behind a read request");
    const ObjectLookup lookup = store_.Lookup(address);
    if (const auto refusal = CheckLookup(lookup))
        return Refuse(sequence, *refusal, what());
    if (lookup.info->access == ObjectAccess::WriteOnly)
        return Refuse(sequence, StoreResult{StoreStatus::NotReadable}, what());
    // Compares whole words, so an object of 5 bytes is read with a length of 2, and the reply
    // still carries all 5.
    if (lookup.info->size / 2 != lengthWords)
        return Refuse(sequence, StoreResult{StoreStatus::WrongSize},
                      what() + " asking " + std::to_string(2 * lengthWords) + " bytes of " +
                          std::to_string(lookup.info->size));
    // The server's own buffer, empty as a fresh one: a read allocates nothing once it has grown.
    std::vector<std::uint8_t>& value = readValue_;
    value.clear();
    const StoreResult result = store_.Read(address, value);
    if (result.status != StoreStatus::Done)
        return Refuse(sequence, result, what());
    // The host expects exactly the object's size.
    value.resize(static_cast<std::size_t>(lookup.info->size), 0);
    ++counters_.reads;
    if (log_.IsVerbose())
        log_.Detail(what() + " (" + std::to_string(value.size()) + " bytes)");
    return ServerReply{BuildReplyFrame(sequence, {}, value, true, std::move(spentFrame_)), result.busyFor};
}

std::optional<ServerReply> PacketServer::HandleWrite(int sequence, ObjectAddress address, int lengthWords,
                                                     std::span<const std::uint8_t> request)
{
    // Built only when a line is written: most requests log nothing.
    const auto what = [&] { return "write of " + FormatAddress(address); };
    // Without this the subtraction below would wrap for a frame that ends inside the data CRC.
    if (request.size() < static_cast<std::size_t>(kSerialHeaderSize + kCrcSize))
        return Refuse(sequence, DataLinkError(data_link_error::HeaderFormat), what() + ": frame cut short");
    const auto data = request.subspan(kSerialHeaderSize, request.size() - kSerialHeaderSize - kCrcSize);
    // An odd last byte passes here: 5 data bytes match 2 words. Whether the object really has 5
    // bytes is decided by the exact comparison further down.
    if (static_cast<int>(data.size()) / 2 != lengthWords)
        return Refuse(sequence, CommandError(command_error::InvalidDataLength),
                      what() + ": " + std::to_string(data.size()) + " data bytes where the header names " +
                          std::to_string(lengthWords) + " words");
    if (Crc16Xmodem(request.data() + kSerialHeaderSize, data.size() + kCrcSize) != 0)
        return Refuse(sequence, DataLinkError(data_link_error::DataCrc), what() + ": damaged data");
    // The whole frame is compared, sequence number included, so the same value sent under a new
    // number is applied again. An empty memory matches nothing, as a request here is at least a
    // header and a CRC long.
    if (std::ranges::equal(request, lastAppliedWrite_)) {
        ++counters_.writesRepeated;
        log_.Write(what() + " sent again with sequence " + std::to_string(sequence) +
                   ": acknowledged again, not applied twice");
        // The work is done already: the acknowledgement goes at once.
        return ServerReply{lastWriteReply_.frame, {}};
    }
    // From here on this is a different write. Should it be refused, the older one must not be
    // taken for a retry either, as a host may mean to write that value anew.
    lastAppliedWrite_.clear();

    const ObjectLookup lookup = store_.Lookup(address);
    if (const auto refusal = CheckLookup(lookup))
        return Refuse(sequence, *refusal, what());
    if (lookup.info->access == ObjectAccess::ReadOnly)
        return Refuse(sequence, StoreResult{StoreStatus::NotWritable}, what());
    // Exact in bytes, unlike the word check above: 5 bytes for an object of 4 are refused here,
    // before the store sees them.
    if (lookup.info->size != static_cast<int>(data.size()))
        return Refuse(sequence, StoreResult{StoreStatus::WrongSize},
                      what() + " of " + std::to_string(data.size()) + " bytes to an object of " +
                          std::to_string(lookup.info->size));
    const StoreResult result = store_.Write(address, data);
    if (result.status != StoreStatus::Done)
        return Refuse(sequence, result, what());
    ++counters_.writesApplied;
    if (log_.IsVerbose())
        log_.Detail(what() + " (" + std::to_string(data.size()) + " bytes)");
    // Remembered only after the store has carried the write out, so a refused write that is sent
    // again is tried again.
    lastAppliedWrite_.assign(request.begin(), request.end());
    lastWriteReply_ = ServerReply{BuildReplyFrame(sequence, {}, {}, false), result.busyFor};
    return lastWriteReply_;
}

}  // namespace jov::motion::drivesim
