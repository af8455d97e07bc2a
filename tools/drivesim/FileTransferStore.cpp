#include "drivesim/FileTransferStore.h"

#include <algorithm>

namespace jov::motion::drivesim {
namespace {

constexpr int kSharedDataRead = FileTransferStore::kSharedDataFile;
constexpr int kSharedDataWrite = 6;
constexpr int kTransferType2048Words = 7;
constexpr int kResetAction = 0;
constexpr int kWriteAction = 1;
constexpr int kReadAction = 2;
// The drive's own parameter files: loaded from and stored to its flash.
constexpr int kLoadInternalAction = 3;
constexpr int kStoreInternalAction = 4;
// Application error the drive answers a file-transfer access it cannot carry out with.
constexpr std::uint8_t kFileTransferError = 0x30;

std::uint32_t GetWord(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void PutWord(std::uint8_t* at, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

std::uint32_t CommandWord(int action, int fileType, int transferType, std::size_t block)
{
    return static_cast<std::uint32_t>(action) | static_cast<std::uint32_t>(fileType) << 4 |
           static_cast<std::uint32_t>(transferType) << 8 | static_cast<std::uint32_t>(block & 0x1FF) << 16;
}

StoreResult Refused()
{
    return {StoreStatus::Refused, kFileTransferError};
}

}  // namespace

FileTransferStore::FileTransferStore(IObjectStore& next) : ObjectStoreDecorator(next)
{
    files_[kConfigurationFile].assign(2 * kBlockSize, 0);
    files_[kSharedDataRead].assign(kBlockSize, 0);
}

ObjectLookup FileTransferStore::Lookup(ObjectAddress address) const
{
    if (address.index != kIndex) {
        return Next().Lookup(address);
    }
    // A dictionary that holds the object describes it (the catalogue's is read-write throughout).
    if (ObjectLookup known = Next().Lookup(address); known.info.has_value()) {
        return known;
    }
    switch (address.subIndex) {
        case kStatusSubIndex: return {true, ObjectInfo{2, ObjectAccess::ReadOnly}};
        case kCommandSubIndex: return {true, ObjectInfo{4, ObjectAccess::ReadWrite}};
        case kBlockSubIndex: return {true, ObjectInfo{static_cast<int>(4 + kBlockSize), ObjectAccess::ReadWrite}};
        default: return Next().Lookup(address);
    }
}

std::vector<std::uint8_t>* FileTransferStore::FileOf(int fileType)
{
    const int stored = fileType == kSharedDataWrite ? kSharedDataRead : fileType;
    const auto file = files_.find(stored);
    return file == files_.end() ? nullptr : &file->second;
}

int FileTransferStore::ReportedStatus()
{
    if (stuckStatus_ >= 0) {
        return stuckStatus_;
    }
    if (std::chrono::steady_clock::now() < busyUntil_) {
        return busyStatus_;
    }
    if (pollsLeft_ > 0) {
        --pollsLeft_;
        return status_ == kReadComplete ? kReadInProgress : status_ == kWriteComplete ? kWriteInProgress : status_;
    }
    return status_;
}

StoreResult FileTransferStore::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (address.index != kIndex || (address.subIndex != kStatusSubIndex && address.subIndex != kBlockSubIndex &&
                                    address.subIndex != kCommandSubIndex)) {
        return Next().Read(address, value);
    }
    std::lock_guard lock(lock_);
    if (address.subIndex == kStatusSubIndex) {
        value = {static_cast<std::uint8_t>((ReportedStatus() & 0x0F) | (fileType_ & 0x0F) << 4), 0};
        return {};
    }
    if (address.subIndex == kCommandSubIndex) {
        value.assign(4, 0);
        PutWord(value.data(), readyWord_);
        return {};
    }
    std::vector<std::uint8_t>* file = FileOf(readFileType_);
    if (status_ != kReadComplete || file == nullptr || (readBlock_ + 1) * kBlockSize > file->size()) {
        // No block is ready: the object reads as the dictionary holds it.
        return Next().Read(address, value);
    }
    value.assign(4 + kBlockSize, 0);
    PutWord(value.data(), readyWord_);
    std::copy(file->begin() + static_cast<std::ptrdiff_t>(readBlock_ * kBlockSize),
              file->begin() + static_cast<std::ptrdiff_t>((readBlock_ + 1) * kBlockSize), value.begin() + 4);
    ++readBlock_;
    status_ = kIdle;
    return {};
}

StoreResult FileTransferStore::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    if (address.index != kIndex || (address.subIndex != kCommandSubIndex && address.subIndex != kBlockSubIndex)) {
        return Next().Write(address, data);
    }
    std::lock_guard lock(lock_);
    if (data.size() < 4) {
        return {StoreStatus::WrongSize};
    }
    const std::uint32_t word = GetWord(data.data());
    const int action = static_cast<int>(word & 0x0F);
    const int fileType = static_cast<int>(word >> 4 & 0x0F);
    const int transferType = static_cast<int>(word >> 8 & 0xFF);
    const std::size_t block = word >> 16 & 0x1FF;

