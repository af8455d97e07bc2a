#pragma once

#include "transfer/ClassTransfer.h"

#include <array>
#include <cstdint>
#include <optional>

namespace jov::motion::drive::model {
struct Network;
}

namespace jov::motion::drive::transfer::protocol {

// The network the drive sits on and its addressing: node address and bit rate of a serial or CAN
// link (object 71), IP addressing and node id of an Ethernet-type link (object 70). The network
// type follows the interface the firmware reports; the Ethernet protocol of interface 4 is chosen
// in the setup data (object 36). A drive on USB keeps the serial link of a serial drive.
class NetworkTransfer : public ClassTransfer {
public:
    NetworkTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool writeEachParameter, bool wait) override;
    // False also when the drive reports a connection type or a bit-rate code it does not have.
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

    // The bit rate of a drive's rate code and back: the serial table for interface 1, the CAN
    // table for 2. None for a code or rate the table lacks, and for any other interface.
    static std::optional<std::int32_t> CodeToRate(std::int32_t interfaceNumber, std::int32_t code);
    static std::optional<std::int32_t> RateToCode(std::int32_t interfaceNumber, std::int32_t rate);

private:
    static constexpr std::array<int, 2> dependencies_{12, 6};

    model::Network& Record(int copy) const;
    std::int32_t InterfaceNumber() const;
    bool HasObject(int objectId) const;
    bool StoreSerialLink(model::Network& reference, model::Network& working);
    bool StoreCANLink(model::Network& reference, model::Network& working, bool writeEachParameter, bool wait);
    bool StoreEthernetLink(model::Network& reference, model::Network& working, bool writeEachParameter, bool wait);
};

}  // namespace jov::motion::drive::transfer::protocol
