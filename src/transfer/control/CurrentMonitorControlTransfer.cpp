/*
 * Keeps the current monitor's settings in step between the parameter cache and two model copies,
 * where copy 0 holds the cached values and copy 1 the edited ones. FromCache loads a copy, and
 * ToCache compares the two, lets WriteChanged put the differences into the cache, sends them and
 * then reloads both copies from the cache. GetScale supplies the factor between stored counts or
 * fractions and model units. The methods share the cache editor and the selected model, so ToCache
 * has to restore the selection after its reload.
 */
#include "transfer/control/CurrentMonitorControlTransfer.h"

#include "model/DriveModel.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drive::transfer::control {

namespace {

constexpr int kMonitorObject = 186;
constexpr int kConfigurationParameter = 0;
constexpr int kWarningDelayParameter = 1;
constexpr int kFaultEnableParameter = 2;
constexpr int kWarningEnableParameter = 3;
constexpr int kWarningDisableParameter = 4;
// Below this protocol-version index the three levels are neither loaded nor written; the model
// keeps whatever levels it has.
constexpr int kLevelsVersion = 23;
constexpr double kSecondsPerCount = 0.001;
constexpr unsigned short kLongestDelay = 60000;
// Levels and delays closer than this are the same.
constexpr double kTolerance = 0.0001;

}  // namespace

CurrentMonitorControlTransfer::CurrentMonitorControlTransfer(DriveController* drive, ITransferHost* host)
    : ControlTransfer(drive, kCurrentMonitorGroup, host)
{}

model::CurrentMonitor& CurrentMonitorControlTransfer::Monitor(int copy) const
{
    return GetModel(copy).GetControl().currentMonitor;
}

// Gives the factor from stored value to model value. A stored delay of 250 becomes 0.25 s, and a
// stored level of 0.5 with a rated peak current of 20 A becomes 10 A.
double CurrentMonitorControlTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kMonitorObject)
        return 1.0;
    if (parameter == kWarningDelayParameter)
        return kSecondsPerCount;
    if (parameter >= kFaultEnableParameter && parameter <= kWarningDisableParameter)
        return GetModel(0).GetElectrical().GetPowerBoard().ratedPeakCurrent;
    return 1.0;
}

bool CurrentMonitorControlTransfer::FromCache(int model)
{
    SelectModel(model);
    model::CurrentMonitor& monitor = Monitor(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor != nullptr) {
        Load<unsigned short>(monitor, &model::CurrentMonitor::configuration, kMonitorObject, kConfigurationParameter);
        Load<unsigned short>(monitor, &model::CurrentMonitor::warningDelay, kMonitorObject, kWarningDelayParameter);
        if (GetVersionIndex() >= kLevelsVersion) {
            Load<double>(monitor, &model::CurrentMonitor::faultEnableLevel, kMonitorObject, kFaultEnableParameter);
            Load<double>(monitor, &model::CurrentMonitor::warningEnableLevel, kMonitorObject, kWarningEnableParameter);
            Load<double>(monitor, &model::CurrentMonitor::warningDisableLevel, kMonitorObject,
                         kWarningDisableParameter);
        }
    }
    // The comparison also runs when there was no cache editor to load from, so the result then
    // describes the copies as they already were.
    return !(Monitor(0) == Monitor(1));
}

