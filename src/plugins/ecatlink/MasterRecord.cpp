/*
 * Sets up the EtherCAT network on the caller's thread, then exchanges the process image on a
 * cyclic thread until told to stop. Start comes first, because it sizes the per-slave tables the
 * other methods index. Each cycle hands the latest inputs to the sources, sleeps to a deadline,
 * collects outputs, then sends and receives. sourcesLock_ guards the tables both threads use,
 * SetAllStates and RequestState take turns under stateLock_, and exchangeLock_ covers the flag
 * WaitForExchange waits on. On its way out the thread asks for PRE-OP and writes the statistics.
 */
#include "plugins/ecatlink/MasterRecord.h"

#include "channel/IProcessSource.h"
#include "plugins/ecatlink/LocalDataFolder.h"
#include "plugins/ecatlink/master/EcatWire.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace jov::motion::fieldbus::ecatlink {

namespace {

using Clock = std::chrono::steady_clock;

// The maker's folder in the local data folder, and the statistics file in it.
constexpr const char* kSettingsFolderName = "JOV";
constexpr const char* kStatisticsFileName = "ProcDataStat.txt";
// Real-time priority of the cyclic thread: above ordinary threads, below the kernel's interrupt threads.
constexpr int kCyclePriority = 40;

std::uint64_t Ticks()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// Asks for real-time scheduling; without the right to it the thread runs on as it is.
void AskForRealTime()
{
    sched_param parameters{};
    parameters.sched_priority = kCyclePriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}

}  // namespace

MasterRecord::MasterRecord(std::unique_ptr<EcatMaster> master, std::string adapter, EcatLinkSettings settings)
    : master_(std::move(master)), adapter_(std::move(adapter)), settings_(std::move(settings))
{}

MasterRecord::~MasterRecord()
{
    // The thread works on this object's members, and destroying a std::thread that is still
    // joinable would terminate the program.
    StopCycle();
}

bool MasterRecord::Start()
{
    operation_.clear();
    operationCount_ = 0;
    const int slaves = master_->ConfigInit();
    if (slaves < 1)
        return false;
    {
        std::lock_guard<std::mutex> guard(sourcesLock_);
        // Position 0 stands for the network, so three slaves give four entries and a slave's
        // position is its index.
        sources_.assign(static_cast<std::size_t>(slaves) + 1, nullptr);
        trackers_.assign(static_cast<std::size_t>(slaves) + 1, nullptr);
        ready_.assign(static_cast<std::size_t>(slaves) + 1, false);
        readyCount_ = 0;
    }
    operation_.assign(static_cast<std::size_t>(slaves) + 1, false);
    if (!master_->ConfigMap())
        return false;
    // Slaves without a distributed clock simply have none to align.
    master_->ConfigDc();
    return SetAllStates(al_state::PreOp);
}

void MasterRecord::Shutdown()
{
    // The thread's own change to PRE-OP has to be over before INIT is requested, or it could raise
    // slaves again.
    StopCycle();
    master_->WriteState(0, al_state::Init);
}

bool MasterRecord::MoveTo(int position, std::uint16_t state, bool stopWithCycle)
{
    master_->WriteState(position, state);
    for (int sleeps = 0;; ++sleeps) {
        // Each check asks without waiting and the sleeps do the waiting: the default 10 sleeps of
        // 40 ms give 11 checks over about 400 ms. Once stop_ is set, a stopWithCycle move gets one
        // check and gives up, which keeps stopping short.
        if ((master_->StateCheck(position, state, std::chrono::microseconds(0)) & al_state::Mask) == state)
            return true;
        if (sleeps == settings_.allStatesSleeps || (stopWithCycle && stop_))
            return false;
        std::this_thread::sleep_for(settings_.allStatesInterval);
    }
}

// Comparing with < and > relies on the state values rising from INIT to OPERATIONAL. For PRE-OP
// with slave 1 in SAFE-OP and slave 2 in INIT, slave 1 is lowered first, then the network is
// asked, then slave 2 is raised if it still reads lower. The first move that fails ends the
// sequence.
bool MasterRecord::SetAllStates(std::uint16_t state)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    const auto current = [&](int position) { return master_->State(position) & al_state::Mask; };
    // Slaves above the state come down first, then the network as a whole,
    // then the slaves below it go up.
    for (int position = 1; position <= SlaveCount(); ++position)
        if (current(position) > state && !MoveTo(position, state, false))
            return false;
    if (master_->State(0) != state && !MoveTo(0, state, true))
        return false;
    for (int position = 1; position <= SlaveCount(); ++position)
        if (current(position) < state && !MoveTo(position, state, false))
            return false;
    return true;
}

