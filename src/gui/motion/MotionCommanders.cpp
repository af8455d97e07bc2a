/*
 * Connects a session's commanders with the command queue. Before homing is posted, the
 * user-interface thread looks up the engine, publishes it in an atomic and has the commanders copy
 * the model; the work then runs on the worker with what was left there. Outcomes come back through
 * the queue's landings.
 */
#include "gui/motion/MotionCommanders.h"

#include "app/session/DriveSession.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/JogCommander.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/commanders/PvtCommander.h"
#include "programs/MotionCache.h"
#include "programs/ProgramPacker.h"

#include <chrono>
#include <memory>
#include <thread>

namespace jov::setup::qor::indexing {

namespace control = motion::host::control;

MotionCommanders::MotionCommanders(mfcext::mvc::DriveSession& session)
    : session_(session), owner_(std::this_thread::get_id())
{
    if (motion::host::DriveController* drive = session_.GetDriveController()) {
        // Made here or not at all: without a drive at this moment both stay null, which Home() and
        // Jog() then return.
        home_ = std::make_unique<control::HomeCommander>(drive);
        jog_ = std::make_unique<control::JogCommander>(drive);
    }
}

MotionCommanders::~MotionCommanders() = default;

control::MotionEngineCommander* MotionCommanders::Engine() const
{
    if (std::this_thread::get_id() != owner_)
        return engine_.load();
    control::MotionEngineCommander* engine =
        session_.GetDriveController() != nullptr ? session_.GetMotionEngineCommander() : nullptr;
    // A null is stored too, so once the drive has gone the worker no longer gets the earlier
    // pointer.
    engine_.store(engine);
    return engine;
}

void MotionCommanders::PrepareEngine()
{
    motion::host::DriveController* drive = session_.GetDriveController();
    if (control::MotionEngineCommander* engine = Engine())
        engine->SetProgram(motion::drive::programs::ProgramPacker::ForDrive(drive),
                           &motion::drive::programs::MotionCache::ForDrive(drive));
}

control::HomeCommander* MotionCommanders::Home()
{
    if (home_ != nullptr)
        home_->SetMotionEngine(Engine());
    return home_.get();
}

void MotionCommanders::PostHomingStart(std::function<void(MotionCommandQueue::Outcome)> land)
{
    control::HomeCommander* home = Home();
    PrepareEngine();
    TakeModel();
    commands_.Post(
        MotionCommandQueue::Kind::Move, [home] { return home != nullptr && home->Start(); }, std::move(land));
}

void MotionCommanders::PostHomingStop(bool stopRequested, std::function<void(bool stopRequested, bool ended)> land)
{
    Home();  // the engine the session has now, for the worker
    TakeModel();
    // Shared by the work and its landing, so a stop already taken is still reported as requested
    // if a later call in the same try throws.
    auto requested = std::make_shared<bool>(stopRequested);
    commands_.Post(
        MotionCommandQueue::Kind::Halt, [this, requested] { return StopHoming(*requested); },
        [requested, land = std::move(land)](MotionCommandQueue::Outcome outcome) {
            land(*requested, outcome == MotionCommandQueue::Outcome::Done);
        });
}

bool MotionCommanders::StopHoming(bool& stopRequested)
{
    control::HomeCommander* home = Home();
    if (home == nullptr)
        return false;
    // Given false, the first try sends the stop and, if homing still runs, waits 5 ms before
    // testing again. Still homing then, it returns false with the flag true, so the next try skips
    // Stop() and only tests. The supervisor is left only after homing is seen ended.
    if (!stopRequested) {
        stopRequested = home->Stop();
        if (stopRequested && home->IsHoming())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return stopRequested && !home->IsHoming() && home->DeactivateIfIdle();
}

control::PVTCommander& MotionCommanders::Pvt()
{
    if (pvt_ == nullptr) {
        pvt_ = std::make_unique<control::PVTCommander>(session_.GetDriveController());
        // Published only once construction has finished. If it throws, both pointers stay null and
        // the next call tries again.
        pvtMade_.store(pvt_.get());
    }
    return *pvt_;
}

void MotionCommanders::TakeModel() const
{
    // Engine() also refreshes the pointer the worker will read, so the engine published is the one
    // whose model was just taken.
    if (control::MotionEngineCommander* engine = Engine())
        engine->TakeModel();
    if (home_ != nullptr)
        home_->TakeModel();
    if (jog_ != nullptr)
        jog_->TakeModel();
    if (pvt_ != nullptr)
        pvt_->TakeModel();
}

bool MotionCommanders::MayCommand() const
{
    return session_.IsConnected() && session_.GetAccessMode() == mfcext::mvc::DriveSession::kReadWrite;
}

bool MotionCommanders::EngineOn() const
{
    control::MotionEngineCommander* engine = Engine();
    return engine != nullptr && engine->IsRunning();
}

}  // namespace jov::setup::qor::indexing
