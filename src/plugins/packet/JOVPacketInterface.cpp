#include "plugins/packet/JOVPacketInterface.h"

#include "channel/ICommLogger.h"
#include "channel/IProcessSource.h"
#include "channel/StatusClass.h"
#include "plugins/packet/DriveObjects.h"
#include "plugins/packet/KALMIRPacketOperator.h"
#include "plugins/packet/PacketFrame.h"
#include "plugins/packet/ProcessExchangeThread.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace jov::motion::fieldbus {

namespace {

// Block lines of this protocol carry kind 1 (object access).
constexpr std::int32_t kObjectAccessKind = 1;
constexpr std::int32_t kStatusClassKind = 1;
// A write is sent at most this often when its acknowledgement fails.
constexpr int kWriteAttempts = 5;
// A read is sent at most this often while the line loses or damages its frames.
constexpr int kReadAttempts = 5;
// A drive that leaves as many attempts in a row unanswered as a write is given, or leaves them
// unanswered as long as they take at the read time-out, has stopped answering: the link then
// tries no more (DriveSilence).
constexpr int kSilentAfterAttempts = kWriteAttempts;
std::chrono::steady_clock::duration SilentSpan(const PacketTimings& timings)
{
    return kSilentAfterAttempts * timings.readTimeout;
}
// Late replies to earlier requests passed over while one reply is awaited.
constexpr int kLateRepliesSkipped = 10;

// The failures of a read that the line caused, not the drive: the request or
// the reply was lost or damaged. A read changes nothing, so it is sent again.
bool IsLineDamage(int statusClass)
{
    return statusClass == status_class::LineFailure || statusClass == status_class::CrcCheckFailed ||
           statusClass == status_class::PacketSequenceInvalid || statusClass == status_class::NoReply ||
           statusClass == status_class::DataWrongSize;
}

// PVT commands and the layout of a command in the PVT block of older drives.
constexpr int kPvtCommandSetReady = 0;
constexpr int kPvtCommandStart = 4;
constexpr int kPvtCommandStartOlderDrives = 5;
constexpr int kPvtCommandOperate = 5;
constexpr int kPvtCommandOperateOlderDrives = 6;
constexpr int kPvtCommandRelease = 1;
constexpr int kPvtCommandValueRelease = 2;
constexpr int kPvtReleaseValueOlderDrives = 16;
constexpr int kPvtBlockLength = 16;
constexpr int kPvtBlockCommandOffset = 12;
constexpr int kPvtBlockValueOffset = 14;
constexpr int kPvtCommandLength = 2;

int Milliseconds(std::chrono::milliseconds duration)
{
    return static_cast<int>(duration.count());
}

}  // namespace

JOVPacketInterface::JOVPacketInterface(std::unique_ptr<IPacketTransport> transport)
    : transport_(std::move(transport)), silence_(kSilentAfterAttempts, SilentSpan(PacketTimings{}))
{
    request_.reserve(packet_frame::kMaxFrameLength);
}

JOVPacketInterface::~JOVPacketInterface()
{
    Close();
}

// --- logging ---------------------------------------------------------------

void JOVPacketInterface::SetLogger(ICommLogger* logger, bool errorDetail)
{
    std::lock_guard lock(loggerLock_);
    logger_ = logger;
    if (logger != nullptr)
        logger->SetErrorDetail(errorDetail);
}

ICommLogger* JOVPacketInterface::GetLogger()
{
    return logger_.load();
}

bool JOVPacketInterface::LogFrame(bool sent, const std::uint8_t* bytes, int length, bool force)
{
    // Without a logger, as in most exchanges, nothing waits for the lock.
    if (logger_.load() == nullptr)
        return false;
    std::lock_guard lock(loggerLock_);
    ICommLogger* const logger = logger_.load();
    if (logger == nullptr)
        return false;
    return logger->LogBlock(sent, node_.load(), kObjectAccessKind, bytes,
                            static_cast<std::uint32_t>(std::max(length, 0)), force);
}

void JOVPacketInterface::LogFailure(int statusClass, int detail)
{
    if (logger_.load() == nullptr)
        return;
    std::lock_guard lock(loggerLock_);
    if (ICommLogger* const logger = logger_.load(); logger != nullptr)
        logger->LogError(node_.load(), kStatusClassKind, statusClass, detail);
}

bool JOVPacketInterface::IsErrorDetailOn()
{
    if (logger_.load() == nullptr)
        return false;
    std::lock_guard lock(loggerLock_);
    ICommLogger* const logger = logger_.load();
    return logger != nullptr && logger->GetErrorDetail();
}

