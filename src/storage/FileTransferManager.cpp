/*
 * Carries storage records between a drive and the parameter cache as files cut into fixed-size
 * blocks, using request messages and status polling. Loading and storing each get a requester from
 * the host, choose the record layout by protocol index, and turn exceptions into a report and a
 * false result. A load has read and parsed its files before it writes to the cache, and a store
 * has serialized its records before it sends the drive anything. The file-transfer system is
 * brought to idle before the blocks of a file are read and before a store writes its first block.
 */
#include "storage/FileTransferManager.h"

#include "comm/ParseException.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/IDriveReporter.h"
#include "storage/StorageCacheForms.h"
#include "storage/StorageRecords.h"

#include <stdexcept>
#include <thread>

namespace jov::motion::host::FileTransfer {

using Messages::E_FileTransferAction;
using Messages::E_FileTransferStatus;
using Messages::E_FileTransferTransferType;
using Messages::ParseException;

namespace {

// Severity levels for the reporter. They are a separate scale from the error codes passed to
// Report, where 3 is also in use.
constexpr int kInformation = 1;
constexpr int kFailure = 3;
constexpr int kSeriousFailure = 4;

// Kinds 0 and 1 pass through as error codes; any other kind becomes 3, so kind 2 is reported as 3.
int ErrorCodeOf(std::int32_t kind)
{
    return kind == 0 || kind == 1 ? kind : 3;
}

}  // namespace

// A null result from Execute means success. A failure is reported here, so callers can simply
// return false without reporting it again.
bool FileTransferManager::Run(comm::IMessageExecutor& requester, Messages::IMessage& message)
{
    const std::unique_ptr<Messages::ErrorMessage> error = requester.Execute(&message);
    if (error == nullptr) {
        return true;
    }
    Report(error->GetText(), ErrorCodeOf(error->GetKind()));
    return false;
}

// The code appears only in the text; the level is the same for every code. Without a reporter the
// message is dropped.
void FileTransferManager::Report(const std::string& text, int code)
{
    if (drive::IDriveReporter* reporter = host_.GetReporter()) {
        reporter->Report(kReportSource, "ERROR CODE: " + std::to_string(code) + ", MESSAGE: " + text, kSeriousFailure);
    }
}

void FileTransferManager::ReportParseFailure(const std::string& text, int code)
{
    if (drive::IDriveReporter* reporter = host_.GetReporter()) {
        // A drive whose storage was never written is expected while a restore merges its records.
        const int level = host_.IsRestoreMerging() && code == 1 ? kInformation : kFailure;
        reporter->Report(kReportSource, "Parse Exception: " + text + "\n Loading Default File Transfer Data.", level);
    }
}

// When the request fails, `status` keeps the value the caller had in it.
bool FileTransferManager::ReadStatus(comm::IMessageExecutor& requester, E_FileTransferStatus& status)
{
    Messages::RO_FileTransferStatus message;
    if (!Run(requester, message)) {
        return false;
    }
    status = static_cast<E_FileTransferStatus>(message.GetStatus().Get());
    return true;
}

bool FileTransferManager::ResetFileTransfer(comm::IMessageExecutor& requester)
{
    E_FileTransferStatus status{};
    if (!ReadStatus(requester, status)) {
        return false;
    }
    // The drive may take a while to return to idle, but one that never does must not hold the
    // caller: the reset is repeated until a time limit.
    const auto deadline = std::chrono::steady_clock::now() + timing_.resetLimit;
    // A drive that is already idle gets no reset command. With the default limit of 3000 ms and
    // pause of 20 ms, there is room for at most about 150 resets, fewer in practice because the
    // requests take time too.
    while (status != E_FileTransferStatus::TransferSystemIdle) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Report("File transfer system did not become idle within " + std::to_string(timing_.resetLimit.count()) +
                       " ms.",
                   3);
            return false;
        }
        Messages::RW_FileTransferCommand reset(E_FileTransferAction::ResetFileTransferSystem, FileType::NoFile,
                                               E_FileTransferTransferType::TransferSize16Words);
        if (!Run(requester, reset) || !ReadStatus(requester, status)) {
            return false;
        }
        if (status != E_FileTransferStatus::TransferSystemIdle) {
            std::this_thread::sleep_for(timing_.resetPause);
        }
    }
    return true;
}

