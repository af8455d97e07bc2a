#pragma once

#include "transfer/ClassTransfer.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace jov::motion::drive::model {
class ProcessDataSet;
namespace protocol {
class CANPDO;
class ProcessData;
}  // namespace protocol
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::protocol {

// The drive's process-data objects: which mappable objects each PDO carries (mapping objects 1000
// to 1063) and, on CANopen, each PDO's COB-ID and transmission type (object 73, CiA 301). A PDO
// whose mapping the drive fixes gets its known default mapping and is never written.
class ProcessDataTransfer : public ClassTransfer {
public:
    ProcessDataTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool writeEachParameter, bool wait) override;
    // False, with the PDOs read so far, when a mapping names a ninth object outside the list of
    // mappable objects.
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

    // The mappable-object ids of a fixed PDO mapping; empty for a PDO without a known one.
    static std::vector<std::int32_t> DefaultMapping(int direction, int number);
    // The CiA 301 transmission type of a PDO's transmission kind, and back.
    static std::uint16_t TransmissionType(const model::protocol::CANPDO& pdo);
    static void SetTransmissionType(model::protocol::CANPDO& pdo, std::uint16_t type);
    // The CiA 301 COB-ID entry: identifier, bit 31 when not valid, bit 30 when a transmit PDO
    // allows no remote request.
    static std::uint32_t CobIdEntry(const model::protocol::CANPDO& pdo);
    static void SetCobIdEntry(model::protocol::CANPDO& pdo, std::uint32_t entry);

private:
    static constexpr std::array<int, 1> dependencies_{31};

    model::ProcessDataSet& Record(int copy) const;
    bool HasObject(int objectId) const;
    bool IsFixedMapping(int objectId) const;
    bool ReadMapping(int objectId, model::protocol::ProcessData& pdo, std::set<int>& customIds);
    void ReadCommunication(model::protocol::CANPDO& pdo, int direction, int number);
    bool StoreMappings(bool& ok);
    bool ClearPdoObject(int objectId, int direction, int number);
    bool WriteMapping(int objectId, const model::protocol::ProcessData& pdo);
    // The mapping entries the object has: 8 or 16.
    int EntryCount(int objectId) const;
};

}  // namespace jov::motion::drive::transfer::protocol
