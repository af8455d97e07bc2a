#pragma once

#include "framework/editors/TransferEditor.h"
#include "transfer/TransferGroups.h"

#include <QString>

#include <cstdint>

namespace jov::motion::drive::model {
struct Network;
}

namespace jov::setup::qor {

// The data editor of the network settings: the drive's own network identity (the network it sits
// on, its address or node id there, its serial baud rate or CAN bit rate and serial line type, and
// its IPv4 addressing on Ethernet-based networks), edited in the working drive model and applied
// through the network parameter group.
class ConnectionEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kNetworkName = 0,
        kAddress = 1,
        kIpAddress = 2,
        kIpMask = 3,
        kIpGateway = 4,
        kRate = 5,
        kSerialType = 6,
    };
    static constexpr int kHighestSerialRs232Rate = 115200;

    explicit ConnectionEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    int GetTransferIndex(int /*id*/) override { return motion::drive::transfer::kNetworkGroup; }
    int GetParamClassId(int /*id*/) override { return kNoClass; }

    // The network type of the edited settings; -1 before initialize.
    int NetworkType() const;
    // The drive keeps a serial link (line type, baud rate, address) on its network.
    bool CarriesSerialLink() const;

    // Names, address labels and largest addresses by network type; a largest address of 0
    // refuses every address.
    static QString NetworkName(int type);
    static QString AddressLabel(int type);
    static int LargestAddress(int type);
    // Networks over Ethernet (the IP pane's): 3 to 7 and 16.
    static bool IsEthernetBased(int type);
    // Networks that carry CANopen settings: 2, 3, 4 and 16.
    static bool CarriesCANopen(int type);

private:
    motion::drive::model::Network* network_ = nullptr;
};

}  // namespace jov::setup::qor
