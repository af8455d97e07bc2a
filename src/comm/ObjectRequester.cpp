#include "comm/ObjectRequester.h"

#include "channel/StatusClass.h"
#include "comm/DefaultErrorPolicy.h"
#include "comm/FileTransferMessages.h"
#include "comm/LittleEndian.h"
#include "comm/ParseException.h"
#include "comm/RequestWorker.h"
#include "config/support/DebugLog.h"
#include "config/cache/ValueCache.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace jov::motion::host::comm {

using drive::config::CommandSet;
using fieldbus::SDORequest;
using fieldbus::SDORequestList;
using Messages::ErrorMessage;
using Messages::IMessage;
using Messages::MessageBuffer;
using Messages::ParseException;
namespace status_class = fieldbus::status_class;

namespace {

constexpr std::uint16_t kNoSubIndex = 0xFFFF;
constexpr int kFileTransferStatusParameter = 0;
constexpr int kFileTransferCommandParameter = 1;

std::string TextOf(const std::exception& failure)
{
    const char* text = failure.what();
    return text != nullptr && *text != '\0' ? text : "Unknown exception";
}

std::string RequestFailureText(std::int32_t status, std::uint16_t index, std::uint8_t subIndex)
{
    char command[32];
    std::snprintf(command, sizeof command, "0x%04x/%u", static_cast<unsigned int>(index),
                  static_cast<unsigned int>(subIndex));
    return "SDO Failed with Return Status: " + std::to_string(status) + ", Command: " + command + "\n";
}

// The channel call of a selection: its sub-index is the first sub-index field
// when the selection addresses by sub-index, otherwise the second. False when
// the selection cannot be a channel call.
bool ToAddress(const CommandSet::Select& select, fieldbus::SDOAddress& address)
{
    const int subIndex = select.bySubIndex ? select.subIndex : select.wordOffset;
    if (select.index < 0 || select.index > 0xFFFF || subIndex < 0 || subIndex > 0xFF || select.size <= 0)
        return false;
    address = {static_cast<std::uint16_t>(select.index), static_cast<std::uint8_t>(subIndex), select.size};
    return true;
}

// The file-transfer states in which the drive is still working on a transfer:
// the "in progress" states and the undefined codes 10 to 15.
bool IsFileTransferBusy(unsigned int state)
{
    return state == 2 || state == 4 || state == 6 || state == 7 || state >= 10;
}

// The final states in which the drive could not load or read the files.
bool IsFileTransferFailure(unsigned int state)
{
    return state == static_cast<unsigned int>(Messages::E_FileTransferStatus::ParameterFileLoadError) ||
           state == static_cast<unsigned int>(Messages::E_FileTransferStatus::ParameterFileReadError);
}

std::string FileTransferStateName(unsigned int state)
{
    Messages::C_FileTransferStatus status;
    if (!status.IsValid(state))
        return "undefined state " + std::to_string(state);
    status.Set(state);
    return status.ToString();
}

}  // namespace

ObjectRequester::ObjectRequester(IRequesterResources* resources, DriveController* driveKey, int linkIndex,
                                 std::unique_ptr<ISDOErrorPolicy> errorPolicy)
    : resources_(resources), driveKey_(driveKey), linkIndex_(linkIndex),
      errorPolicy_(errorPolicy != nullptr ? std::move(errorPolicy) : std::make_unique<DefaultErrorPolicy>())
{}

ObjectRequester::ObjectRequester(const ObjectRequester& other)
    : resources_(other.resources_), driveKey_(other.driveKey_), linkIndex_(other.linkIndex_), link_(other.link_),
      errorPolicy_(other.errorPolicy_->Clone()), parameterFileTimeLimit_(other.parameterFileTimeLimit_)
{}

ObjectRequester& ObjectRequester::operator=(const ObjectRequester& other)
{
    if (this != &other)
        *this = ObjectRequester(other);
    return *this;
}

ObjectRequester::~ObjectRequester() = default;

void ObjectRequester::RefreshBindings()
{
    link_ = resources_ != nullptr ? resources_->BindLink(driveKey_, linkIndex_) : IRequesterResources::LinkBindings{};
}

// --- preparing accesses