bool MasterRecord::RequestState(int position, std::uint16_t state)
{
    // Held through the waits as well, so a state change by the cyclic thread cannot mix with this
    // one. The default 20 checks have 19 sleeps of 10 ms between them, about 190 ms.
    std::lock_guard<std::mutex> guard(stateLock_);
    if (master_->State(position) == state)
        return true;
    master_->WriteState(position, state);
    for (int check = 0; check < settings_.stateChecks; ++check) {
        if (check > 0)
            std::this_thread::sleep_for(settings_.stateCheckInterval);
        if ((master_->StateCheck(position, state, std::chrono::microseconds(0)) & al_state::Mask) == state)
            return true;
    }
    return false;
}

// The pointer is not owned: the source has to live until it is replaced or ForgetSlave has
// returned. A position beyond the table throws std::out_of_range.
void MasterRecord::SetSource(int position, IProcessSource* source)
{
    std::lock_guard<std::mutex> guard(sourcesLock_);
    sources_.at(static_cast<std::size_t>(position)) = source;
}

bool MasterRecord::HasSource(int position)
{
    std::lock_guard<std::mutex> guard(sourcesLock_);
    return sources_.at(static_cast<std::size_t>(position)) != nullptr;
}

bool MasterRecord::AllSourcesSet()
{
    std::lock_guard<std::mutex> guard(sourcesLock_);
    // Entry 0 belongs to no slave and would keep the answer false.
    return std::all_of(sources_.begin() + 1, sources_.end(), [](IProcessSource* source) { return source != nullptr; });
}

void MasterRecord::SetTracker(int position, IProcessTracker* tracker)
{
    std::lock_guard<std::mutex> guard(sourcesLock_);
    trackers_.at(static_cast<std::size_t>(position)) = tracker;
}

bool MasterRecord::HasTracker(int position)
{
    std::lock_guard<std::mutex> guard(sourcesLock_);
    return trackers_.at(static_cast<std::size_t>(position)) != nullptr;
}

// The cyclic thread calls sources and trackers under this same lock, so after the return it no
// longer uses the slave's objects. For the same reason a source or tracker must not call back into
// these methods from a cycle: the mutex is not recursive.
void MasterRecord::ForgetSlave(int position)
{
    std::lock_guard<std::mutex> guard(sourcesLock_);
    const auto at = static_cast<std::size_t>(position);
    if (ready_.at(at)) {
        ready_[at] = false;
        --readyCount_;
    }
    trackers_[at] = nullptr;
    sources_[at] = nullptr;
}

void MasterRecord::MarkOperation(int position)
{
    // The cyclic thread does not read the operation marks, so no lock is taken here; callers have
    // to serialize among themselves.
    const auto at = static_cast<std::size_t>(position);
    if (!operation_.at(at)) {
        operation_[at] = true;
        ++operationCount_;
    }
}

bool MasterRecord::ClearOperation(int position)
{
    const auto at = static_cast<std::size_t>(position);
    if (!operation_.at(at))
        return false;
    operation_[at] = false;
    --operationCount_;
    return true;
}

void MasterRecord::MarkReady(int position)
{
    std::lock_guard<std::mutex> guard(sourcesLock_);
    const auto at = static_cast<std::size_t>(position);
    // The cycle compares readyCount_ with the number of slaves, so marking one slave twice must
    // not count as two.
    if (!ready_.at(at)) {
        ready_[at] = true;
        ++readyCount_;
    }
}