    if (address.subIndex == kCommandSubIndex) {
        if (action == kResetAction) {
            ++resets_;
            status_ = kIdle;
            fileType_ = 0;
            readFileType_ = 0;
            readBlock_ = 0;
            return {};
        }
        if (action != kReadAction) {
            // Actions this service does not model (the drive's own parameter files) reach the dictionary.
            StoreResult result = Next().Write(address, data);
            if (result.status == StoreStatus::Done && result.busyFor.count() > 0 &&
                (action == kStoreInternalAction || action == kLoadInternalAction)) {
                // A store or load of the parameter files takes the drive a while: it acknowledges the
                // command at once and reports the work in progress in the status word meanwhile.
                busyStatus_ = action == kStoreInternalAction ? kStoreInProgress : kLoadInProgress;
                fileType_ = fileType;
                busyUntil_ = std::chrono::steady_clock::now() + result.busyFor;
                result.busyFor = {};
            }
            return result;
        }
        std::vector<std::uint8_t>* file = FileOf(fileType);
        if (fileType == kSharedDataWrite || file == nullptr || transferType != kTransferType2048Words) {
            return Refused();
        }
        // Another file, or this one read whole: the read starts at the file's first block (a host
        // reads a file again without a reset, for the system is idle after its last block).
        if (fileType != readFileType_ || (readBlock_ + 1) * kBlockSize > file->size()) {
            readFileType_ = fileType;
            readBlock_ = 0;
        }
        if ((readBlock_ + 1) * kBlockSize > file->size()) {
            return Refused();
        }
        fileType_ = fileType;
        readyWord_ = CommandWord(kReadAction, fileType, transferType, readBlock_);
        status_ = kReadComplete;
        pollsLeft_ = busyPolls_;
        return {};
    }

    if (action != kWriteAction) {
        return Next().Write(address, data);
    }
    std::vector<std::uint8_t>* file = FileOf(fileType);
    if (fileType == kSharedDataRead || file == nullptr || transferType != kTransferType2048Words ||
        (block + 1) * kBlockSize > file->size() || data.size() != 4 + kBlockSize) {
        return Refused();
    }
    std::vector<std::uint8_t> written = *file;
    std::copy(data.begin() + 4, data.end(), written.begin() + static_cast<std::ptrdiff_t>(block * kBlockSize));
    if (keep_ && !keep_(fileType == kSharedDataWrite ? kSharedDataRead : fileType, written))
        return Refused();
    *file = std::move(written);
    fileType_ = fileType;
    status_ = kWriteComplete;
    pollsLeft_ = busyPolls_;
    return {};
}

std::vector<std::uint8_t> FileTransferStore::File(int fileType) const
{
    std::lock_guard lock(lock_);
    const auto file = files_.find(fileType == kSharedDataWrite ? kSharedDataRead : fileType);
    return file == files_.end() ? std::vector<std::uint8_t>{} : file->second;
}

void FileTransferStore::SetFile(int fileType, std::vector<std::uint8_t> bytes)
{
    std::lock_guard lock(lock_);
    std::vector<std::uint8_t>* file = FileOf(fileType);
    if (file != nullptr) {
        bytes.resize(file->size(), 0);
        *file = std::move(bytes);
    }
}

void FileTransferStore::SetKeeper(std::function<bool(int, const std::vector<std::uint8_t>&)> keep)
{
    std::lock_guard lock(lock_);
    keep_ = std::move(keep);
}

void FileTransferStore::SetStuckStatus(int status)
{
    std::lock_guard lock(lock_);
    stuckStatus_ = status;
}

void FileTransferStore::SetBusyPolls(int polls)
{
    std::lock_guard lock(lock_);
    busyPolls_ = polls;
    pollsLeft_ = std::min(pollsLeft_, polls);
}

int FileTransferStore::ResetCount() const
{
    std::lock_guard lock(lock_);
    return resets_;
}

}  // namespace jov::motion::drivesim