std::uint16_t* ObjectRequester::LocateInCache(int objectId, int parameterId, std::int32_t size) const
{
    std::span<std::uint16_t> words;
    std::span<std::uint16_t> objectWords;
    if (link_.valueCache == nullptr || !link_.valueCache->locateValueDynamic(objectId, parameterId, words) ||
        !link_.valueCache->locateObject(objectId, objectWords))
        return nullptr;
    // The access of a parameter of the prefix object carries the object's
    // words from its first word through the parameter.
    if (objectId == drive::config::command_set_rules::kPrefixObjectId)
        words = objectWords;
    // The channel object moves size bytes from the parameter's first word on:
    // they must stay within the object's words.
    const std::uint16_t* objectEnd = objectWords.data() + objectWords.size();
    if (words.data() < objectWords.data() || words.data() >= objectEnd ||
        static_cast<std::int64_t>(objectEnd - words.data()) * 2 < size)
        return nullptr;
    return words.data();
}

// The requests of an object are made together and live about as long as one another: one
// allocation for them all instead of one each. Each request's pointer shares the ownership of the
// whole room, so the room lives as long as any of its requests does (a worker may still hold one).
class ObjectRequester::RequestRoom {
public:
    explicit RequestRoom(std::size_t count) : slots_(std::make_shared<std::vector<std::optional<SDORequest>>>(count)) {}

    template <typename... Arguments>
    std::shared_ptr<SDORequest> Make(Arguments&&... arguments)
    {
        if (used_ == slots_->size())
            return std::make_shared<SDORequest>(std::forward<Arguments>(arguments)...);
        SDORequest& request = (*slots_)[used_++].emplace(std::forward<Arguments>(arguments)...);
        return std::shared_ptr<SDORequest>(slots_, &request);
    }

private:
    std::shared_ptr<std::vector<std::optional<SDORequest>>> slots_;
    std::size_t used_ = 0;
};

ObjectRequester::PreparedRequest ObjectRequester::MakeRequest(const CommandSet::Select& select, int objectId,
                                                              int parameterId, bool isRead, bool useCache,
                                                              RequestRoom* room) const
{
    PreparedRequest prepared;
    fieldbus::SDOAddress address;
    if (!ToAddress(select, address))
        return prepared;
    if (!useCache) {
        prepared.buffer = std::make_unique<MessageBuffer>(static_cast<std::uint32_t>(address.size));
        prepared.request =
            std::make_shared<SDORequest>(objectId, parameterId, isRead, prepared.buffer->GetData(), address);
        return prepared;
    }
    auto* const cached = reinterpret_cast<std::uint8_t*>(LocateInCache(objectId, parameterId, address.size));
    if (cached == nullptr)
        return prepared;
    // The cache is shared with other threads: the link never reads or writes its words itself. A
    // write sends the words the cache holds now (the caller may go on editing them while the
    // request waits for the link); a read receives into the request's own bytes, copied in whole
    // under the cache's lock, so no reader sees a value half old and half new.
    drive::config::ValueCache* const cache = link_.valueCache;
    prepared.request =
        room != nullptr ? room->Make(objectId, parameterId, isRead, SDORequest::OwnBytes{}, address)
                        : std::make_shared<SDORequest>(objectId, parameterId, isRead, SDORequest::OwnBytes{}, address);
    auto* const own = static_cast<std::uint8_t*>(prepared.request->data);
    if (isRead) {
        // Two pointers: the function holds them without an allocation of its own.
        prepared.request->deliver = [cache, cached](const SDORequest& request) {
            const auto lock = cache->LockWords();
            std::copy_n(static_cast<const std::uint8_t*>(request.data), request.address.size, cached);
        };
    } else {
        const auto lock = cache->LockWords();
        std::copy_n(cached, address.size, own);
    }
    return prepared;
}

ObjectRequester::PreparedRequest ObjectRequester::BuildParameterRequest(int objectId, int parameterId, bool isRead,
                                                                        bool useCache) const
{
    if (link_.commandSet == nullptr)
        return {};
    auto select = std::make_shared<CommandSet::Select>();
    if (!link_.commandSet->GetParameterSelect(objectId, parameterId, *select) ||
        !link_.commandSet->GetSelectParameter(select, objectId, parameterId))
        return {};
    return MakeRequest(*select, objectId, parameterId, isRead, useCache);
}

