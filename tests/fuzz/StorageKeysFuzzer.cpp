// Feeds project-file key texts to the storage records' flat key reader, one key a line
// ("section.key=text"). Beyond what the sanitizers catch, it checks that every text converts to
// the same value, or is refused, exactly as the property tree converts it, and that a whole record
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
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// The flat reader and the tree agree on a key: the same value, or both refuse it.
template <class T>
void CompareConversion(const RecordKeyReader& keys, const pt::ptree& tree, const std::string& path)
{
    std::optional<T> flat;
    std::optional<T> stream;
    try {
        flat = keys.Value<T>(path);
    } catch (const pt::ptree_error&) {}
    try {
        stream = tree.get<T>(pt::ptree::path_type(path));
    } catch (const pt::ptree_error&) {}
    Require(flat.has_value() == stream.has_value(), "the flat reader and the tree disagree on refusing a text");
    if (flat) {
        Require(Same(*flat, *stream), "the flat reader and the tree convert a text to different values");
    }
}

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

    std::map<std::string, std::string, std::less<>> flatKeys;
    pt::ptree tree;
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
        std::string path(line.substr(0, equals));
        // Paths the tree cannot hold as the flat document does (empty levels) are left out.
        if (path.front() == '.' || path.back() == '.' || path.find("..") != std::string::npos) {
            continue;
        }
        std::string value(line.substr(equals + 1));
        tree.put(pt::ptree::path_type(path), value);
        flatKeys[path] = std::move(value);
    }

    const RecordKeyReader keys([&flatKeys](std::string_view path) -> std::optional<std::string_view> {
        const auto found = flatKeys.find(path);
        if (found == flatKeys.end()) {
            return std::nullopt;
        }
        return std::string_view(found->second);
    });

    for (const auto& [path, value] : flatKeys) {
        // A key that is also a section in the tree holds its children: its text may differ.
        if (!tree.get_child(pt::ptree::path_type(path)).empty()) {
            continue;
        }
        CompareConversion<int>(keys, tree, path);
        CompareConversion<unsigned short>(keys, tree, path);
        CompareConversion<float>(keys, tree, path);
        CompareConversion<double>(keys, tree, path);
        CompareConversion<bool>(keys, tree, path);
    }

    ReadRecord([&] {
        QORDataStorage_User_DataStruct user;
        ReadUserStorageKeys(user, keys, protocolIndex);
    });
    ReadRecord([&] { QORPrivateStorage().FromKeys(keys, protocolIndex); });
    ReadRecord([&] { QORSharedStorage().FromKeys(keys, protocolIndex); });
    return 0;
}