// --- contract --------------------------------------------------------------

void JOVPacketInterface::SetNodeAddress(int node)
{
    // Another drive: what the last one left unanswered says nothing of it.
    std::lock_guard lock(transferLock_);
    if (node_.exchange(node) != node)
        silence_.Reset();
}

bool JOVPacketInterface::IsOpen()
{
    return bound_.load() && transport_->IsOpen();
}

int JOVPacketInterface::Open(const Channel* channel)
{
    if (node_.load() == 0)
        return open_result::NodeAddressNotSet;
    const Channel* cast = transport_->CastChannel(channel);
    if (cast == nullptr)
        return open_result::WrongChannel;

    // An open link is opened afresh: its exchange stops and its transport is
    // released before it is bound again.
    {
        std::lock_guard lock(exchangeLock_);
        if (exchange_)
            exchange_->Stop();
    }
    {
        std::lock_guard lock(transferLock_);
        ReleaseTransport();
        channel_ = cast;
        if (const int code = transport_->Bind(cast); code != open_result::Opened)
            return code;
        bound_ = true;
        if (transport_->Configure(channel) != 0 || !transport_->InitTransport(channel) ||
            !transport_->SetTimeouts(true, Milliseconds(timings_.readTimeout), true,
                                     Milliseconds(timings_.writeTimeout))) {
            ReleaseTransport();
            return open_result::ConfigureFailed;
        }
        operator_ = CreatePacketOperator();
        // Whatever the line held before belongs to no request of this link.
        lineStale_ = true;
        silence_.Reset();
        replyLengths_.fill(0);
    }
    if (!Probe()) {
        std::lock_guard lock(transferLock_);
        ReleaseTransport();
        return open_result::NotReached;
    }
    std::lock_guard lock(exchangeLock_);
    if (!exchange_)
        exchange_ = std::make_unique<ProcessExchangeThread>(*this);
    return open_result::Opened;
}

bool JOVPacketInterface::Probe()
{
    std::array<std::uint8_t, 2> mode{};
    int received = 0;
    return ReadObjectOnce(drive_objects::kModeControl, 0, mode.data(), static_cast<int>(mode.size()), &received) ==
               status_class::Success ||
           ReadObjectOnce(drive_objects::kOperationMode, 0, mode.data(), static_cast<int>(mode.size()), &received) ==
               status_class::Success;
}

int JOVPacketInterface::Configure(const Channel* channel)
{
    std::lock_guard lock(transferLock_);
    return transport_->Configure(channel);
}

bool JOVPacketInterface::ReleaseTransport()
{
    if (!bound_.exchange(false))
        return false;
    return transport_->CloseTransport();
}

bool JOVPacketInterface::CloseTransport()
{
    std::lock_guard lock(transferLock_);
    return bound_.load() ? ReleaseTransport() : true;
}

bool JOVPacketInterface::RequestState(int)
{
    return false;
}

bool JOVPacketInterface::ReservedQuery()
{
    IsOpen();
    return false;
}

template <typename Exchange>
int JOVPacketInterface::RunExchange(const void* data, int length, Exchange&& exchange)
{
    // A length no frame can carry, or data that is missing, never reaches the line.
    if (length < 0 || length > packet_frame::kMaxPayloadLength || (data == nullptr && length > 0)) {
        LogFailure(status_class::DataWrongSize, 0);
        return status_class::DataWrongSize;
    }
    if (GivenUpByClose())
        return status_class::LineFailure;
    std::lock_guard lock(transferLock_);
    if (GivenUpByClose() || !bound_.load() || operator_ == nullptr || !transport_->IsOpen())
        return status_class::LineFailure;
    const auto line = transport_->LockLine();
    const int result = exchange();
    silence_.EndAttempt(std::chrono::steady_clock::now());
    return result;
}

bool JOVPacketInterface::ReadHeldBack()
{
    if (!silence_.HoldsBackRead(std::chrono::steady_clock::now(), timings_.readTimeout))
        return false;
    LogFailure(status_class::LineFailure, 0);
    return true;
}

int JOVPacketInterface::ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received)
{
    int ignored = 0;
    if (received == nullptr)
        received = &ignored;
    *received = 0;
    return RunExchange(buffer, length, [&] {
        if (ReadHeldBack())
            return status_class::LineFailure;
        int result = RequestResponse(index, subIndex, buffer, length, received);
        for (int attempt = 1;
             (IsLineDamage(result) || requestDamaged_) && attempt < kReadAttempts && !SilentOrClosing(); ++attempt) {
            requestDamaged_ = false;
            result = RequestResponse(index, subIndex, buffer, length, received);
        }
        requestDamaged_ = false;
        return result;
    });
}

