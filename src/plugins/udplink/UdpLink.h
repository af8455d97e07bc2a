#pragma once

#include "channel/ICommInterface.h"
#include "plugins/udplink/UDP_KALMIRSeriesInterface.h"

namespace jov::motion::fieldbus::udplink {

// The channel object of a drive on Ethernet: passes every operation of the
// contract on to the packet interface over UDP it embeds. It offers no retry
// validator: a datagram is a whole reply or none.
class UdpLink : public ICommInterface {
public:
    UdpLink() = default;
    ~UdpLink() override;

    // The embedded packet interface (tests shorten its timings).
    udp_kalmirseriesinterface::UDP_KALMIRSeriesInterface& Interface() { return interface_; }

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
    udp_kalmirseriesinterface::UDP_KALMIRSeriesInterface interface_;
};

}  // namespace jov::motion::fieldbus::udplink
