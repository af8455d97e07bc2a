/*
 * Turns the motor field to two electrical angles and derives a commutation offset from the
 * readings taken at each. Start launches a worker whose Run calls MeasureFirstPoint and then
 * MeasureSecondPoint; both fill result_, and the second computes the offset that goes to the
 * subscribers. abort_ carries a stop to the worker, and the worker sets it itself after a failed
 * reading, so one flag decides whether a result is reported. lock_ guards the subscriber list and
 * the wait on wake_; the worker reads current, angle and settling time without it, so they must be
 * set before Start.
 */
#include "gui/commutation/NTZDetermination.h"

#include "control/commanders/commutation/CommutationCommander.h"
#include "framework/IFormSession.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using std::chrono::milliseconds;

// The absolute-encoder zero commander of a connected drive.
class AbsNTZDriveCommander : public NTZDetermination::ICommander {
public:
    explicit AbsNTZDriveCommander(motion::host::DriveController* controller) : commander_(controller) {}

    bool Run() override { return commander_.Run(); }
    bool Restore() override { return commander_.Restore(); }
    void SetCurrent(double amperes) override { commander_.SetCommutationCurrent(amperes); }
    // The field turns to the angle from where the drive commutates now, never jumps there.
    bool SetAngle(double degrees) override { return commander_.MoveToAngle(degrees); }
    bool RampCurrent(std::atomic<bool>* abort) override { return commander_.Energize(abort); }
    bool SetOutputCurrent(double amperes) override { return commander_.GetEngine().SetCurrent(amperes); }
    bool ReadFeedbackPosition(double& counts) override { return commander_.ReadSensorParameter1(counts); }
    double ReadCommutationCount() override { return commander_.ReadSensorParameter8(); }

private:
    motion::host::control::AbsNTZCommander commander_;
};

}  // namespace

NTZDetermination::NTZDetermination(mfcext::mvc::IFormSession& session, std::unique_ptr<ICommander> commander)
    : session_(session), commander_(std::move(commander))
{
    if (commander_ == nullptr)
        commander_ = std::make_unique<AbsNTZDriveCommander>(session.GetDriveController());
    // Without a reference model the test current stays at 0 until SetCurrent is called.
    if (const auto reference = session.GetDriveModel0())
        current_ = reference->GetStatus().currentIndication.continuousLimit;
}

NTZDetermination::~NTZDetermination()
{
    Stop();
}

void NTZDetermination::Subscribe(INTZSubscriber* subscriber)
{
    std::lock_guard guard(lock_);
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
}

void NTZDetermination::Unsubscribe(INTZSubscriber* subscriber)
{
    std::lock_guard guard(lock_);
    std::erase(subscribers_, subscriber);
}

std::vector<NTZDetermination::INTZSubscriber*> NTZDetermination::Subscribers()
{
    // The copy lets the worker call the subscribers without holding the lock, so a callback may
    // itself subscribe or unsubscribe without a deadlock.
    std::lock_guard guard(lock_);
    return subscribers_;
}

double NTZDetermination::CountsPerElectricalCycle(const model::DriveModel* drive)
{
    if (drive == nullptr)
        return 1.0;
    const auto* feedback = dynamic_cast<const model::Device_Feedback*>(
        drive->GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel));
    const double polePairs = drive->GetElectrical().GetMotor().poles;
    // Without a pole count there is no electrical cycle to divide into.
    if (feedback == nullptr || polePairs <= 0)
        return 1.0;
    // The cast drops a fraction of a count, but the division below is done in double: 4096 counts
    // and 3 pole pairs give 1365.33 counts per cycle, not 1365.
    const auto perRevolution =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(feedback->GetPositionCountsPerUnit()));
    if (perRevolution == 0)
        return 1.0;
    return perRevolution / polePairs;
}

