#pragma once

#include "daq/AcquisitionEnums.h"
#include "daq/collect/IDataCollection.h"
#include "daq/signals/SignalScaling.h"
#include "daq/trigger/ITriggerConfig.h"
#include "daq/trigger/SignalHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::host {
class ChannelResources;
class HostResources;
}  // namespace jov::motion::host

namespace jov::motion::host::DataAcquisition {

// The host-side face of a drive's high-resolution scope. At most one exists
// in the process at a time: the drive has one scope, and two owners would
// overwrite each other's configuration.
class IDataAcquisition {
public:
    static constexpr std::int32_t kSimulated = 0;
    static constexpr std::int32_t kDrive = 1;

    IDataAcquisition();
    virtual ~IDataAcquisition();
    IDataAcquisition(const IDataAcquisition&) = delete;
    IDataAcquisition& operator=(const IDataAcquisition&) = delete;

    // Whether an acquisition object exists now.
    static bool InstanceExists();

    virtual std::int32_t GetType() const = 0;
    // Capture modes: 0 off, 1 single trigger, 2 normal trigger, 3 auto, 4 immediate.
    virtual void SetCaptureMode(std::int32_t mode) = 0;
    virtual std::int32_t GetCaptureMode() const = 0;
    virtual void SetSampleRate(E_SampleRate rate) = 0;
    virtual C_SampleRate GetSampleRate() const = 0;
    virtual void SetTrigger1(const SignalHandle& trigger) = 0;
    virtual void SetTrigger2(const SignalHandle& trigger) = 0;
    virtual const SignalHandle& GetTrigger(bool second) const = 0;
    virtual const SignalHandle& GetTrigger1() const = 0;
    virtual const SignalHandle& GetTrigger2() const = 0;
    virtual void SetTriggerCombination(E_TriggerCombination combination) = 0;
    virtual C_TriggerCombination GetTriggerCombination() const = 0;
    virtual void SetTriggerPosition(double percent) = 0;
    virtual double GetTriggerPosition() const = 0;
    // Writes the next capture to a file; answers the subscriber's id. Format 0 is CSV.
    virtual std::int32_t AddFileSubscriber(const std::string& path, std::int32_t format) = 0;
    virtual void RemoveFileSubscriber(std::int32_t id) = 0;
    // Whether the file subscriber of the id still records (every Stop ends and drops them all).
    virtual bool HasFileSubscriber(std::int32_t /*id*/) { return false; }
    // Creates the file when it does not exist.
    virtual bool IsValidFilePath(const std::string& path) = 0;
    // 0 valid, 1 more than 16 signals, 2 any other fault.
    virtual std::int32_t ValidateSignals(const SignalRefs& signals) = 0;
    virtual void SetSelectedSignals(const SignalRefs& signals) = 0;
    virtual SignalList GetSelectedSignals() const = 0;
    virtual SignalList GetTraceSignals() const = 0;
    virtual void AddSubscriber(IDataCollectionSubscriber* subscriber) = 0;
    virtual void RemoveSubscriber(IDataCollectionSubscriber* subscriber) = 0;
    virtual bool IsSubscribed(IDataCollectionSubscriber* subscriber) = 0;
    virtual std::vector<DataFilePtr> TakeDataFiles(IDataCollectionSubscriber* subscriber) = 0;
    // Writes the configuration over the link, reads it back and starts collecting.
    virtual bool Start(ChannelResources* channel) = 0;
    // Ends collection and deletes every file subscriber.
    virtual void Stop() = 0;
    virtual bool IsCollecting() = 0;
    virtual void ReadConfiguration(ChannelResources* channel) = 0;
    virtual void WriteConfiguration(ChannelResources* channel) = 0;
    // Rebuilds the scaling from the drive's model; the defaults without a drive.
    virtual void UpdateSignalScaling(HostResources* resources) = 0;
    virtual SignalScaling& GetSignalScaling() = 0;
};

// Makes the one acquisition object of the process: kind 0 simulates the drive
// on the host, kind 1 works with the drive of `resources` (none: default
// scaling). A second object while one exists throws DataAcquisitionException code 4.
void CreateDataAcquisition(std::unique_ptr<IDataAcquisition>& acquisition, std::int32_t kind, HostResources* resources);

}  // namespace jov::motion::host::DataAcquisition