bool ObjectRequester::BuildObjectRequests(int objectId, bool isRead, std::vector<PreparedRequest>& requests) const
{
    requests.clear();
    CommandSet::SelectList selects;
    if (link_.commandSet == nullptr || !link_.commandSet->GetObjectSelects(objectId, isRead, selects))
        return false;
    requests.reserve(selects.size());
    RequestRoom room(selects.size());
    for (const std::shared_ptr<CommandSet::Select>& select : selects) {
        // Each selection is resolved from the object asked for; the command
        // set names the object and parameter whose words it carries.
        int resolvedObject = objectId;
        int resolvedParameter = 0;
        PreparedRequest prepared;
        if (link_.commandSet->GetSelectParameter(select, resolvedObject, resolvedParameter))
            prepared = MakeRequest(*select, resolvedObject, resolvedParameter, isRead, true, &room);
        if (!prepared.ok()) {
            requests.clear();
            return false;
        }
        requests.push_back(std::move(prepared));
    }
    return true;
}

// --- executing

bool ObjectRequester::Submit(const std::shared_ptr<SDORequest>& request, bool priority)
{
    if (link_.worker == nullptr) {
        request->CompleteWith(status_class::LineFailure);
        return false;
    }
    return priority ? link_.worker->EnqueuePriority(request) : link_.worker->Enqueue(request);
}

bool ObjectRequester::SubmitAll(const std::vector<PreparedRequest>& requests)
{
    bool allQueued = true;
    for (const PreparedRequest& prepared : requests)
        allQueued = Submit(prepared.request, false) && allQueued;
    return allQueued;
}

namespace {

// Set on a thread while an ObjectRequester::Urgent lives there.
thread_local bool urgentThread = false;

}  // namespace

ObjectRequester::Urgent::Urgent() : previous_(std::exchange(urgentThread, true))
{}

ObjectRequester::Urgent::~Urgent()
{
    urgentThread = previous_;
}

bool ObjectRequester::RunOnCaller(const std::vector<PreparedRequest>& requests)
{
    if (link_.worker == nullptr)
        return SubmitAll(requests);
    if (urgentThread) {
        bool allQueued = true;
        for (const PreparedRequest& prepared : requests)
            allQueued = link_.worker->EnqueueUrgent(prepared.request) && allQueued;
        return allQueued;
    }
    std::vector<std::shared_ptr<SDORequest>> batch;
    batch.reserve(requests.size());
    for (const PreparedRequest& prepared : requests)
        batch.push_back(prepared.request);
    return link_.worker->RunOnCaller(batch);
}

void ObjectRequester::ExecutePriorityAndWait(const std::shared_ptr<SDORequest>& request)
{
    Submit(request, true);
    request->Wait();
}

void ObjectRequester::RunAndWait(const std::shared_ptr<SDORequest>& request)
{
    if (link_.worker == nullptr)
        request->CompleteWith(status_class::LineFailure);
    else if (urgentThread)
        link_.worker->EnqueueUrgent(request);
    else
        link_.worker->RunOnCaller(std::span(&request, 1));
    request->Wait();
}

void ObjectRequester::ReportErrors(std::unique_ptr<ISDOErrorPolicy> policy, SDORequestList& failed)
{
    (policy != nullptr ? *policy : *errorPolicy_).HandleError(failed);
    failed.clear();
}

bool ObjectRequester::TransferStorageRecords(bool isRead, int firstRecord)
{
    if (resources_ == nullptr)
        return false;
    return isRead ? resources_->ReadStorageRecords(driveKey_, firstRecord) : resources_->WriteStorageRecords(driveKey_);
}

bool ObjectRequester::TransferParameter(int objectId, int parameterId, bool isRead, bool wait,
                                        std::unique_ptr<ISDOErrorPolicy> policy)
{
    if (objectId == kStorageRecordsObjectId)
        return TransferStorageRecords(isRead, parameterId);
    RefreshBindings();
    const PreparedRequest prepared = BuildParameterRequest(objectId, parameterId, isRead, true);
    if (!prepared.ok())
        return false;
    if (IsParameterFileCommand(*prepared.request))
        return ExecuteParameterFileCommand(prepared.request, std::move(policy));

    // A caller that waits runs the request itself while the worker is idle. A
    // request the worker refused has failed already: it is reported as if
    // waited for.
    if (wait)
        RunAndWait(prepared.request);
    else if (Submit(prepared.request, false))
        return true;
    if (prepared.request->status == status_class::Success)
        return true;
    SDORequestList failed{prepared.request};
    ReportErrors(std::move(policy), failed);
    return false;
}