int JOVPacketInterface::ReadObjectOnce(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length,
                                       int* received)
{
    int ignored = 0;
    if (received == nullptr)
        received = &ignored;
    *received = 0;
    return RunExchange(buffer, length, [&] {
        if (ReadHeldBack())
            return status_class::LineFailure;
        const int result = RequestResponse(index, subIndex, buffer, length, received);
        requestDamaged_ = false;
        return result;
    });
}

int JOVPacketInterface::WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length)
{
    return RunExchange(data, length, [&] { return WriteWithAck(index, subIndex, data, length); });
}

bool JOVPacketInterface::SetProcessSource(IProcessSource* source)
{
    if (!IsOpen())
        return false;
    std::lock_guard lock(exchangeLock_);
    if (!exchange_ || !exchange_->SetSource(source))
        return false;
    source_ = source;
    return true;
}

void JOVPacketInterface::RemoveProcessSource()
{
    std::lock_guard lock(exchangeLock_);
    if (!exchange_ || exchange_->ClearSource())
        source_ = nullptr;
}

bool JOVPacketInterface::SetProcessTracker(IProcessTracker* tracker)
{
    if (!IsOpen())
        return false;
    std::lock_guard lock(exchangeLock_);
    return exchange_ && exchange_->SetTracker(tracker);
}

bool JOVPacketInterface::StartProcessExchange()
{
    IProcessSource* source = source_.load();
    if (!IsOpen() || source == nullptr)
        return false;
    std::lock_guard lock(exchangeLock_);
    // The drive is told to start only when the exchange can follow.
    if (!exchange_ || !exchange_->HasSourceAndTracker())
        return false;
    const bool olderDrive = source->IsProtocolBefore(drive_objects::kPvtProtocolSplit);
    if (!SendPvtCommand(*source, olderDrive ? kPvtCommandStartOlderDrives : kPvtCommandStart, 0))
        return false;
    return exchange_->Start();
}

bool JOVPacketInterface::StopProcessExchange()
{
    if (!IsOpen())
        return false;
    std::lock_guard lock(exchangeLock_);
    if (exchange_)
        exchange_->Stop();
    return true;
}

bool JOVPacketInterface::ResumeProcessExchange()
{
    if (!IsOpen())
        return false;
    std::lock_guard lock(exchangeLock_);
    return exchange_ && exchange_->Start();
}

bool JOVPacketInterface::IsOperational()
{
    IProcessSource* source = source_.load();
    return source != nullptr && source->IsActive();
}

bool JOVPacketInterface::SendPvtCommandUnlessActive(int olderDriveCommand, int command)
{
    IProcessSource* source = source_.load();
    if (source == nullptr)
        return false;
    if (source->IsActive())
        return true;
    const bool olderDrive = source->IsProtocolBefore(drive_objects::kPvtProtocolSplit);
    return SendPvtCommand(*source, olderDrive ? olderDriveCommand : command, 0);
}

bool JOVPacketInterface::RequestOperation()
{
    return SendPvtCommandUnlessActive(kPvtCommandOperateOlderDrives, kPvtCommandOperate);
}

bool JOVPacketInterface::SetReady()
{
    return SendPvtCommandUnlessActive(kPvtCommandSetReady, kPvtCommandSetReady);
}

bool JOVPacketInterface::ReleaseOperation()
{
    IProcessSource* source = source_.load();
    if (source == nullptr)
        return false;
    const bool olderDrive = source->IsProtocolBefore(drive_objects::kPvtProtocolSplit);
    return SendPvtCommand(*source, kPvtCommandRelease, olderDrive ? kPvtReleaseValueOlderDrives : 0);
}

bool JOVPacketInterface::SendPvtCommand(IProcessSource& source, int command, int value)
{
    if (source.IsProtocolBefore(drive_objects::kPvtProtocolSplit)) {
        std::array<std::uint8_t, kPvtBlockLength> block{};
        packet_frame::PutU16(block.data() + kPvtBlockCommandOffset, static_cast<std::uint16_t>(command));
        if (command == kPvtCommandRelease || command == kPvtCommandValueRelease)
            packet_frame::PutU16(block.data() + kPvtBlockValueOffset, static_cast<std::uint16_t>(value));
        return WriteObject(drive_objects::kPvtBlock, 1, block.data(), kPvtBlockLength) == status_class::Success;
    }
    std::array<std::uint8_t, kPvtCommandLength> word{};
    packet_frame::PutU16(word.data(), static_cast<std::uint16_t>(command));
    return WriteObject(drive_objects::kPvtCommand, 1, word.data(), kPvtCommandLength) == status_class::Success;
}

