#include "transfer/digital/CaptureTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"
#include "transfer/status/SignalTable.h"

namespace jov::motion::drive::transfer::digital {

namespace {

using jov::motion::drive::config::kCaptureConfig;
using jov::motion::drive::config::kCaptureState;
constexpr int kUnitCount = 3;
constexpr int kLastConfigurationVersion = 16;

constexpr int EdgeParameter(int unit)
{
    return 4 * unit;
}
constexpr int TriggerParameter(int unit)
{
    return 4 * unit + 1;
}
constexpr int LowCodeParameter(int unit)
{
    return 4 * unit + 2;
}
constexpr int HighCodeParameter(int unit)
{
    return 4 * unit + 3;
}

}  // namespace

CaptureTransfer::CaptureTransfer(DriveController* drive, ITransferHost* host)
    : OptionTransfer(drive, kCaptureGroup, host)
{}

bool CaptureTransfer::HasConfiguration() const
{
    return GetVersionIndex() <= kLastConfigurationVersion && GetCacheEditor() != nullptr;
}

bool CaptureTransfer::NextOption(OptionCursor& options)
{
    const int current = options.empty() ? kBeforeFirstOption : options.front();
    const int next = current == kBeforeFirstOption ? 0 : current + 1;
    if (next >= kUnitCount)
        return false;
    options.assign(1, next);
    return true;
}

std::unique_ptr<model::Device> CaptureTransfer::LoadOptionDevice(const OptionCursor& options)
{
    const int unit = options.front();
    model::DriveModel& selected = GetSelectedModel();
    std::unique_ptr<model::Device> made = model::CreateDevice(
        model::DeviceType::HighSpeedCapture, 0, unit, &selected.GetDigital().GetSignalSet(), GetConfigVersion());
    if (!HasConfiguration())
        return made;
    auto& capture = static_cast<model::Device_HighSpeedCapture&>(*made);
    config::CacheEditor* editor = GetCacheEditor();
    unsigned short value = 0;
    if (editor->getValue<unsigned short>(kCaptureConfig, EdgeParameter(unit), value))
        capture.SetEdgeConfiguration(value);
    if (editor->getValue<unsigned short>(kCaptureConfig, TriggerParameter(unit), value))
        capture.SetTrigger(value);
    capture.SetSource(model::Device_HighSpeedCapture::kNoSource);
    if (editor->getValue<unsigned short>(kCaptureConfig, LowCodeParameter(unit), value))
        capture.SetSource(status::SignalTable::ForProtocol(GetVersionIndex()).FindSignalId(value));
    return made;
}

bool CaptureTransfer::WriteUnit(int unit, unsigned short edge, unsigned short trigger, unsigned short low,
                                unsigned short high)
{
    config::CacheEditor* editor = GetCacheEditor();
    const bool edgeWritten = editor->setValue<unsigned short>(kCaptureConfig, EdgeParameter(unit), edge);
    const bool triggerWritten = editor->setValue<unsigned short>(kCaptureConfig, TriggerParameter(unit), trigger);
    const bool highWritten = editor->setValue<unsigned short>(kCaptureConfig, HighCodeParameter(unit), high);
    const bool lowWritten = editor->setValue<unsigned short>(kCaptureConfig, LowCodeParameter(unit), low);
    return edgeWritten && triggerWritten && highWritten && lowWritten;
}

bool CaptureTransfer::StoreOptionDevice(model::Device& device, const OptionCursor& options)
{
    if (!HasConfiguration())
        return true;
    const auto* capture = dynamic_cast<const model::Device_HighSpeedCapture*>(&device);
    if (capture == nullptr)
        return false;
    const status::SignalTable table = status::SignalTable::ForProtocol(GetVersionIndex());
    // A unit without a signal names the table's first entry.
    const int signal = capture->GetSource() >= 0 && capture->GetSource() < status::SignalTable::kSignalCount
                           ? capture->GetSource()
                           : 0;
    return WriteUnit(options.front(), static_cast<unsigned short>(capture->GetEdgeConfiguration()),
                     static_cast<unsigned short>(capture->GetTrigger()),
                     static_cast<unsigned short>(table[signal][status::SignalTable::LowCode]),
                     static_cast<unsigned short>(table[signal][status::SignalTable::HighCode]));
}

bool CaptureTransfer::ClearOption(const OptionCursor& options)
{
    return !HasConfiguration() || WriteUnit(options.front(), 0, 0, 0, 0);
}

bool CaptureTransfer::WriteOptions(bool wait)
{
    return !HasConfiguration() || TransferObject(kCaptureConfig, kDirectionWrite, wait);
}

model::Device_HighSpeedCapture* CaptureTransfer::CapturingUnit(int unit) const
{
    const model::digital::ControlSignal key(model::digital::SignalKind::CaptureInput, unit);
    auto* capture = dynamic_cast<model::Device_HighSpeedCapture*>(
        GetModel(1).GetElectrical().GetDeviceSet().FindDeviceBySignal(&key, model::DriveModel::kDriveLevel));
    return capture != nullptr && capture->GetSource() != model::Device_HighSpeedCapture::kNoSource ? capture : nullptr;
}

void CaptureTransfer::TakeCapturedValue(int unit, model::Device_HighSpeedCapture& capture) const
{
    // A failed read is reported by the cache editor; the value shown stays.
    int value = 0;
    if (GetCacheEditor() == nullptr || !GetCacheEditor()->getValue<int>(kCaptureState, unit, value))
        return;
    capture.SetCapturedValue(value);
    // Without the signals group the value has no scaling: it shows as counted.
    capture.SetConvertedValue(signals_ != nullptr ? signals_->ConvertToUserUnits(capture.GetSource(), value)
                                                  : static_cast<double>(value));
}

bool CaptureTransfer::Exchange(bool)
{
    for (int unit = 0; unit < kUnitCount; ++unit) {
        if (model::Device_HighSpeedCapture* capture = CapturingUnit(unit)) {
            TakeCapturedValue(unit, *capture);
            TransferParameter(kCaptureState, unit, kDirectionRead, false);
        }
    }
    return true;
}

std::vector<LiveRead::Access> CaptureTransfer::LiveAccesses() const
{
    std::vector<LiveRead::Access> accesses;
    for (int unit = 0; unit < kUnitCount; ++unit)
        if (CapturingUnit(unit) != nullptr)
            accesses.push_back({kCaptureState, unit});
    return accesses;
}

void CaptureTransfer::TakeLiveValues()
{
    for (int unit = 0; unit < kUnitCount; ++unit)
        if (model::Device_HighSpeedCapture* capture = CapturingUnit(unit))
            TakeCapturedValue(unit, *capture);
}

}  // namespace jov::motion::drive::transfer::digital