// Needs a non-null cache editor, which ToCache checks beforehand. A failure is remembered in ok
// but does not stop the remaining values from being written.
bool CurrentMonitorControlTransfer::WriteChanged(bool sendEach, bool wait)
{
    config::CacheEditor* editor = GetCacheEditor();
    const model::CurrentMonitor& reference = Monitor(0);
    const model::CurrentMonitor& working = Monitor(1);
    bool ok = true;
    const auto send = [&](int parameter) {
        // The transfer stands left of the && so that it still runs after an earlier failure.
        if (sendEach)
            ok = TransferParameter(kMonitorObject, parameter, kDirectionWrite, wait) && ok;
    };

    if (GetVersionIndex() >= kLevelsVersion) {
        const std::pair<int, double model::CurrentMonitor::*> levels[] = {
            {kFaultEnableParameter, &model::CurrentMonitor::faultEnableLevel},
            {kWarningEnableParameter, &model::CurrentMonitor::warningEnableLevel},
            {kWarningDisableParameter, &model::CurrentMonitor::warningDisableLevel},
        };
        for (const auto& [parameter, field] : levels) {
            if (std::fabs(working.*field - reference.*field) <= kTolerance)
                continue;
            const double scale = GetScale(kMonitorObject, parameter);
            // Without a rated current a level cannot be expressed as a fraction of it.
            if (scale == 0.0 || !std::isfinite(scale)) {
                ok = false;
                continue;
            }
            // The division undoes GetScale: 5 A at a rated peak current of 20 A is stored as 0.25.
            ok = editor->setValue<double>(kMonitorObject, parameter, working.*field / scale) && ok;
            send(parameter);
        }
    }
    if (std::fabs(working.warningDelay - reference.warningDelay) > kTolerance) {
        // Whole milliseconds, truncated; the nudge keeps 0.3 s from becoming 299 ms.
        const double counts = std::trunc(working.warningDelay / kSecondsPerCount + 1e-9);
        // Clamping comes before the cast because a value outside the 16-bit range cannot be
        // converted reliably: 75 s gives 75000 counts and is stored as 60000.
        const auto delay = static_cast<unsigned short>(std::clamp(counts, 0.0, double{kLongestDelay}));
        ok = editor->setValue<unsigned short>(kMonitorObject, kWarningDelayParameter, delay) && ok;
        send(kWarningDelayParameter);
    }
    if (working.configuration != reference.configuration) {
        ok = editor->setValue<unsigned short>(kMonitorObject, kConfigurationParameter, working.configuration) && ok;
        send(kConfigurationParameter);
    }
    return ok;
}

// Equal copies succeed at once, even without a cache editor. After a failed write the reload below
// still runs, so an edit that did not reach the cache is replaced by the cached value.
bool CurrentMonitorControlTransfer::ToCache(bool writeEachParameter, bool wait)
{
    if (Monitor(0) == Monitor(1))
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    bool ok = WriteChanged(writeEachParameter, wait);
    if (!writeEachParameter)
        ok = TransferObject(kMonitorObject, kDirectionWrite, wait) && ok;
    // Both copies hold what the cache now holds (whole milliseconds, the levels' resolution).
    FromCache(0);
    // FromCache(0) has filled copy 0 and selected it, so copy 1 is overwritten here and selected
    // again afterwards.
    Sync();
    SelectModel(1);
    return ok;
}

bool CurrentMonitorControlTransfer::Exchange(bool wait)
{
    return TransferObject(kMonitorObject, kDirectionRead, wait);
}

void CurrentMonitorControlTransfer::Sync()
{
    Monitor(1) = Monitor(0);
}

// The range is in stored counts, so 60000 stands for 60 s in the model.
void CurrentMonitorControlTransfer::GetParameterRange(int objectId, int parameter, unsigned short& min,
                                                      unsigned short& max)
{
    if (objectId == kMonitorObject && parameter == kWarningDelayParameter) {
        min = 0;
        max = kLongestDelay;
        return;
    }
    ClassTransfer::GetParameterRange(objectId, parameter, min, max);
}

void CurrentMonitorControlTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    if (objectId == kMonitorObject && parameter == kWarningDelayParameter) {
        step = 1.0;
        min = 0.0;
        max = kLongestDelay;
        return;
    }
    // The base call has to come first: it supplies the step, while its limits are then replaced
    // for the levels. Those run from 0 to 1 because they are fractions of the rated peak current,
    // not amperes.
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId == kMonitorObject && parameter >= kFaultEnableParameter && parameter <= kWarningDisableParameter) {
        min = 0.0;
        max = 1.0;
    }
}

}  // namespace jov::motion::drive::transfer::control