bool ObjectRequester::TransferObject(int objectId, bool isRead, bool wait, std::unique_ptr<ISDOErrorPolicy> policy)
{
    if (objectId == kStorageRecordsObjectId)
        return TransferStorageRecords(isRead, 0);
    bool result = true;
    SDORequestList failed;
    std::vector<PreparedRequest> requests;
    for (int pass = 0;; ++pass) {
        // The second pass sends the whole object once more.
        RefreshBindings();
        if (!BuildObjectRequests(objectId, isRead, requests))
            return false;
        // A caller that waits runs the requests itself while the worker is idle.
        const bool allQueued = wait ? RunOnCaller(requests) : SubmitAll(requests);
        if (!wait && allQueued)
            return true;

        bool repeat = false;
        for (const PreparedRequest& prepared : requests) {
            prepared.request->Wait();
            if (prepared.request->status == status_class::Success)
                continue;
            if (pass == 0) {
                repeat = true;
            } else {
                result = false;
                failed.push_back(prepared.request);
            }
        }
        if (!repeat)
            break;
    }
    if (!failed.empty())
        ReportErrors(std::move(policy), failed);
    return result;
}

std::unique_ptr<MessageBuffer> ObjectRequester::RequestParameter(int objectId, int parameterId, bool isRead,
                                                                 std::unique_ptr<ISDOErrorPolicy> policy)
{
    RefreshBindings();
    PreparedRequest prepared = BuildParameterRequest(objectId, parameterId, isRead, false);
    if (!prepared.ok())
        return nullptr;
    if (IsParameterFileCommand(*prepared.request))
        return ExecuteParameterFileCommand(prepared.request, std::move(policy)) ? std::move(prepared.buffer) : nullptr;
    RunAndWait(prepared.request);
    if (prepared.request->status == status_class::Success)
        return std::move(prepared.buffer);
    SDORequestList failed{prepared.request};
    ReportErrors(std::move(policy), failed);
    return nullptr;
}

// --- parameter files

bool ObjectRequester::IsParameterFileCommand(const SDORequest& request)
{
    if (request.isRead || request.objectId != kFileTransferObjectId ||
        request.parameterId != kFileTransferCommandParameter || request.address.size < 2)
        return false;
    // Byte 1 of the command word is its transfer type.
    using TransferType = Messages::E_FileTransferTransferType;
    const unsigned int transferType = static_cast<const std::uint8_t*>(request.data)[1];
    return transferType >= static_cast<unsigned int>(TransferType::AllParameterFiles) &&
           transferType <= static_cast<unsigned int>(TransferType::AxisBasedPrimaryCommunicationParameterFile);
}

bool ObjectRequester::ExecuteParameterFileCommand(const std::shared_ptr<SDORequest>& command,
                                                  std::unique_ptr<ISDOErrorPolicy> policy)
{
    // While the drive loads or stores parameter files nothing but the command
    // and its status polls may reach it: the link's other requests wait.
    const std::shared_ptr<fieldbus::RequestWorker> worker = link_.worker;
    struct LinkHold {
        explicit LinkHold(fieldbus::RequestWorker* worker) : worker(worker)
        {
            if (worker != nullptr)
                worker->Hold();
        }
        ~LinkHold()
        {
            if (worker != nullptr)
                worker->ReleaseHold();
        }
        fieldbus::RequestWorker* worker;
    } hold(worker.get());

    SDORequestList failed;
    ExecutePriorityAndWait(command);
    if (command->status != status_class::Success) {
        failed.push_back(command);
        ReportErrors(std::move(policy), failed);
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + parameterFileTimeLimit_;
    for (;;) {
        const PreparedRequest poll =
            BuildParameterRequest(kFileTransferObjectId, kFileTransferStatusParameter, true, false);
        if (!poll.ok() || poll.buffer->GetSize() < 2)
            return false;
        ExecutePriorityAndWait(poll.request);
        if (poll.request->status != status_class::Success) {
            failed.push_back(poll.request);
            ReportErrors(std::move(policy), failed);
            return false;
        }
        const unsigned int state = Messages::GetU16(poll.buffer->GetData()) & 0x0Fu;
        if (IsFileTransferFailure(state)) {
            // The drive's own refusal of the files is no success for the caller.
            drive::config::debugLog("Parameter file command failed: the drive reports " + FileTransferStateName(state) +
                                    ".\n");
            poll.request->status = status_class::ApplicationError;
            failed.push_back(poll.request);
            ReportErrors(std::move(policy), failed);
            return false;
        }
        if (!IsFileTransferBusy(state))
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            // A drive that never leaves a busy state must not hold the link
            // for ever: the poll is reported as unanswered.
            drive::config::debugLog("Parameter file command gave up after " +
                                    std::to_string(parameterFileTimeLimit_.count()) + " ms: the drive still reports " +
                                    FileTransferStateName(state) + ".\n");
            poll.request->status = status_class::NoReply;
            failed.push_back(poll.request);
            ReportErrors(std::move(policy), failed);
            return false;
        }
    }
}

