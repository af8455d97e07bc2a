#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace jov::motion::drive::config {
class ConfigVersion;
}
namespace jov::motion::drive::model::protocol {
class ProcessData;
}

namespace jov::setup::qor {

// PDOs are numbered 1 to 32 in each direction.
inline constexpr int kLastPdoNumber = 32;

// One PDO as a mapping view lists it: its mapped objects with their sizes and addresses, its label
// and state, and the edits of its mapping. Sizes and addresses come from the mappable-object list
// for the drive's configuration version; an object the version does not know has neither (the
// view leaves its row out and says so).
class PdoItem {
public:
    // `changed` runs after every edit of the mapping (the view marks itself modified).
    PdoItem(motion::drive::model::protocol::ProcessData& pdo, const motion::drive::config::ConfigVersion* version,
            bool isCANopen, int maxBytes, std::function<void()> changed = {});

    motion::drive::model::protocol::ProcessData& Pdo() const { return *pdo_; }
    int Count() const;
    std::int32_t ObjectAt(int position) const;
    // The sum of the sizes of the mapped objects that the version knows.
    int UsedBytes() const;
    int MaxBytes() const { return maxBytes_; }
    // Bit length / 8 of the object; none when the version does not know it.
    std::optional<int> ObjectBytes(std::int32_t id) const;
    // "%04X:%02X" of index and sub-index; none when the version does not know the object.
    std::optional<QString> IndexText(std::int32_t id) const;
    // "RPDO 1" / "TPDO 1" on CANopen, "Rx Buffer 1" / "Tx Buffer 1" otherwise.
    QString Label() const;
    // CANopen: the PDO's valid flag; otherwise: it maps something.
    bool IsEnabled() const;
    bool IsConfigurable() const;
    // The PDO's mapping is configurable, does not hold the object yet, and has room for it. An
    // object the version does not know is never accepted.
    bool CanAccept(std::int32_t id) const;
    // Inserts the object at the position (clamped to the mapping).
    void Insert(std::int32_t id, int position);
    std::int32_t RemoveAt(int position);
    // Swaps the objects at the position and the next one.
    void MoveDown(int position);

private:
    motion::drive::model::protocol::ProcessData* pdo_;
    const motion::drive::config::ConfigVersion* version_;
    bool isCANopen_;
    int maxBytes_;
    std::function<void()> changed_;
};

}  // namespace jov::setup::qor