bool MasterRecord::StartCycle(int cycleMilliseconds)
{
    // A thread that was started and not yet joined keeps its cycle time; the new value is dropped.
    if (cycle_.joinable())
        return true;
    cycleMilliseconds_ = cycleMilliseconds;
    stop_ = false;
    {
        std::lock_guard<std::mutex> guard(exchangeLock_);
        // Cleared before the thread exists, so WaitForExchange cannot take the flag of an earlier
        // run for this one.
        exchanging_ = false;
    }
    try {
        cycle_ = std::thread(&MasterRecord::RunCycle, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Blocks until the thread has finished its cycle, its state change and the statistics file. Call
// it neither from the cyclic thread nor with sourcesLock_ or stateLock_ held, since the thread
// needs both to finish.
void MasterRecord::StopCycle()
{
    stop_ = true;
    if (cycle_.joinable())
        cycle_.join();
}

bool MasterRecord::WaitForExchange()
{
    // The thread's first step changes every slave and then the network, each
    // within the all-states window, and exchanges once; a second more allows
    // for a loaded machine that is slow to run the new thread.
    const auto window = settings_.allStatesInterval * (settings_.allStatesSleeps + 1);
    // With the defaults and three slaves: 440 ms for each of four moves, 4 ms for the exchange and
    // 1 s spare, 2764 ms in all.
    const auto limit = window * (SlaveCount() + 1) + 2 * settings_.processDataTimeout + std::chrono::seconds(1);
    std::unique_lock<std::mutex> lock(exchangeLock_);
    return exchangeStarted_.wait_for(lock, limit, [this] { return exchanging_; });
}

void MasterRecord::MarkExchanging()
{
    {
        std::lock_guard<std::mutex> guard(exchangeLock_);
        // Set under the lock, so a waiter that has just found the flag false cannot miss the
        // notification.
        exchanging_ = true;
    }
    exchangeStarted_.notify_all();
}

void MasterRecord::RunCycle()
{
    AskForRealTime();
    std::memset(master_->Image(), 0, EcatMaster::kImageSize);
    CycleStatistics statistics(settings_.statistics);
    Clock::time_point deadline = Clock::now();

    // A slave that refuses SAFE-OP leaves its reason in the error list.
    if (!SetAllStates(al_state::SafeOp))
        master_->FileRefusals(0, al_state::SafeOp);
    // One exchange ahead of the loop, so that the first ConsumeInputs already has received data to
    // read. It runs even when SAFE-OP was not reached.
    master_->SendProcessData();
    master_->ReceiveProcessData(settings_.processDataTimeout);
    MarkExchanging();

    const int slaves = SlaveCount();
    int scratch = 0;
    while (!stop_) {
        {
            std::lock_guard<std::mutex> guard(sourcesLock_);
            for (int position = 1; position <= slaves; ++position)
                if (IProcessSource* source = sources_[static_cast<std::size_t>(position)])
                    source->ConsumeInputs(0, master_->Inputs(position), master_->Slave(position).inputBytes, &scratch);
        }

        // The deadline advances by a fixed step instead of from the current time, so the time a
        // cycle takes does not add up as drift. With a 2 ms cycle, work that ends 0.7 ms after one
        // deadline leaves 1.3 ms of sleep.
        deadline += std::chrono::milliseconds(cycleMilliseconds_);
        std::this_thread::sleep_until(deadline);

        {
            // Taken again only after the sleep, so other threads can change sources and trackers
            // in between.
            std::lock_guard<std::mutex> guard(sourcesLock_);
            // The first byte of the image counts cycles; a source that owns it writes over it.
            ++master_->Image()[0];
            // A source may withdraw readiness for this cycle through the context.
            int ready = readyCount_ == slaves ? 1 : 0;
            for (int position = 1; position <= slaves; ++position)
                if (IProcessSource* source = sources_[static_cast<std::size_t>(position)])
                    source->FillOutput(&ready, 0, master_->Outputs(position), master_->Slave(position).outputBytes,
                                       &scratch);
            // Trackers are told only when every slave is marked ready and no source changed the
            // flag in this cycle.
            if (ready == 1)
                for (int position = 1; position <= slaves; ++position)
                    if (IProcessTracker* tracker = trackers_[static_cast<std::size_t>(position)])
                        tracker->OnCycleDone();
        }

        // The ticks enclose just the send and the receive, not the sleep or the calls to the
        // sources.
        const std::uint64_t start = Ticks();
        master_->SendProcessData();
        master_->ReceiveProcessData(settings_.processDataTimeout);
        statistics.Record(start, Ticks());
    }

    SetAllStates(al_state::PreOp);
    WriteStatistics(statistics);
    MarkExchanging();
}

void MasterRecord::WriteStatistics(const CycleStatistics& statistics)
{
    const std::filesystem::path folder =
        settings_.statisticsFolder.empty() ? ProgramLocalDataFolder(kSettingsFolderName) : settings_.statisticsFolder;
    statistics.WriteFile(LocalDataFile(folder, kStatisticsFileName));
}

}  // namespace jov::motion::fieldbus::ecatlink