void NTZDetermination::Start()
{
    // Assigning to a std::thread that is still joinable ends the program, so the old worker is
    // joined first. abort_ is cleared after that join, or the old run could miss its stop.
    Stop();
    countsPerCycle_ = CountsPerElectricalCycle(session_.GetDriveModel1().get());
    abort_ = false;
    running_ = true;
    worker_ = std::thread([this] { Run(); });
}

void NTZDetermination::Stop()
{
    if (!worker_.joinable())
        return;
    {
        // Under the lock, so that a worker about to wait cannot miss the wake-up.
        std::lock_guard guard(lock_);
        abort_ = true;
        wake_.notify_all();
    }
    worker_.join();
}

bool NTZDetermination::WaitOrStop(milliseconds time)
{
    std::unique_lock guard(lock_);
    // The condition is tested before the first sleep, so a stop that came earlier returns true at
    // once, and a spurious wake-up goes back to waiting for the rest of the time.
    return wake_.wait_for(guard, time, [this] { return abort_.load(); });
}

void NTZDetermination::Run()
{
    if (MeasureFirstPoint() && !abort_) {
        const double offset = MeasureSecondPoint();
        if (!abort_) {
            for (INTZSubscriber* subscriber : Subscribers())
                subscriber->OnNTZComplete(offset, result_.IsPositive(), result_.IsSameDirection());
        }
    }
    // Reached on success, failure and stop alike, so the current goes off even when the second
    // point was never begun. running_ falls last, so IsRunning is still true inside the callbacks.
    commander_->SetOutputCurrent(0.0);
    commander_->Restore();
    running_ = false;
}

bool NTZDetermination::MeasureFirstPoint()
{
    commander_->Restore();
    commander_->SetCurrent(current_);
    if (WaitOrStop(milliseconds(kStepMs)))
        return false;
    if (!commander_->Run())
        return false;
    result_ = {};
    result_.SetPeriod(countsPerCycle_);
    result_.SetAngleOffset(angle_);
    // The current comes in where the field stands; then the field turns to the angle.
    commander_->RampCurrent(&abort_);
    // True here does not mean a point was taken: Run tests abort_ as well before it goes on.
    if (abort_)
        return true;
    const bool turned = commander_->SetAngle(angle_);
    // The default of 5 seconds waits 5000 ms; a negative setting counts as 0.
    if (abort_ || WaitOrStop(milliseconds(std::max(0, settleSeconds_) * 1000)))
        return true;
    double position = 0.0;
    // A field that did not turn to the angle gives no point to measure from.
    if (!turned || !commander_->ReadFeedbackPosition(position)) {
        abort_ = true;
        NotifyError(kReadFailure);
        return false;
    }
    result_.SetFirstPosition(position);
    result_.SetFirstAngle(commander_->ReadCommutationCount());
    return true;
}

double NTZDetermination::MeasureSecondPoint()
{
    double offset = 0.0;
    if (!WaitOrStop(milliseconds(kStepMs))) {
        const bool turned = commander_->SetAngle(angle_ + kSecondAngleStep);
        if (!abort_ && !WaitOrStop(milliseconds(std::max(0, settleSeconds_) * 1000))) {
            result_.SetSecondAngle(commander_->ReadCommutationCount());
            double position = 0.0;
            if (turned && commander_->ReadFeedbackPosition(position)) {
                result_.SetSecondPosition(position);
                offset = result_.AngleAtPosition();
                WaitOrStop(milliseconds(kStepMs));
            } else {
                // Without this flag Run would go on to report the offset of 0.0 as a completed
                // result after the error.
                abort_ = true;
                NotifyError(kReadFailure);
            }
        }
    }
    commander_->SetOutputCurrent(0.0);
    commander_->Restore();
    return offset;
}

void NTZDetermination::NotifyError(const std::string& text)
{
    for (INTZSubscriber* subscriber : Subscribers())
        subscriber->OnNTZError(text);
}

}  // namespace jov::setup::qor
