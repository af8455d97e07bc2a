/*
 * Moves the drive's PDOs between the configuration cache and a reference set (copy 0) and a
 * working set (copy 1). A PDO has two parts: its list of mapped objects, kept in one object per
 * PDO, and on CANopen its COB-ID and transmission type, kept for all PDOs in kCOBIDConfig.
 * FromCache rebuilds a set from both parts. ToCache compares the sets and writes the mappings
 * first, then the communication values, which need the reference entries that the mapping step
 * creates. The network record must be loaded beforehand, since its type decides whether
 * communication values apply.
 */
#include "transfer/protocol/ProcessDataTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/objects/MappableObjectList.h"
#include "config/objects/ProcessDataConfig.h"
#include "model/DriveModel.h"

#include <algorithm>
#include <set>

namespace jov::motion::drive::transfer::protocol {

namespace {

using model::protocol::CANPDO;
using model::protocol::CANPDO_R;
using model::protocol::CANPDO_T;
using model::protocol::ProcessData;

using jov::motion::drive::config::kCOBIDConfig;
using jov::motion::drive::config::kPrimaryChannelConfig;
// Besides bounding the loops, this is the distance between the two directions' blocks in
// kCOBIDConfig. The 63 in TransmissionTypeParameter is twice this number less one and has to
// change with it.
constexpr int kPdoCount = 32;
constexpr int kMaxEntries = 16;
// The one writable native mapping object keeps its entry count in parameter 9.
constexpr int kOwnCountObject = 1057;
constexpr int kOwnCountParameter = 9;
constexpr int kCountParameter = 0;
// User-definable mappable objects, taken in turn for mapping entries outside the list.
constexpr int kFirstCustomId = 101;
// Eight ids are available, shared by all the PDOs that one FromCache reads.
constexpr int kLastCustomId = 108;

// Both flags are negative: a set bit switches the PDO off or forbids remote requests, while the
// model holds the positive sense.
constexpr std::uint32_t kNotValid = 0x80000000u;
constexpr std::uint32_t kNoRemoteRequest = 0x40000000u;
constexpr std::uint32_t kIdentifierMask = 0x7FFu;
constexpr std::uint16_t kEventDrivenType = 255;
constexpr std::uint16_t kType252 = 252;
constexpr std::uint16_t kLongestSyncPeriod = 240;

struct DefaultMap {
    int direction;
    int number;
    std::vector<std::int32_t> ids;
};

// Mappings of the PDOs whose mapping object is read-only, as {direction, number, mappable object
// ids}. The order of the ids is the order of the mapping entries.
const std::vector<DefaultMap>& DefaultMaps()
{
    static const std::vector<DefaultMap> maps{
        {0, 1, {2}},     {0, 2, {2, 3}}, {0, 3, {2, 5}},   {0, 4, {2, 11}},  {0, 5, {2, 4}},
        {0, 21, {5}},    {0, 22, {11}},  {0, 23, {4}},     {0, 24, {12}},    {0, 27, {6}},
        {0, 28, {7, 8}}, {1, 1, {56}},   {1, 3, {56, 58}}, {1, 4, {56, 60}}, {1, 5, {56, 61}},
        {1, 21, {58}},   {1, 22, {60}},  {1, 23, {61}},    {1, 24, {45}},    {1, 25, {53}},
    };
    return maps;
}

int CountParameter(int objectId)
{
    return objectId == kOwnCountObject ? kOwnCountParameter : kCountParameter;
}

// COB-ID entries fill parameters 0 to 63: direction 0, number 1 is at 0 and direction 1, number 1
// at 32.
int CobIdParameter(int direction, int number)
{
    return number - 1 + kPdoCount * direction;
}

// Transmission types follow the COB-IDs in parameters 64 to 127: direction 0, number 1 is at 64
// and direction 1, number 1 at 96.
int TransmissionTypeParameter(int direction, int number)
{
    return number + 63 + kPdoCount * direction;
}

// Compares the encoded values, not the model fields, so a difference that the drive can't hold
// doesn't count: sync intervals of 240 and 300 both encode as 240.
bool CommunicationDiffers(const CANPDO& a, const CANPDO& b)
{
    return ProcessDataTransfer::CobIdEntry(a) != ProcessDataTransfer::CobIdEntry(b) ||
           ProcessDataTransfer::TransmissionType(a) != ProcessDataTransfer::TransmissionType(b);
}

// Copies by encoding and decoding, which also brings the values into the range the drive can hold.
void CopyCommunication(CANPDO& to, const CANPDO& from)
{
    ProcessDataTransfer::SetCobIdEntry(to, ProcessDataTransfer::CobIdEntry(from));
    ProcessDataTransfer::SetTransmissionType(to, ProcessDataTransfer::TransmissionType(from));
}

}  // namespace

ProcessDataTransfer::ProcessDataTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kProcessDataGroup, host)
{}