bool JOVPacketInterface::GivenUpByClose() const
{
    return closing_.load() && closingThread_.load() != std::this_thread::get_id();
}

bool JOVPacketInterface::Close()
{
    closingThread_ = std::this_thread::get_id();
    closing_ = true;
    const struct Closed {
        std::atomic<bool>& closing;
        std::atomic<std::thread::id>& thread;
        ~Closed()
        {
            closing = false;
            thread = std::thread::id{};
        }
    } closed{closing_, closingThread_};
    {
        std::lock_guard lock(exchangeLock_);
        if (!exchange_) {
            // Nothing stays bound after a failed Open; a transport bound anyway is released here.
            std::lock_guard transfer(transferLock_);
            ReleaseTransport();
            source_ = nullptr;
            return true;
        }
    }
    PrepareClose();
    StopProcessExchange();
    CloseTransport();
    std::lock_guard lock(exchangeLock_);
    exchange_.reset();
    // The source belonged to the exchange that ended: never call it again.
    source_ = nullptr;
    return true;
}

IRetrySequenceValidator* JOVPacketInterface::GetRetrySequenceValidator()
{
    return nullptr;
}

void JOVPacketInterface::SetTimings(const PacketTimings& timings)
{
    std::lock_guard lock(transferLock_);
    timings_ = timings;
    silence_.SetSilentSpan(SilentSpan(timings_));
    if (bound_.load())
        transport_->SetTimeouts(true, Milliseconds(timings_.readTimeout), true, Milliseconds(timings_.writeTimeout));
}

PacketTimings JOVPacketInterface::GetTimings() const
{
    std::lock_guard lock(transferLock_);
    return timings_;
}

IPacketOperator* JOVPacketInterface::CurrentOperator()
{
    std::lock_guard lock(transferLock_);
    return operator_.get();
}

void JOVPacketInterface::PrepareClose()
{}

std::unique_ptr<IPacketOperator> JOVPacketInterface::CreatePacketOperator()
{
    return std::make_unique<KALMIRPacketOperator>();
}

// --- request and reply -----------------------------------------------------

bool JOVPacketInterface::ReadAwaitedFrame(std::uint8_t* buffer, int capacity, int* received)
{
    bool receivedOk = transport_->ReadBuffer(buffer, capacity, received);
    if (receivedOk || *received > 0)
        silence_.Heard();
    // A late answer to an earlier request (one the link gave up waiting for)
    // is no answer to this one, and the next frame is read: taking it for this
    // request's reply would fail the request, and its retry would then read
    // this request's reply, still on its way, and so on. Where frames come
    // whole the next one is simply read; on a byte stream the late reply's
    // length is that of the reply its request awaited.
    for (int skipped = 0; receivedOk && skipped < kLateRepliesSkipped; ++skipped) {
        const int held = std::min(*received, capacity);
        if (!operator_->AnswersAnotherRequest(buffer, held))
            break;
        int lateLength = held;
        if (!transport_->DeliversWholeFrames()) {
            lateLength = LateReplyLength(buffer);
            if (lateLength == 0 || !transport_->PassOver(buffer, held, lateLength))
                break;
        }
        LogFrame(false, buffer, std::min(held, lateLength), false);
        receivedOk = transport_->ReadBuffer(buffer, capacity, received);
        if (receivedOk || *received > 0)
            silence_.Heard();
    }
    return receivedOk;
}

void JOVPacketInterface::NoteReplyLength(int frameLength)
{
    if (request_.size() > static_cast<std::size_t>(packet_frame::kSequenceOffset))
        replyLengths_[request_[packet_frame::kSequenceOffset] % replyLengths_.size()] = frameLength;
}

int JOVPacketInterface::LateReplyLength(const std::uint8_t* frame) const
{
    if (frame[packet_frame::kCommandErrorOffset] != 0 || frame[packet_frame::kApplicationErrorOffset] != 0)
        return operator_->HeaderSize();
    return replyLengths_[frame[packet_frame::kReplySequenceOffset] % replyLengths_.size()];
}

