#pragma once

#include "plugins/comlink/ComLineTiming.h"
#include "plugins/packet/IPacketTransport.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::fieldbus::comlink {

struct ComPort;

// The drive packet protocol's byte transport over a serial port (RS-232 or
// RS-485; a device path such as /dev/ttyUSB0, or a pseudo-terminal in tests).
//
// The port is held through the process's port registry, so that the drives
// of one RS-485 line share it; their exchanges take turns on the port's line
// lock. A write returns once its frame is on the wire; it and every read
// (the echo, then the reply) each wait as long as their bytes take on the
// line plus a margin. After each reply the line stays silent for 3.5 character times
// before the next frame goes out. On a half-duplex adapter the request may
// come back as an echo ahead of the reply; it is recognised and skipped.
class ComPortTransport : public IPacketTransport {
public:
    ComPortTransport();
    ~ComPortTransport() override;

    // The margin each transfer gets beyond the time its bytes take on the line.
    void SetLineMargin(std::chrono::milliseconds margin) { lineMargin_ = margin; }
    std::chrono::milliseconds LineMargin() const { return lineMargin_.load(); }

    const Channel* CastChannel(const Channel* channel) override;
    int Bind(const Channel* channel) override;
    int Configure(const Channel* channel) override;
    bool InitTransport(const Channel* channel) override;
    bool IsOpen() override;
    bool SetTimeouts(bool setRead, int readMs, bool setWrite, int writeMs) override;
    bool WriteBuffer(const std::uint8_t* frame, int length) override;
    bool ReadBuffer(std::uint8_t* buffer, int capacity, int* received) override;
    bool PassOver(const std::uint8_t* bytes, int held, int frameLength) override;
    void PurgeTransport() override;
    bool CloseTransport() override;
    std::unique_lock<std::mutex> LockLine() override;

private:
    using Clock = std::chrono::steady_clock;

    // Reads behind the held bytes until capacity bytes are held or the
    // deadline passes; false only when the line failed. With stopAtRefusal it
    // also stops once bytes hold a whole reply header that refuses the
    // request, since nothing follows such a header: a refusal is known at
    // once, not after the whole time-out.
    bool ReadInto(std::uint8_t* bytes, int& held, int capacity, Clock::time_point deadline, bool stopAtRefusal);
    // Reads and drops count bytes (the echo of the request, the rest of a late reply).
    bool DropBytes(int count, Clock::time_point deadline);
    // Waits until the frame just written is on the wire: the port has sent
    // all it holds and the frame's time on the line (carried) has passed. A
    // driver, and a pseudo-terminal above all, takes a frame long before the
    // line has carried it, and the reply's time-out must not run meanwhile.
    bool WaitUntilSent(Clock::time_point carried, Clock::time_point deadline);
    // Waits out the silence the line owes the drive after its last reply.
    void WaitForQuietLine();

    std::shared_ptr<ComPort> port_;
    std::atomic<bool> open_{false};
    std::atomic<std::chrono::milliseconds> lineMargin_{kDefaultLineMargin};
    int lastFrameLength_ = 0;
    // Bytes read beyond a late reply that was passed over: the start of the next frame, read first.
    std::vector<std::uint8_t> readAhead_;
};

}  // namespace jov::motion::fieldbus::comlink
