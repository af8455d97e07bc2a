#include "storage/RecordKeyReader.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/throw_exception.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace jov::motion::host::FileTransfer {

namespace {

namespace pt = boost::property_tree;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Plain decimal texts convert here; nullopt leaves the text to the tree's stream conversion, which
// decides every other text (signs, blanks, words, values out of range) as it always has.
template <class T>
std::optional<T> PlainValue(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    if constexpr (std::is_same_v<T, bool>) {
        if (text == "1" || text == "true") {
            return true;
        }
        if (text == "0" || text == "false") {
            return false;
        }
        return std::nullopt;
    } else {
        // A leading digit, or a minus and a digit for signed and floating types: no '+', no blank,
        // no "inf" or "nan", which the stream and from_chars take differently.
        const bool minus = text.front() == '-';
        if ((minus && (std::is_unsigned_v<T> || text.size() < 2 || !IsDigit(text[1]))) ||
            (!minus && !IsDigit(text.front()))) {
            return std::nullopt;
        }
        T value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size()) {
            return std::nullopt;
        }
        if constexpr (std::is_floating_point_v<T>) {
            // The stream refuses some values from_chars gives (subnormals): those go to the stream.
            if (value != 0 && !std::isnormal(value)) {
                return std::nullopt;
            }
        }
        return value;
    }
}

}  // namespace

RecordKeyReader RecordKeyReader::From(const pt::ptree& tree)
{
    return RecordKeyReader([&tree](std::string_view path) -> std::optional<std::string_view> {
        const auto child = tree.get_child_optional(pt::ptree::path_type(std::string(path)));
        if (!child) {
            return std::nullopt;
        }
        return std::string_view(child->data());
    });
}

std::string_view RecordKeyReader::Text(std::string_view path) const
{
    const std::optional<std::string_view> text = source_(path);
    if (!text) {
        // Thrown as the tree throws it, so that the error is the same to any catch.
        boost::throw_exception(pt::ptree_bad_path("No such node", pt::ptree::path_type(std::string(path))));
    }
    return *text;
}

template <class T>
T RecordKeyReader::Value(std::string_view path) const
{
    const std::string_view text = Text(path);
    if (const std::optional<T> value = PlainValue<T>(text)) {
        return *value;
    }
    return pt::ptree(std::string(text)).get_value<T>();
}

template <class T>
T RecordKeyReader::ValueOr(std::string_view path, T fallback) const
{
    const std::optional<std::string_view> text = source_(path);
    if (!text) {
        return fallback;
    }
    if (const std::optional<T> value = PlainValue<T>(*text)) {
        return *value;
    }
    return pt::ptree(std::string(*text)).get_value<T>(fallback);
}

template int RecordKeyReader::Value<int>(std::string_view) const;
template unsigned short RecordKeyReader::Value<unsigned short>(std::string_view) const;
template float RecordKeyReader::Value<float>(std::string_view) const;
template double RecordKeyReader::Value<double>(std::string_view) const;
template bool RecordKeyReader::Value<bool>(std::string_view) const;
template int RecordKeyReader::ValueOr<int>(std::string_view, int) const;
template unsigned short RecordKeyReader::ValueOr<unsigned short>(std::string_view, unsigned short) const;
template float RecordKeyReader::ValueOr<float>(std::string_view, float) const;
template double RecordKeyReader::ValueOr<double>(std::string_view, double) const;
template bool RecordKeyReader::ValueOr<bool>(std::string_view, bool) const;

}  // namespace jov::motion::host::FileTransfer
