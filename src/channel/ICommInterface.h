#pragma once

#include <cstdint>

namespace jov::motion::fieldbus {

class Channel;
class ICommLogger;
class IProcessSource;
class IProcessTracker;
class IRetrySequenceValidator;

// The channel contract: one channel object per drive link, created by a
// channel plug-in (CreateInstance) and destroyed by the same plug-in
// (DestroyInstance). The order of the operations is shared between the program
// and the plug-ins and must not change. Expected failures never throw: Open
// returns an open_result code, ReadObject/WriteObject a status_class, the
// boolean operations false (channel/StatusClass.h).
class ICommInterface {
public:
    // Closes the link.
    virtual ~ICommInterface() = default;

    // Attaches the program's logger (null detaches); a non-null logger is given
    // errorDetail through its SetErrorDetail.
    virtual void SetLogger(ICommLogger* logger, bool errorDetail) = 0;
    virtual ICommLogger* GetLogger() = 0;
    // The drive's node (0 = not set) or, on EtherCAT, the slave's station address.
    virtual void SetNodeAddress(int node) = 0;
    virtual bool IsOpen() = 0;
    virtual int Open(const Channel* channel) = 0;
    // Applies line settings where the transport has any; 0 = done.
    virtual int Configure(const Channel* channel) = 0;
    virtual bool CloseTransport() = 0;
    // EtherCAT: 0 SAFE-OP, 1 OPERATIONAL, 2 PRE-OP; others answer false.
    virtual bool RequestState(int stateIndex) = 0;
    // Kept for its place in the order; answers false.
    virtual bool ReservedQuery() = 0;
    virtual int ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received) = 0;
    virtual int WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length) = 0;
    virtual bool SetProcessSource(IProcessSource* source) = 0;
    virtual void RemoveProcessSource() = 0;
    virtual bool SetProcessTracker(IProcessTracker* tracker) = 0;
    virtual bool StartProcessExchange() = 0;
    virtual bool StopProcessExchange() = 0;
    virtual bool ResumeProcessExchange() = 0;
    virtual bool IsOperational() = 0;
    virtual bool RequestOperation() = 0;
    virtual bool SetReady() = 0;
    virtual bool ReleaseOperation() = 0;
    // Returns to the closed state; may be called more than once; true.
    virtual bool Close() = 0;
    virtual IRetrySequenceValidator* GetRetrySequenceValidator() = 0;
};

}  // namespace jov::motion::fieldbus