void JOVPacketInterface::DiscardStaleInput()
{
    if (lineStale_) {
        transport_->PurgeTransport();
        lineStale_ = false;
    }
}

int JOVPacketInterface::SendRequest(const std::uint8_t* frame, int length)
{
    DiscardStaleInput();
    silence_.BeginAttempt(std::chrono::steady_clock::now());
    if (transport_->WriteBuffer(frame, length))
        return status_class::Success;
    LogFrame(true, frame, length, true);
    LogFailure(status_class::LineFailure, 0);
    MarkLineStale();
    return status_class::LineFailure;
}

int JOVPacketInterface::SendNewRequest(const std::uint8_t* frame, int frameLength)
{
    if (frame == nullptr) {
        LogFailure(status_class::DataWrongSize, 0);
        return status_class::DataWrongSize;
    }
    // Copied out of the operator's buffer, which the reply is received into.
    request_.assign(frame, frame + frameLength);
    return SendRequest(request_.data(), frameLength);
}

int JOVPacketInterface::RequestResponse(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length,
                                        int* received)
{
    int frameLength = 0;
    const std::uint8_t* frame = operator_->BuildReadRequest(NodeAddress(), index, subIndex, length, &frameLength);
    if (const int sendClass = SendNewRequest(frame, frameLength); sendClass != status_class::Success)
        return sendClass;
    bool requestLogged = LogFrame(true, request_.data(), frameLength, false);

    int expected = 0;
    std::uint8_t* reply = operator_->GetReceiveBuffer(length, &expected);
    NoteReplyLength(expected);
    int got = 0;
    const bool receivedOk = ReadAwaitedFrame(reply, expected, &got);
    const int kept = std::clamp(got, 0, expected);
    bool replyLogged = receivedOk && LogFrame(false, reply, kept, false);

    // A failed read is logged with its request and reply, forced, then the class.
    const auto logFrames = [&] {
        if (!requestLogged)
            requestLogged = LogFrame(true, request_.data(), frameLength, true);
        if (!replyLogged)
            replyLogged = LogFrame(false, reply, kept, true);
        MarkLineStale();
    };
    const auto fail = [&](int statusClass) {
        logFrames();
        LogFailure(statusClass, 0);
        return statusClass;
    };

    if (!receivedOk)
        return fail(status_class::LineFailure);
    if (kept >= operator_->HeaderSize()) {
        // A header damaged on the line is no refusal of the drive.
        if (const int headerClass = operator_->VerifyHeader(reply, kept); headerClass != status_class::Success)
            return fail(headerClass);
        const std::uint8_t commandError = reply[packet_frame::kCommandErrorOffset];
        const std::uint8_t applicationError = reply[packet_frame::kApplicationErrorOffset];
        if (commandError != 0 || applicationError != 0) {
            // A data-link code (low half of the command byte): the drive got the request damaged.
            requestDamaged_ = (commandError & 0x0F) != 0;
            logFrames();
            if (commandError != 0)
                LogFailure(status_class::CommandError, commandError);
            if (applicationError != 0)
                LogFailure(status_class::ApplicationError, applicationError);
            return applicationError != 0 ? status_class::ApplicationError : status_class::CommandError;
        }
    }
    if (got != expected)
        return fail(status_class::DataWrongSize);
    int status = status_class::Success;
    const std::uint8_t* payload = operator_->GetPayload(reply, length, &status);
    if (status != status_class::Success)
        return fail(status);
    if (length > 0)
        std::memcpy(buffer, payload, static_cast<std::size_t>(length));
    *received = length;
    return status_class::Success;
}

bool JOVPacketInterface::IsSlowWrite(std::uint16_t index, std::uint8_t subIndex) const
{
    namespace objects = drive_objects;
    return (index == objects::kFirmwareBlock && subIndex >= objects::kFirstFirmwareBlockSubIndex &&
            subIndex <= objects::kLastFirmwareBlockSubIndex) ||
           index == objects::kConfigStore;
}

std::chrono::milliseconds JOVPacketInterface::RetryPause(std::uint16_t index, std::uint8_t subIndex)
{
    namespace objects = drive_objects;
    if (index == objects::kEncoderMemoryConfig)
        return timings_.encoderMemoryRetryPause;
    if (index == objects::kCommutationCommanderConfig && subIndex == objects::kCommutationCommanderRetrySubIndex &&
        IsErrorDetailOn())
        return timings_.commutationRetryPause;
    return timings_.retryPause;
}

