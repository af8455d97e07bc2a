#pragma once

// An acquisition object that plays a script instead of a drive's scope: each
// start delivers what the script gives for that start (a number of samples,
// nothing, or a stop report), so a commander's waits, time-outs and failures
// can be driven exactly.

#include "daq/acquisition/IDataAcquisition.h"
#include "daq/collect/IDataCollectionSubscriber.h"
#include "daq/data/DataFile.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace jov::motion::host::AutoTune::testing {

class ScriptedAcquisition : public DataAcquisition::IDataAcquisition {
public:
    // What one start delivers.
    struct Delivery {
        int samples = 0;                   // of the record, in the drive's two buffers' blocks; 0: no block
        std::optional<std::int32_t> stop;  // a stop report with this code
    };
    // Start number (from 0) -> what it delivers.
    using Script = std::function<Delivery(int)>;

    explicit ScriptedAcquisition(Script script) : script_(std::move(script)) {}

    int Starts() const { return starts_; }
    bool refuseStart = false;

    std::int32_t GetType() const override { return kDrive; }
    void SetCaptureMode(std::int32_t mode) override { mode_ = mode; }
    std::int32_t GetCaptureMode() const override { return mode_; }
    void SetSampleRate(DataAcquisition::E_SampleRate rate) override { rate_ = rate; }
    DataAcquisition::C_SampleRate GetSampleRate() const override { return DataAcquisition::C_SampleRate(rate_); }
    void SetTrigger1(const DataAcquisition::SignalHandle& trigger) override { trigger_ = trigger; }
    void SetTrigger2(const DataAcquisition::SignalHandle&) override {}
    const DataAcquisition::SignalHandle& GetTrigger(bool) const override { return trigger_; }
    const DataAcquisition::SignalHandle& GetTrigger1() const override { return trigger_; }
    const DataAcquisition::SignalHandle& GetTrigger2() const override { return trigger_; }
    void SetTriggerCombination(DataAcquisition::E_TriggerCombination) override {}
    DataAcquisition::C_TriggerCombination GetTriggerCombination() const override { return {}; }
    void SetTriggerPosition(double) override {}
    double GetTriggerPosition() const override { return 1.0; }
    std::int32_t AddFileSubscriber(const std::string&, std::int32_t) override { return 0; }
    void RemoveFileSubscriber(std::int32_t) override {}
    bool IsValidFilePath(const std::string&) override { return true; }
    std::int32_t ValidateSignals(const DataAcquisition::SignalRefs&) override { return 0; }
    void SetSelectedSignals(const DataAcquisition::SignalRefs&) override {}
    DataAcquisition::SignalList GetSelectedSignals() const override { return {}; }
    DataAcquisition::SignalList GetTraceSignals() const override { return {}; }
    void AddSubscriber(DataAcquisition::IDataCollectionSubscriber* subscriber) override
    {
        std::lock_guard guard(lock_);
        subscribers_.push_back(subscriber);
    }
    void RemoveSubscriber(DataAcquisition::IDataCollectionSubscriber* subscriber) override
    {
        std::lock_guard guard(lock_);
        subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
    }
    bool IsSubscribed(DataAcquisition::IDataCollectionSubscriber* subscriber) override
    {
        std::lock_guard guard(lock_);
        return std::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end();
    }
    std::vector<DataAcquisition::DataFilePtr> TakeDataFiles(DataAcquisition::IDataCollectionSubscriber*) override
    {
        return {};
    }
    bool Start(ChannelResources*) override
    {
        if (refuseStart)
            return false;
        const Delivery delivery = script_(starts_++);
        collecting_ = true;
        std::vector<DataAcquisition::IDataCollectionSubscriber*> subscribers;
        {
            std::lock_guard guard(lock_);
            subscribers = subscribers_;
        }
        for (auto* subscriber : subscribers) {
            if (delivery.samples > 0) {
                const int first = delivery.samples / 2;
                std::vector<DataAcquisition::DataFilePtr> blocks;
                for (const int count : {first, delivery.samples - first})
                    if (count > 0)
                        blocks.push_back(std::make_shared<DataAcquisition::DataFile>(starts_.load(), count,
                                                                                     std::vector<std::int32_t>{}));
                subscriber->OnDataFiles(blocks);
            }
            if (delivery.stop)
                subscriber->OnErrorCode(*delivery.stop);
        }
        return true;
    }
    void Stop() override { collecting_ = false; }
    bool IsCollecting() override { return collecting_; }
    void ReadConfiguration(ChannelResources*) override {}
    void WriteConfiguration(ChannelResources*) override {}
    void UpdateSignalScaling(HostResources*) override {}
    DataAcquisition::SignalScaling& GetSignalScaling() override { return scaling_; }

private:
    Script script_;
    std::mutex lock_;
    std::vector<DataAcquisition::IDataCollectionSubscriber*> subscribers_;
    std::int32_t mode_ = 0;
    DataAcquisition::E_SampleRate rate_{0};
    DataAcquisition::SignalHandle trigger_;
    DataAcquisition::SignalScaling scaling_;
    // Counted on the commander's thread, looked at by the test's.
    std::atomic<int> starts_ = 0;
    std::atomic<bool> collecting_ = false;
};

}  // namespace jov::motion::host::AutoTune::testing
