#include "comm/SchemaVersion.h"

#include <boost/optional.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/throw_exception.hpp>

#include <charconv>
#include <typeinfo>
#include <string_view>

namespace jov::motion::persist {

namespace {

// Converts between a version number and its text independent of any locale.
// The stream conversion that the tree uses by default would take "-1" as
// 65535; a version is refused unless it is plain decimal digits in range.
struct VersionNumberTranslator {
    using internal_type = std::string;
    using external_type = std::uint16_t;

    boost::optional<external_type> get_value(const internal_type& text) const { return Parse(text); }

    static boost::optional<external_type> Parse(std::string_view digits)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (!digits.empty() && blank(digits.front()))
            digits.remove_prefix(1);
        while (!digits.empty() && blank(digits.back()))
            digits.remove_suffix(1);
        if (digits.empty() || digits.front() < '0' || digits.front() > '9')
            return boost::none;
        external_type value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || end != digits.data() + digits.size())
            return boost::none;
        return value;
    }

    boost::optional<internal_type> put_value(external_type value) const { return std::to_string(value); }
};

std::string MajorKey(const std::string& path)
{
    return path + kSchemaMajorKey;
}
std::string MinorKey(const std::string& path)
{
    return path + kSchemaMinorKey;
}

}  // namespace

SchemaVersion ReadSchemaVersion(const boost::property_tree::ptree& tree, const std::string& path)
{
    SchemaVersion version;
    version.major = tree.get<std::uint16_t>(MajorKey(path), VersionNumberTranslator());
    version.minor = tree.get<std::uint16_t>(MinorKey(path), VersionNumberTranslator());
    return version;
}

SchemaVersion ReadSchemaVersion(const SchemaKeyFinder& find, const std::string& path)
{
    const auto read = [&](const std::string& key) {
        const std::optional<std::string_view> text = find(key);
        if (!text) {
            boost::throw_exception(
                boost::property_tree::ptree_bad_path("No such node", boost::property_tree::ptree::path_type(key)));
        }
        const boost::optional<std::uint16_t> value = VersionNumberTranslator::Parse(*text);
        if (!value) {
            // The tree's own text for a value its translator refuses.
            boost::throw_exception(boost::property_tree::ptree_bad_data(std::string("conversion of data to type \"") +
                                                                            typeid(std::uint16_t).name() + "\" failed",
                                                                        std::string(*text)));
        }
        return *value;
    };
    SchemaVersion version;
    version.major = read(MajorKey(path));
    version.minor = read(MinorKey(path));
    return version;
}

void WriteSchemaVersion(boost::property_tree::ptree& tree, const std::string& path, const SchemaVersion& version)
{
    tree.put(MajorKey(path), version.major, VersionNumberTranslator());
    tree.put(MinorKey(path), version.minor, VersionNumberTranslator());
}

}  // namespace jov::motion::persist
