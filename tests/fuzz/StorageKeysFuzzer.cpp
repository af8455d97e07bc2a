// Feeds project-file key texts to the storage records' flat key reader, one key a line
// ("section.key=text"). Beyond what the sanitizers catch, it checks that every text converts to
// the same value, or is refused, exactly as the property tree's conversion takes it, and that a whole record
// read from the keys either succeeds or fails with the errors a record reader may raise.

#include "storage/RecordKeyReader.h"
#include "storage/StorageData.h"
#include "storage/StorageTrees.h"

#include <boost/property_tree/ptree.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

using namespace jov::motion::host::FileTransfer;
namespace pt = boost::property_tree;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "storage keys fuzzer: %s\n", what);
        std::abort();
    }
}

template <class T>
bool Same(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>) {
        return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
    } else {
        return a == b;
    }
}

// The flat reader and the tree's conversion of the key's text agree: the same value, or both refuse
// it. Refusals are told apart without exceptions (the tree's optional conversion, the flat reader's
// value with two fallbacks),
// since an exception under the sanitizers costs as much as reading a whole record; the flat reader's
// own refusal, its exception, is checked for the first few refused texts of an input.
template <class T>
void CompareConversion(const RecordKeyReader& keys, const std::string& path, const std::string& text,
                       int& refusalsToThrow)
{
    // The translator a tree converts its texts with, without a tree around the text.
    const boost::optional<T> stream = typename pt::translator_between<std::string, T>::type().get_value(text);
    if (stream) {
        std::optional<T> flat;
        try {
            flat = keys.Value<T>(path);
        } catch (const pt::ptree_error&) {}
        Require(flat.has_value(), "the flat reader refuses a text the tree converts");
        Require(Same(*flat, *stream), "the flat reader and the tree convert a text to different values");
        return;
    }
    const T first = keys.ValueOr<T>(path, T(0));
    const T second = keys.ValueOr<T>(path, T(1));
    Require(Same(first, T(0)) && Same(second, T(1)), "the flat reader converts a text the tree refuses");
    if (refusalsToThrow > 0) {
        --refusalsToThrow;
        bool refused = false;
        try {
            (void)keys.Value<T>(path);
        } catch (const pt::ptree_error&) {
            refused = true;
        }
        Require(refused, "the flat reader's value of a text it refuses raised no error");
    }
}

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

template <class Read>
void ReadRecord(Read read)
{
    try {
        read();
    } catch (const pt::ptree_error&) {
        // a missing key or a text that does not convert
    } catch (const std::invalid_argument&) {
        // a hexadecimal pair that starts no number
    } catch (const std::out_of_range&) {
        // an unpaired last hexadecimal digit
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const int protocolIndex = 14 + data[0] % 32;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Hashed: a record reads hundreds of keys, and an ordered map's comparisons are each one
    // intercepted by the fuzzer.
    std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> flatKeys;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        flatKeys[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }

    const RecordKeyReader keys([&flatKeys](std::string_view path) -> std::optional<std::string_view> {
        const auto found = flatKeys.find(path);
        if (found == flatKeys.end()) {
            return std::nullopt;
        }
        return std::string_view(found->second);
    });

    // Each key's text is converted to one of the five types, the type following the key's
    // position, so that every type meets every kind of text over the inputs.
    int refusalsToThrow = 8;
    std::size_t position = 0;
    for (const auto& [path, value] : flatKeys) {
        switch ((position++ + data[0]) % 5) {
            case 0: CompareConversion<int>(keys, path, value, refusalsToThrow); break;
            case 1: CompareConversion<unsigned short>(keys, path, value, refusalsToThrow); break;
            case 2: CompareConversion<float>(keys, path, value, refusalsToThrow); break;
            case 3: CompareConversion<double>(keys, path, value, refusalsToThrow); break;
            default: CompareConversion<bool>(keys, path, value, refusalsToThrow); break;
        }
    }

    ReadRecord([&] {
        QORDataStorage_User_DataStruct user;
        ReadUserStorageKeys(user, keys, protocolIndex);
    });
    ReadRecord([&] { QORPrivateStorage().FromKeys(keys, protocolIndex); });
    ReadRecord([&] { QORSharedStorage().FromKeys(keys, protocolIndex); });
    return 0;
}
