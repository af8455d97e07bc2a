#include "transfer/status/CurrentIndicationTransfer.h"

#include "model/DriveModel.h"
#include "model/electrical/HardwareRecords.h"
#include "config/cache/ObjectIds.h"

#include <array>

namespace jov::motion::drive::transfer::status {

namespace {

constexpr std::array<int, 2> kCurrentDependencies{38, 17};
constexpr int kLoopObject = 3;
using jov::motion::drive::config::kCurrentLoopLimitsConfig;
constexpr int kFirstLimitsObjectVersion = 17;
// The current-status value that holds the drive's present current limit, read from 8 on.
constexpr std::size_t kCurrentLimitStatus = 14;
constexpr int kCurrentLimitStatusVersion = 8;

// Parameters of the two objects.
struct CurrentLimitsLayout {
    int object, peak, continuous, holdTime, foldbackTime, control;
};
constexpr CurrentLimitsLayout kLoopLayout{kLoopObject, 4, 6, 5, 7, 42};
constexpr CurrentLimitsLayout kLimitsLayout{kCurrentLoopLimitsConfig, 1, 2, 3, 4, 0};

// The current-loop object's numbering of a parameter of either object.
int LoopNumbering(int objectId, int parameter)
{
    if (objectId != kCurrentLoopLimitsConfig)
        return parameter;
    switch (parameter) {
        case 1: return 4;
        case 2: return 6;
        case 3: return 5;
        case 4: return 7;
        default: return -1;
    }
}

}  // namespace

CurrentIndicationTransfer::CurrentIndicationTransfer(DriveController* drive, ITransferHost* host)
    : IndicationTransfer(drive, kCurrentIndicationGroup, host)
{}

std::span<const int> CurrentIndicationTransfer::GetDependencies() const
{
    return kCurrentDependencies;
}

model::CurrentLimits& CurrentIndicationTransfer::Limits(int copy) const
{
    return GetModel(copy).GetStatus().currentIndication;
}

double CurrentIndicationTransfer::RatedPeak() const
{
    return GetModel(0).GetElectrical().GetPowerBoard().ratedPeakCurrent;
}

double CurrentIndicationTransfer::GetScale(int objectId, int parameter)
{
    switch (LoopNumbering(objectId, parameter)) {
        case 4:
        case 6: return RatedPeak();
        case 5:
        case 7: return 0.001;
        default: return 1.0;
    }
}

double CurrentIndicationTransfer::GetScale2(int objectId, int parameter)
{
    const int loopParameter = LoopNumbering(objectId, parameter);
    return loopParameter == 4 || loopParameter == 6 ? GetScale(objectId, parameter) : 1.0;
}

void CurrentIndicationTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    const model::DriveModel& selected = GetSelectedModel();
    const auto& board = selected.GetElectrical().GetPowerBoard();
    const double peak = board.ratedPeakCurrent;
    const double continuous = board.ratedContinuousCurrent;
    const bool hasStatus = GetVersionIndex() >= kCurrentLimitStatusVersion;
    const double present = selected.GetControl().currentStatus.GetValue(kCurrentLimitStatus);
    const int loopParameter = LoopNumbering(objectId, parameter);
    switch (loopParameter) {
        case 4:
        case 6:
            min = 0.0;
            if (!hasStatus)
                max = loopParameter == 4 ? peak : continuous;
            else if (present != 0.0)
                max = loopParameter == 4 ? present : (peak != 0.0 ? present * continuous / peak : continuous);
            else
                max = loopParameter == 4 ? peak : continuous;
            // The resolution of the drive's signed 16-bit current with 14 fraction bits.
            if (hasStatus && step == 0.0)
                step = peak * std::ldexp(1.0, -14);
            break;
        case 5:
            min = 0.0;
            max = board.GetPeakHoldTime();
            break;
        case 7:
            min = 0.0;
            max = board.GetFoldbackTime();
            break;
        default: break;
    }
}

double CurrentIndicationTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    const model::CurrentLimits& limits = Limits(1);
    double value = 0.0;
    switch (LoopNumbering(objectId, parameter)) {
        case 4: value = limits.peakLimit; break;
        case 5: value = limits.peakHoldTime; break;
        case 6: value = limits.continuousLimit; break;
        case 7: value = limits.transitionTime; break;
        default: break;
    }
    return format != nullptr ? format->RoundForDisplay(value, GetScale(objectId, parameter), factor) : 0.0;
}

bool CurrentIndicationTransfer::FromCache(int model)
{
    SelectModel(model);
    const CurrentLimitsLayout& layout = GetVersionIndex() < kFirstLimitsObjectVersion ? kLoopLayout : kLimitsLayout;
    model::CurrentLimits& limits = Limits(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor != nullptr) {
        double current = 0.0;
        if (editor->getValue<double>(layout.object, layout.peak, current))
            limits.peakLimit = current * GetScale(kLoopObject, 4);
        if (editor->getValue<double>(layout.object, layout.continuous, current))
            limits.continuousLimit = current * GetScale(kLoopObject, 6);
        unsigned short word = 0;
        if (editor->getValue<unsigned short>(layout.object, layout.holdTime, word))
            limits.peakHoldTime = word * GetScale(kLoopObject, 5);
        if (editor->getValue<unsigned short>(layout.object, layout.foldbackTime, word))
            limits.transitionTime = word * GetScale(kLoopObject, 7);
        if (editor->getValue<unsigned short>(layout.object, layout.control, word))
            limits.limitingControl = word;
    }
    return !(Limits(0) == Limits(1));
}

bool CurrentIndicationTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::CurrentLimits& reference = Limits(0);
    model::CurrentLimits& working = Limits(1);
    if (reference == working)
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    const bool loopObject = GetVersionIndex() < kFirstLimitsObjectVersion;
    const CurrentLimitsLayout& layout = loopObject ? kLoopLayout : kLimitsLayout;
    using Limits = model::CurrentLimits;

    // The drive keeps the peak limit at or above the continuous one after every write.
    const auto peak = [&] {
        return StoreIfChanged(reference, working, &Limits::peakLimit, layout.object, layout.peak);
    };
    const auto continuous = [&] {
        return StoreIfChanged(reference, working, &Limits::continuousLimit, layout.object, layout.continuous);
    };
    bool ok = InOrder(!loopObject || working.peakLimit > reference.continuousLimit, peak, continuous);

    ok =
        StoreIfChangedWord<unsigned short>(reference, working, &Limits::peakHoldTime, layout.object, layout.holdTime) &&
        ok;
    ok = StoreIfChangedWord<unsigned short>(reference, working, &Limits::transitionTime, layout.object,
                                            layout.foldbackTime) &&
         ok;
    ok = StoreIfChanged16(reference, working, &Limits::limitingControl, layout.object, layout.control) && ok;

    if (writeEachParameter)
        return ok;
    return TransferObject(layout.object, kDirectionWrite, wait);
}

bool CurrentIndicationTransfer::Exchange(bool wait)
{
    return TransferObject(GetVersionIndex() < kFirstLimitsObjectVersion ? kLoopObject : kCurrentLoopLimitsConfig,
                          kDirectionRead, wait);
}

void CurrentIndicationTransfer::Sync()
{
    Limits(1) = Limits(0);
}

}  // namespace jov::motion::drive::transfer::status
