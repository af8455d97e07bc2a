/*
 * Carries the two brake delays between the model, the cached stop configuration and the drive.
 * FromCache fills one model copy, ToCache stores what differs between the working copy 1 and the
 * reference copy 0, and Sync resets the working copy. Both delays are checked against the drive's
 * word before either is stored.
 */
#include "transfer/control/BrakeControlTransfer.h"

#include "model/DriveModel.h"

namespace jov::motion::drive::transfer::control {

namespace {

// The model holds signed 32-bit delays, so both ends need a test: -1 and 70000 are refused, where
// a plain cast would turn 70000 into 4464.
bool FitsDriveWord(std::int32_t delay)
{
    return delay >= 0 && delay <= BrakeControlTransfer::kLargestDelay;
}

}  // namespace

BrakeControlTransfer::BrakeControlTransfer(DriveController* drive, ITransferHost* host)
    : ControlTransfer(drive, kBrakeControlGroup, host)
{}

model::BrakeControl& BrakeControlTransfer::Brake(int copy) const
{
    return GetModel(copy).GetControl().brakeControl;
}

bool BrakeControlTransfer::FromCache(int model)
{
    SelectModel(model);
    model::BrakeControl& brake = Brake(model);
    if (config::CacheEditor* editor = GetCacheEditor()) {
        unsigned short delay = 0;
        if (editor->getValue<unsigned short>(kStopObject, kApplyDelayParameter, delay))
            brake.SetApplyDelay(delay);
        if (editor->getValue<unsigned short>(kStopObject, kReleaseDelayParameter, delay))
            brake.SetReleaseDelay(delay);
    }
    // The result says whether the copies now differ, not whether the read worked. A delay that
    // could not be read keeps its model value.
    return !(Brake(0) == Brake(1));
}

bool BrakeControlTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::BrakeControl& reference = Brake(0);
    model::BrakeControl& working = Brake(1);
    if (reference == working)
        return true;
    SelectModel(1);
    RecordWriteFlags(writeEachParameter, wait);
    if (!FitsDriveWord(working.applyDelay) || !FitsDriveWord(working.releaseDelay))
        return false;
    // Both stores run before their results are combined, so a failure with the first delay does
    // not skip the second.
    const bool apply =
        StoreIfChanged16(reference, working, &model::BrakeControl::applyDelay, kStopObject, kApplyDelayParameter);
    const bool release =
        StoreIfChanged16(reference, working, &model::BrakeControl::releaseDelay, kStopObject, kReleaseDelayParameter);
    if (writeEachParameter)
        return apply && release;
    return TransferObject(kStopObject, kDirectionWrite, wait);
}

bool BrakeControlTransfer::Exchange(bool wait)
{
    return TransferObject(kStopObject, kDirectionRead, wait);
}

void BrakeControlTransfer::Sync()
{
    Brake(1) = Brake(0);
}

void BrakeControlTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (parameter == kApplyDelayParameter || parameter == kReleaseDelayParameter) {
        // The delays have a fixed range of whole drive words, which replaces the one from the base
        // class; the step is kept.
        min = 0.0;
        max = kLargestDelay;
    }
}

}  // namespace jov::motion::drive::transfer::control
