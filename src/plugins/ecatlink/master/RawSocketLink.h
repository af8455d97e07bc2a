#pragma once

#include "plugins/ecatlink/master/IFrameLink.h"

#include <memory>
#include <string>

namespace jov::motion::fieldbus::ecatlink {

// EtherCAT frames on a network adapter through an AF_PACKET raw socket bound
// to the EtherCAT EtherType. Opening one needs the CAP_NET_RAW capability.
class RawSocketLink : public IFrameLink {
public:
    // Opens a raw socket on the adapter (an interface name such as "eth0");
    // null with a text saying why when that fails.
    static std::unique_ptr<RawSocketLink> Open(const std::string& adapter, std::string& error);
    ~RawSocketLink() override;

    RawSocketLink(const RawSocketLink&) = delete;
    RawSocketLink& operator=(const RawSocketLink&) = delete;

    bool Send(const std::uint8_t* frame, std::size_t length) override;
    std::size_t Receive(std::uint8_t* buffer, std::size_t capacity, std::chrono::microseconds timeout) override;

private:
    explicit RawSocketLink(int socket) : socket_(socket) {}

    int socket_;
};

}  // namespace jov::motion::fieldbus::ecatlink