// Any status other than the wanted one counts as not there yet, so an error status also uses up
// the polls. With the defaults, five polls with 100 ms after each give up after roughly 500 ms
// plus the time of the requests. A status request that fails ends the wait at once.
bool FileTransferManager::AwaitStatus(comm::IMessageExecutor& requester, E_FileTransferStatus wanted,
                                      const std::string& transfer)
{
    E_FileTransferStatus status{};
    for (int poll = 0; poll < timing_.polls; ++poll) {
        if (!ReadStatus(requester, status)) {
            return false;
        }
        if (status == wanted) {
            return true;
        }
        std::this_thread::sleep_for(timing_.pollPause);
    }
    // The drive took the transfer but never finished it: without a word the caller's failure (a
    // store that wrote only some of the drive's records, say) could not be told from another.
    if (drive::IDriveReporter* reporter = host_.GetReporter()) {
        reporter->Report(kReportSource,
                         transfer + " did not finish: after " + std::to_string(timing_.polls) +
                             " polls the drive's file-transfer status was \"" +
                             Messages::C_FileTransferStatus(status).ToString() + "\", not \"" +
                             Messages::C_FileTransferStatus(wanted).ToString() + "\".",
                         kFailure);
    }
    return false;
}

// Waits until the drive says the read is complete, so that ReadFile asks for the block's data only
// after that.
bool FileTransferManager::RequestRead(comm::IMessageExecutor& requester, FileType fileType)
{
    Messages::RW_FileTransferCommand command(E_FileTransferAction::ReadFromExternalFile, fileType,
                                             E_FileTransferTransferType::TransferSize2048Words);
    return Run(requester, command) &&
           AwaitStatus(requester, E_FileTransferStatus::ReadTransferComplete,
                       "The read of storage file " + std::to_string(static_cast<int>(fileType)));
}

// `bytes` must point to a full block of kBlockSize readable bytes, because the length sent does
// not depend on what remains of the file.
bool FileTransferManager::WriteBlock(comm::IMessageExecutor& requester, FileType fileType, std::uint16_t block,
                                     const std::uint8_t* bytes)
{
    Messages::RW_QORStorageFile message(fileType, block, bytes, kBlockSize);
    return Run(requester, message) && AwaitStatus(requester, E_FileTransferStatus::WriteTransferComplete,
                                                  "The write of block " + std::to_string(block) + " of storage file " +
                                                      std::to_string(static_cast<int>(fileType)));
}

// Unlike the write side, this reports failure by throwing; LoadStorage catches the exception and
// adds the text to its report. The two texts tell a failed load request from a failed fetch of the
// data.
std::vector<std::uint8_t> FileTransferManager::ReadFile(comm::IMessageExecutor& requester, FileType fileType,
                                                        int blocks, const char* loadFailure, const char* readFailure)
{
    if (!ResetFileTransfer(requester)) {
        throw std::runtime_error("Failed to reset file transfer system.");
    }
    std::vector<std::uint8_t> file(kBlockSize * static_cast<std::size_t>(blocks), 0);
    for (int block = 0; block < blocks; ++block) {
        // The read command is repeated for each block, and the block number travels only in the
        // message that fetches the data.
        if (!RequestRead(requester, fileType)) {
            throw std::runtime_error(loadFailure);
        }
        Messages::RW_QORStorageFile message(fileType, static_cast<std::uint16_t>(block));
        if (!Run(requester, message)) {
            throw std::runtime_error(readFailure);
        }
        // Block 1 lands at offset 4096, so two blocks fill bytes 0 to 8191 of the file.
        std::copy(message.GetData().begin(), message.GetData().end(),
                  file.begin() + static_cast<std::ptrdiff_t>(kBlockSize * static_cast<std::size_t>(block)));
    }
    return file;
}

// The file's size must be a multiple of kBlockSize, since each pass hands over a whole block: 8192
// bytes make blocks 0 and 1. An empty file sends nothing and counts as written.
bool FileTransferManager::WriteFile(comm::IMessageExecutor& requester, FileType fileType,
                                    const std::vector<std::uint8_t>& file)
{
    bool written = true;
    for (std::size_t block = 0; block * kBlockSize < file.size(); ++block) {
        // Every block is attempted; one that fails makes the store fail.
        written =
            WriteBlock(requester, fileType, static_cast<std::uint16_t>(block), file.data() + block * kBlockSize) &&
            written;
    }
    return written;
}

bool FileTransferManager::LoadStorage(int parameterId)
{
    try {
        std::unique_ptr<comm::IMessageExecutor> requester = host_.MakeRequester();
        return host_.GetProtocolIndex() >= kFirstVer2ProtocolIndex ? LoadVer2(*requester, parameterId)
                                                                   : LoadUser(*requester);
    } catch (const std::runtime_error& error) {
        Report(std::string("Failed to read data: ") + error.what(), 1);
    } catch (const std::exception& error) {
        Report(std::string("Unknown Error: ") + error.what(), 3);
    }
    return false;
}

