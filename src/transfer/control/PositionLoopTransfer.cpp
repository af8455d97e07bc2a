#include "transfer/control/PositionLoopTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "transfer/control/LoopQuantities.h"

#include <cmath>

namespace jov::motion::drive::transfer::control {

namespace {

using jov::motion::drive::config::kPositionLoopConfig;
using jov::motion::drive::config::kPositionLoopConfig2;
using jov::motion::drive::config::kStopConfig;
constexpr int kDecayRateParameter = 6;
constexpr int kQuickStopParameter = 2;  // of the stop configuration, position modes
constexpr int kSecondLoopVersion = 24;
constexpr int kPositionFeedbackSource = 3;

}  // namespace

PositionLoopTransfer::PositionLoopTransfer(DriveController* drive, ITransferHost* host)
    : ControlTransfer(drive, kPositionLoopGroup, host)
{}

model::PositionLoop& PositionLoopTransfer::Loop(int copy) const
{
    return GetModel(copy).GetControl().positionLoop;
}

int PositionLoopTransfer::LoopObject() const
{
    return GetVersionIndex() < kSecondLoopVersion ? kPositionLoopConfig : kPositionLoopConfig2;
}

double PositionLoopTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kStopConfig || parameter != kQuickStopParameter)
        return 1.0;
    const double rate = LoopQuantities::Of(GetSelectedModel()).positionRate;
    return GetSelectedModel().GetSourceScale(kPositionFeedbackSource, model::DriveModel::kDriveLevel) * rate * rate;
}

double PositionLoopTransfer::GetScale2(int objectId, int parameter)
{
    if (objectId != kStopConfig || parameter != kQuickStopParameter)
        return 1.0;
    const double rate = LoopQuantities::Of(GetSelectedModel()).positionRate;
    return rate * rate;
}

bool PositionLoopTransfer::FromCache(int model)
{
    SelectModel(model);
    model::PositionLoop& loop = Loop(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor != nullptr) {
        loop.decayRateRead = 0;
        const int object = LoopObject();
        double decay = 0.0;
        if (editor->getValue<double>(object, kDecayRateParameter, decay)) {
            loop.decayRateRead = 1;
            loop.integratorDecayRate = decay * GetScale(object, kDecayRateParameter);
        }
        const double scale = GetScale(kStopConfig, kQuickStopParameter);
        if (scale != 0.0 && std::isfinite(scale))
            Load<double>(loop, &model::PositionLoop::quickStopDeceleration, kStopConfig, kQuickStopParameter);
    }
    return !(Loop(0) == Loop(1));
}

bool PositionLoopTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::PositionLoop& reference = Loop(0);
    model::PositionLoop& working = Loop(1);
    if (reference == working)
        return true;
    SelectModel(1);
    RecordWriteFlags(writeEachParameter, wait);
    const int object = LoopObject();
    bool ok = true;
    // A decay rate the drive never reported is left alone.
    if (reference.decayRateRead != 0)
        ok = StoreIfChanged(reference, working, &model::PositionLoop::integratorDecayRate, object, kDecayRateParameter);
    const double scale = GetScale(kStopConfig, kQuickStopParameter);
    if (scale != 0.0 && std::isfinite(scale))
        ok = StoreIfChanged(reference, working, &model::PositionLoop::quickStopDeceleration, kStopConfig,
                            kQuickStopParameter) &&
             ok;
    else if (working.quickStopDeceleration != reference.quickStopDeceleration)
        ok = false;
    if (writeEachParameter)
        return ok;
    const bool sent = TransferObject(object, kDirectionWrite, wait);
    return TransferParameter(kStopConfig, kQuickStopParameter, kDirectionWrite, wait) && sent && ok;
}

bool PositionLoopTransfer::Exchange(bool wait)
{
    const bool loop = TransferObject(LoopObject(), kDirectionRead, wait);
    return TransferParameter(kStopConfig, kQuickStopParameter, kDirectionRead, wait) && loop;
}

void PositionLoopTransfer::Sync()
{
    Loop(1) = Loop(0);
}

void PositionLoopTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId == kStopConfig && parameter == kQuickStopParameter)
        min = step;
}

double PositionLoopTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr)
        return 0.0;
    const model::PositionLoop& working = Loop(1);
    double value = 0.0;
    if ((objectId == kPositionLoopConfig || objectId == kPositionLoopConfig2) && parameter == kDecayRateParameter)
        value = working.integratorDecayRate;
    else if (objectId == kStopConfig && parameter == kQuickStopParameter)
        value = working.quickStopDeceleration;
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::control