// --- messages

ObjectRequester::MessageRequest ObjectRequester::PrepareMessage(IMessage* message)
{
    MessageRequest prepared;
    if (message == nullptr) {
        prepared.error =
            std::make_unique<ErrorMessage>("message is nullptr.", ErrorMessage::NoRequest, false, 0, kNoSubIndex, 0);
        return prepared;
    }

    const bool isRead = message->IsRead();
    const std::uint16_t index = message->GetIndex();
    const std::uint16_t size = message->GetPayloadSize();
    std::uint8_t subIndex = 0;
    try {
        subIndex = message->GetSubIndex();
    } catch (const std::exception& failure) {
        prepared.error =
            std::make_unique<ErrorMessage>(TextOf(failure), ErrorMessage::NoRequest, isRead, index, kNoSubIndex, size);
        return prepared;
    }
    const auto encodingFailure = [&](const std::string& text) {
        return std::make_unique<ErrorMessage>(text, ErrorMessage::EncodingFailed, isRead, index, subIndex, size);
    };

    if (isRead) {
        prepared.buffer = std::make_unique<MessageBuffer>(size);
    } else {
        try {
            prepared.buffer = message->Serialize();
        } catch (const ParseException& failure) {
            prepared.error = encodingFailure(TextOf(failure));
            return prepared;
        }
        // The channel object sends the payload size from the buffer: a
        // shorter one would be read past its end.
        if (prepared.buffer == nullptr || prepared.buffer->GetSize() < size) {
            prepared.error =
                encodingFailure("Serialized data is shorter than the payload size " + std::to_string(size) + ".");
            return prepared;
        }
    }

    // A message's object and parameter ids serve no purpose.
    prepared.request = std::make_shared<SDORequest>(0, 0, isRead, prepared.buffer->GetData(),
                                                    fieldbus::SDOAddress{index, subIndex, size});
    return prepared;
}

std::unique_ptr<ErrorMessage> ObjectRequester::FinishMessage(IMessage& message, MessageRequest& prepared)
{
    const SDORequest& request = *prepared.request;
    const fieldbus::SDOAddress& address = request.address;
    if (request.status != status_class::Success)
        return std::make_unique<ErrorMessage>(RequestFailureText(request.status, address.index, address.subIndex),
                                              ErrorMessage::RequestFailed, request.isRead, address.index,
                                              address.subIndex, static_cast<std::uint16_t>(address.size));
    if (request.isRead && prepared.buffer != nullptr) {
        try {
            message.Deserialize(std::move(prepared.buffer));
        } catch (const ParseException& failure) {
            return std::make_unique<ErrorMessage>(TextOf(failure), ErrorMessage::EncodingFailed, true, address.index,
                                                  address.subIndex, static_cast<std::uint16_t>(address.size));
        }
    }
    return nullptr;
}

std::unique_ptr<ErrorMessage> ObjectRequester::Execute(IMessage* message)
{
    RefreshBindings();
    MessageRequest prepared = PrepareMessage(message);
    if (prepared.error != nullptr)
        return std::move(prepared.error);
    RunAndWait(prepared.request);
    return FinishMessage(*message, prepared);
}