model::ProcessDataSet& ProcessDataTransfer::Record(int copy) const
{
    return GetModel(copy).GetProtocol().processData;
}

// A pair without a table row gives an empty list: direction 0, number 3 gives {2, 5}, number 6
// gives nothing.
std::vector<std::int32_t> ProcessDataTransfer::DefaultMapping(int direction, int number)
{
    for (const DefaultMap& map : DefaultMaps())
        if (map.direction == direction && map.number == number)
            return map.ids;
    return {};
}

// Encodes the mode as the drive's number. A cyclic PDO gives its sync interval held to 1 to 240,
// so 0 becomes 1, which keeps it apart from the acyclic 0, and 300 becomes 240. A receive PDO
// knows only 0 and 255.
std::uint16_t ProcessDataTransfer::TransmissionType(const CANPDO& pdo)
{
    if (const auto* transmit = dynamic_cast<const CANPDO_T*>(&pdo)) {
        switch (transmit->GetTransmissionMode()) {
            case CANPDO_T::kAcyclicSynchronous: return 0;
            case CANPDO_T::kCyclicSynchronous:
                return std::clamp<std::uint16_t>(transmit->GetSyncInterval(), 1, kLongestSyncPeriod);
            case CANPDO_T::kType252: return kType252;
            default: return kEventDrivenType;
        }
    }
    const auto* receive = dynamic_cast<const CANPDO_R*>(&pdo);
    return receive != nullptr && receive->GetTransmissionMode() == 0 ? 0 : kEventDrivenType;
}

void ProcessDataTransfer::SetTransmissionType(CANPDO& pdo, std::uint16_t type)
{
    if (auto* transmit = dynamic_cast<CANPDO_T*>(&pdo)) {
        const auto low = static_cast<std::uint8_t>(type & 0xFF);
        // The two special numbers are tested before the low byte, which would otherwise take them
        // for sync intervals. A type of 10 reaches the low-byte branch and gives cyclic mode with
        // interval 10.
        if (type == kType252) {
            transmit->SetTransmissionMode(CANPDO_T::kType252);
        } else if (type == kEventDrivenType) {
            transmit->SetTransmissionMode(CANPDO_T::kEventDriven);
        } else if (low != 0) {
            transmit->SetTransmissionMode(CANPDO_T::kCyclicSynchronous);
            transmit->SetSyncInterval(low);
        } else {
            transmit->SetTransmissionMode(CANPDO_T::kAcyclicSynchronous);
        }
    } else if (auto* receive = dynamic_cast<CANPDO_R*>(&pdo)) {
        receive->SetTransmissionMode(type == 0 ? 0 : 1);
    }
}

// Builds the 32-bit entry from an 11-bit identifier and the two flags. A valid transmit PDO with
// identifier 0x181 and no remote requests gives 0x40000181; switched off, it gives 0xC0000181.
std::uint32_t ProcessDataTransfer::CobIdEntry(const CANPDO& pdo)
{
    std::uint32_t entry = pdo.GetCobId() & kIdentifierMask;
    if (!pdo.GetValid())
        entry |= kNotValid;
    if (const auto* transmit = dynamic_cast<const CANPDO_T*>(&pdo); transmit != nullptr && !transmit->GetRtrAllowed())
        entry |= kNoRemoteRequest;
    return entry;
}

// Reverses CobIdEntry. Bits 11 to 29 are dropped, and the remote-request flag is ignored for a PDO
// that is not a transmit one.
void ProcessDataTransfer::SetCobIdEntry(CANPDO& pdo, std::uint32_t entry)
{
    pdo.SetCobId(static_cast<std::uint16_t>(entry & kIdentifierMask));
    pdo.SetValid((entry & kNotValid) == 0);
    if (auto* transmit = dynamic_cast<CANPDO_T*>(&pdo))
        transmit->SetRtrAllowed((entry & kNoRemoteRequest) == 0 ? 1 : 0);
}

