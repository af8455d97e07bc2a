#include "storage/RecordKeyWriter.h"

#include <boost/property_tree/ptree.hpp>

#include <charconv>
#include <cstring>

namespace jov::motion::host::FileTransfer {

namespace {

constexpr std::size_t kTextSize = 48;

template <class T, class... Format>
std::size_t FormatWith(char* text, T value, Format... format)
{
    return static_cast<std::size_t>(std::to_chars(text, text + kTextSize, value, format...).ptr - text);
}

}  // namespace

RecordKeyWriter RecordKeyWriter::Into(boost::property_tree::ptree& tree)
{
    return RecordKeyWriter([&tree](std::string_view path, std::string_view text) {
        tree.put(boost::property_tree::ptree::path_type(std::string(path)), std::string(text));
    });
}

std::size_t RecordKeyWriter::Format(char* text, bool value)
{
    const char* word = value ? "true" : "false";
    const std::size_t length = std::strlen(word);
    std::memcpy(text, word, length);
    return length;
}

std::size_t RecordKeyWriter::Format(char* text, float value)
{
    return FormatWith(text, value, std::chars_format::general, 9);
}

std::size_t RecordKeyWriter::Format(char* text, double value)
{
    return FormatWith(text, value, std::chars_format::general, 17);
}

std::size_t RecordKeyWriter::Format(char* text, long long value)
{
    return FormatWith(text, value);
}

std::size_t RecordKeyWriter::Format(char* text, unsigned long long value)
{
    return FormatWith(text, value);
}

}  // namespace jov::motion::host::FileTransfer
