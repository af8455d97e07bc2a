#include "procedures/autotune/AutoTuneEngine.h"

#include "control/resources/HostResources.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"
#include "procedures/autotune/StepResponseCommander.h"
#include "procedures/autotune/TuneConversions.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace jov::motion::host::AutoTune {

namespace {
constexpr std::int32_t kDriveAcquisition = 1;
}

AutoTuneEngine::AutoTuneEngine(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                               HostResources* drive, const AutoTuneResults& results)
    : AutoTuneBase(subscriber), drive_(drive), settings_(settings), results_(results)
{}

AutoTuneEngine::~AutoTuneEngine()
{
    StopForDestruction();
}

std::unique_ptr<DataAcquisition::IDataAcquisition> AutoTuneEngine::CreateAcquisition()
{
    std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition;
    DataAcquisition::CreateDataAcquisition(acquisition, kDriveAcquisition, drive_);
    return acquisition;
}

bool AutoTuneEngine::HasMachine() const
{
    std::lock_guard guard(machineLock_);
    return machine_ != nullptr;
}

void AutoTuneEngine::RunMachine(const MachineFactory& makeMachine)
{
    if (drive_ == nullptr)
        throw AutoTuneException("Drive controller cannot be nullptr.", 2);
    // Makes the resources of the link the drive is reached through where they do not exist yet
    // (a session reaches its drive on link 1).
    drive_->GetLink(drive_->SelectLink(0));
    std::unique_ptr<AutoTuneSM> machine = makeMachine(CreateAcquisition(), results_);
    AutoTuneSM* running = machine.get();
    {
        std::lock_guard guard(machineLock_);
        machine_ = std::move(machine);
        // An abort that came before the machine existed still ends this run.
        if (!IsRunning())
            running->RequestAbort();
    }
    const auto release = [this] {
        std::unique_ptr<AutoTuneSM> done;
        std::lock_guard guard(machineLock_);
        done = std::move(machine_);
    };
    try {
        running->Run();
        results_ = running->GetResults();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void AutoTuneEngine::ReportError(std::int32_t code, const std::string& message)
{
    if (Subscriber() != nullptr)
        Subscriber()->OnError(code, message);
}

void AutoTuneEngine::OnStopRequested()
{
    std::lock_guard guard(machineLock_);
    if (machine_)
        machine_->RequestAbort();
}

void AutoTuneEngine::Abort()
{
    if (!HasMachine())
        return;
    Stop();
}

void AutoTuneEngine::AnalyzeClosedLoop(const AutoTuneResults& source)
{
    if (HasMachine() || Poll())
        throw AutoTuneException("Cannot do closed loop analysis while open loop analysis is running.", 0);
    Results().gains = source.gains;
    try {
        AnalyzeStoredGains(source);
    } catch (const AutoTuneException& failure) {
        ReportError(failure.GetCode(), failure.what());
    } catch (const std::exception& failure) {
        ReportError(kAnalysisFailure, failure.what());
    }
}

CommanderCallbacks AutoTuneEngine::StepCallbacks() const
{
    IAutoTuneSubscriber* subscriber = Subscriber();
    return CommanderCallbacks{[subscriber](const std::string& line) {
                                  if (subscriber != nullptr)
                                      subscriber->OnLog(line);
                              },
                              [](std::int32_t) {}, EventNamer(subscriber)};
}

const std::vector<StepPoint>& AutoTuneEngine::AwaitClosedLoopStep(IStepResponseCommander& step)
{
    while (!step.HasFailed() && step.IsBusy())
        std::this_thread::sleep_for(std::chrono::milliseconds(AutoTuneSM::kPollMilliseconds));
    if (step.HasFailed())
        throw AutoTuneException(step.GetErrorMessage(), step.GetErrorCode());
    const std::vector<StepPoint>& measured = step.GetData();
    // The simulation needs the span and amplitude of the last point.
    if (measured.empty())
        throw AutoTuneException("The closed loop step recorded no data.", kNoStepRecorded);
    return measured;
}

void AutoTuneEngine::KeepClosedLoopSteps(AutoTuneDLL_TransferFunction& closedLoop,
                                         const std::vector<StepPoint>& measured)
{
    Results().measuredClosedLoopStep = measured;
    const double span = measured.back().time;
    const double amplitude = measured.back().input;
    const auto simulated = MakeDoubleArray(0);
    if (AutoTuneDLL_CalculateStepResp(&closedLoop, span, amplitude, simulated.get()) != 0)
        throw std::runtime_error("Failed to calculate step response.");
    Results().modelClosedLoopStep =
        PickAtMeasuredTimes(measured, ToStepPoints(*simulated, closedLoop.sampleTime, amplitude));
}

void AutoTuneEngine::KeepClosedLoopModel(AutoTuneDLL_TransferFunction& closedLoop)
{
    const auto response = MakeFrequencyRespData(0);
    if (AutoTuneDLL_CalculateFreqResp(&closedLoop, response.get()) != 0)
        throw std::runtime_error("Failed to calculate freq response.");
    Results().modelClosedLoopResponse =
        PickAtMeasuredFrequencies(Results().measuredResponse, ToFrequencyPoints(*response));
    Results().closedLoopModel = ToTransferFunctionData(closedLoop);
    Results().bandwidth = response->bandwidth;
}

void AutoTuneEngine::ReportClosedLoopStep(AutoTuneDLL_TransferFunction& closedLoop, IStepResponseCommander& step,
                                          bool checkModelStep)
{
    if (RecordClosedLoopStep(closedLoop, step, checkModelStep))
        ReportResults();
}

bool AutoTuneEngine::RecordClosedLoopStep(AutoTuneDLL_TransferFunction& closedLoop, IStepResponseCommander& step,
                                          bool checkModelStep)
{
    try {
        KeepClosedLoopSteps(closedLoop, AwaitClosedLoopStep(step));
    } catch (const AutoTuneException& failure) {
        ReportError(failure.GetCode(), failure.what());
        ReportResults();
        return false;
    }
    if (checkModelStep &&
        !IsStepResponseValid(Results().measuredClosedLoopStep.back().input, Results().modelClosedLoopStep))
        Results().modelClosedLoopStep.clear();
    return true;
}

void AutoTuneEngine::ReportResults()
{
    if (Subscriber() != nullptr)
        Subscriber()->OnResults(Results());
}

}  // namespace jov::motion::host::AutoTune