bool ProcessDataTransfer::HasObject(int objectId) const
{
    const config::ConfigVersion* version = GetConfigVersion();
    return version != nullptr && version->FindObjectVersion(objectId) != nullptr;
}

// Uses the configuration version without a null check, so HasObject must have returned true for
// the object first, as both callers ensure.
bool ProcessDataTransfer::IsFixedMapping(int objectId) const
{
    const config::ObjectVersion* object = GetConfigVersion()->FindObjectVersion(objectId);
    return object != nullptr && object->GetObject().GetAccess() == config::ObjectAccess::ReadOnly;
}

// Counts the consecutive parameters from 1 upwards, to at most 16, and stops short of the count
// parameter. Object 1057 therefore gives at most 8, as its parameter 9 holds the count and not an
// entry.
int ProcessDataTransfer::EntryCount(int objectId) const
{
    const config::ConfigVersion* version = GetConfigVersion();
    int count = 0;
    while (count < kMaxEntries && count + 1 != CountParameter(objectId) && version != nullptr &&
           version->FindParameter(objectId, count + 1))
        ++count;
    return count;
}

// Rebuilds the PDO's object list from its mapping entries. customIds collects the user-definable
// ids in use across the whole FromCache run, so two PDOs don't claim the same id for different
// entries. False means that those ids ran out; an unreadable count just leaves the list empty.
bool ProcessDataTransfer::ReadMapping(int objectId, ProcessData& pdo, std::set<int>& customIds)
{
    config::CacheEditor* editor = GetCacheEditor();
    auto& list = config::protocol::MappableObjectList::Instance();
    pdo.SetConfigurableMapping(1);
    pdo.GetMappedObjects().clear();
    unsigned short count = 0;
    if (!editor->getValue<unsigned short>(objectId, CountParameter(objectId), count))
        return true;
    // The stored count is limited to the entries that the object really has, so a larger value
    // can't lead to reads past them.
    const int entries = std::min<int>(count, EntryCount(objectId));
    for (int k = 1; k <= entries; ++k) {
        unsigned int entry = 0;
        if (!editor->getValue<unsigned int>(objectId, k, entry))
            break;
        // A zero entry ends the list even if the count promises more. For object 1057 the count in
        // the cache is corrected too: a zero in entry 3 sets it to 2.
        if (entry == 0) {
            if (objectId == kOwnCountObject)
                editor->setValue<unsigned short>(objectId, kOwnCountParameter, static_cast<unsigned short>(k - 1));
            break;
        }
        int id = list.FindByMappingEntry(*GetConfigVersion(), entry);
        if (id == 0) {
            // The next user-definable object that this read has not given an address yet.
            id = kFirstCustomId;
            while (customIds.contains(id))
                ++id;
            if (id > kLastCustomId)
                return false;
            // An entry holds the index in its upper 16 bits, then the sub-index and the length in
            // bits, one byte each: 0x60400010 is index 0x6040, sub-index 0, 16 bits. The list is a
            // shared instance, so the definition outlives this call.
            list.SetUserEntry(id, static_cast<std::uint16_t>(entry >> 16), static_cast<std::uint8_t>(entry >> 8),
                              static_cast<std::uint16_t>(entry & 0xFF));
        }
        // Also covers a user-definable id that the list itself found, so that a later unknown
        // entry doesn't redefine it.
        if (id >= kFirstCustomId && id <= kLastCustomId)
            customIds.insert(id);
        pdo.GetMappedObjects().push_back(id);
    }
    return true;
}

// Each value that can't be read leaves the matching part of the PDO as it was.
void ProcessDataTransfer::ReadCommunication(CANPDO& pdo, int direction, int number)
{
    const config::CacheEditor* editor = GetCacheEditor();
    unsigned int entry = 0;
    if (editor->getValue<unsigned int>(kCOBIDConfig, CobIdParameter(direction, number), entry))
        SetCobIdEntry(pdo, entry);
    unsigned short type = 0;
    if (editor->getValue<unsigned short>(kCOBIDConfig, TransmissionTypeParameter(direction, number), type))
        SetTransmissionType(pdo, type);
}

