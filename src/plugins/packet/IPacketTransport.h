#pragma once

#include <cstdint>
#include <mutex>

namespace jov::motion::fieldbus {

class Channel;

// The byte transport under the packet interface: a COM port, a USB device, a
// UDP socket, or an in-process drive in tests. The packet interface calls
// every operation but IsOpen under its own transfer lock, one request and its
// reply at a time; IsOpen may be called from any thread.
class IPacketTransport {
public:
    virtual ~IPacketTransport() = default;

    // The description when its type suits this transport, else null.
    virtual const Channel* CastChannel(const Channel* channel) = 0;
    // Takes hold of the transport the (already cast) description names: 0, or
    // an Open result code (channel/StatusClass.h). After a 0 the transport is
    // released by exactly one CloseTransport.
    virtual int Bind(const Channel* channel) = 0;
    // Applies line settings where the transport has any; 0 = done, else an
    // Open result code. Also called on an open link to change them.
    virtual int Configure(const Channel* channel) = 0;
    // Readies the bound transport for traffic; false = failed.
    virtual bool InitTransport(const Channel* channel) = 0;
    virtual bool IsOpen() = 0;
    // The longest a ReadBuffer or WriteBuffer may wait, in milliseconds.
    virtual bool SetTimeouts(bool setRead, int readMs, bool setWrite, int writeMs) = 0;
    // Sends one whole frame; false when it could not be sent.
    virtual bool WriteBuffer(const std::uint8_t* frame, int length) = 0;
    // Receives one reply frame of at most capacity bytes, waiting at most the
    // read time-out; false when the time-out passed first or the line failed.
    // received counts what came (0 when nothing did); only capacity bytes are
    // ever stored, and a transport that saw a longer frame may report its full
    // length so that the caller can tell it from a complete one.
    virtual bool ReadBuffer(std::uint8_t* buffer, int capacity, int* received) = 0;
    // Discards whatever was received and not yet read (a late reply).
    virtual void PurgeTransport() = 0;
    // Whether each ReadBuffer takes exactly one frame as it was sent (a
    // datagram), so that a frame that is not the awaited one can be passed
    // over and the next one read; a byte stream has no such bounds.
    virtual bool DeliversWholeFrames() const { return false; }
    // On a byte stream: the input starts with a frame of frameLength bytes that
    // answers no request being awaited (a late reply), and its first held
    // bytes were just read into bytes. Drops the rest of that frame from the
    // line, or keeps what was read beyond it for the next ReadBuffer. False
    // when the transport cannot (its rest does not come in time).
    virtual bool PassOver(const std::uint8_t* /*bytes*/, int /*held*/, int /*frameLength*/) { return false; }
    // Releases what Bind took hold of.
    virtual bool CloseTransport() = 0;
    // Held across one request and its reply. Transports whose line several
    // channel objects share (several drives on one RS-485 port) serialise the
    // exchanges of all of them here; the default holds nothing.
    virtual std::unique_lock<std::mutex> LockLine() { return {}; }
};

}  // namespace jov::motion::fieldbus
