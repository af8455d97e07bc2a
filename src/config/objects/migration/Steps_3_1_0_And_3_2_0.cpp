#include "config/objects/StorageRecordImage.h"
#include "config/cache/ObjectIds.h"
#include "config/objects/migration/MigrationSteps.h"
#include "config/objects/migration/MigrationValues.h"
#include "config/objects/migration/StorageRecordFields.h"

#include <cstdint>
#include <cstring>

// 3.2.0 split the user storage record U into the private record P (setup, user units, filter
// table, stored sources) and the shared record S (drive, firmware and motor names as UTF-8 text
// blocks, the motor as quantities with units).
namespace jov::motion::drive::config::migration {

namespace {
using User = data::UserStorageRecordImage;
using Private = data::PrivateStorageRecordImage;
using Shared = data::SharedStorageRecordImage;

template <std::size_t To, std::size_t From>
void CopyBytes(data::StorageRecordImage<To>& to, std::size_t toOffset, const data::StorageRecordImage<From>& from,
               std::size_t fromOffset, std::size_t count)
{
    std::memcpy(to.bytes.data() + toOffset, from.bytes.data() + fromOffset, count);
}

void SetQuantity(Shared& shared, std::size_t offset, std::uint8_t unit, double value, std::int8_t prefix = 0)
{
    shared.bytes[offset] = static_cast<std::uint8_t>(prefix);
    shared.bytes[offset + 1] = unit;
    record::SetFloat(shared, offset + 4, static_cast<float>(value));
}

std::uint8_t Unit(const Shared& shared, std::size_t offset)
{
    return shared.bytes[offset + 1];
}

std::int8_t Prefix(const Shared& shared, std::size_t offset)
{
    return static_cast<std::int8_t>(shared.bytes[offset]);
}

double Value(const Shared& shared, std::size_t offset)
{
    return record::GetFloat(shared, offset + 4);
}

/// Filter-entry kinds: the user record and the private record number them differently.
std::uint16_t PrivateFilterKind(std::uint16_t userKind)
{
    switch (userKind) {
        case 1: return 2;
        case 2: return 3;
        case 3: return 1;
        default: return 0;
    }
}

std::uint16_t UserFilterKind(std::uint16_t privateKind)
{
    switch (privateKind) {
        case 1: return 3;
        case 2: return 1;
        case 3: return 2;
        default: return 0;
    }
}

/// The names U keeps in 32-byte fields and S in text blocks, as (U offset, S offset).
struct NameField {
    std::size_t user;
    std::size_t shared;
};
constexpr NameField kNameFields[] = {{260, 0}, {292, 68}, {0, 136}, {32, 204}};
/// S's encoder blocks, which U has no place for.
constexpr std::size_t kEncoderBlocks[] = {360, 428, 496, 564};

void FillShared(Shared& shared, const User& user)
{
    // A name the block cannot hold (malformed, or longer than the block) leaves the block's text.
    for (const NameField& name : kNameFields) {
        record::SetBlockText(shared, name.shared, record::GetText(user, name.user));
    }
    for (const std::size_t block : kEncoderBlocks) {
        record::SetBlockText(shared, block, "");
    }
    const bool linear = record::GetU16(user, 170) == 1;
    if (const auto code = SharedCommutationCode(record::GetU16(user, 200), linear)) {
        record::SetU16(shared, 278, *code);
    }

    SetQuantity(shared, 280, 11, record::GetDouble(user, 104));
    SetQuantity(shared, 288, 11, record::GetDouble(user, 96));
    SetQuantity(shared, 296, 32, record::GetDouble(user, 112));
    const std::uint16_t page = record::GetU16(user, 120);
    if ((page >> 8) != 1) {
        const unsigned selection = page & 0xFF;
        struct Speed {
            std::uint8_t unit;
            std::int8_t prefix;
        };
        Speed speed{32, 0};
        if (linear) {
            switch (selection) {
                case 1: speed = {22, 0}; break;
                case 2: speed = {22, -2}; break;
                case 3: speed = {22, -3}; break;
                case 5: speed = {28, 0}; break;
                case 6: speed = {25, 0}; break;
                case 8: speed = {40, 0}; break;
                default: break;
            }
        } else {
            // The inverse of the down conversion: pages 0x0201, 0x0202 and 0x0203.
            switch (selection) {
                case 1: speed = {40, 0}; break;
                case 2: speed = {31, 0}; break;
                case 3: speed = {34, 0}; break;
                default: break;
            }
        }
        SetQuantity(shared, 296, speed.unit, record::GetDouble(user, 112), speed.prefix);
    }
    SetQuantity(shared, 304, record::GetU16(user, 136) == 1 ? 2 : 0, record::GetDouble(user, 128));
    SetQuantity(shared, 312, record::GetU16(user, 152) == 1 ? 45 : 44, record::GetDouble(user, 144));
    const std::uint16_t backEmf = record::GetU16(user, 72);
    SetQuantity(shared, 320, static_cast<std::uint8_t>(46 + (backEmf <= 3 ? backEmf : 0)), record::GetDouble(user, 64));
    const std::uint16_t torque = record::GetU16(user, 88);
    SetQuantity(shared, 328, static_cast<std::uint8_t>(50 + (torque <= 6 ? torque : 0)), record::GetDouble(user, 80));
    const std::uint8_t polePitch = linear ? (record::GetU16(user, 168) == 1 ? 58 : 57) : 59;
    SetQuantity(shared, 336, polePitch, record::GetDouble(user, 160));
    SetQuantity(shared, 344, 8, record::GetDouble(user, 192));
    record::SetFloat(shared, 352, static_cast<float>(record::GetDouble(user, 176)));
    record::SetFloat(shared, 356, static_cast<float>(record::GetDouble(user, 184)));
    record::SetU16(shared, 638, 13);
    record::SetU16(shared, 640, 13);
}

void FillPrivate(Private& privateRecord, const User& user)
{
    CopyBytes(privateRecord, 0, user, 256, 4);
    CopyBytes(privateRecord, 4, user, 248, 2);
    CopyBytes(privateRecord, 6, user, 250, 2);
    CopyBytes(privateRecord, 8, user, 252, 2);
    CopyBytes(privateRecord, 16, user, 328, 96);
    CopyBytes(privateRecord, 112, user, 424, 16);
    for (std::size_t i = 0; i < 8; ++i) {
        record::SetU16(privateRecord, 128 + 24 * i, PrivateFilterKind(record::GetU16(user, 440 + 2 * i)));
        CopyBytes(privateRecord, 136 + 24 * i, user, 456 + 8 * i, 8);
        CopyBytes(privateRecord, 144 + 24 * i, user, 520 + 8 * i, 8);
    }
    // The private table has a ninth entry, a copy of entry 5.
    record::SetU16(privateRecord, 320, PrivateFilterKind(record::GetU16(user, 450)));
    CopyBytes(privateRecord, 328, user, 496, 8);
    CopyBytes(privateRecord, 336, user, 560, 8);
    CopyBytes(privateRecord, 344, user, 584, 2048);
    CopyBytes(privateRecord, 2392, user, 2632, 2);
    CopyBytes(privateRecord, 2394, user, 2634, 2);
    CopyBytes(privateRecord, 2400, user, 2640, 16);
    CopyBytes(privateRecord, 2416, user, 2656, 1);
}

void FillUser(User& user, const Private& privateRecord, const Shared& shared)
{
    // U's fields hold single-byte text: only the 7-bit characters of a name are kept.
    for (const NameField& name : kNameFields) {
        record::SetText(user, name.user, WideToAsciiStdString(record::GetBlockText(shared, name.shared)));
    }
    struct Commutation {
        std::uint16_t type;
        std::uint16_t linear;
    };
    static constexpr Commutation kBySharedCode[] = {{2, 0}, {5, 0}, {0, 0}, {4, 0}, {2, 1}, {5, 1}, {1, 1}, {4, 1}};
    if (const std::uint16_t code = record::GetU16(shared, 278); code < 8) {
        record::SetU16(user, 200, kBySharedCode[code].type);
        record::SetU16(user, 170, kBySharedCode[code].linear);
    }
    const bool linear = record::GetU16(user, 170) == 1;

    record::SetDouble(user, 104, Value(shared, 280));
    record::SetDouble(user, 96, Value(shared, 288));
    record::SetDouble(user, 112, Value(shared, 296));
    std::uint16_t page = 0x0202;
    switch (Unit(shared, 296)) {
        case 32: page = 0x0102; break;
        case 22: page = Prefix(shared, 296) == -3 ? 0x0203 : (Prefix(shared, 296) == -2 ? 0x0202 : 0x0201); break;
        case 25: page = 0x0206; break;
        case 28: page = 0x0205; break;
        case 31: page = 0x0202; break;
        case 34: page = 0x0203; break;
        case 40: page = linear ? 0x0208 : 0x0201; break;
        default: break;
    }
    record::SetU16(user, 120, page);
    record::SetDouble(user, 128, Value(shared, 304));
    record::SetU16(user, 136, Unit(shared, 304) == 0 ? 2 : 1);
    record::SetDouble(user, 144, Value(shared, 312));
    record::SetU16(user, 152, Unit(shared, 312) == 45 ? 1 : 0);
    record::SetDouble(user, 64, Value(shared, 320));
    if (const std::uint8_t unit = Unit(shared, 320); unit >= 46 && unit <= 49) {
        record::SetU16(user, 72, unit - 46);
    }
    record::SetDouble(user, 80, Value(shared, 328));
    if (const std::uint8_t unit = Unit(shared, 328); unit >= 50 && unit <= 56) {
        record::SetU16(user, 88, unit - 50);
    }
    record::SetDouble(user, 160, Value(shared, 336));
    if (linear) {
        record::SetU16(user, 168, Unit(shared, 336) == 58 ? 1 : 0);
    }
    record::SetDouble(user, 192, Value(shared, 344));
    record::SetDouble(user, 176, record::GetFloat(shared, 352));
    record::SetDouble(user, 184, record::GetFloat(shared, 356));
    record::SetU16(user, 202, 13);

    CopyBytes(user, 248, privateRecord, 4, 2);
    CopyBytes(user, 250, privateRecord, 6, 2);
    CopyBytes(user, 252, privateRecord, 8, 2);
    CopyBytes(user, 256, privateRecord, 0, 4);
    CopyBytes(user, 328, privateRecord, 16, 96);
    CopyBytes(user, 424, privateRecord, 112, 16);
    for (std::size_t i = 0; i < 8; ++i) {
        CopyBytes(user, 456 + 8 * i, privateRecord, 136 + 24 * i, 8);
        CopyBytes(user, 520 + 8 * i, privateRecord, 144 + 24 * i, 8);
        record::SetU16(user, 440 + 2 * i, UserFilterKind(record::GetU16(privateRecord, 128 + 24 * i)));
    }
    CopyBytes(user, 496, privateRecord, 328, 8);
    CopyBytes(user, 560, privateRecord, 336, 8);
    record::SetU16(user, 450, UserFilterKind(record::GetU16(privateRecord, 320)));
    CopyBytes(user, 584, privateRecord, 344, 2048);
    CopyBytes(user, 2632, privateRecord, 2392, 2);
    CopyBytes(user, 2634, privateRecord, 2394, 2);
    CopyBytes(user, 2640, privateRecord, 2400, 16);
    CopyBytes(user, 2656, privateRecord, 2416, 1);
}

}  // namespace

std::optional<std::uint16_t> SharedCommutationCode(std::uint16_t userType, bool linear)
{
    static constexpr std::int16_t kLinear[] = {6, 6, 4, -1, 7, 5};
    static constexpr std::int16_t kRotary[] = {2, 2, 0, -1, 3, 1};
    if (userType >= 6 || (linear ? kLinear : kRotary)[userType] < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>((linear ? kLinear : kRotary)[userType]);
}

void JoinUserRecord(data::UserStorageRecordImage& user, const data::PrivateStorageRecordImage& privateRecord,
                    const data::SharedStorageRecordImage& shared)
{
    FillUser(user, privateRecord, shared);
}

void Up_3_1_0_And_3_2_0(const MigrationContext& context)
{
    if (context.sourceIndex > 24) {
        return;
    }
    // A source without a readable user record leaves the target's records as they are.
    const auto user = Read<User>(context.source, kFileTransferStructs, kUserRecord);
    if (!user) {
        return;
    }
    CacheEditor& target = context.target;
    target.ModifyValue<Shared>(kFileTransferStructs, kSharedRecord, [&](Shared& shared) {
        FillShared(shared, *user);
        return true;
    });
    target.ModifyValue<Private>(kFileTransferStructs, kPrivateRecord, [&](Private& privateRecord) {
        FillPrivate(privateRecord, *user);
        return true;
    });
}

void Down_3_1_0_And_3_2_0(const MigrationContext& context)
{
    if (context.targetIndex > 24) {
        return;
    }
    // Without both source records nothing is written: the target's user record keeps what it
    // holds instead of being overwritten with defaults.
    const auto privateRecord = Read<Private>(context.source, kFileTransferStructs, kPrivateRecord);
    const auto shared =
        privateRecord ? Read<Shared>(context.source, kFileTransferStructs, kSharedRecord) : std::nullopt;
    if (!privateRecord || !shared) {
        return;
    }
    context.target.ModifyValue<User>(kFileTransferStructs, kUserRecord, [&](User& user) {
        FillUser(user, *privateRecord, *shared);
        return true;
    });
}

}  // namespace jov::motion::drive::config::migration