// Fills one set from the cache and returns true if the two sets then differ. False stands for
// equal sets as well as for a missing editor or exhausted user-definable ids.
bool ProcessDataTransfer::FromCache(int model)
{
    SelectModel(model);
    if (GetCacheEditor() == nullptr)
        return false;
    const std::int32_t networkType = GetSelectedModel().GetProtocol().network.GetType();
    // Both copies are emptied together, whichever one is being loaded, so that the two sets never
    // keep different network types after a change.
    if (networkType != Record(0).GetNetworkType()) {
        // PDOs of another network have no meaning on this one.
        for (int copy : {0, 1}) {
            Record(copy).Clear();
            Record(copy).SetNetworkType(networkType);
        }
    }
    model::ProcessDataSet& set = GetSelectedModel().GetProtocol().processData;
    const bool onCAN = set.GetNetworkType() == model::NetworkType::CANOpen;
    std::set<int> customIds;
    for (int direction : {0, 1}) {
        for (int number = 1; number <= kPdoCount; ++number) {
            const int objectId = config::protocol::ProcessDataObjectId(direction, number);
            if (!HasObject(objectId))
                continue;
            ProcessData* pdo = set.GetPdo(direction, number);
            if (pdo == nullptr)
                continue;
            // A read-only object is not read from the cache; its contents come from the default
            // table.
            if (IsFixedMapping(objectId)) {
                pdo->SetConfigurableMapping(0);
                pdo->GetMappedObjects() = DefaultMapping(direction, number);
            } else if (!ReadMapping(objectId, *pdo, customIds)) {
                return false;
            }
            if (auto* can = dynamic_cast<CANPDO*>(pdo); can != nullptr && onCAN)
                ReadCommunication(*can, direction, number);
        }
    }
    return Record(0).Differs(Record(1));
}

// Empties a mapping and sends it to the drive before anything else happens to the PDO. The
// transfer asks to wait whatever ToCache was given, because WriteMapping may send the same object
// next.
bool ProcessDataTransfer::ClearPdoObject(int objectId, int direction, int number)
{
    config::CacheEditor* editor = GetCacheEditor();
    for (int k = 1; k <= EntryCount(objectId); ++k)
        editor->setValue<unsigned int>(objectId, k, 0);
    editor->setValue<unsigned short>(objectId, CountParameter(objectId), 0);
    if (!TransferObject(objectId, kDirectionWrite, true))
        return false;
    model::ProcessDataSet& reference = Record(0);
    if (reference.GetNetworkType() != model::NetworkType::CANOpen)
        return true;
    // The PDO stays switched off until its communication values are written again.
    const ProcessData* pdo = reference.FindPdo(direction, number);
    if (pdo == nullptr)
        pdo = Record(1).FindPdo(direction, number);
    const auto* can = dynamic_cast<const CANPDO*>(pdo);
    const std::uint32_t identifier = can != nullptr ? (can->GetCobId() & kIdentifierMask) : 0;
    // Keeps the identifier and sets the flags: 0x201 in the receive direction gives 0x80000201,
    // and 0x181 in the transmit direction gives 0xC0000181.
    const std::uint32_t entry = identifier | kNotValid | (direction == ProcessData::kTransmit ? kNoRemoteRequest : 0);
    editor->setValue<unsigned int>(kCOBIDConfig, CobIdParameter(direction, number), entry);
    editor->setValue<unsigned short>(kCOBIDConfig, TransmissionTypeParameter(direction, number), kEventDrivenType);
    return true;
}

// Fills every entry of the object and then the count. A list longer than the object has room for
// is refused before the cache is touched.
bool ProcessDataTransfer::WriteMapping(int objectId, const ProcessData& pdo)
{
    config::CacheEditor* editor = GetCacheEditor();
    const auto& list = config::protocol::MappableObjectList::Instance();
    const int entries = EntryCount(objectId);
    const auto& ids = pdo.GetMappedObjects();
    if (static_cast<int>(ids.size()) > entries)
        return false;
    bool ok = true;
    for (int k = 1; k <= entries; ++k) {
        // Entries past the end of the list are written as zero, so none of an earlier, longer
        // mapping remains: two ids in an object with 8 entries leave 3 to 8 at zero.
        std::uint32_t entry = 0;
        if (k <= static_cast<int>(ids.size()))
            list.GetMappingEntry(ids[static_cast<std::size_t>(k - 1)], *GetConfigVersion(), entry);
        ok = editor->setValue<unsigned int>(objectId, k, entry) && ok;
    }
    ok =
        editor->setValue<unsigned short>(objectId, CountParameter(objectId), static_cast<unsigned short>(ids.size())) &&
        ok;
    return TransferObject(objectId, kDirectionWrite, true) && ok;
}

