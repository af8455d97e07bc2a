#pragma once

#include "plugins/ecatlink/EcatLinkSettings.h"
#include "plugins/ecatlink/master/EcatMaster.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jov::motion::fieldbus {
class IProcessSource;
class IProcessTracker;
}  // namespace jov::motion::fieldbus

namespace jov::motion::fieldbus::ecatlink {

// The one EtherCAT network of the process: its master on one adapter, the
// process-data sources and trackers of its slaves, which slaves want
// OPERATIONAL and which are ready, and the cyclic thread that exchanges the
// process image.
//
// The channel objects call it under the plug-in's master lock; the cyclic
// thread never takes that lock, only the sources lock and, for state changes,
// the state lock.
class MasterRecord {
public:
    MasterRecord(std::unique_ptr<EcatMaster> master, std::string adapter, EcatLinkSettings settings);
    // Stops the cyclic thread.
    ~MasterRecord();

    MasterRecord(const MasterRecord&) = delete;
    MasterRecord& operator=(const MasterRecord&) = delete;

    // Configures the network and takes it to PRE-OP; false when no slave was
    // found or it could not be set up.
    bool Start();
    // Stops the cyclic thread and sends the network to INIT.
    void Shutdown();

    EcatMaster& Master() { return *master_; }
    const std::string& Adapter() const { return adapter_; }
    const EcatLinkSettings& Settings() const { return settings_; }
    int SlaveCount() const { return master_->SlaveCount(); }

    // Takes every slave, then the network, to state in an order the state
    // machine allows; false when one does not get there in time.
    bool SetAllStates(std::uint16_t state);
    // Requests state of one position (0: the network) and checks it within the
    // RequestState window. True at once when it is the state last requested.
    bool RequestState(int position, std::uint16_t state);

    // Sources and trackers by slave position (1..).
    void SetSource(int position, IProcessSource* source);
    bool HasSource(int position);
    bool AllSourcesSet();
    void SetTracker(int position, IProcessTracker* tracker);
    bool HasTracker(int position);
    // Drops a closing slave's ready mark, tracker and source.
    void ForgetSlave(int position);

    // Marks a slave as wanting OPERATIONAL, counting it once.
    void MarkOperation(int position);
    // Withdraws the mark; true when there was one.
    bool ClearOperation(int position);
    bool AllWantOperation() const { return operationCount_ == SlaveCount(); }
    void MarkReady(int position);

    // The cyclic thread: started with the cycle time (false when no thread
    // could be made), stopped and joined.
    bool StartCycle(int cycleMilliseconds);
    bool IsCycleRunning() const { return cycle_.joinable(); }
    void StopCycle();
    // Waits until the cyclic thread has taken the network towards SAFE-OP and
    // exchanged process data once, or has ended; false when that took longer
    // than the longest the thread may need for it.
    bool WaitForExchange();

private:
    // Writes state to a position and checks it until it is there, sleeping
    // between checks; false after the last sleep. Call under the state lock.
    bool MoveTo(int position, std::uint16_t state, bool stopWithCycle);
    void RunCycle();
    void MarkExchanging();
    void WriteStatistics(const CycleStatistics& statistics);

    std::unique_ptr<EcatMaster> master_;
    const std::string adapter_;
    const EcatLinkSettings settings_;
    int cycleMilliseconds_ = 1;

    std::mutex stateLock_;

    std::mutex sourcesLock_;
    std::vector<IProcessSource*> sources_;
    std::vector<IProcessTracker*> trackers_;
    std::vector<bool> ready_;
    int readyCount_ = 0;

    std::vector<bool> operation_;
    int operationCount_ = 0;

    std::atomic<bool> stop_{false};
    std::thread cycle_;
    // Set by the cyclic thread once the exchange runs (or the thread ends).
    std::mutex exchangeLock_;
    std::condition_variable exchangeStarted_;
    bool exchanging_ = false;
};

}  // namespace jov::motion::fieldbus::ecatlink
