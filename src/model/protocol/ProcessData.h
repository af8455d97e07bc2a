#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::drive::model::protocol {

// One process-data object: its direction (0 receive, 1 transmit), its number (from 1) and the
// ids of the objects it maps, in order.
class ProcessData {
public:
    static constexpr std::int32_t kReceive = 0;
    static constexpr std::int32_t kTransmit = 1;

    explicit ProcessData(std::int32_t direction) : direction_(direction) {}
    ProcessData(const ProcessData&) = delete;
    virtual ~ProcessData();

    // Mapped objects in order, then number, direction and configurable-mapping flag.
    virtual bool Equals(const ProcessData& other) const;
    bool Differs(const ProcessData& other) const { return !Equals(other); }
    // Copies number, direction, configurable-mapping flag and mapped objects.
    virtual void Assign(const ProcessData& other);

    std::int32_t GetDirection() const { return direction_; }
    std::int32_t GetNumber() const { return number_; }
    void SetNumber(std::int32_t number) { number_ = number; }
    // 1: the mapping is read from the drive's mapping object; 0: the drive's mapping is fixed.
    std::int32_t GetConfigurableMapping() const { return configurableMapping_; }
    void SetConfigurableMapping(std::int32_t configurable) { configurableMapping_ = configurable; }
    std::vector<std::int32_t>& GetMappedObjects() { return mappedObjects_; }
    const std::vector<std::int32_t>& GetMappedObjects() const { return mappedObjects_; }

private:
    std::int32_t direction_;
    std::int32_t number_ = 0;
    std::int32_t configurableMapping_ = 1;
    std::vector<std::int32_t> mappedObjects_;
};

// A CANopen PDO: a process-data object with its COB-ID.
class CANPDO : public ProcessData {
public:
    static constexpr std::uint16_t kDefaultCobId = 0x187;

    // Equals and the CAN fields.
    virtual bool EqualsCAN(const CANPDO& other) const;
    bool DiffersCAN(const CANPDO& other) const { return !EqualsCAN(other); }
    // Assign and the CAN fields.
    virtual void AssignCAN(const CANPDO& other);

    // Bit 31 of the COB-ID entry is clear.
    bool GetValid() const { return valid_; }
    void SetValid(bool valid) { valid_ = valid; }
    // The 11-bit CAN identifier.
    std::uint16_t GetCobId() const { return cobId_; }
    void SetCobId(std::uint16_t id) { cobId_ = id; }

protected:
    explicit CANPDO(std::int32_t direction) : ProcessData(direction) {}

private:
    bool valid_ = false;
    std::uint16_t cobId_ = kDefaultCobId;
};

// A CANopen receive PDO.
class CANPDO_R : public CANPDO {
public:
    CANPDO_R() : CANPDO(kReceive) {}
    bool EqualsCAN(const CANPDO& other) const override;
    // Nothing at all from a PDO of the other direction.
    void AssignCAN(const CANPDO& other) override;

    // 0: transmission type 0; 1: any other type.
    std::int32_t GetTransmissionMode() const { return transmissionMode_; }
    void SetTransmissionMode(std::int32_t mode) { transmissionMode_ = mode; }

private:
    std::int32_t transmissionMode_ = 0;
};

// A CANopen transmit PDO.
class CANPDO_T : public CANPDO {
public:
    static constexpr std::int32_t kAcyclicSynchronous = 0;
    static constexpr std::int32_t kCyclicSynchronous = 1;  // every syncInterval SYNC messages
    static constexpr std::int32_t kType252 = 2;
    static constexpr std::int32_t kEventDriven = 3;  // transmission type 255

    CANPDO_T() : CANPDO(kTransmit) {}
    bool EqualsCAN(const CANPDO& other) const override;
    // Nothing at all from a PDO of the other direction.
    void AssignCAN(const CANPDO& other) override;

    std::int32_t GetTransmissionMode() const { return transmissionMode_; }
    void SetTransmissionMode(std::int32_t mode) { transmissionMode_ = mode; }
    std::uint8_t GetSyncInterval() const { return syncInterval_; }
    void SetSyncInterval(std::uint8_t interval) { syncInterval_ = interval; }
    // Bit 30 of the COB-ID entry is clear.
    std::uint8_t GetRtrAllowed() const { return rtrAllowed_; }
    void SetRtrAllowed(std::uint8_t allowed) { rtrAllowed_ = allowed; }

private:
    std::int32_t transmissionMode_ = 0;
    std::uint8_t syncInterval_ = 0;
    std::uint8_t rtrAllowed_ = 0;
};

// The COB-ID base of a PDO number's default communication, to which the drive's node id is added
// (direction 0 receive, 1 transmit); 0 where the number has no default in that direction.
std::uint16_t DefaultCobIdBase(std::int32_t direction, std::int32_t number);

}  // namespace jov::motion::drive::model::protocol
