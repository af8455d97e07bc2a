#pragma once

#include "comm/IMessageExecutor.h"
#include "comm/IRequesterResources.h"
#include "comm/ISDOErrorPolicy.h"
#include "comm/MessageBuffer.h"
#include "comm/SDORequest.h"
#include "config/commands/CommandSet.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::host::comm {

// The request handle of one drive link: every read or write of a drive object
// by the host goes through one. Configuration parameters move between the
// drive and the drive's value cache, one parameter or a whole object at a
// time; typed messages are executed as single SDOs. Each access becomes an
// SDORequest that the link's request worker executes on its own thread, or,
// for an access the caller waits for, the caller itself while the worker is
// idle (a batch always goes to the worker).
//
// isRead true moves from the drive into the cache, false from the cache to
// the drive. Failed requests of an operation go to an error policy: the one
// passed with the call (taken over and deleted before the call returns) or,
// without one, the handle's own. An access the command set or the cache
// cannot prepare is refused before anything is sent, and is not reported.
// Message execution reports through its ErrorMessage only.
//
// A handle is used from one thread at a time; it is cheap to copy and every
// holder keeps its own (a copy gets a clone of the policy).
class ObjectRequester : public IMessageExecutor {
public:
    // The drive-storage records, which travel through their own exchange.
    static constexpr int kStorageRecordsObjectId = 147;
    // The file-transfer configuration: status word (parameter 0) and command word (parameter 1).
    static constexpr int kFileTransferObjectId = 132;
    static constexpr std::chrono::milliseconds kDefaultParameterFileTimeLimit{30000};

    // While one lives on a thread, every access that thread waits for is urgent on the link
    // (RequestWorker::EnqueueUrgent): it goes right after the request on the line, ahead of the
    // requests, polls and caller runs queued meanwhile, so that a stop or a disable never waits
    // behind a poll of a drive that answers slowly. One thread's accesses keep their order.
    class Urgent {
    public:
        Urgent();
        ~Urgent();
        Urgent(const Urgent&) = delete;
        Urgent& operator=(const Urgent&) = delete;

    private:
        bool previous_;
    };

    ObjectRequester(IRequesterResources* resources, DriveController* driveKey, int linkIndex,
                    std::unique_ptr<ISDOErrorPolicy> errorPolicy);
    ObjectRequester(const ObjectRequester& other);
    ObjectRequester& operator=(const ObjectRequester& other);
    ObjectRequester(ObjectRequester&&) noexcept = default;
    ObjectRequester& operator=(ObjectRequester&&) noexcept = default;
    ~ObjectRequester() override;

    // Moves one parameter. Without waiting the result is true once the request
    // is queued and its outcome is never reported; with waiting, the calling
    // thread sends the request itself while the link's worker is idle. A command word that makes
    // the drive load or store parameter files holds the link until the drive
    // reports the files done (see SetParameterFileTimeLimit) and always waits.
    bool TransferParameter(int objectId, int parameterId, bool isRead, bool wait,
                           std::unique_ptr<ISDOErrorPolicy> policy = nullptr);

    // Moves every parameter of one object in one batch. A pass in which any
    // request failed is sent once more, whole; only the failures of that
    // second pass count and are reported. Nothing is sent when any access of
    // the object cannot be prepared. With waiting, the calling thread sends the
    // requests itself while the link's worker is idle.
    bool TransferObject(int objectId, bool isRead, bool wait, std::unique_ptr<ISDOErrorPolicy> policy = nullptr);

    // Reads one parameter into a new buffer instead of the cache; always
    // waits, sending the request itself while the link's worker is idle. Null
    // on failure.
    std::unique_ptr<Messages::MessageBuffer> RequestParameter(int objectId, int parameterId, bool isRead,
                                                              std::unique_ptr<ISDOErrorPolicy> policy = nullptr);

    // Waits; the calling thread sends the request itself while the link's
    // worker is idle. Null on success. A refused request gives kind 1 with the text
    // "SDO Failed with Return Status: <status>, Command: 0x<index>/<sub-index>"
    // and a line end; the message's own encoding or decoding failures kind 0;
    // a message without a request (null, or a sub-index it cannot name) kind 2.
    std::unique_ptr<Messages::ErrorMessage> Execute(Messages::IMessage* message) override;
    // The whole batch goes to the link's worker at once; a sendIf is asked on
    // the worker's thread, which decodes the message before it there. A poll
    // (pollAgainAt) is repeated by the worker itself (RequestWorker::
    // EnqueuePoll), which decodes each reply and asks pollAgainAt there too.
    BatchOutcome ExecuteBatch(std::span<const BatchMessage> batch) override;
    // The batch goes to the link's worker at once, as ExecuteBatch's does.
    std::unique_ptr<PendingBatch> StartBatch(std::span<const BatchMessage> batch) override;

