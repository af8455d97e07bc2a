#pragma once

#include "plugins/ecatlink/master/DatagramFrame.h"
#include "plugins/ecatlink/master/IFrameLink.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace jov::motion::fieldbus::ecatlink {

// The master's end of the wire: sends frames and hands each reply to the
// transaction that waits for it, matched by the frame index. Several threads
// may run transactions at once (the cyclic thread exchanges process data while
// another thread transfers an SDO): whichever waiter holds the reader role
// reads the link and files replies for the others.
class EcatPort {
public:
    // Result of a transaction whose frame never came back.
    static constexpr int kNoFrame = -1;

    // replyTimeout: how long one attempt waits for its reply.
    EcatPort(std::unique_ptr<IFrameLink> link, std::chrono::microseconds replyTimeout);

    EcatPort(const EcatPort&) = delete;
    EcatPort& operator=(const EcatPort&) = delete;

    // Sends one datagram and waits for its reply, sending again while attempts
    // remain. On a reply, data (length bytes) holds the datagram's data as it
    // came back. Returns the working counter, or kNoFrame.
    int Transact(Command command, std::uint32_t address, std::uint8_t* data, std::uint16_t length, int attempts = 3);
    // Transact on a copy of data, for writes.
    int Write(Command command, std::uint32_t address, const void* data, std::uint16_t length, int attempts = 3);
    // Transact on zeros, with the reply's data copied to out, for reads.
    int Read(Command command, std::uint32_t address, void* out, std::uint16_t length, int attempts = 3);

    // For frames of several datagrams: reserve an index, send the frame built
    // with it, wait for the reply, give the index back.
    std::optional<std::uint8_t> AcquireIndex();
    bool Send(DatagramFrame& frame);
    bool WaitReply(std::uint8_t index, std::vector<std::uint8_t>& reply, std::chrono::microseconds timeout);
    void ReleaseIndex(std::uint8_t index);

private:
    struct Slot {
        bool inUse = false;
        bool received = false;
        std::vector<std::uint8_t> frame;
    };

    // Files a received frame in the slot of its index; frames nobody waits for are dropped.
    void File(const std::uint8_t* frame, std::size_t length);

    std::unique_ptr<IFrameLink> link_;
    const std::chrono::microseconds replyTimeout_;
    std::mutex sendLock_;
    std::mutex slotLock_;
    std::condition_variable filed_;
    bool reading_ = false;
    std::uint8_t nextIndex_ = 0;
    std::array<Slot, 256> slots_;
};

}  // namespace jov::motion::fieldbus::ecatlink
