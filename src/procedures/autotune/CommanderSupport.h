#pragma once

#include "daq/acquisition/IDataAcquisition.h"
#include "daq/data/IDataFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace jov::motion::drive::model {
class DriveModel;
namespace status {
class Waveform;
}
}  // namespace jov::motion::drive::model
namespace jov::motion::drive::transfer {
class TransferSet;
}
namespace jov::motion::host {
class HostResources;
}

namespace jov::motion::host::AutoTune {

class AutoTuneEventMonitor;

// How a sweep or step commander reports while it runs: one log line, and a
// percentage of the run done. Called on the commander's task; both must be set.
// `eventName` names one of the drive's status events as the program shows them
// (may be left empty: the event's number then).
struct CommanderCallbacks {
    std::function<void(const std::string&)> log;
    std::function<void(int)> progress;
    std::function<std::string(std::int32_t)> eventName;
};

// The events' names joined with ", " by the callbacks' namer.
std::string EventNames(const CommanderCallbacks& callbacks, const std::vector<std::int32_t>& events);

// The scope's signal ids the tuning commanders record.
namespace signal_id {
inline constexpr std::int32_t kCurrentTarget = 36;
inline constexpr std::int32_t kCurrentMeasured = 38;
inline constexpr std::int32_t kVoltageOutput = 40;
inline constexpr std::int32_t kVelocityTarget = 48;
inline constexpr std::int32_t kVelocityFeedback = 50;
inline constexpr std::int32_t kPositionTarget = 55;
inline constexpr std::int32_t kPositionMeasured = 58;
inline constexpr std::int32_t kBusVoltage = 104;
inline constexpr std::int32_t kChirpGeneratorOutput = 164;
}  // namespace signal_id

// The sample-rate index that records a few periods of a frequency (Hz):
// lower frequencies get slower rates.
std::int32_t SampleRateIndexFor(double frequency);

// Codes of the acquisition's and the commutation commander's exceptions as a
// tuning failure's code.
std::int32_t ToAutoTuneCode(std::int32_t acquisitionCode);
std::int32_t FromAutoCommCode(std::int32_t autoCommCode);

// The working copy of a drive's model and the drive's transfer set; an AutoTuneException (code 2)
// when the drive, that model or the transfer set is missing.
std::pair<std::shared_ptr<drive::model::DriveModel>, drive::transfer::TransferSet*>
WorkingModelAndTransfers(HostResources* drive);

// The model (working copy) and transfer set of a drive, and what the
// commanders do with the drive's waveform generator through them.
class WaveformAccess {
public:
    // Makes sure the transfer set holds the waveform group.
    explicit WaveformAccess(HostResources* drive);

    drive::model::DriveModel& GetDriveModel() const { return *model_; }
    drive::transfer::TransferSet& GetTransferSet() const { return *transfers_; }
    int GetProtocolIndex() const { return protocolIndex_; }

    // Removes the model's waveform and writes the group to the drive, waiting
    // for its answer; a failed write is logged ("Failed to clear waveform.").
    void ClearWaveform(const std::function<void(const std::string&)>& log) const;
    // Makes the wave the model's waveform and writes the group without
    // waiting; false when the write fails.
    bool WriteWaveform(const drive::model::status::Waveform& wave) const;

private:
    std::shared_ptr<drive::model::DriveModel> model_;
    drive::transfer::TransferSet* transfers_;
    int protocolIndex_ = 0;
};

// One sample's signal values, looked up by id; a signal the sample lacks reads 0.
class SampleView {
public:
    explicit SampleView(const DataAcquisition::DataRecord& record) : record_(record) {}
    double Time() const { return record_.time; }
    double Scaled(std::int32_t id) const;
    double Raw(std::int32_t id) const;

private:
    const DataAcquisition::ISignal* Find(std::int32_t id) const;
    const DataAcquisition::DataRecord& record_;
};

// Calls `visit` with every sample of every block, in delivery order.
void ForEachSample(const std::vector<DataAcquisition::DataFilePtr>& blocks,
                   const std::function<void(const SampleView&)>& visit);

// From this protocol index a drive starts a wave at once, and a sweep settles for ten of its
// periods; older drives are given 2 s.
inline constexpr int kFirstTenPeriodSettleIndex = 22;
// The user-units quantity of velocities.
inline constexpr int kVelocityUnits = 1;

// Blocks the calling (procedure) thread.
void Sleep(long long milliseconds);
// Starts the wave; AutoTuneException (code 5) when the drive refuses it.
void WriteOrFail(const WaveformAccess& waveform, const drive::model::status::Waveform& wave);

// A trigger signal made with CreateSelectedSignal (selectors 0) and its level
// set (physical units); a level out of the signal's range throws
// DataAcquisitionException.
DataAcquisition::SignalPtr MakeTrigger(std::int32_t id, double level, const DataAcquisition::SignalScaling& scaling);

// The limits a record watches besides the bridge-disabling faults.
struct WatchedLimits {
    bool position = false;
    bool velocity = false;
};
// Refuses a record during which the monitor (refreshed by the caller) saw a watched limit or a
// bridge-disabling fault: AutoTuneException kLimitOrFault. `collecting` names the record, "open"
// or "closed".
void RefuseLimitsAndFaults(const AutoTuneEventMonitor& monitor, WatchedLimits limits, const char* collecting);

// The owned signals as the plain list the acquisition takes.
DataAcquisition::SignalRefs RefsOf(const std::vector<DataAcquisition::SignalPtr>& signals);

}  // namespace jov::motion::host::AutoTune