    // How long a parameter-file command may keep the drive busy before the
    // handle gives up, releases the link and reports the command failed.
    void SetParameterFileTimeLimit(std::chrono::milliseconds limit) { parameterFileTimeLimit_ = limit; }

    DriveController* GetDriveKey() const { return driveKey_; }
    int GetLinkIndex() const { return linkIndex_; }
    ISDOErrorPolicy& GetErrorPolicy() const { return *errorPolicy_; }

private:
    // One prepared access: empty when the command set or the cache refused it.
    struct PreparedRequest {
        std::shared_ptr<fieldbus::SDORequest> request;
        // The data of an access that does not go to the cache.
        std::unique_ptr<Messages::MessageBuffer> buffer;
        bool ok() const { return request != nullptr; }
    };

    // A message made ready to send: its request and the buffer that request
    // reads into or writes from; or, when it cannot be sent, why.
    struct MessageRequest {
        std::shared_ptr<fieldbus::SDORequest> request;
        std::unique_ptr<Messages::MessageBuffer> buffer;
        std::unique_ptr<Messages::ErrorMessage> error;
    };
    // A batch on its way through the link's worker.
    class LinkBatch;
    // Room for the requests of one object in one allocation.
    class RequestRoom;

    static MessageRequest PrepareMessage(Messages::IMessage* message);
    // The outcome of an executed message's request: null on success, after
    // decoding a read's reply into the message.
    static std::unique_ptr<Messages::ErrorMessage> FinishMessage(Messages::IMessage& message, MessageRequest& prepared);

    // Reads the records from firstRecord on, or writes them all.
    bool TransferStorageRecords(bool isRead, int firstRecord);
    // Looks the drive's link up again; every operation starts with it.
    void RefreshBindings();
    PreparedRequest BuildParameterRequest(int objectId, int parameterId, bool isRead, bool useCache) const;
    // Every access of the object in transfer order; false when any is refused.
    bool BuildObjectRequests(int objectId, bool isRead, std::vector<PreparedRequest>& requests) const;
    // The request of a selection whose ids the command set has resolved, made in the room given
    // while it has any.
    PreparedRequest MakeRequest(const drive::config::CommandSet::Select& select, int objectId, int parameterId,
                                bool isRead, bool useCache, RequestRoom* room = nullptr) const;
    // The cache words the access reads into or writes from; null when the
    // access does not lie within the located object.
    std::uint16_t* LocateInCache(int objectId, int parameterId, std::int32_t size) const;

    // Hands a request to the worker; false when it was refused (then it has
    // failed already with a line failure).
    bool Submit(const std::shared_ptr<fieldbus::SDORequest>& request, bool priority);
    // Every request on the normal queue; false when any was refused.
    bool SubmitAll(const std::vector<PreparedRequest>& requests);
    // The requests run on this thread while the link's worker is idle, else
    // queued: for a caller that waits for them anyway. False when refused.
    bool RunOnCaller(const std::vector<PreparedRequest>& requests);
    // Queues the request on the worker's priority queue and waits for it.
    void ExecutePriorityAndWait(const std::shared_ptr<fieldbus::SDORequest>& request);
    // Runs the request on this thread while the link's worker is idle, else
    // queues it, and waits for it: two thread hand-offs fewer for a caller
    // that would only wait.
    void RunAndWait(const std::shared_ptr<fieldbus::SDORequest>& request);
    static bool IsParameterFileCommand(const fieldbus::SDORequest& request);
    bool ExecuteParameterFileCommand(const std::shared_ptr<fieldbus::SDORequest>& command,
                                     std::unique_ptr<ISDOErrorPolicy> policy);
    void ReportErrors(std::unique_ptr<ISDOErrorPolicy> policy, fieldbus::SDORequestList& failed);

    IRequesterResources* resources_;
    DriveController* driveKey_;
    int linkIndex_;
    IRequesterResources::LinkBindings link_;
    std::unique_ptr<ISDOErrorPolicy> errorPolicy_;
    std::chrono::milliseconds parameterFileTimeLimit_ = kDefaultParameterFileTimeLimit;
};

// The writer of a link: single parameters between cache and drive, always
// waiting, failures reported by the handle's own policy.
//
// One writer serves the link's bridge and mode controllers, which the
// user-interface thread and the motion pages' poll workers both use: each
// access goes through a copy of the handle, so the writer's own is only read.
class FilteredRequester {
public:
    explicit FilteredRequester(ObjectRequester requester) : requester_(std::move(requester)) {}

    bool WriteParameter(int objectId, int parameterId)
    {
        return GetRequester().TransferParameter(objectId, parameterId, false, true);
    }
    bool ReadParameter(int objectId, int parameterId)
    {
        return GetRequester().TransferParameter(objectId, parameterId, true, true);
    }

    // A handle of the writer's link, with a clone of its policy.
    ObjectRequester GetRequester() const { return requester_; }

private:
    const ObjectRequester requester_;
};

}  // namespace jov::motion::host::comm
