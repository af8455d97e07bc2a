#pragma once

#include "comm/IMessageExecutor.h"
#include "comm/FileTransferMessages.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::drive {
class IDriveReporter;
namespace config {
class CacheEditor;
}
}  // namespace jov::motion::drive

namespace jov::motion::host::FileTransfer {

/// What the file-transfer manager needs of the drive-control layer, which implements it for one
/// drive (its host resources, cache editor, reporter and transfer phase).
class IStorageTransferHost {
public:
    virtual ~IStorageTransferHost() = default;
    /// A request handle on the drive's preferred link; std::runtime_error "Host Resources is
    /// nullptr." or "Channel Resources is nullptr." when there is none.
    virtual std::unique_ptr<comm::IMessageExecutor> MakeRequester() = 0;
    /// Null without host resources.
    virtual drive::config::CacheEditor* GetCacheEditor() = 0;
    virtual int GetProtocolIndex() const = 0;
    /// Null when nobody listens.
    virtual drive::IDriveReporter* GetReporter() = 0;
    /// True while the drive controller's restore merges the drive's records into the cache.
    virtual bool IsRestoreMerging() const = 0;
};

/// Moves the storage records of object 147 between the drive's file storage and the parameter
/// cache: the user record (protocol index below 26) as an 8192-byte configuration file, from
/// index 26 on the private record as that file and the shared record as a 4096-byte file of its
/// own. Files move in 4096-byte blocks through the drive's file-transfer object (0x2200).
///
/// A record that does not parse is replaced by its defaults and reported; other failures are
/// reported under "File_Transfer_Manager" and answer false with the cache unchanged.
class FileTransferManager {
public:
    static constexpr const char* kReportSource = "File_Transfer_Manager";
    static constexpr std::size_t kBlockSize = Messages::RW_QORStorageFile::kBlockSize;

    struct Timing {
        std::chrono::milliseconds pollPause{100};  ///< between status polls of a block transfer
        int polls = 5;                             ///< status polls before a block transfer gives up
        /// How long a reset may take before the drive counts as never becoming idle.
        std::chrono::milliseconds resetLimit{3000};
        std::chrono::milliseconds resetPause{20};
    };

    explicit FileTransferManager(IStorageTransferHost& host) : FileTransferManager(host, Timing{}) {}
    FileTransferManager(IStorageTransferHost& host, Timing timing) : host_(host), timing_(timing) {}

    /// Drive to cache; parameter 2 (index 26 and above) writes only the shared record into the cache.
    bool LoadStorage(int parameterId);
    /// Cache to drive: every record of the drive, whatever parameter was asked for.
    bool StoreStorage();

    /// Returns the file-transfer system to idle; false (reported) when a request fails or the
    /// drive is not idle within the reset limit.
    bool ResetFileTransfer(comm::IMessageExecutor& requester);

private:
    using FileType = Messages::E_FileTransferFileType;

    bool RequestRead(comm::IMessageExecutor& requester, FileType fileType);
    bool WriteBlock(comm::IMessageExecutor& requester, FileType fileType, std::uint16_t block,
                    const std::uint8_t* bytes);
    /// Polls the status until it is the one wanted, at most the configured number of times; a
    /// transfer that never gets there is reported (as a failure, naming `transfer`).
    bool AwaitStatus(comm::IMessageExecutor& requester, Messages::E_FileTransferStatus wanted,
                     const std::string& transfer);
    bool ReadStatus(comm::IMessageExecutor& requester, Messages::E_FileTransferStatus& status);
    std::vector<std::uint8_t> ReadFile(comm::IMessageExecutor& requester, FileType fileType, int blocks,
                                       const char* loadFailure, const char* readFailure);
    bool WriteFile(comm::IMessageExecutor& requester, FileType fileType, const std::vector<std::uint8_t>& file);

    bool LoadVer2(comm::IMessageExecutor& requester, int parameterId);
    bool LoadUser(comm::IMessageExecutor& requester);
    bool StoreVer2(comm::IMessageExecutor& requester);
    bool StoreUser(comm::IMessageExecutor& requester);

    /// True when the message ran; otherwise reports its failure.
    bool Run(comm::IMessageExecutor& requester, Messages::IMessage& message);
    void Report(const std::string& text, int code);
    void ReportParseFailure(const std::string& text, int code);

    IStorageTransferHost& host_;
    Timing timing_;
};

}  // namespace jov::motion::host::FileTransfer
