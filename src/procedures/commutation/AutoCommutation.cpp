/*
 * Wraps a state machine that finds a motor's commutation. Reset configures the drive and starts
 * the machine, Run feeds it the event that begins data collection, and EndRun stops the worker,
 * ends the machine and has the commander release the drive. The abort flag is raised before the
 * worker is stopped, so that a run under way can see it. Free functions keep the log folder and
 * work out how far and how fast the field turns.
 */
#include "procedures/commutation/AutoCommutation.h"

#include "control/resources/HostResources.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "procedures/commutation/AutoCommSM.h"
#include "procedures/commutation/CommutationCommander.h"

#include <mutex>

namespace jov::motion::host::AutoComm {

namespace {

std::mutex folderLock;
std::filesystem::path logFolder;

}  // namespace

void SetCommutationLogFolder(const std::filesystem::path& folder)
{
    std::lock_guard guard(folderLock);
    logFolder = folder;
}

std::filesystem::path GetCommutationLogFolder()
{
    // The returned copy is made while the lock is held, so a concurrent set cannot change the path
    // halfway through.
    std::lock_guard guard(folderLock);
    return logFolder;
}

double AutoCommTravel(const CommutationSettings& expected)
{
    if (expected.linearMotor)
        return 1080;
    // Four pole pairs give 9 turns, 3240 degrees.
    return (2 * expected.counts.evaluate().value + 1) * 360;
}

double AutoCommStepSpeed(double travel, int sampleRate)
{
    // Rates 5 to 8 divide the speed by 2 to 5: a travel of 3240 at rate 6 gives 360 / 3 = 120
    // degrees per second.
    double speed = travel <= 10000 ? 360 : travel <= 30000 ? 720 : 1440;
    if (sampleRate >= 5 && sampleRate <= 8)
        speed /= sampleRate - 3;
    return speed;
}

AutoCommutation::AutoCommutation(HostResources* drive, IAutoCommSubscriber* subscriber,
                                 std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                 std::unique_ptr<ICommutationCommander> commander)
    : CommutatorBase(drive),
      machine_(std::make_unique<AutoCommSM>(std::move(acquisition), std::move(commander), subscriber,
                                            drive->GetLink(drive->SelectLink(0)), settings_))
{}

AutoCommutation::~AutoCommutation()
{
    // The worker uses the machine, so it is told to end and stopped before the machine is
    // destroyed.
    machine_->abort = true;
    StopForDestruction();
    machine_.reset();
}

void AutoCommutation::SetPause(Pause pause)
{
    machine_->pause = std::move(pause);
}

void AutoCommutation::Reset()
{
    ConfigureDrive();
    // A flag left set by an earlier Abort would end the new run, so it is cleared before the
    // machine restarts.
    machine_->abort = false;
    machine_->terminate();
    machine_->initiate();
}

void AutoCommutation::Run()
{
    machine_->process_event(Event_ExecuteDataCollection());
}

void AutoCommutation::Abort()
{
    EndRun();
}

void AutoCommutation::EndRun()
{
    machine_->abort = true;
    Stop();
    machine_->terminate();
    // A run ended before its worker started (or before the worker's own end)
    // still has the field on: the commander gives the drive back, bridge off,
    // mode and commutation type as before.
    try {
        machine_->commander->Shutdown();
    } catch (const AutoCommException& failure) {
        // A failed shutdown is logged and reported here, not thrown to the caller of Abort or
        // RestoreDrive.
        machine_->Log(failure.what());
        if (machine_->subscriber != nullptr)
            machine_->subscriber->OnError(failure.GetCode(), failure.what());
    }
}

bool AutoCommutation::AbortRequested() const
{
    return machine_->AbortRequested();
}

void AutoCommutation::RestoreDrive()
{
    if (!IsRestored())
        EndRun();
    CommutatorBase::RestoreDrive();
}

std::unique_ptr<AutoCommutation> CreateAutoCommutation(HostResources* drive, IAutoCommSubscriber* subscriber)
{
    std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition;
    try {
        DataAcquisition::CreateDataAcquisition(acquisition, DataAcquisition::IDataAcquisition::kDrive, drive);
    } catch (const DataAcquisition::DataAcquisitionException&) {
        throw AutoCommException("Cannot have more than one Data Acquisition Instance.", 100);
    }
    std::unique_ptr<ICommutationCommander> commander = CreateCommutationCommander(drive);
    return std::make_unique<AutoCommutation>(drive, subscriber, std::move(acquisition), std::move(commander));
}

}  // namespace jov::motion::host::AutoComm
