/*
 * Moves the jogging speeds and the acceleration and deceleration limits between the drive, the
 * cache and two model records, 0 being the reference and 1 the working copy. Exchange reads the
 * object into the cache, FromCache loads a record from it, and ToCache stores the working record
 * and sends it. Value maps a parameter number to its place in a record, which lets one loop serve
 * all settings. SpeedCount decides from the configuration version how many speeds that loop
 * covers.
 */
#include "transfer/motion/JoggingTransfer.h"

#include "config/cache/ConfigVersion.h"
#include "model/DriveModel.h"
#include "transfer/ValueStore.h"

namespace jov::motion::drive::transfer::motion {

namespace {

constexpr int kJoggingObject = 115;
constexpr int kMaxAcceleration = 0;
constexpr int kMaxDeceleration = 1;
constexpr int kFirstSpeed = 2;
constexpr int kThirdSpeed = 4;
constexpr int kLastSpeed = 5;

}  // namespace

JoggingTransfer::JoggingTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kJoggingGroup, host)
{}

model::Jogging& JoggingTransfer::Record(int copy) const
{
    return GetModel(copy).GetMotion().jogging;
}

// The presence of the third speed stands for the third and fourth together, so the count is 4 or
// 2. Without a configuration version it is 2.
int JoggingTransfer::SpeedCount() const
{
    const config::ConfigVersion* version = GetConfigVersion();
    return version != nullptr && version->FindParameter(kJoggingObject, kThirdSpeed) ? 4 : 2;
}

// Parameters 2 to 5 map to speeds[0] to speeds[3]. Other numbers give null, which GetDisplayValue
// relies on; the loops below use only mapped numbers and dereference without a test.
double* JoggingTransfer::Value(model::Jogging& record, int parameter)
{
    switch (parameter) {
        case kMaxAcceleration: return &record.maxAcceleration;
        case kMaxDeceleration: return &record.maxDeceleration;
        default:
            if (parameter >= kFirstSpeed && parameter <= kLastSpeed)
                return &record.speeds[static_cast<std::size_t>(parameter - kFirstSpeed)];
            return nullptr;
    }
}

double JoggingTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kJoggingObject || parameter < kMaxAcceleration || parameter > kLastSpeed)
        return 1.0;
    model::DriveModel& selected = GetSelectedModel();
    const double s = selected.GetSourceScale(3, model::DriveModel::kDriveLevel);
    const double r = selected.GetElectrical().GetServoTiming().GetPositionLoopRate();
    // Parameters 0 and 1 are accelerations and take the rate twice, the speeds once. With s =
    // 0.001 and r = 4000 the factors are 16000 and 4.
    return parameter < kFirstSpeed ? s * r * r : s * r;
}

bool JoggingTransfer::FromCache(int model)
{
    SelectModel(model);
    if (GetCacheEditor() == nullptr)
        return false;
    model::Jogging& record = Record(model);
    // Set before the loop, which derives its last speed from it.
    record.speedCount = SpeedCount();
    const int lastSpeed = kFirstSpeed + record.speedCount - 1;
    for (int parameter : {kFirstSpeed, kFirstSpeed + 1, kThirdSpeed, kLastSpeed, kMaxAcceleration, kMaxDeceleration}) {
        // With two speeds lastSpeed is 3, so 4 and 5 are skipped; with four it is 5 and nothing
        // is. The accelerations, 0 and 1, lie below lastSpeed and are never skipped.
        if (parameter > lastSpeed && parameter <= kLastSpeed)
            continue;
        LoadScaledValue<double>(*this, kJoggingObject, parameter,
                                [&](double value) { *Value(record, parameter) = value; });
    }
    // True when the records differ, so a false result does not by itself mean a failed load.
    return !(Record(0) == Record(1));
}

bool JoggingTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::Jogging& reference = Record(0);
    model::Jogging& working = Record(1);
    // Nothing is stored or sent when there is no change.
    if (reference == working)
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    // GetScale works from the selected model, so the selection comes before the values are
    // converted.
    SelectModel(1);
    const int lastSpeed = kFirstSpeed + SpeedCount() - 1;
    bool ok = true;
    for (int parameter : {kFirstSpeed, kFirstSpeed + 1, kThirdSpeed, kLastSpeed, kMaxAcceleration, kMaxDeceleration}) {
        if (parameter > lastSpeed && parameter <= kLastSpeed)
            continue;
        // Evaluated before "&& ok", so a refused value does not stop the ones after it. The
        // callback puts the value it receives into both records.
        ok = StoreScaledValue<double>(*this, *Value(working, parameter), *Value(reference, parameter), kJoggingObject,
                                      parameter, writeEachParameter, wait,
                                      [&](double value) {
                                          *Value(reference, parameter) = value;
                                          *Value(working, parameter) = value;
                                      }) &&
             ok;
    }
    // Single parameters have already been handled in the loop; otherwise the whole object is sent
    // once, and that transfer gives the result.
    if (writeEachParameter)
        return ok;
    return TransferObject(kJoggingObject, kDirectionWrite, wait);
}

bool JoggingTransfer::Exchange(bool wait)
{
    return TransferObject(kJoggingObject, kDirectionRead, wait);
}

void JoggingTransfer::Sync()
{
    Record(1) = Record(0);
}

// Zero is kept out by a minimum of one step. Speeds are also capped at the selected model's
// over-speed limit: a maximum of 6000 with a limit of 5000 becomes 5000, while a lower maximum
// stays. The accelerations keep the maximum from the base class.
void JoggingTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId != kJoggingObject || parameter < kMaxAcceleration || parameter > kLastSpeed)
        return;
    min = step;
    if (parameter >= kFirstSpeed) {
        const double overSpeed = GetSelectedModel().GetStatus().velocityIndication.overSpeedLimit;
        if (max > overSpeed)
            max = overSpeed;
    }
}

double JoggingTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    const double* value = Value(Record(1), parameter);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    // Covers parameters outside 0 to 5 as well as those without a format, before the pointer is
    // used.
    if (value == nullptr || format == nullptr)
        return 0.0;
    return format->RoundForDisplay(*value, GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::motion
