#include "procedures/autotune/AutoTuneEngine.h"

#include "control/resources/HostResources.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"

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
    // Opens the link's resources where they do not exist yet.
    drive_->GetLink(0);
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

}  // namespace jov::motion::host::AutoTune
