#pragma once

#include "channel/ICommInterface.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace jov::motion::fieldbus::ecatlink {

class EcatMaster;
class MasterRecord;

// The channel object of one drive on the process's EtherCAT network. Every
// object of the process shares one master (MasterRecord), started by the first
// Open and torn down when the last object that opened it closes; each object
// counts once, however often it is closed. Drive objects are CoE SDOs of the
// slave whose station address is the node address.
class EcatLink : public ICommInterface {
public:
    EcatLink() = default;
    // Closes, so that this object no longer holds the master.
    ~EcatLink() override;

    EcatLink(const EcatLink&) = delete;
    EcatLink& operator=(const EcatLink&) = delete;

    void SetLogger(ICommLogger* logger, bool errorDetail) override;
    ICommLogger* GetLogger() override;
    void SetNodeAddress(int node) override;
    bool IsOpen() override;
    int Open(const Channel* channel) override;
    int Configure(const Channel* channel) override;
    bool CloseTransport() override;
    bool RequestState(int stateIndex) override;
    bool ReservedQuery() override;
    int ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received) override;
    int WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length) override;
    bool SetProcessSource(IProcessSource* source) override;
    void RemoveProcessSource() override;
    bool SetProcessTracker(IProcessTracker* tracker) override;
    bool StartProcessExchange() override;
    bool StopProcessExchange() override;
    bool ResumeProcessExchange() override;
    bool IsOperational() override;
    bool RequestOperation() override;
    bool SetReady() override;
    bool ReleaseOperation() override;
    bool Close() override;
    IRetrySequenceValidator* GetRetrySequenceValidator() override;

private:
    // The shared master while this object has it open, else null. Call under the master lock.
    MasterRecord* Record() const;
    // This object's slave position on the record's network; 0 when none has its station address.
    int Position(MasterRecord& record) const;
    // The shared master and this object's slave on it; position 0 when either is missing.
    struct Attachment {
        MasterRecord* record;
        int position;
    };
    Attachment Attached() const;
    // Logs a transferred block: index, sub-index, then the data.
    void LogBlock(bool sent, std::uint16_t index, std::uint8_t subIndex, const void* data, int length);
    // Logs and empties the master's error list, each error by its kind;
    // false when it was empty. Call under the instance lock.
    bool LogMasterErrors(EcatMaster* master);
    // Logs why a transfer failed: each error of the master's list, or one line failure.
    void LogTransferFailure(EcatMaster* master);
    // Logs why a state change of position (0: the network) failed: the AL
    // status code of each slave that refused it, or a network failure.
    void LogStateFailure(MasterRecord& record, int position, std::uint16_t state);

    // Guarded by the plug-in's master lock.
    int node_ = 0;
    int cycleMilliseconds_ = 1;
    bool attached_ = false;

    // Guards the logger and the block buffer, so that logging never waits for a transfer.
    std::mutex instanceLock_;
    ICommLogger* logger_ = nullptr;
    std::vector<std::uint8_t> block_;
};

}  // namespace jov::motion::fieldbus::ecatlink
