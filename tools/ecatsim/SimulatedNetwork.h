#pragma once

#include "ecatsim/SimulatedSlave.h"
#include "plugins/ecatlink/master/IFrameLink.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace jov::motion::ecatsim {

// A line of simulated slaves. A frame put on it passes every slave in order,
// turns at the last one and comes back. The network serialises all access to
// its slaves, so frames from several links and a test's inspection may come
// from different threads.
class SimulatedNetwork : public std::enable_shared_from_this<SimulatedNetwork> {
public:
    static std::shared_ptr<SimulatedNetwork> Create();

    // Adds a slave at the end of the line (before any frame runs).
    void AddSlave(SimulatedSlaveConfig config, std::shared_ptr<ICoeDictionary> dictionary);
    int SlaveCount() const;

    // Passes a frame along the line and back, in place; false when it is no
    // EtherCAT frame (then it does not come back).
    bool ProcessFrame(std::vector<std::uint8_t>& frame);

    // A frame link whose frames travel this network inside the process.
    std::unique_ptr<fieldbus::ecatlink::IFrameLink> CreateLink();

    // With the cable pulled no frame comes back.
    void SetConnected(bool connected);
    // Frames that went round the line.
    std::uint64_t FrameCount() const;

    // Runs f on the slave at position (1..) under the network's lock.
    template <typename F>
    auto WithSlave(int position, F f) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return f(*slaves_.at(static_cast<std::size_t>(position - 1)));
    }

private:
    SimulatedNetwork() = default;

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<SimulatedSlave>> slaves_;
    bool connected_ = true;
    std::uint64_t frames_ = 0;
};

}  // namespace jov::motion::ecatsim