bool FileTransferManager::LoadVer2(comm::IMessageExecutor& requester, int parameterId)
{
    const std::vector<std::uint8_t> privateFile = ReadFile(
        requester, FileType::QORConfigurationFile, 2, "Failed to load QOR Data file.", "Failed to read QOR Data file.");
    QORPrivateStorage_DataStruct privateData;
    try {
        // The assignment happens only if the parse returns, so after an exception the record still
        // has its initial values and the load goes on with them.
        privateData = ReadPrivateRecordFile(privateFile);
    } catch (const ParseException& error) {
        ReportParseFailure(error.what(), error.GetCode());
    }
    const std::vector<std::uint8_t> sharedFile =
        ReadFile(requester, FileType::QORSharedDataRO, 1, "Failed to load Shared Storage file.",
                 "Failed to read Shared Storage file.");
    QORSharedStorage_DataStruct sharedData;
    try {
        sharedData = ReadSharedRecordFile(sharedFile);
    } catch (const ParseException& error) {
        ReportParseFailure(error.what(), error.GetCode());
    }

    drive::config::CacheEditor* editor = host_.GetCacheEditor();
    // The order of the tests matters: the editor is checked before it is dereferenced, and the
    // shared record is set only if the private one was set or skipped. For the shared parameter
    // the private file has still been read above, so a failure to read it fails this load as well.
    if (editor == nullptr || (parameterId != kSharedStorageParameter && !SetPrivateStorage(*editor, privateData)) ||
        !SetSharedStorage(*editor, sharedData)) {
        Report("Failed Writing to Cache", 2);
        return false;
    }
    return true;
}

// Below the first version 2 protocol index there is a single record, so the parameter id plays no
// part. It comes from the same file type and block count as the private record.
bool FileTransferManager::LoadUser(comm::IMessageExecutor& requester)
{
    const std::vector<std::uint8_t> file = ReadFile(requester, FileType::QORConfigurationFile, 2,
                                                    "Failed to load QOR Data file.", "Failed to read QOR Data file.");
    QORDataStorage_User_DataStruct data;
    try {
        data = ReadUserRecordFile(file);
    } catch (const ParseException& error) {
        ReportParseFailure(error.what(), error.GetCode());
    }
    drive::config::CacheEditor* editor = host_.GetCacheEditor();
    // A record that failed to parse reaches the cache with its initial values; only a missing
    // editor or a refused write makes the load fail here.
    if (editor == nullptr || !SetUserStorage(*editor, data)) {
        Report("Failed Writing to Cache", 2);
        return false;
    }
    return true;
}

// Serialization errors are told apart from other exceptions only by the report's text; both use
// code 3 and return false.
bool FileTransferManager::StoreStorage()
{
    try {
        std::unique_ptr<comm::IMessageExecutor> requester = host_.MakeRequester();
        return host_.GetProtocolIndex() >= kFirstVer2ProtocolIndex ? StoreVer2(*requester) : StoreUser(*requester);
    } catch (const ParseException& error) {
        Report(std::string("Serialization Error: ") + error.what(), 3);
    } catch (const std::exception& error) {
        Report(std::string("Runtime Error: ") + error.what(), 3);
    }
    return false;
}

bool FileTransferManager::StoreVer2(comm::IMessageExecutor& requester)
{
    drive::config::CacheEditor* editor = host_.GetCacheEditor();
    QORPrivateStorage_DataStruct privateData;
    QORSharedStorage_DataStruct sharedData;
    if (editor == nullptr || !GetPrivateStorage(*editor, privateData) || !GetSharedStorage(*editor, sharedData)) {
        Report("Failed reading from Cache", 2);
        return false;
    }
    // Both records are serialized before the reset, so an exception from either one leaves the
    // drive's files as they were.
    const std::vector<std::uint8_t> privateFile = WritePrivateRecordFile(privateData);
    const std::vector<std::uint8_t> sharedFile = WriteSharedRecordFile(sharedData);
    if (!ResetFileTransfer(requester)) {
        return false;
    }
    // The two results are kept apart so that a failed private file does not stop the shared one
    // from being written. After a false result the drive may therefore hold one new record and one
    // old one.
    const bool privateWritten = WriteFile(requester, FileType::QORConfigurationFile, privateFile);
    const bool sharedWritten = WriteFile(requester, FileType::QORSharedDataRW, sharedFile);
    return privateWritten && sharedWritten;
}

bool FileTransferManager::StoreUser(comm::IMessageExecutor& requester)
{
    drive::config::CacheEditor* editor = host_.GetCacheEditor();
    QORDataStorage_User_DataStruct data;
    if (editor == nullptr || !GetUserStorage(*editor, data)) {
        Report("Failed reading from Cache", 2);
        return false;
    }
    const std::vector<std::uint8_t> file = WriteUserRecordFile(data);
    // The reset has already reported its own failure, so nothing is added here.
    if (!ResetFileTransfer(requester)) {
        return false;
    }
    return WriteFile(requester, FileType::QORConfigurationFile, file);
}

}  // namespace jov::motion::host::FileTransfer
