#pragma once

// A transfer under test on a catalogue drive of the simulator in this process, at one protocol
// version and interface: what the transfer writes is checked by the drive's own parameter checks
// and read back from its dictionary.

#include "transfer/StorageRecordHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/ISignalUnits.h"

#include <gtest/gtest.h>

#include <memory>

namespace jov::motion::drive::transfer::testing {

// Every signal counts two user units per raw count.
class TwoUnitsPerCount : public ISignalUnits {
public:
    double ConvertToUserUnits(int, double raw) override { return 2.0 * raw; }
    double GetExtraFactor(int) override { return 1.0; }
};

template <class Transfer>
class TransferDriveFixture : public ::testing::Test {
protected:
    ~TransferDriveFixture() override { model::ReleaseAllDriveModels(); }

    void Start(int protocolIndex, std::uint16_t interfaceId = 0)
    {
        transfer.reset();
        model::ReleaseAllDriveModels();
        host = std::make_unique<CatalogueTransferHost>(protocolIndex, interfaceId);
        ASSERT_TRUE(host->opened);
        transfer = std::make_unique<Transfer>(drive, host.get());
    }
    // As Start, on a drive that also keeps the storage records.
    void StartWithRecords(int protocolIndex)
    {
        transfer.reset();
        model::ReleaseAllDriveModels();
        auto withRecords = std::make_unique<StorageRecordHost>(protocolIndex);
        records = withRecords.get();
        host = std::move(withRecords);
        ASSERT_TRUE(host->opened);
        transfer = std::make_unique<Transfer>(drive, host.get());
    }
    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(host->drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return editor.setValue<T>(objectId, parameterId, value);
        })) << objectId
            << "/" << parameterId;
    }
    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host->drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return editor.getValue<T>(objectId, parameterId, value);
        })) << objectId
            << "/" << parameterId;
        return value;
    }
    template <class T>
    T InCache(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host->editor.getValue<T>(objectId, parameterId, value)) << objectId << "/" << parameterId;
        return value;
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }

    DriveController* drive = reinterpret_cast<DriveController*>(0x5500);
    std::unique_ptr<CatalogueTransferHost> host;
    std::unique_ptr<Transfer> transfer;
    StorageRecordHost* records = nullptr;  // set by StartWithRecords
};

}  // namespace jov::motion::drive::transfer::testing
