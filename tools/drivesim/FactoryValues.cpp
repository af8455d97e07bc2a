/*
 * Gives a dictionary and a file store their factory contents. SetFactoryValues works in two
 * passes: it first repairs stored parameters whose words fail their check, on a copy of the cache
 * words that is then put back whole, and after that it fills particular parameters through the
 * cache editor. The order matters, as putting the copy back later would undo the editor's changes.
 * SetFactoryRecords is independent of this and chooses the record files by protocol index.
 */
#include "drivesim/FactoryValues.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/values/CachedParameter_FixedPoint.h"
#include "config/values/CachedParameter_Native.h"
#include "config/values/ParamValidator.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/FileTransferStore.h"
#include "drivesim/ParameterValueCheck.h"
#include "storage/StorageCacheForms.h"
#include "storage/StorageRecords.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

// The lowest positive whole number the parameter stores.
template <class T>
bool StoreLowestCount(const cfg::ConfigParameter& parameter, std::span<std::uint16_t> words)
{
    // The cast doubles as the type test. False for another type lets the caller try the next type
    // on the same parameter without knowing which one it has.
    const auto* typed = dynamic_cast<const cfg::CachedParameter<T>*>(&parameter);
    if (typed == nullptr)
        return false;
    // Limits the search for wide types: a 16-bit signed parameter is tried up to 32767, a 32-bit
    // one only up to 65535 and not through its four billion values.
    const long long last = std::min<long long>(std::numeric_limits<T>::max(), 65535);
    // The parameter itself decides: if storeValue refuses 1 to 4 and takes 5, then 5 is stored and
    // the search ends. 0 is never tried.
    for (long long candidate = 1; candidate <= last; ++candidate) {
        if (typed->storeValue(static_cast<T>(candidate), words))
            return true;
    }
    return false;
}

// The minimum of the parameter's range, or a step above it where the format rounds it below.
template <class T>
bool StoreRangeMinimum(const cfg::ConfigParameter& parameter, std::span<std::uint16_t> words)
{
    const auto* fixed = dynamic_cast<const cfg::CachedParameter_FixedPoint<T>*>(&parameter);
    // A parameter of another type, one without a validator and one whose validator is no numeric
    // range all end as a null pointer here, so the single test below covers them.
    const auto* range =
        fixed != nullptr ? dynamic_cast<const cfg::ParamValidator_NumericRange<T>*>(fixed->GetValidator()) : nullptr;
    if (range == nullptr)
        return false;
    // Without a format the step is 0, and the tries below all use the minimum itself.
    const double step = fixed->GetFormat() != nullptr ? fixed->GetFormat()->GetResolution() : 0.0;
    // Four tries at most: with a minimum of 0.25 and a resolution of 0.1 they are 0.25, 0.35, 0.45
    // and 0.55. This helps where 0.25 would be held as 0.2 and so fall below the range.
    for (int steps = 0; steps < 4; ++steps) {
        if (fixed->storeValue(static_cast<T>(range->GetMinimum() + steps * step), words))
            return true;
    }
    return false;
}

// Gives a 16-bit parameter that holds 0 (none) the factory's value; true when it did.
bool ReplaceNone(CatalogueDictionary& dictionary, int object, int parameter, unsigned short value)
{
    return dictionary.WithEditor([&](cfg::CacheEditor& editor) {
        unsigned short held = 1;
        // The chain stops at a failed read or at a value other than 0, so a value that is already
        // set is never overwritten.
        return editor.getValue<unsigned short>(object, parameter, held) && held == 0 &&
               editor.setValue<unsigned short>(object, parameter, value);
    });
}

// The PDOs' COB-IDs (object 73: receive PDO n at parameter n - 1, transmit PDO n at 32 + n - 1) as
// CiA 301's predefined connection set gives them to the factory's node: receive PDOs 1 to 4 on 0x200,
// 0x300, 0x400 and 0x500 plus the node id, transmit PDOs 1 to 4 on 0x180, 0x280, 0x380 and 0x480
// plus it, valid; every other PDO has no predefined identifier and leaves the factory not valid
// (bit 31), keeping the identifier it holds.
bool SetFactoryPdoIdentifiers(CatalogueDictionary& dictionary)
{
    constexpr int kCobIdObject = 73;
    constexpr int kPdoCount = 32;
    constexpr std::uint32_t kNotValid = 0x80000000u;
    static constexpr std::uint32_t kReceiveBases[] = {0x200, 0x300, 0x400, 0x500};
    static constexpr std::uint32_t kTransmitBases[] = {0x180, 0x280, 0x380, 0x480};
    return dictionary.WithEditor([](cfg::CacheEditor& editor) {
        bool any = false;
        for (int direction = 0; direction < 2; ++direction) {
            for (int number = 1; number <= kPdoCount; ++number) {
                // Direction 0 is receive and 1 is transmit: transmit PDO 2 is 2 - 1 + 32,
                // parameter 33.
                const int parameter = number - 1 + kPdoCount * direction;
                std::uint32_t entry = 0;
                // A PDO whose entry cannot be read is passed over, and the others are still set.
                if (!editor.getValue<std::uint32_t>(kCobIdObject, parameter, entry))
                    continue;
                const auto index = static_cast<std::size_t>(number - 1);
                // The number is tested before the index is used, as the tables have only four
                // entries. The node id is added only to a table entry, so 0 remains free to mean
                // "no predefined identifier".
                const std::uint32_t predefined =
                    number > 4 ? 0 : (direction == 0 ? kReceiveBases : kTransmitBases)[index] + kFactoryCANNodeId;
                // The write stands left of the "or" so that it runs for each PDO. With the
                // operands swapped, the first success would skip all later writes. An entry of
                // 0x185 without a predefined identifier becomes 0x80000185.
                any = editor.setValue<std::uint32_t>(kCobIdObject, parameter,
                                                     predefined != 0 ? predefined : entry | kNotValid) ||
                      any;
            }
        }
        return any;
    });
}

}  // namespace

