/*
 * Supplies what the sweep and step commanders share: access to the drive's waveform generator,
 * lookup of signals in recorded samples, triggers, and the mapping of faults and foreign error
 * codes to tuning failures. WaveformAccess first changes the waveform in the working model and
 * then has the transfer set write that group to the drive. Recorded blocks are read through
 * ForEachSample, which gives its visitor a short-lived SampleView of each record.
 */
#include "procedures/autotune/CommanderSupport.h"

#include "config/cache/ConfigVersion.h"
#include "control/resources/HostResources.h"
#include "daq/signals/SignalFactory.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/AutoTuneEventMonitor.h"
#include "procedures/autotune/AutoTuneException.h"
#include "transfer/TransferSet.h"
#include "transfer/status/WaveformTransfer.h"

#include <chrono>
#include <thread>
#include <tuple>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;

void Sleep(long long milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void WriteOrFail(const WaveformAccess& waveform, const drive::model::status::Waveform& wave)
{
    if (!waveform.WriteWaveform(wave))
        throw AutoTuneException("Failed To Start Freq Sweep Excitation.", 5);
}

// Each bound belongs to the faster band: 1.9 Hz gives 7, exactly 2 Hz gives 6, 39 Hz gives 3, and
// 160 Hz or more gives 0.
std::int32_t SampleRateIndexFor(double frequency)
{
    if (frequency < 2)
        return 7;
    if (frequency < 4)
        return 6;
    if (frequency < 8)
        return 5;
    if (frequency < 16)
        return 4;
    if (frequency < 40)
        return 3;
    if (frequency < 80)
        return 2;
    if (frequency < 160)
        return 1;
    return 0;
}

// Codes 1 to 6 pass unchanged and 100 to 106 merge into 100, so 103 becomes 100. Anything else,
// such as 7, becomes 0.
std::int32_t ToAutoTuneCode(std::int32_t acquisitionCode)
{
    if (acquisitionCode >= 1 && acquisitionCode <= 6)
        return acquisitionCode;
    if (acquisitionCode >= 100 && acquisitionCode <= 106)
        return 100;
    return 0;
}

// Codes 100 and 101 change places because the two sides number them the other way round; 1 to 6
// are shared, and the rest become 0.
std::int32_t FromAutoCommCode(std::int32_t autoCommCode)
{
    if (autoCommCode >= 1 && autoCommCode <= 6)
        return autoCommCode;
    if (autoCommCode == 100)
        return 101;
    if (autoCommCode == 101)
        return 100;
    return 0;
}

std::pair<std::shared_ptr<drive::model::DriveModel>, drive::transfer::TransferSet*>
WorkingModelAndTransfers(HostResources* drive)
{
    if (drive == nullptr)
        throw AutoTuneException("Drive controller cannot be nullptr.", 2);
    auto model = drive::model::GetDriveModel(drive->GetController(), drive::model::kWorkingModel);
    drive::transfer::TransferSet* transfers = drive::transfer::TransferSet::Get(drive->GetController());
    if (model == nullptr || transfers == nullptr)
        throw AutoTuneException("Drive controller cannot be nullptr.", 2);
    // The caller shares ownership of the model but gets the transfer set as a plain pointer it
    // must not delete.
    return {std::move(model), transfers};
}

WaveformAccess::WaveformAccess(HostResources* drive)
{
    // Throws for a null drive, so it must stay ahead of the lines that dereference drive.
    std::tie(model_, transfers_) = WorkingModelAndTransfers(drive);
    // Without a configuration version the index stays 0, which is below kFirstTenPeriodSettleIndex
    // and so counts as an older drive.
    if (const auto* version = drive->GetConfigVersion())
        protocolIndex_ = version->GetProtocolIndex();
    transfers_->EnsureTransfer(drive::transfer::kWaveformGroup);
}

void WaveformAccess::ClearWaveform(const std::function<void(const std::string&)>& log) const
{
    // The model is emptied first, since the transfer below writes what the model holds. A failed
    // write is only logged, so log must be callable.
    model_->GetStatus().SetWaveform(nullptr);
    if (!transfers_->TransferToCache(drive::transfer::kWaveformGroup, false, true))
        log("Failed to clear waveform.");
}

bool WaveformAccess::WriteWaveform(const drive::model::status::Waveform& wave) const
{
    model_->GetStatus().SetWaveform(&wave);
    // On failure the model keeps the new wave; nothing here puts the previous one back.
    return transfers_->TransferToCache(drive::transfer::kWaveformGroup, true, false);
}

const daq::ISignal* SampleView::Find(std::int32_t id) const
{
    // Null entries are skipped and the first signal with the id wins. The pointer returned belongs
    // to the record.
    for (const auto& signal : record_.signals)
        if (signal != nullptr && signal->GetId() == id)
            return signal.get();
    return nullptr;
}

double SampleView::Scaled(std::int32_t id) const
{
    const daq::ISignal* signal = Find(id);
    // A missing signal cannot be told from one that really reads 0.
    return signal != nullptr ? signal->GetValue() : 0.0;
}

double SampleView::Raw(std::int32_t id) const
{
    const daq::ISignal* signal = Find(id);
    return signal != nullptr ? static_cast<double>(signal->GetRaw()) : 0.0;
}

void ForEachSample(const std::vector<daq::DataFilePtr>& blocks, const std::function<void(const SampleView&)>& visit)
{
    for (const auto& block : blocks) {
        if (block == nullptr)
            continue;
        // The view refers to the record and does not copy it, so a visitor must take the values it
        // needs and not keep the view.
        for (auto record = block->RecordsBegin(); record != block->RecordsEnd(); ++record)
            visit(SampleView(*record));
    }
}

daq::SignalPtr MakeTrigger(std::int32_t id, double level, const daq::SignalScaling& scaling)
{
    daq::SignalPtr trigger = daq::CreateSelectedSignal(id, 0, scaling);
    trigger->SetValue(level);
    return trigger;
}

daq::SignalRefs RefsOf(const std::vector<daq::SignalPtr>& signals)
{
    // The list keeps the order, but its pointers are valid only while the owning signals live.
    daq::SignalRefs refs;
    for (const auto& signal : signals)
        refs.push_back(signal.get());
    return refs;
}

void RefuseLimitsAndFaults(const AutoTuneEventMonitor& monitor, WatchedLimits limits, const char* collecting)
{
    const std::string record = std::string(" while collecting ") + collecting + " loop data.";
    // The first condition met picks the message, while the code is the same for all three. The
    // bridge check runs whatever limits are watched.
    if (limits.position && monitor.IsPositionLimitActive())
        throw AutoTuneException("Exceededed position limits" + record, kLimitOrFault);
    if (limits.velocity && monitor.IsVelocityLimitActive())
        throw AutoTuneException("Exceededed velocity limits" + record, kLimitOrFault);
    if (monitor.HasBridgeDisablingEvent())
        throw AutoTuneException("Experienced Bridge Disabling fault during auto tune.", kLimitOrFault);
}

std::string EventNames(const CommanderCallbacks& callbacks, const std::vector<std::int32_t>& events)
{
    std::string names;
    // Without a namer {6, 1} gives "event 6, event 1"; an empty list gives an empty string.
    for (const std::int32_t event : events) {
        if (!names.empty())
            names += ", ";
        names += callbacks.eventName ? callbacks.eventName(event) : "event " + std::to_string(event);
    }
    return names;
}

}  // namespace jov::motion::host::AutoTune
