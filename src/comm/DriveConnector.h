#pragma once

#include "comm/IConnectorHost.h"
#include "comm/IDriveConnector.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace jov::motion::host::comm {

// The connector of one link (0 or 1) of a drive. It binds and opens the
// link's channel object through the link's resources and, on connecting,
// reads the drive's identity: its operation mode, its firmware configuration
// (or, in boot-loader mode, the boot loader's command set) and its control
// board's hardware information, and hands it to the drive's host resources.
// Whatever the drive reports is checked for length before it is used.
class DriveConnector : public drive::IDriveConnector {
public:
    DriveConnector(IConnectorHost& host, int linkIndex);
    ~DriveConnector() override;

    DriveConnector(const DriveConnector&) = delete;
    DriveConnector& operator=(const DriveConnector&) = delete;

    int GetNodeAddress() const override { return node_; }
    bool SetNodeAddress(int node) override;
    fieldbus::Channel* GetChannel() const override { return channel_; }
    void SetChannel(fieldbus::Channel* channel) override;
    bool PrepareLink(const std::string& folder) override;
    // On a link already open only applies the description's settings again
    // (a new baud rate, say) and reads nothing. A link that cannot be read
    // from is closed again before the exception leaves.
    bool Connect() override;
    bool IsConnected() override;
    bool Disconnect() override;
    int UsesCANopen() const override;
    bool Reopen() override;

    int GetLinkIndex() const { return linkIndex_; }

private:
    DriveVersionRecord ReadIdentity(fieldbus::ICommInterface& channel);

    IConnectorHost& host_;
    const int linkIndex_;
    IConnectorLink* link_;
    int node_ = 0;
    fieldbus::Channel* channel_ = nullptr;
};

// The command-set id in a drive's 32-byte version text ("KALMIR 3.8.5" gives
// 0x0308): the numbers behind the first space, major and minor, each closed
// by a ".". 0 when the text has no space or the minor is not closed. A part
// that is no number throws std::invalid_argument "invalid stoi argument", one
// too large std::out_of_range "stoi argument out of range".
std::uint16_t ParseVersionText(std::string_view text);

}  // namespace jov::motion::host::comm
