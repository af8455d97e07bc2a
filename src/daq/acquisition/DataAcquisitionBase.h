#pragma once

#include "daq/acquisition/IDataAcquisition.h"
#include "daq/subscribers/FileDataSubscriber.h"

#include <memory>
#include <vector>

namespace jov::motion::host::DataAcquisition {

// The acquisition object of both kinds: it owns the trigger configuration,
// the data collection, the file subscribers of the next capture and the
// scaling of the connected drive. Not locked: one thread configures, starts
// and stops it; data reach subscribers on the collection's workers.
class DataAcquisitionBase : public IDataAcquisition {
public:
    // Kind 0 simulated, 1 drive; another kind throws code 2 "Invalid Type: <kind>".
    DataAcquisitionBase(std::int32_t kind, HostResources* resources);
    ~DataAcquisitionBase() override;

    std::int32_t GetType() const override { return type_; }
    void SetCaptureMode(std::int32_t mode) override;
    std::int32_t GetCaptureMode() const override;
    void SetSampleRate(E_SampleRate rate) override;
    C_SampleRate GetSampleRate() const override;
    void SetTrigger1(const SignalHandle& trigger) override { triggerConfig_->SetTrigger1(trigger); }
    void SetTrigger2(const SignalHandle& trigger) override { triggerConfig_->SetTrigger2(trigger); }
    const SignalHandle& GetTrigger(bool second) const override { return second ? GetTrigger2() : GetTrigger1(); }
    const SignalHandle& GetTrigger1() const override { return triggerConfig_->GetTrigger1(); }
    const SignalHandle& GetTrigger2() const override { return triggerConfig_->GetTrigger2(); }
    void SetTriggerCombination(E_TriggerCombination combination) override;
    C_TriggerCombination GetTriggerCombination() const override;
    void SetTriggerPosition(double percent) override { triggerConfig_->SetTriggerPosition(percent); }
    double GetTriggerPosition() const override { return triggerConfig_->GetTriggerPosition(); }
    std::int32_t AddFileSubscriber(const std::string& path, std::int32_t format) override;
    void RemoveFileSubscriber(std::int32_t id) override;
    bool HasFileSubscriber(std::int32_t id) override;
    bool IsValidFilePath(const std::string& path) override;
    std::int32_t ValidateSignals(const SignalRefs& signals) override;
    void SetSelectedSignals(const SignalRefs& signals) override;
    SignalList GetSelectedSignals() const override { return triggerConfig_->GetSelectedSignals(); }
    SignalList GetTraceSignals() const override { return triggerConfig_->GetTraceSignals(); }
    void AddSubscriber(IDataCollectionSubscriber* subscriber) override { collection_->AddSubscriber(subscriber); }
    void RemoveSubscriber(IDataCollectionSubscriber* subscriber) override;
    bool IsSubscribed(IDataCollectionSubscriber* subscriber) override { return collection_->IsSubscribed(subscriber); }
    std::vector<DataFilePtr> TakeDataFiles(IDataCollectionSubscriber* subscriber) override;
    bool Start(ChannelResources* channel) override;
    void Stop() override;
    bool IsCollecting() override { return collection_->IsCollecting(); }
    void ReadConfiguration(ChannelResources* channel) override;
    void WriteConfiguration(ChannelResources* channel) override;
    void UpdateSignalScaling(HostResources* resources) override;
    SignalScaling& GetSignalScaling() override { return scaling_; }

    // The collection, for those that look at what the drive will be told.
    const IDataCollection& GetCollection() const { return *collection_; }

private:
    void DeleteFileSubscribers() noexcept;

    std::int32_t type_;
    std::unique_ptr<IDataCollection> collection_;
    std::unique_ptr<ITriggerConfig> triggerConfig_;
    std::vector<std::unique_ptr<IFileDataSubscriber>> fileSubscribers_;
    SignalScaling scaling_;
};

}  // namespace jov::motion::host::DataAcquisition
