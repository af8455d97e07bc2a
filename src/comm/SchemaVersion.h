#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace jov::motion::persist {

// The layout version of a record saved as a property tree, kept beside the
// record's other keys as path + ".SCHEMA_MAJOR" and path + ".SCHEMA_MINOR"
// (unsigned decimal texts). Loaders read it first, so that a record without
// the keys fails before anything else of it is read.
struct SchemaVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;

    bool operator==(const SchemaVersion&) const = default;
};

// The two keys below the record's path, as written after the path.
inline constexpr const char* kSchemaMajorKey = ".SCHEMA_MAJOR";
inline constexpr const char* kSchemaMinorKey = ".SCHEMA_MINOR";

// Reads the version of the record at path. A missing key raises the tree's
// ptree_bad_path, a value that is not a decimal number within 0..65535 its
// ptree_bad_data.
SchemaVersion ReadSchemaVersion(const boost::property_tree::ptree& tree, const std::string& path);
// The same from keys found by their whole path (nullopt for a missing key), with the same errors.
using SchemaKeyFinder = std::function<std::optional<std::string_view>(const std::string& path)>;
SchemaVersion ReadSchemaVersion(const SchemaKeyFinder& find, const std::string& path);

// Puts the version of the record at path, creating missing levels and
// replacing values already there.
void WriteSchemaVersion(boost::property_tree::ptree& tree, const std::string& path, const SchemaVersion& version);

}  // namespace jov::motion::persist
