#pragma once

#include "channel/ICommInterface.h"
#include "plugins/packet/DriveSilence.h"
#include "plugins/packet/IPacketOperator.h"
#include "plugins/packet/IPacketTransport.h"
#include "plugins/packet/PacketFrame.h"
#include "plugins/packet/PacketTimings.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace jov::motion::fieldbus {

class ProcessExchangeThread;

// The channel contract over a byte transport with the drive packet protocol:
// opening with a probe read, request/response reads, writes with
// acknowledgement and retries, logging of every frame and of every failure,
// the PVT commands and the background process-data exchange.
//
// A COM-port, USB or UDP channel object derives from JOVPacketInterface_Serial
// and hands its transport to the constructor. Reads and writes run one at a
// time under the object's transfer lock (and the transport's line lock); the
// logger has a lock of its own so that logging never waits for a transfer.
class JOVPacketInterface : public ICommInterface {
public:
    explicit JOVPacketInterface(std::unique_ptr<IPacketTransport> transport);
    // Closes the link. A subclass with a PrepareClose of its own closes in its
    // own destructor, while that hook is still its own.
    ~JOVPacketInterface() override;

    JOVPacketInterface(const JOVPacketInterface&) = delete;
    JOVPacketInterface& operator=(const JOVPacketInterface&) = delete;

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
    // One request and its reply, not sent again: for the probe on opening,
    // which must tell an unreachable drive quickly.
    int ReadObjectOnce(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received);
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

    // Takes effect with the next request; an open transport gets the new time-outs at once.
    void SetTimings(const PacketTimings& timings);
    PacketTimings GetTimings() const;

protected:
    // Whether a reply not received should be logged as a failure: not while a
    // slow write is still being waited for.
    enum class NoReplyReport { Log, Quiet };

    // One read: request, reply, checks. Called under the transfer lock.
    virtual int RequestResponse(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received);
    // One write with acknowledgement, retries and the wait for slow objects.
    virtual int WriteWithAck(std::uint16_t index, std::uint8_t subIndex, const void* data, int length);
    // Receives and checks the acknowledgement of the write request given (for logging).
    virtual int ReceiveReply(const std::uint8_t* request, int requestLength, NoReplyReport report);
    // Called first by Close while the link is open; nothing by default.
    virtual void PrepareClose();
    virtual std::unique_ptr<IPacketOperator> CreatePacketOperator();

    IPacketTransport& Transport() { return *transport_; }
    // The operator of the current open; only under the transfer lock (that is,
    // inside the request hooks).
    IPacketOperator& Operator() { return *operator_; }
    // The operator of the current open, null before the first; takes the transfer lock.
    IPacketOperator* CurrentOperator();
    int NodeAddress() const { return node_.load(); }

    // Logging; each call does nothing without a logger, and uses one under the logger lock.
    bool LogFrame(bool sent, const std::uint8_t* bytes, int length, bool force);
    void LogFailure(int statusClass, int detail);
    bool IsErrorDetailOn();

    // Receives an acknowledgement into the operator's buffer: the class of a
    // failed receive (13 when nothing came, 1 otherwise), else 0 with got set.
    int ReceiveAck(const std::uint8_t* request, int requestLength, NoReplyReport report, std::uint8_t*& reply,
                   int& got);
    // Logs a refused acknowledgement with its request, forced, and returns the class.
    int ReportAckFailure(const std::uint8_t* request, int requestLength, const std::uint8_t* reply, int got,
                         ReplyCheck check);
    // The next request first drops whatever a failed exchange may have left on the line.
    void MarkLineStale() { lineStale_ = true; }

private:
    // Set by a read whose request the drive received damaged; the read is then sent again.
    bool requestDamaged_ = false;
    // Checks the arguments, takes the transfer and line locks and runs one
    // read or write when the link is open.
    template <typename Exchange>
    int RunExchange(const void* data, int length, Exchange&& exchange);
    bool IsSlowWrite(std::uint16_t index, std::uint8_t subIndex) const;
    std::chrono::milliseconds RetryPause(std::uint16_t index, std::uint8_t subIndex);
    int SendRequest(const std::uint8_t* frame, int length);
    // Keeps a just-built request as the one being exchanged and sends it; a
    // request the operator refused to build fails as Data wrong size.
    int SendNewRequest(const std::uint8_t* frame, int frameLength);
    void DiscardStaleInput();
    // Receives the reply to the request last sent, passing over late replies
    // to earlier ones; as IPacketTransport::ReadBuffer otherwise.
    bool ReadAwaitedFrame(std::uint8_t* buffer, int capacity, int* received);
    // Notes how long the reply to the request just sent will be, under its
    // sequence number, so that a late reply to it can be passed over on a byte stream.
    void NoteReplyLength(int frameLength);
    // The length of a late reply whose intact header is in frame: a refusal
    // is its header alone, any other the length noted for its request; 0 when unknown.
    int LateReplyLength(const std::uint8_t* frame) const;
    // Releases a bound transport; called under the transfer lock.
    bool ReleaseTransport();
    bool Probe();
    // Writes one PVT command in the form the source's drive understands; true
    // when the drive acknowledged it.
    bool SendPvtCommand(IProcessSource& source, int command, int value);
    // Sends the command for the source's drive unless the stream already runs;
    // false without a source.
    bool SendPvtCommandUnlessActive(int olderDriveCommand, int command);

    std::unique_ptr<IPacketTransport> transport_;

    // Held while the logger is used or replaced, so that a logger set aside is no longer in use;
    // the pointer is read without it to pass over the logging when there is no logger.
    std::mutex loggerLock_;
    std::atomic<ICommLogger*> logger_{nullptr};

    // Guards the transport, the operator, the request copy and the timings.
    mutable std::mutex transferLock_;
    std::unique_ptr<IPacketOperator> operator_;
    const Channel* channel_ = nullptr;
    std::atomic<bool> bound_{false};
    // Set while Close runs: another thread's exchange on the line tries no more, and none starts,
    // so that a close never waits out the retries of a drive that has stopped answering. The
    // closing thread's own requests (telling a streaming drive to let go) still go out.
    std::atomic<bool> closing_{false};
    std::atomic<std::thread::id> closingThread_{};
    bool GivenUpByClose() const;
    bool lineStale_ = false;
    // Whether the drive still answers; under the transfer lock.
    DriveSilence silence_;
    // A read the silent drive is not sent (DriveSilence::HoldsBackRead) fails at once.
    bool ReadHeldBack();
    // The drive is silent: the exchange in progress gives up instead of trying again.
    bool SilentOrClosing() const { return silence_.IsSilent() || GivenUpByClose(); }
    // The request being exchanged, kept apart from the operator's buffer that
    // the reply is received into, for retries and for logging a failure.
    std::vector<std::uint8_t> request_;
    // By sequence number, the reply length of the last request sent with it (0: none since the open).
    std::array<int, packet_frame::kSequenceModulus> replyLengths_{};
    PacketTimings timings_;

    std::atomic<int> node_{0};

    // Guards the exchange thread object's lifetime; never held by that thread.
    std::mutex exchangeLock_;
    std::unique_ptr<ProcessExchangeThread> exchange_;
    std::atomic<IProcessSource*> source_{nullptr};
};

}  // namespace jov::motion::fieldbus