int JOVPacketInterface::WriteWithAck(std::uint16_t index, std::uint8_t subIndex, const void* data, int length)
{
    int frameLength = 0;
    const std::uint8_t* frame = operator_->BuildWriteRequest(NodeAddress(), static_cast<const std::uint8_t*>(data),
                                                             index, subIndex, length, &frameLength);
    if (const int sendClass = SendNewRequest(frame, frameLength); sendClass != status_class::Success)
        return sendClass;
    LogFrame(true, request_.data(), frameLength, false);
    NoteReplyLength(operator_->HeaderSize());

    if (IsSlowWrite(index, subIndex)) {
        // The drive answers once the store or the block is done; sending the
        // write again would start it over. Only the last look counts as a failure.
        const auto start = std::chrono::steady_clock::now();
        int result = ReceiveReply(request_.data(), frameLength, NoReplyReport::Quiet);
        while (result == status_class::NoReply && std::chrono::steady_clock::now() - start < timings_.longWriteWindow) {
            std::this_thread::sleep_for(timings_.longWritePollPause);
            result = ReceiveReply(request_.data(), frameLength, NoReplyReport::Quiet);
        }
        if (result == status_class::NoReply) {
            LogFrame(true, request_.data(), frameLength, true);
            LogFailure(status_class::NoReply, 0);
        }
        return result;
    }

    int result = ReceiveReply(request_.data(), frameLength, NoReplyReport::Log);
    // A write keeps its attempts on a drive taken for silent: it may be a stop, and a drive that
    // stalled for a moment takes it when it answers again. Only a closing link gives up.
    for (int attempt = 1; result != status_class::Success && attempt < kWriteAttempts && !GivenUpByClose(); ++attempt) {
        std::this_thread::sleep_for(RetryPause(index, subIndex));
        // The same frame, sequence number included, so that a drive that did
        // apply the write and lost its acknowledgement does not apply it twice.
        if (const int sendClass = SendRequest(request_.data(), frameLength); sendClass != status_class::Success)
            return sendClass;
        LogFrame(true, request_.data(), frameLength, false);
        result = ReceiveReply(request_.data(), frameLength, NoReplyReport::Log);
        // An earlier copy may still be answered late, after this one.
        MarkLineStale();
    }
    return result;
}

int JOVPacketInterface::ReceiveAck(const std::uint8_t* request, int requestLength, NoReplyReport report,
                                   std::uint8_t*& reply, int& got)
{
    const int expected = operator_->HeaderSize();
    reply = operator_->GetBuffer(static_cast<unsigned>(expected));
    got = 0;
    if (ReadAwaitedFrame(reply, expected, &got))
        return status_class::Success;
    MarkLineStale();
    const int statusClass = got == 0 ? status_class::NoReply : status_class::LineFailure;
    if (statusClass == status_class::NoReply && report == NoReplyReport::Quiet)
        return statusClass;
    if (request != nullptr)
        LogFrame(true, request, requestLength, true);
    LogFrame(false, reply, std::clamp(got, 0, expected), true);
    LogFailure(statusClass, 0);
    return statusClass;
}

int JOVPacketInterface::ReportAckFailure(const std::uint8_t* request, int requestLength, const std::uint8_t* reply,
                                         int got, ReplyCheck check)
{
    MarkLineStale();
    if (request != nullptr)
        LogFrame(true, request, requestLength, true);
    LogFrame(false, reply, std::clamp(got, 0, operator_->HeaderSize()), true);
    LogFailure(check.statusClass, check.detail);
    return check.statusClass;
}

int JOVPacketInterface::ReceiveReply(const std::uint8_t* request, int requestLength, NoReplyReport report)
{
    std::uint8_t* reply = nullptr;
    int got = 0;
    if (const int receiveClass = ReceiveAck(request, requestLength, report, reply, got);
        receiveClass != status_class::Success)
        return receiveClass;
    const bool replyLogged = LogFrame(false, reply, std::clamp(got, 0, operator_->HeaderSize()), false);
    const ReplyCheck check = operator_->CheckReply(reply, got);
    if (check.statusClass == status_class::Success)
        return status_class::Success;
    MarkLineStale();
    if (request != nullptr)
        LogFrame(true, request, requestLength, true);
    if (!replyLogged)
        LogFrame(false, reply, std::clamp(got, 0, operator_->HeaderSize()), true);
    LogFailure(check.statusClass, check.detail);
    return check.statusClass;
}

}  // namespace jov::motion::fieldbus
