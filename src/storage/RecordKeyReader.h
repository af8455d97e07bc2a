#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace jov::motion::host::FileTransfer {

/// Where a storage record reads its project-file keys from: the text of each "section.key" path,
/// asked of a source (a project document, or a property tree through `From`). Texts convert to
/// values exactly as the property tree has always converted them, and a failure raises the tree's
/// own errors with the tree's own texts: ptree_bad_path "No such node (<path>)" for a missing key,
/// ptree_bad_data for a text that does not convert. Plain decimal texts, the ones the writer puts,
/// convert without the tree's stream; any other text goes through the tree's conversion.
class RecordKeyReader {
public:
    using Source = std::function<std::optional<std::string_view>(std::string_view path)>;

    explicit RecordKeyReader(Source source) : source_(std::move(source)) {}
    /// A reader of the tree's paths, a level at each '.'. The tree must outlive the reader.
    static RecordKeyReader From(const boost::property_tree::ptree& tree);

    /// The key's text; ptree_bad_path when the key is missing.
    std::string_view Text(std::string_view path) const;
    /// The key's text, or nullopt when the key is missing.
    std::optional<std::string_view> Find(std::string_view path) const { return source_(path); }

    /// The key's value, for int, unsigned short, float, double and bool.
    template <class T>
    T Value(std::string_view path) const;
    /// The key's value, or `fallback` when the key is missing or its text does not convert.
    template <class T>
    T ValueOr(std::string_view path, T fallback) const;

private:
    Source source_;
};

}  // namespace jov::motion::host::FileTransfer
