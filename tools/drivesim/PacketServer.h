#pragma once

#include "drivesim/DriveError.h"
#include "drivesim/IObjectStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jov::motion::drivesim {

class SimulatorLog;

// A reply frame and how long the drive works before it sends it.
struct ServerReply {
    std::vector<std::uint8_t> frame;
    std::chrono::milliseconds delay{0};
};

struct ServerCounters {
    int requests = 0;
    int reads = 0;
    int writesApplied = 0;
    // Writes sent again with the same sequence number, acknowledged without being applied twice.
    int writesRepeated = 0;
    int refused = 0;
    // Frames addressed to another node.
    int ignored = 0;
};

// The drive's side of the packet protocol: parses one request frame, reads or
// writes the object store, and builds the reply with the request's sequence
// number echoed and both CRCs. A frame it cannot trust or an access it cannot
// carry out is answered with the drive's data-link, command or application
// error code.
class PacketServer {
public:
    PacketServer(IObjectStore& store, SimulatorLog& log);

    // 0 answers frames for every node.
    void SetNodeAddress(int node);
    // On a serial line a drive that took up an address of its own (a stored serial address after
    // its restart) answers that one instead. Ethernet and USB reach a single drive whatever its
    // serial address: there the setting applies.
    void SetSerialLine(bool serial);

    // The reply to one whole request frame, or none for a frame addressed to another node. A
    // transport may give back the frame of a reply it has sent (spent): a read's reply is built
    // in its memory, so that a drive answering reads allocates nothing.
    std::optional<ServerReply> Handle(std::span<const std::uint8_t> request, std::vector<std::uint8_t> spent = {});

    // Told the size of each request frame handled and of its reply (0 when none), on the server's
    // thread, as the frame is handled: a benchmark replays the same frames over a bare line.
    using FrameObserver = std::function<void(std::size_t request, std::size_t reply)>;
    void SetFrameObserver(FrameObserver observer);

    // How many data bytes a write request to address carries whose control
    // word names lengthWords: the words' bytes, or one more for an object of
    // odd size. A byte stream has no datagram boundary to tell it.
    int WriteDataLength(ObjectAddress address, int lengthWords) const;

    ServerCounters Counters() const;

    // Runs access(IObjectStore&) between two frames, as the host's requests reach the store: a
    // test looks at the drive past the line without racing the server's thread.
    template <class Access>
    decltype(auto) WithStore(Access&& access)
    {
        std::lock_guard lock(lock_);
        return access(store_);
    }

private:
    std::optional<ServerReply> HandleFrame(std::span<const std::uint8_t> request);
    std::optional<ServerReply> HandleRead(int sequence, ObjectAddress address, int lengthWords, std::size_t frameSize);
    std::optional<ServerReply> HandleWrite(int sequence, ObjectAddress address, int lengthWords,
                                           std::span<const std::uint8_t> request);
    ServerReply Refuse(int sequence, DriveError error, const std::string& what);
    ServerReply Refuse(int sequence, const StoreResult& result, const std::string& what);

    IObjectStore& store_;
    SimulatorLog& log_;
    mutable std::mutex lock_;
    int node_ = 0;
    bool serialLine_ = false;
    ServerCounters counters_;
    FrameObserver frameObserver_;
    // The last write carried out and its acknowledgement: the same frame again
    // is a retry after a lost acknowledgement, not a second write.
    std::vector<std::uint8_t> lastAppliedWrite_;
    ServerReply lastWriteReply_;
    // The value a read takes from the store, kept between frames.
    std::vector<std::uint8_t> readValue_;
    // The frame a transport gave back, for the next read's reply.
    std::vector<std::uint8_t> spentFrame_;
};

// Builds a reply frame: header with the sequence number and error codes,
// then, for a read that succeeded, the data and its CRC; in the memory of
// the frame given, if any.
std::vector<std::uint8_t> BuildReplyFrame(int sequence, DriveError error, std::span<const std::uint8_t> data,
                                          bool withData, std::vector<std::uint8_t> frame = {});

}  // namespace jov::motion::drivesim
