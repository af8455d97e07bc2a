#pragma once

#include "plugins/packet/IPacketTransport.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace jov::motion::drivesim {

class SimulatedDrive;

// The host's transport to a simulated drive in the same process, for tests of
// the packet interface: a sent frame goes straight to the drive, its reply is
// queued until the time the drive (or an injected delay) lets it arrive, like
// a datagram. A reply still under way when the host purges the line survives
// the purge and arrives late, as on a real line.
//
// Any channel description is accepted. The steps of opening can be made to fail.
class InProcessTransport : public fieldbus::IPacketTransport {
public:
    explicit InProcessTransport(SimulatedDrive& drive);

    void SetBindResult(int code) { bindResult_ = code; }
    void SetConfigureResult(int code) { configureResult_ = code; }
    void SetInitResult(bool ok) { initResult_ = ok; }
    void SetSendFails(bool fails) { sendFails_ = fails; }
    bool IsBound() const { return bound_.load(); }
    int BindCount() const { return bindCount_.load(); }
    int PurgedFrames() const { return purgedFrames_.load(); }

    const fieldbus::Channel* CastChannel(const fieldbus::Channel* channel) override;
    int Bind(const fieldbus::Channel* channel) override;
    int Configure(const fieldbus::Channel* channel) override;
    bool InitTransport(const fieldbus::Channel* channel) override;
    bool IsOpen() override;
    bool SetTimeouts(bool setRead, int readMs, bool setWrite, int writeMs) override;
    bool WriteBuffer(const std::uint8_t* frame, int length) override;
    bool ReadBuffer(std::uint8_t* buffer, int capacity, int* received) override;
    void PurgeTransport() override;
    // Frames pass whole, as datagrams do.
    bool DeliversWholeFrames() const override { return true; }
    bool CloseTransport() override;

private:
    using Clock = std::chrono::steady_clock;

    struct InFlight {
        std::vector<std::uint8_t> frame;
        Clock::time_point arrives;
    };

    SimulatedDrive& drive_;
    std::atomic<int> bindResult_{0};
    std::atomic<int> configureResult_{0};
    std::atomic<bool> initResult_{true};
    std::atomic<bool> sendFails_{false};
    std::atomic<bool> bound_{false};
    std::atomic<bool> open_{false};
    std::atomic<int> bindCount_{0};
    std::atomic<int> purgedFrames_{0};

    std::mutex lock_;
    std::chrono::milliseconds readTimeout_{300};
    std::vector<InFlight> inFlight_;
};

}  // namespace jov::motion::drivesim
