#include "transfer/control/PositionLoopTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "transfer/control/LoopQuantities.h"
#include "model/control/DriveLevelSources.h"

#include <cmath>

namespace jov::motion::drive::transfer::control {

namespace {

using model::kPositionFeedbackSource;

using jov::motion::drive::config::kPositionLoopConfig;
using jov::motion::drive::config::kPositionLoopConfig2;
using jov::motion::drive::config::kStopConfig;
constexpr int kPositionDecayRateParameter = 6;
constexpr int kPositionQuickStopParameter = 2;  // of the stop configuration, position modes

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
    return GetVersionIndex() < kSecondPositionLoopVersion ? kPositionLoopConfig : kPositionLoopConfig2;
}

double PositionLoopTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kStopConfig || parameter != kPositionQuickStopParameter)
        return 1.0;
    const double rate = LoopQuantities::Of(GetSelectedModel()).positionRate;
    return GetSelectedModel().GetSourceScale(kPositionFeedbackSource, model::DriveModel::kDriveLevel) * rate * rate;
}

double PositionLoopTransfer::GetScale2(int objectId, int parameter)
{
    if (objectId != kStopConfig || parameter != kPositionQuickStopParameter)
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
        if (editor->getValue<double>(object, kPositionDecayRateParameter, decay)) {
            loop.decayRateRead = 1;
            loop.integratorDecayRate = decay * GetScale(object, kPositionDecayRateParameter);
        }
        const double scale = GetScale(kStopConfig, kPositionQuickStopParameter);
        if (scale != 0.0 && std::isfinite(scale))
            Load<double>(loop, &model::PositionLoop::quickStopDeceleration, kStopConfig, kPositionQuickStopParameter);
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
        ok = StoreIfChanged(reference, working, &model::PositionLoop::integratorDecayRate, object,
                            kPositionDecayRateParameter);
    const double scale = GetScale(kStopConfig, kPositionQuickStopParameter);
    if (scale != 0.0 && std::isfinite(scale))
        ok = StoreIfChanged(reference, working, &model::PositionLoop::quickStopDeceleration, kStopConfig,
                            kPositionQuickStopParameter) &&
             ok;
    else if (working.quickStopDeceleration != reference.quickStopDeceleration)
        ok = false;
    if (writeEachParameter)
        return ok;
    const bool sent = TransferObject(object, kDirectionWrite, wait);
    return TransferParameter(kStopConfig, kPositionQuickStopParameter, kDirectionWrite, wait) && sent && ok;
}

bool PositionLoopTransfer::Exchange(bool wait)
{
    const bool loop = TransferObject(LoopObject(), kDirectionRead, wait);
    return TransferParameter(kStopConfig, kPositionQuickStopParameter, kDirectionRead, wait) && loop;
}

void PositionLoopTransfer::Sync()
{
    Loop(1) = Loop(0);
}

void PositionLoopTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId == kStopConfig && parameter == kPositionQuickStopParameter)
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
    if ((objectId == kPositionLoopConfig || objectId == kPositionLoopConfig2) &&
        parameter == kPositionDecayRateParameter)
        value = working.integratorDecayRate;
    else if (objectId == kStopConfig && parameter == kPositionQuickStopParameter)
        value = working.quickStopDeceleration;
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::control
