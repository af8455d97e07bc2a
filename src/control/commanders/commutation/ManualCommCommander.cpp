/*
 * Steps, sweeps and holds the commutation field by hand, along a route chosen by protocol index.
 * On classic protocols a motion builds a DC or sawtooth waveform, puts it in the model and stores
 * it, and most motions also call the base commander; on later protocols the base commander does
 * the work alone. The waveform copy links the calls: sweeps and cycles refresh it from the model,
 * and the next cycle or period change starts from its offset and shape.
 */
#include "control/commanders/commutation/ManualCommCommander.h"

#include "model/DriveModel.h"
#include "model/status/Waveform.h"
#include "transfer/TransferSet.h"
#include "transfer/status/WaveformTransfer.h"

#include <numbers>

namespace jov::motion::host::control {

namespace {

using drive::model::status::DCWave;
using drive::model::status::SawtoothWave;
using drive::model::status::Waveform;

constexpr double kPi = std::numbers::pi;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// The sawtooth of a sweep: rising (up) or falling over half a turn either side.
void ShapeSweep(Waveform& wave, bool down)
{
    wave.SetSymmetry(down ? 0.0 : 1.0);
    wave.SetShapeParameter2(down ? 0.0 : 1.0);
    wave.SetShapeParameter1(down ? 1.0 : 0.0);
}

}  // namespace

// The protocol index is read once, so the choice between the waveform route and the base route
// holds for the life of the object.
ManualCommCommander::ManualCommCommander(DriveController* controller)
    : CommutationCommander(controller), protocolIndex_(GetProtocolIndex())
{}

// Defined here because the header only forward-declares Waveform, and destroying the copy needs
// the complete type.
ManualCommCommander::~ManualCommCommander() = default;

bool ManualCommCommander::Restore()
{
    if (drive::model::DriveModel* model = GetDriveModel())
        model->GetStatus().trace.ClearSamples();
    return CommutationCommander::Restore();
}

void ManualCommCommander::SetCommutationCurrent(double amperes)
{
    CommutationCommander::SetCommutationCurrent(amperes);
    ZeroCurrent();
}

bool ManualCommCommander::SetAngle(double degrees)
{
    drive::model::DriveModel* model = GetDriveModel();
    if (!UsesWaveform() || model == nullptr)
        return model != nullptr && CommutationCommander::SetAngle(degrees);
    GetTransferSet()->EnsureTransfer(drive::transfer::kWaveformGroup);
    DCWave wave;
    wave.SetTarget(Waveform::kCommutation);
    wave.SetOffset(Radians(degrees));
    model->GetStatus().SetWaveform(&wave);
    // The two results are kept apart so that the base commander is told of the angle even when
    // storing the waveform failed.
    const bool stored = StoreWaveform(false, true);
    const bool set = CommutationCommander::SetAngle(degrees);
    return stored && set;
}

bool ManualCommCommander::Sweep(bool down)
{
    drive::model::DriveModel* model = GetDriveModel();
    if (!UsesWaveform() || model == nullptr)
        return down ? CommutationCommander::SweepAngleDown() : CommutationCommander::SweepAngleUp();
    lastDown_ = down;
    SawtoothWave wave;
    wave.SetTarget(Waveform::kCommutation);
    wave.SetAmplitude(commutation::kSweepAmplitude);
    wave.SetOffset(commutation::kSweepAmplitude);
    ShapeSweep(wave, down);
    wave.SetPeriod(GetSweepPeriod());
    model->GetStatus().SetWaveform(&wave);
    const bool stored = StoreWaveform(true, false);
    const bool swept = down ? CommutationCommander::SweepAngleDown() : CommutationCommander::SweepAngleUp();
    SyncWaveformCopy();
    return stored && swept;
}

bool ManualCommCommander::HoldAtAngle(double degrees)
{
    drive::model::DriveModel* model = GetDriveModel();
    if (!UsesWaveform() || model == nullptr)
        return model != nullptr && Halt();
    // Moving the copy's offset makes the next cycle start from the held angle; its type and shape
    // stay as the last sweep left them.
    if (copy_ != nullptr)
        copy_->SetOffset(Radians(degrees));
    DCWave wave;
    wave.SetTarget(Waveform::kCommutation);
    wave.SetOffset(Radians(degrees));
    model->GetStatus().SetWaveform(&wave);
    const bool stored = StoreWaveform(true, false);
    const bool halted = Halt();
    return stored && halted;
}

bool ManualCommCommander::SetSweepPeriod(double seconds)
{
    // The period is kept before the checks, so a false result does not undo it.
    sweepPeriod_ = seconds;
    drive::model::DriveModel* model = GetDriveModel();
    if (!UsesWaveform() || copy_ == nullptr || model == nullptr)
        return false;
    SawtoothWave wave;
    wave.SetTarget(copy_->GetTarget());
    wave.SetOffset(copy_->GetOffset());
    wave.SetSymmetry(copy_->GetSymmetry());
    wave.SetShapeParameter1(copy_->GetShapeParameter1());
    wave.SetShapeParameter2(copy_->GetShapeParameter2());
    // With no amplitude the wave is constant at its offset, so the field stands still while the
    // new period is stored.
    wave.SetAmplitude(0);
    wave.SetPeriod(seconds);
    model->GetStatus().SetWaveform(&wave);
    if (!StoreWaveform(true, false))
        return false;
    // Only the period goes into the copy, which therefore keeps its real amplitude instead of the
    // 0 sent above.
    copy_->SetPeriod(seconds);
    return true;
}

bool ManualCommCommander::MoveOneCycle(bool down)
{
    if (!UsesWaveform()) {
        if (!IsCommutating() && !Run())
            return false;
        return down ? CommutationCommander::SweepAngleDown() : CommutationCommander::SweepAngleUp();
    }
    drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return false;
    if (!IsCommutating()) {
        if (!Run())
            return false;
        // Run cleared the generator: the field goes back where the copy left it.
        if (copy_ != nullptr) {
            model->GetStatus().SetWaveform(copy_.get());
            if (!StoreWaveform(true, false))
                return false;
        }
    }
    if (!Energize(&stop_))
        return false;

    SawtoothWave wave;
    wave.SetTarget(copy_ != nullptr ? copy_->GetTarget() : Waveform::kCommutation);
    wave.SetPeriod(copy_ != nullptr ? copy_->GetPeriod() : GetSweepPeriod());
    wave.SetAmplitude(kPi);
    // With the field at 1.0 rad, an upward cycle gets offset -2.14 and runs from -5.28 to 1.0; a
    // downward one gets offset 4.14 and runs from 7.28 to 1.0. Both start a full turn from the
    // present angle, which is the same field position, so there is no jump.
    const double present = copy_ != nullptr ? copy_->GetOffset() : 0.0;
    // The sawtooth ends where the field stands now, one turn further on.
    wave.SetOffset(down ? present + kPi : present - kPi);
    // A sweep in the same direction keeps its shape; a held (DC) field has none to keep.
    if (copy_ != nullptr && copy_->GetType() == Waveform::kSawtooth && down == lastDown_) {
        wave.SetSymmetry(copy_->GetSymmetry());
        wave.SetShapeParameter1(copy_->GetShapeParameter1());
        wave.SetShapeParameter2(copy_->GetShapeParameter2());
    } else {
        ShapeSweep(wave, down);
    }
    // Updated only after the comparison above, which needs the direction of the previous sweep.
    lastDown_ = down;
    model->GetStatus().SetWaveform(&wave);
    const bool stored = StoreWaveform(true, false);
    SyncWaveformCopy();
    return stored;
}

void ManualCommCommander::SyncWaveformCopy()
{
    const drive::model::DriveModel* model = GetDriveModel();
    const Waveform* wave = model != nullptr ? model->GetStatus().GetWaveform() : nullptr;
    if (wave == nullptr)
        return;
    // A new object is made only when the type changes, so Assign works between waves of the same
    // type. If the model has no waveform, the earlier copy stays.
    if (copy_ == nullptr || copy_->GetType() != wave->GetType())
        copy_ = drive::model::status::CreateWaveform(wave->GetType());
    copy_->Assign(*wave);
}

}  // namespace jov::motion::host::control
