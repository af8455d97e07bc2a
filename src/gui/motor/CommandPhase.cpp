#include "gui/motor/CommandPhase.h"

#include "control/commanders/commutation/CommutationCommander.h"
#include "control/modes/BridgeControllers.h"
#include "model/DriveModel.h"
#include "model/status/Waveform.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;

// A copy of the working model's waveform, which the commander's run replaces.
std::unique_ptr<model::status::Waveform> KeepWaveform(model::DriveModel* drive)
{
    const model::status::Waveform* present = drive != nullptr ? drive->GetStatus().GetWaveform() : nullptr;
    if (present == nullptr)
        return nullptr;
    std::unique_ptr<model::status::Waveform> kept = model::status::CreateWaveform(present->GetType());
    if (kept != nullptr)
        kept->Assign(*present);
    return kept;
}

}  // namespace

CommandPhase::CommandPhase(motion::host::control::AbsNTZCommander& commander) : commander_(commander)
{}

CommandPhase::~CommandPhase()
{
    Stop();
}

void CommandPhase::Subscribe(ICommandPhaseSubscriber* subscriber)
{
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
}

void CommandPhase::Unsubscribe(ICommandPhaseSubscriber* subscriber)
{
    std::erase(subscribers_, subscriber);
}

void CommandPhase::Start()
{
    Stop();
    stop_ = false;
    running_ = true;
    worker_ = std::thread([this] { ThreadMain(); });
}

void CommandPhase::Stop()
{
    if (!worker_.joinable())
        return;
    stop_ = true;
    {
        // Under the lock, so that a worker about to wait cannot miss the wake-up.
        std::lock_guard guard(lock_);
        wake_.notify_all();
    }
    worker_.join();
}

void CommandPhase::Run()
{
    std::unique_lock guard(lock_);
    if (!commander_.Run())
        throw std::runtime_error("The drive did not enter its commutation mode.");
    // The current is ramped in at the field's present angle, then the field turns to the angle.
    if (!commander_.Energize(&stop_) || !commander_.MoveToAngle(phaseAngle_)) {
        if (stop_)
            return;
        throw std::runtime_error("The drive did not take the phase angle and the holding current.");
    }
    if (!stop_ && holdingSeconds_ > 0)
        wake_.wait_for(guard, std::chrono::seconds(holdingSeconds_), [this] { return stop_.load(); });
}

void CommandPhase::ThreadMain()
{
    model::DriveModel* drive = commander_.GetDriveModel();
    std::unique_ptr<model::status::Waveform> kept = KeepWaveform(drive);
    // The bridge is enabled again afterwards only when it was before.
    bool bridgeWasOn = false;
    bool positive = false;
    bool negative = false;
    if (bridgeWasOn_)
        bridgeWasOn = *bridgeWasOn_;
    else if (auto* bridge = commander_.GetBridgeController())
        bridge->ReadBridgeState(bridgeWasOn, positive, negative);
    bridgeWasOn_.reset();
    std::string failure;
    try {
        Run();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    commander_.ZeroCurrent();
    commander_.Restore();
    if (kept != nullptr && drive != nullptr)
        drive->GetStatus().SetWaveform(kept.get());
    if (bridgeWasOn)
        if (auto* bridge = commander_.GetBridgeController())
            bridge->SetEnable(true);
    const bool stopped = stop_.load();
    running_ = false;
    for (ICommandPhaseSubscriber* subscriber : subscribers_) {
        if (!failure.empty())
            subscriber->PhaseFailed(failure);
        else if (!stopped)
            subscriber->PhaseFinished();
    }
    stop_ = false;
}

}  // namespace jov::setup::qor
