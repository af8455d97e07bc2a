#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace jov::motion::drivesim {

// The drive's file-transfer service on object 0x2200: the status (sub-index 1, two bytes: status
// in bits 0..3, file type in 4..7), the command word (sub-index 2) and one 4096-byte block with
// its command word in front (sub-index 10). Command word: action in bits 0..3, file type in
// 4..7, transfer type in 8..15, block number in 16..24.
//
// It keeps the storage files the host reads and writes: the configuration file (type 3, two
// blocks) and the shared-data file (one block, read as type 5, written as type 6). A reset
// (action 0) returns the system to idle and starts reading at block 0; each read command
// (action 2) makes the next block of the file ready (status 3), which a read of sub-index 10
// then returns; once the last block was read, the next read command starts the file again. A written block (action 1) is stored and reported with status 5. A load or store of the
// drive's own parameter files (actions 3 and 4) is acknowledged at once and reported in progress
// (status 6 or 7) for as long as the drive's memory takes over it. Every other
// access passes on to the next store, and so do a block read when no block is ready and the
// actions the service does not model.
class FileTransferStore : public ObjectStoreDecorator {
public:
    static constexpr std::uint16_t kIndex = 0x2200;
    static constexpr std::uint8_t kStatusSubIndex = 1;
    static constexpr std::uint8_t kCommandSubIndex = 2;
    static constexpr std::uint8_t kBlockSubIndex = 10;
    static constexpr std::size_t kBlockSize = 4096;
    // The file types of the stored files, as a host reads them.
    static constexpr int kConfigurationFile = 3;
    static constexpr int kSharedDataFile = 5;

    explicit FileTransferStore(IObjectStore& next);

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // The bytes of a stored file by the file type that reads it (3 or 5).
    std::vector<std::uint8_t> File(int fileType) const;
    void SetFile(int fileType, std::vector<std::uint8_t> bytes);
    // Called with a file's new bytes before a written block is taken (the drive's flash); a false
    // answer refuses the block and leaves the file as it was.
    void SetKeeper(std::function<bool(int fileType, const std::vector<std::uint8_t>& bytes)> keep);
    // A file-transfer system that stays in this status whatever the host commands (a drive that
    // never becomes idle); a negative value lets it work normally.
    void SetStuckStatus(int status);
    // Status polls that report the transfer still in progress before it completes (also for the
    // transfer in progress now); INT_MAX: transfers the drive takes and never completes.
    void SetBusyPolls(int polls);
    int ResetCount() const;

private:
    static constexpr int kIdle = 0;
    static constexpr int kReadInProgress = 2;
    static constexpr int kReadComplete = 3;
    static constexpr int kWriteInProgress = 4;
    static constexpr int kWriteComplete = 5;
    static constexpr int kLoadInProgress = 6;
    static constexpr int kStoreInProgress = 7;

    // The file a file type addresses, or null for a type that has none.
    std::vector<std::uint8_t>* FileOf(int fileType);
    int ReportedStatus();

    mutable std::mutex lock_;
    std::map<int, std::vector<std::uint8_t>> files_;
    int status_ = kIdle;
    int fileType_ = 0;
    int readFileType_ = 0;
    std::size_t readBlock_ = 0;
    std::uint32_t readyWord_ = 0;
    int stuckStatus_ = -1;
    int busyPolls_ = 0;
    int pollsLeft_ = 0;
    int resets_ = 0;
    // A load or store of the parameter files the drive is still working on, reported until then.
    int busyStatus_ = kIdle;
    std::chrono::steady_clock::time_point busyUntil_{};
    std::function<bool(int, const std::vector<std::uint8_t>&)> keep_;
};

}  // namespace jov::motion::drivesim