// Returns how many changes were made: one for each repaired parameter and one for each later
// replacement that succeeded. The PDO identifiers count as one together, however many were
// written.
int SetFactoryValues(CatalogueDictionary& dictionary)
{
    std::vector<std::uint16_t> words = dictionary.Words();
    int set = 0;
    for (const auto& [address, entry] : dictionary.Layout().Entries()) {
        if (!entry.write)
            continue;
        // Objects unknown to this version and objects that are not stored keep their words, even
        // where these would fail the check.
        const cfg::ObjectVersion* object = dictionary.Version().FindObjectVersion(entry.write->objectId);
        if (object == nullptr || !object->GetObject().IsStored())
            continue;
        for (const EntryParameter& part : entry.write->parameters) {
            // The span points into the copied words, so a successful store below changes the copy
            // directly. The vector must not be resized while these spans are in use.
            std::span<std::uint16_t> value(words.data() + entry.write->cacheOffset + part.wordOffset,
                                           static_cast<std::size_t>(part.wordCount));
            // A result of 0 means that the words pass, so valid defaults are left alone.
            if (CheckParameterWords(*part.parameter, value) == 0)
                continue;
            // The types are tried in turn until one stores a value. A parameter that none of them
            // can repair is neither counted nor reported.
            if (StoreLowestCount<std::uint16_t>(*part.parameter, value) ||
                StoreLowestCount<std::int16_t>(*part.parameter, value) ||
                StoreLowestCount<std::uint32_t>(*part.parameter, value) ||
                StoreRangeMinimum<double>(*part.parameter, value) || StoreRangeMinimum<float>(*part.parameter, value))
                ++set;
        }
    }
    dictionary.SetWords(words);
    if (ReplaceNone(dictionary, kSerialAddressObject, kSerialAddressParameter, kFactorySerialAddress))
        ++set;
    // Like ReplaceNone, but with the protocol index tested first, so versions before the CAN
    // settings are left untouched.
    if (dictionary.WithEditor([](cfg::CacheEditor& editor) {
            unsigned short node = 0;
            return editor.GetConfigVersion().GetProtocolIndex() >= kFirstIndexWithCANSettings &&
                   editor.getValue<unsigned short>(kSerialAddressObject, kCANNodeIdParameter, node) && node == 0 &&
                   editor.setValue<unsigned short>(kSerialAddressObject, kCANNodeIdParameter, kFactoryCANNodeId);
        }))
        ++set;
    if (SetFactoryPdoIdentifiers(dictionary))
        ++set;
    for (int object : kIncrementalEncoderObjects) {
        if (ReplaceNone(dictionary, object, kPhaseDetectSettlingParameter, kFactoryPhaseDetectSettlingMs))
            ++set;
    }
    for (int parameter : kModeWordParameters) {
        // Only a mode word that is 0 as a whole is filled in, which keeps a word with any bit set.
        // It is counted when all three fields were written.
        if (dictionary.WithEditor([parameter](cfg::CacheEditor& editor) {
                unsigned short word = 1;
                return editor.getValue<unsigned short>(kControlObject, parameter, word) && word == 0 &&
                       editor.setField<unsigned short>(kControlObject, parameter, kOperatingModeField,
                                                       kFactoryOperatingMode) &&
                       editor.setField<unsigned short>(kControlObject, parameter, kLimiterField, 1) &&
                       editor.setField<unsigned short>(kControlObject, parameter, kFeatureField, 1);
            }))
            ++set;
    }
    return set;
}

void SetFactoryRecords(FileTransferStore& files, int protocolIndex)
{
    namespace ft = host::FileTransfer;
    constexpr int kFirstUserRecordIndex = 15;
    // The higher range is tested first, because an index in it can pass the second test as well.
    // Version 2 indexes get two files, those from 15 up to there get one, and lower ones get none.
    if (protocolIndex >= ft::kFirstVer2ProtocolIndex) {
        files.SetFile(FileTransferStore::kConfigurationFile, ft::WritePrivateRecordFile({}));
        files.SetFile(FileTransferStore::kSharedDataFile, ft::WriteSharedRecordFile({}));
    } else if (protocolIndex >= kFirstUserRecordIndex) {
        files.SetFile(FileTransferStore::kConfigurationFile, ft::WriteUserRecordFile({}));
    }
}

}  // namespace jov::motion::drivesim
