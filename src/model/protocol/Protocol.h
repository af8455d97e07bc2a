#pragma once

#include "model/protocol/CANTriggers.h"
#include "model/protocol/ProcessData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::drive::model {

// Network types.
namespace NetworkType {
inline constexpr std::int32_t USB = 0;
inline constexpr std::int32_t Serial = 1;
inline constexpr std::int32_t CANOpen = 2;
inline constexpr std::int32_t EtherCAT = 3;
inline constexpr std::int32_t PowerLink = 4;
inline constexpr std::int32_t Ethernet = 5;
inline constexpr std::int32_t EthernetIP = 6;
inline constexpr std::int32_t Modbus = 7;
inline constexpr std::int32_t SynqNET = 15;
inline constexpr std::int32_t HybridCAN = 16;
}  // namespace NetworkType

// The name the forms show for a network type; empty for an unknown type.
const char* NetworkTypeName(std::int32_t type);

// The network the drive sits on and its addressing.
struct Network {
    std::int32_t type = NetworkType::Serial;
    bool protocolReported = false;  // the drive reported which Ethernet protocol it runs
    std::int32_t address = 127;     // node id or drive address
    std::int32_t baudRate = 0;
    std::uint32_t ipAddress = 0;  // IPv4 as a 32-bit number
    std::uint32_t netMask = 0;
    std::uint32_t gateway = 0;
    bool serialOption = false;
    std::int32_t serialConnection = 0;  // 0 "RS232", 1 "2-Wire RS485", 2 "4-Wire RS485"

    bool operator==(const Network& other) const = default;

    std::int32_t GetType() const { return type; }
    void SetType(std::int32_t networkType) { type = networkType; }
    bool GetProtocolReported() const { return protocolReported; }
    void SetProtocolReported(bool reported) { protocolReported = reported; }
    // The addresses come from the drive's second communication object.
    bool UsesCommunicationTwo() const;
    // The drive is set up through CANopen objects and PDOs.
    bool IsCANopenNetwork() const;
    // The drive keeps a serial link of its own (line type, baud rate, address): a drive on a
    // serial network, and one on USB, whose dictionary is a serial drive's.
    bool CarriesSerialLink() const;
};

// The drive's CANopen node settings. Equality allows the two times to differ by 1e-9.
class CANopenSettings {
public:
    static constexpr double kTimeTolerance = 1e-9;

    bool operator==(const CANopenSettings& other) const;

    std::int32_t GetProtocolWord() const { return modeOfOperation_; }
    void SetProtocolWord(std::int32_t word) { modeOfOperation_ = word; }
    double GetCyclicPeriod() const { return cyclicPeriod_; }
    void SetCyclicPeriod(double period) { cyclicPeriod_ = period; }
    double GetGuardTime() const { return guardTime_; }
    void SetGuardTime(double time) { guardTime_ = time; }
    std::int32_t GetLifetimeFactor() const { return lifetimeFactor_; }
    void SetLifetimeFactor(std::int32_t factor) { lifetimeFactor_ = factor; }
    std::uint8_t GetReserved(std::size_t index) const { return reserved_[index & 1u]; }
    void SetReserved(std::size_t index, std::uint8_t value) { reserved_[index & 1u] = value; }

private:
    std::int32_t modeOfOperation_ = 0;
    double cyclicPeriod_ = 0.0;
    double guardTime_ = 0.0;
    std::int32_t lifetimeFactor_ = 0;
    std::uint8_t reserved_[2] = {0, 0};
};

// The drive's process-data objects, at most one per (direction, number), created for the network
// type they belong to.
class ProcessDataSet {
public:
    ProcessDataSet() = default;
    ProcessDataSet(const ProcessDataSet&) = delete;
    // Takes the network type and, PDO by PDO, the other's PDOs (PDOs the network type cannot
    // have are left out).
    ProcessDataSet& operator=(const ProcessDataSet& other);

    std::int32_t GetNetworkType() const { return networkType_; }
    void SetNetworkType(std::int32_t type) { networkType_ = type; }

    // The PDO, created for the network type when absent; null for networks without PDOs.
    protocol::ProcessData* GetPdo(std::int32_t direction, std::int32_t number);
    protocol::ProcessData* FindPdo(std::int32_t direction, std::int32_t number) const;
    // The PDO exists and maps an object, or is transmit PDO 26 (whose mapping is fixed).
    bool IsPdoValid(std::int32_t direction, std::int32_t number) const;
    void RemovePdo(std::int32_t direction, std::int32_t number);
    std::int32_t CountPdos(std::int32_t direction) const;
    // 8 for CANopen, else 32.
    std::int32_t MaxPdos() const;
    void Clear() { pdos_.clear(); }
    const std::vector<std::unique_ptr<protocol::ProcessData>>& GetPdos() const { return pdos_; }

    // Same network type and the same PDOs on both sides, compared with the CAN fields on CANopen.
    bool Equals(const ProcessDataSet& other) const;
    bool Differs(const ProcessDataSet& other) const { return !Equals(other); }

private:
    // Every PDO of `set` has its equal in `other`.
    static bool Covers(const ProcessDataSet& set, const ProcessDataSet& other);

    std::int32_t networkType_ = NetworkType::Serial;
    std::vector<std::unique_ptr<protocol::ProcessData>> pdos_;
};

// The protocol part of a drive model: CANopen settings, transmit-PDO triggers, network and PDOs.
class Protocol {
public:
    Protocol() = default;
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol& other);
    bool operator==(const Protocol& other) const;

    CANopenSettings canopenSettings;
    protocol::CANTriggers canTriggers;
    Network network;
    ProcessDataSet processData;
};

}  // namespace jov::motion::drive::model
