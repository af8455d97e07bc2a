#pragma once

#include "config/workers/WorkerBase.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "tunecore/AutoTuneDLL.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace jov::motion::host::AutoTune {

class IAutoTuneSubscriber;

// The base of the auto-tune engines, one per loop structure: a worker whose
// task performs one run (open loop when the run mode is 0, else closed loop
// with the stored gains) and reports to the subscriber.
//
// Every failure of a run reaches the subscriber, so that a progress window
// never waits for ever: a tuning exception as OnError with its own code, any
// other exception as OnError with code 102, each followed by progress 100.
class AutoTuneBase : public JOV_SHARED::PUB_SUB::WorkerBase {
public:
    static constexpr std::int32_t kAnalysisFailure = 102;

    explicit AutoTuneBase(IAutoTuneSubscriber* subscriber);
    ~AutoTuneBase() override;

    void SetRunMode(std::int32_t mode) { runMode_ = mode; }
    std::int32_t GetRunMode() const { return runMode_; }
    void SetClosedLoopGains(const LoopGains& gains) { closedLoopGains_ = gains; }
    const LoopGains& GetClosedLoopGains() const { return closedLoopGains_; }

    virtual void Abort() = 0;
    virtual bool IsIdle() = 0;
    virtual void AnalyzeClosedLoop(const AutoTuneResults& results) = 0;
    virtual const AutoTuneResults& GetResults() const = 0;
    virtual LoopGains CalculateGains(const AutoTuneResults& results, double bandwidth, double damping) = 0;
    virtual void RunOpenLoop() = 0;
    virtual void RunClosedLoop(const LoopGains& gains) = 0;
    // The first argument is not used; see IsStepResponseValid.
    virtual bool IsStepResponseValid(double, const std::vector<StepPoint>& points) const;

    // The tuning library's capture switches; std::runtime_error when the library refuses.
    static void SetDebugMode(bool on);
    static void SetDebugDirectory(const std::string& path);

protected:
    void Run() override;
    IAutoTuneSubscriber* Subscriber() const { return subscriber_; }
    // Reports a failed run: OnError, then progress 100.
    void ReportFailure(std::int32_t code, const std::string& message);

private:
    IAutoTuneSubscriber* const subscriber_;
    std::int32_t runMode_ = 0;
    LoopGains closedLoopGains_;
};

// A record of the tuning library, freed by the library's own destroy function
// however its owner goes.
template <typename Record>
using TuneRecord = std::shared_ptr<Record>;

// Creates a library record through its create function (with the counts
// given); std::runtime_error "Failed to create object." when the library refuses.
template <typename Record, typename Create, typename Destroy, typename... Count>
TuneRecord<Record> MakeTuneRecord(Create create, Destroy destroy, Count... count)
{
    Record* record = nullptr;
    if (create(&record, count...) != 0 || record == nullptr)
        throw std::runtime_error("Failed to create object.");
    return TuneRecord<Record>(record, destroy);
}

TuneRecord<AutoTuneDLL_TransferFunction> MakeTransferFunction(std::uint32_t count);
TuneRecord<AutoTuneDLL_FrequencyRespData> MakeFrequencyRespData(std::uint32_t count);
TuneRecord<AutoTuneDLL_DoubleArray> MakeDoubleArray(std::uint32_t count);
TuneRecord<AutoTuneDLL_OpenLoopData> MakeOpenLoopData(std::uint32_t count);
TuneRecord<AutoTuneDLL_CurrentLoopGains> MakeCurrentLoopGains();
TuneRecord<AutoTuneDLL_VelocityLoopGains> MakeVelocityLoopGains();
TuneRecord<AutoTuneDLL_PositionLoopGains> MakePositionLoopGains();

}  // namespace jov::motion::host::AutoTune