// Brings each writable mapping into line with the working set: a PDO gone from it is cleared and
// removed from the reference, a new or changed one is cleared and rewritten, and an unchanged one
// causes no traffic. Failures gather in ok while the loop goes on with the other PDOs.
bool ProcessDataTransfer::StoreMappings(bool& ok)
{
    model::ProcessDataSet& reference = Record(0);
    model::ProcessDataSet& working = Record(1);
    for (int direction : {0, 1}) {
        for (int number = 1; number <= kPdoCount; ++number) {
            const int objectId = config::protocol::ProcessDataObjectId(direction, number);
            if (!HasObject(objectId) || IsFixedMapping(objectId))
                continue;
            const ProcessData* stored = reference.FindPdo(direction, number);
            const ProcessData* edited = working.FindPdo(direction, number);
            if (stored != nullptr && edited == nullptr) {
                ok = ClearPdoObject(objectId, direction, number) && ok;
                reference.RemovePdo(direction, number);
            } else if (edited != nullptr &&
                       (stored == nullptr || stored->GetMappedObjects() != edited->GetMappedObjects())) {
                ok = ClearPdoObject(objectId, direction, number) && WriteMapping(objectId, *edited) && ok;
                // Uses GetPdo where the lookups above use FindPdo, since a PDO new in the working
                // set has no reference entry yet.
                if (ProcessData* copy = reference.GetPdo(direction, number)) {
                    copy->SetConfigurableMapping(edited->GetConfigurableMapping());
                    copy->GetMappedObjects() = edited->GetMappedObjects();
                }
            }
        }
    }
    return ok;
}

bool ProcessDataTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    model::ProcessDataSet& reference = Record(0);
    model::ProcessDataSet& working = Record(1);
    if (reference.Equals(working))
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    bool ok = true;
    // Has to come before the communication loop, which skips a PDO missing from either set. In the
    // reverse order, the COB-ID and transmission type of a newly added PDO would be passed over.
    StoreMappings(ok);
    if (reference.GetNetworkType() != model::NetworkType::CANOpen)
        return ok;

    config::CacheEditor* editor = GetCacheEditor();
    bool written = false;
    for (int direction : {0, 1}) {
        for (int number = 1; number <= kPdoCount; ++number) {
            auto* stored = dynamic_cast<CANPDO*>(reference.FindPdo(direction, number));
            auto* edited = dynamic_cast<CANPDO*>(working.FindPdo(direction, number));
            // The cast of a null pointer is null as well, so this one test covers absent PDOs and
            // those of another kind.
            if (stored == nullptr || edited == nullptr || !CommunicationDiffers(*stored, *edited))
                continue;
            if (!editor->setValue<unsigned int>(kCOBIDConfig, CobIdParameter(direction, number), CobIdEntry(*edited)) ||
                !editor->setValue<unsigned short>(kCOBIDConfig, TransmissionTypeParameter(direction, number),
                                                  TransmissionType(*edited)))
                return false;
            // Both copies take the values as the drive holds them (a sync period capped, say).
            CopyCommunication(*stored, *edited);
            CopyCommunication(*edited, *stored);
            written = true;
        }
    }
    // All PDOs share this one object, so it is sent once after the loop, and only if some value
    // changed.
    if (written)
        ok = TransferObject(kCOBIDConfig, kDirectionWrite, true) && ok;
    return ok;
}

// An object the drive lacks is skipped; the first failed read ends the exchange with false.
bool ProcessDataTransfer::Exchange(bool wait)
{
    // The Ethernet object exists only on Ethernet-type drives, the COB-ID object only on CANopen.
    for (int object : {kPrimaryChannelConfig, kCOBIDConfig})
        if (HasObject(object) && !TransferObject(object, kDirectionRead, wait))
            return false;
    return true;
}

void ProcessDataTransfer::Sync()
{
    // Replaces the whole working set, so mapping and communication edits not yet stored are lost.
    Record(1) = Record(0);
}

}  // namespace jov::motion::drive::transfer::protocol
