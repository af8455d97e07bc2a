#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace jov::motion::host::FileTransfer {

/// Where a storage record writes its project-file keys: "section.key" paths with the text of each
/// value, handed to a sink (a project document, or a property tree through `Into`). Values are
/// written as the property tree has always written them: integers in decimal, floats with 9
/// significant digits and doubles with 17 (shortest of fixed and exponent notation, as "%.9g"),
/// booleans as "true" or "false"; no locale takes part.
class RecordKeyWriter {
public:
    using Sink = std::function<void(std::string_view path, std::string_view text)>;

    explicit RecordKeyWriter(Sink sink) : sink_(std::move(sink)) {}
    /// A writer that puts every key into the tree, a level at each '.'.
    static RecordKeyWriter Into(boost::property_tree::ptree& tree);

    void Text(std::string_view path, std::string_view text) { sink_(path, text); }

    template <class T>
    requires std::is_arithmetic_v<T>
    void Value(std::string_view path, T value)
    {
        char text[48];
        sink_(path, std::string_view(text, Format(text, value)));
    }

private:
    static std::size_t Format(char* text, bool value);
    static std::size_t Format(char* text, float value);
    static std::size_t Format(char* text, double value);
    static std::size_t Format(char* text, long long value);
    static std::size_t Format(char* text, unsigned long long value);
    template <class T>
    requires std::is_integral_v<T>
    static std::size_t Format(char* text, T value)
    {
        if constexpr (std::is_signed_v<T>) {
            return Format(text, static_cast<long long>(value));
        } else {
            return Format(text, static_cast<unsigned long long>(value));
        }
    }

    Sink sink_;
};

}  // namespace jov::motion::host::FileTransfer
