/*
 * Wraps one PDO of the model so that a mapping view can query and edit it in place. Sizes and
 * addresses are looked up for each query, so nothing is cached that an edit could make stale.
 * Callers ask CanAccept before Insert; the edits then change the PDO's own id list and run the
 * callback.
 */
#include "gui/pdo/PdoItem.h"

#include "config/objects/MappableObjectList.h"
#include "model/protocol/ProcessData.h"

#include <algorithm>
#include <utility>

namespace jov::setup::qor {

using motion::drive::config::protocol::MappableObjectList;
using motion::drive::model::protocol::CANPDO;
using motion::drive::model::protocol::ProcessData;

// Keeps plain pointers to the PDO and the version and owns neither, so both must outlive the item.
PdoItem::PdoItem(ProcessData& pdo, const motion::drive::config::ConfigVersion* version, bool isCANopen, int maxBytes,
                 std::function<void()> changed)
    : pdo_(&pdo), version_(version), isCANopen_(isCANopen), maxBytes_(maxBytes), changed_(std::move(changed))
{}

int PdoItem::Count() const
{
    return static_cast<int>(pdo_->GetMappedObjects().size());
}

std::int32_t PdoItem::ObjectAt(int position) const
{
    const auto& ids = pdo_->GetMappedObjects();
    return position >= 0 && position < Count() ? ids[static_cast<std::size_t>(position)] : 0;
}

std::optional<int> PdoItem::ObjectBytes(std::int32_t id) const
{
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::uint16_t bits = 0;
    if (version_ == nullptr || !MappableObjectList::Instance().GetEntry(id, *version_, index, subIndex, bits))
        return std::nullopt;
    return bits / 8;
}

std::optional<QString> PdoItem::IndexText(std::int32_t id) const
{
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::uint16_t bits = 0;
    if (version_ == nullptr || !MappableObjectList::Instance().GetEntry(id, *version_, index, subIndex, bits))
        return std::nullopt;
    return QString::asprintf("%04X:%02X", index, subIndex);
}

int PdoItem::UsedBytes() const
{
    int used = 0;
    // An object the version does not know counts as 0 bytes, so the sum can be lower than what the
    // mapping really holds.
    for (std::int32_t id : pdo_->GetMappedObjects())
        used += ObjectBytes(id).value_or(0);
    return used;
}

QString PdoItem::Label() const
{
    const bool receive = pdo_->GetDirection() == ProcessData::kReceive;
    const char* kind = isCANopen_ ? (receive ? "RPDO" : "TPDO") : (receive ? "Rx Buffer" : "Tx Buffer");
    return QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(pdo_->GetNumber());
}

bool PdoItem::IsEnabled() const
{
    if (isCANopen_) {
        const auto* can = dynamic_cast<const CANPDO*>(pdo_);
        return can != nullptr && can->GetValid();
    }
    return Count() > 0;
}

bool PdoItem::IsConfigurable() const
{
    return pdo_->GetConfigurableMapping() != 0;
}

// Filling the PDO exactly is allowed: with 6 of 8 bytes used, a 16-bit object fits (6 + 2 = 8) and
// a 32-bit one does not (6 + 4 = 10).
bool PdoItem::CanAccept(std::int32_t id) const
{
    if (!IsConfigurable())
        return false;
    const auto& ids = pdo_->GetMappedObjects();
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return false;
    const std::optional<int> bytes = ObjectBytes(id);
    return bytes.has_value() && UsedBytes() + *bytes <= maxBytes_;
}

// Does not check room or duplicates itself. A position past the end appends: 9 in a mapping of
// three becomes 3.
void PdoItem::Insert(std::int32_t id, int position)
{
    auto& ids = pdo_->GetMappedObjects();
    position = std::clamp(position, 0, Count());
    ids.insert(ids.begin() + position, id);
    if (changed_)
        changed_();
}

// Returns the removed id, or 0 when the position is out of range; in that case the callback does
// not run.
std::int32_t PdoItem::RemoveAt(int position)
{
    auto& ids = pdo_->GetMappedObjects();
    if (position < 0 || position >= Count())
        return 0;
    const std::int32_t id = ids[static_cast<std::size_t>(position)];
    ids.erase(ids.begin() + position);
    if (changed_)
        changed_();
    return id;
}

// The last object has no next one, so the call leaves the mapping alone and reports no change.
void PdoItem::MoveDown(int position)
{
    auto& ids = pdo_->GetMappedObjects();
    if (position < 0 || position + 1 >= Count())
        return;
    std::swap(ids[static_cast<std::size_t>(position)], ids[static_cast<std::size_t>(position + 1)]);
    if (changed_)
        changed_();
}

}  // namespace jov::setup::qor
