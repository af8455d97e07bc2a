#include "config/objects/ProcessDataConfig.h"

#include "config/cache/CacheEditor.h"
#include "config/commands/CommandSet.h"
#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::protocol {

namespace {

// The id ranges are the command sets', which address these objects.
constexpr int kFirstReceiveObject = command_set_rules::kFirstReceiveMappingObjectId;
constexpr int kFirstTransmitObject = command_set_rules::kFirstTransmitMappingObjectId;
constexpr int kLastTransmitObject = command_set_rules::kLastMappingObjectId;
/// The one native-interface object the program writes, with its own count in parameter 9.
constexpr int kWritableNativeObject = command_set_rules::kNativeTransmitMappingObjectId;
constexpr int kEntryCountParameter = 0;

/// Unsigned comparison, so negative ids fall outside every range.
bool InRange(int objectId, int first, int last)
{
    return static_cast<unsigned>(objectId) - static_cast<unsigned>(first) <=
           static_cast<unsigned>(last) - static_cast<unsigned>(first);
}

ObjectAccess AccessOf(int objectId, bool native)
{
    return native && objectId != kWritableNativeObject ? ObjectAccess::ReadOnly : ObjectAccess::ReadWrite;
}

}  // namespace

using namespace forms;

int ProcessDataObjectId(int direction, int number) noexcept
{
    // Wraps rather than overflows for nonsense arguments.
    return static_cast<int>(999u + 32u * static_cast<unsigned>(direction) + static_cast<unsigned>(number));
}

bool IsProcessDataObjectId(int objectId) noexcept
{
    return command_set_rules::IsProcessDataObject(objectId);
}

bool IsReceiveProcessDataObjectId(int objectId) noexcept
{
    return InRange(objectId, kFirstReceiveObject, kFirstTransmitObject - 1);
}

bool IsTransmitProcessDataObjectId(int objectId) noexcept
{
    return InRange(objectId, kFirstTransmitObject, kLastTransmitObject);
}

ProcessDataConfig::ProcessDataConfig(int objectId, bool native, VersionRange versions)
    : ConfigObject({.objectId = objectId,
                    .access = AccessOf(objectId, native),
                    .versions = versions,
                    .canOpenIndex = 0x20EA,
                    .stored = true})
{
    // The native flag picks the interface: 0 for the eight-entry form, 1 and 3 for sixteen entries,
    // so each drive sees one form of objects 1000 and 1032.
    const auto addInterfaceRules = [native](Version& item) {
        if (native) {
            item.AddTargetVariant(kTargetInterface, 0);
        } else {
            item.AddTargetVariant(kTargetInterface, 1);
            item.AddTargetVariant(kTargetInterface, 3);
        }
    };
    addInterfaceRules(*this);
    addInterfaceRules(Add<U16>(kEntryCountParameter, {0, 43}));
    for (int entry = 1; entry <= 8; ++entry) {
        addInterfaceRules(Add<U32>(entry, {0, 43}));
    }
    if (!native) {
        for (int entry = 9; entry <= 16; ++entry) {
            addInterfaceRules(Add<U32>(entry, {0, 43}));
        }
    } else if (objectId == kWritableNativeObject) {
        Add<U16>(9, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 8));  // mapped objects
    }
}

int ProcessDataConfig::FirstExchangeParameter(bool read) const
{
    return GetObjectId() == kWritableNativeObject && !read ? 1 : 0;
}

void ProcessDataConfig::GetLeadingParameters(std::vector<int>& ids) const
{
    ids.clear();
    ids.push_back(kEntryCountParameter);
}

bool ProcessDataConfig::IsParameterActive(int parameterId, const CacheEditor& editor) const
{
    if (parameterId == kEntryCountParameter) {
        return true;
    }
    std::uint16_t count = 0;
    if (!editor.getValue(GetObjectId(), kEntryCountParameter, count)) {
        return false;
    }
    return parameterId <= count;
}

}  // namespace jov::motion::drive::config::protocol