// Owns everything the worker's requests and conditions refer to until the
// last request has completed.
class ObjectRequester::LinkBatch : public PendingBatch {
public:
    LinkBatch(std::span<const BatchMessage> batch, const std::shared_ptr<fieldbus::RequestWorker>& worker)
        : steps_(batch.begin(), batch.end()), decodeFailures_(batch.size())
    {
        // Every message is made ready before any is sent: one that cannot be
        // sent ends the batch before it begins.
        prepared_.reserve(steps_.size());
        for (const BatchMessage& step : steps_) {
            prepared_.push_back(PrepareMessage(step.message));
            if (prepared_.back().error != nullptr) {
                outcome_.error = std::move(prepared_.back().error);
                return;
            }
        }
        if (steps_.empty())
            return;
        Connect();
        if (worker == nullptr) {
            for (const auto& request : requests_)
                request->CompleteWith(status_class::LineFailure);
        } else if (steps_[0].pollAgainAt) {
            worker->EnqueuePoll(requests_);
        } else {
            worker->Enqueue(requests_);
        }
    }
    ~LinkBatch() override
    {
        if (!requests_.empty())
            requests_.back()->Wait();
    }
    LinkBatch(const LinkBatch&) = delete;
    LinkBatch& operator=(const LinkBatch&) = delete;

    BatchOutcome Wait() override
    {
        if (requests_.empty())
            return std::move(outcome_);
        // The worker completes them in order: the last one tells, and waiting
        // for it alone spares the caller a wake-up per message.
        requests_.back()->Wait();
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            if (prepared_[i].request->skipped)
                break;
            outcome_.error = decodeFailures_[i] != nullptr ? std::move(decodeFailures_[i])
                                                           : FinishMessage(*steps_[i].message, prepared_[i]);
            if (outcome_.error != nullptr)
                break;
            ++outcome_.executed;
        }
        return std::move(outcome_);
    }

private:
    // Each request after the first goes out only when the one before it
    // succeeded and, where the step asks, its decoded reply allows it. The
    // decoding happens on the worker; its failure is kept for the report.
    void Connect()
    {
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            requests_.push_back(prepared_[i].request);
            if (i == 0)
                continue;
            MessageRequest* before = &prepared_[i - 1];
            IMessage* previous = steps_[i - 1].message;
            const auto* sendIf = &steps_[i].sendIf;
            std::unique_ptr<ErrorMessage>* decodeFailure = &decodeFailures_[i - 1];
            prepared_[i].request->sendIf = [before, previous, sendIf, decodeFailure] {
                if (before->request->skipped || before->request->status != status_class::Success ||
                    *decodeFailure != nullptr)
                    return false;
                if (!*sendIf)
                    return true;
                *decodeFailure = FinishMessage(*previous, *before);
                return *decodeFailure == nullptr && (*sendIf)(*previous);
            };
        }
        if (steps_[0].pollAgainAt) {
            // Every reply of the poll is decoded on the worker from a copy, as
            // the request's own buffer takes the next reply.
            MessageRequest* first = &prepared_[0];
            IMessage* message = steps_[0].message;
            const auto* pollAgainAt = &steps_[0].pollAgainAt;
            std::unique_ptr<ErrorMessage>* decodeFailure = &decodeFailures_[0];
            prepared_[0].request->repeatAt = [first, message, pollAgainAt, decodeFailure] {
                MessageRequest reply;
                reply.request = first->request;
                reply.buffer = std::make_unique<MessageBuffer>(*first->buffer);
                *decodeFailure = FinishMessage(*message, reply);
                return *decodeFailure == nullptr ? (*pollAgainAt)(*message) : std::nullopt;
            };
        }
    }

    std::vector<BatchMessage> steps_;
    std::vector<MessageRequest> prepared_;
    std::vector<std::unique_ptr<ErrorMessage>> decodeFailures_;
    std::vector<std::shared_ptr<SDORequest>> requests_;
    BatchOutcome outcome_;
};

BatchOutcome ObjectRequester::ExecuteBatch(std::span<const BatchMessage> batch)
{
    return StartBatch(batch)->Wait();
}

std::unique_ptr<PendingBatch> ObjectRequester::StartBatch(std::span<const BatchMessage> batch)
{
    RefreshBindings();
    return std::make_unique<LinkBatch>(batch, link_.worker);
}

}  // namespace jov::motion::host::comm
