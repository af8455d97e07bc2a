/*
 * Passes the calls of the channel contract on to the embedded interface_, with the arguments and
 * results unchanged. No state is kept beside that member, so questions about being open,
 * operational or ready are answered by the packet interface itself. Two places do more than
 * forward: the destructor closes the channel, and the retry validator query gives its own answer.
 */
#include "plugins/udplink/UdpLink.h"

namespace jov::motion::fieldbus::udplink {

UdpLink::~UdpLink()
{
    // Members are destroyed after this body, so interface_ is still complete here and virtual
    // calls made during Close reach its own overrides.
    interface_.Close();
}

void UdpLink::SetLogger(ICommLogger* logger, bool errorDetail)
{
    interface_.SetLogger(logger, errorDetail);
}
ICommLogger* UdpLink::GetLogger()
{
    return interface_.GetLogger();
}
void UdpLink::SetNodeAddress(int node)
{
    interface_.SetNodeAddress(node);
}
bool UdpLink::IsOpen()
{
    return interface_.IsOpen();
}
int UdpLink::Open(const Channel* channel)
{
    return interface_.Open(channel);
}
int UdpLink::Configure(const Channel* channel)
{
    return interface_.Configure(channel);
}
bool UdpLink::CloseTransport()
{
    return interface_.CloseTransport();
}
bool UdpLink::RequestState(int stateIndex)
{
    return interface_.RequestState(stateIndex);
}
bool UdpLink::ReservedQuery()
{
    return interface_.ReservedQuery();
}

// The buffer and the received pointer go through untouched; whatever rules the packet interface
// has for them hold for callers of this object too.
int UdpLink::ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received)
{
    return interface_.ReadObject(index, subIndex, buffer, length, received);
}

int UdpLink::WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length)
{
    return interface_.WriteObject(index, subIndex, data, length);
}

bool UdpLink::SetProcessSource(IProcessSource* source)
{
    return interface_.SetProcessSource(source);
}
void UdpLink::RemoveProcessSource()
{
    interface_.RemoveProcessSource();
}
bool UdpLink::SetProcessTracker(IProcessTracker* tracker)
{
    return interface_.SetProcessTracker(tracker);
}
bool UdpLink::StartProcessExchange()
{
    return interface_.StartProcessExchange();
}
bool UdpLink::StopProcessExchange()
{
    return interface_.StopProcessExchange();
}
bool UdpLink::ResumeProcessExchange()
{
    return interface_.ResumeProcessExchange();
}
bool UdpLink::IsOperational()
{
    return interface_.IsOperational();
}
bool UdpLink::RequestOperation()
{
    return interface_.RequestOperation();
}
bool UdpLink::SetReady()
{
    return interface_.SetReady();
}
bool UdpLink::ReleaseOperation()
{
    return interface_.ReleaseOperation();
}
bool UdpLink::Close()
{
    return interface_.Close();
}
IRetrySequenceValidator* UdpLink::GetRetrySequenceValidator()
{
    // Callers have to take null as "no validator".
    return nullptr;
}

}  // namespace jov::motion::fieldbus::udplink
