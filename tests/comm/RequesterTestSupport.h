#pragma once

#include "comm/FakeChannel.h"
#include "comm/IRequesterResources.h"
#include "comm/ISDOErrorPolicy.h"
#include "comm/RequestWorker.h"

#include <memory>
#include <string>
#include <vector>

namespace jov::motion::host::comm::testing {

// One reported failure: the request's object, parameter and status.
struct Reported {
    std::int32_t objectId;
    std::int32_t parameterId;
    std::int32_t status;
    bool operator==(const Reported&) const = default;
};

// A policy that records what it is handed, one entry per HandleError call;
// its clones record into the same log, and each deletion is counted.
class RecordingPolicy : public ISDOErrorPolicy {
public:
    struct Log {
        std::vector<std::vector<Reported>> reports;
        int deleted = 0;
    };

    explicit RecordingPolicy(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    ~RecordingPolicy() override { ++log_->deleted; }

    std::unique_ptr<ISDOErrorPolicy> Clone() const override { return std::make_unique<RecordingPolicy>(log_); }
    void HandleError(const fieldbus::SDORequestList& failed) override
    {
        std::vector<Reported> report;
        for (const auto& request : failed)
            report.push_back({request->objectId, request->parameterId, request->status});
        log_->reports.push_back(report);
    }
    void Ignore(std::int32_t) override {}
    void ClearIgnored() override {}

private:
    std::shared_ptr<Log> log_;
};

// The host resources of one drive whose link runs a real request worker on a
// fake channel; the storage-record exchange is only counted.
class FakeRequesterResources : public IRequesterResources {
public:
    FakeRequesterResources() : worker(std::make_shared<fieldbus::RequestWorker>(&channel)) { worker->Start(); }
    ~FakeRequesterResources() override { worker->Stop(); }

    LinkBindings BindLink(DriveController* driveKey, int linkIndex) override
    {
        ++bindings;
        if (driveKey != knownDrive || linkIndex != 0 || !linkPresent)
            return {};
        return {commandSet, valueCache, configVersion, worker, {}};
    }
    bool ReadStorageRecords(DriveController*, int firstRecord) override
    {
        storageCalls.push_back("read from " + std::to_string(firstRecord));
        return storageResult;
    }
    bool WriteStorageRecords(DriveController*) override
    {
        storageCalls.push_back("write");
        return storageResult;
    }

    fieldbus::testing::FakeChannel channel;
    std::shared_ptr<fieldbus::RequestWorker> worker;
    DriveController* knownDrive = reinterpret_cast<DriveController*>(0x1000);
    bool linkPresent = true;
    drive::config::CommandSet* commandSet = nullptr;
    drive::config::ValueCache* valueCache = nullptr;
    const drive::config::ConfigVersion* configVersion = nullptr;
    int bindings = 0;
    std::vector<std::string> storageCalls;
    bool storageResult = true;
};

}  // namespace jov::motion::host::comm::testing
