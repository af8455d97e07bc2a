#include "firmware/FirmwareFileHeader.h"

#include "config/support/StringHelpers.h"
#include "firmware/AsciiClasses.h"
#include "firmware/EnumTokenReader.h"
#include "firmware/LeadingUnsigned.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <utility>

namespace jov::motion::host::FWDownload {
namespace {

using Traits = std::istream::traits_type;

bool AtEnd(std::istream& stream)
{
    return Traits::eq_int_type(stream.peek(), Traits::eof());
}

// Leading white space goes, except from a text made only of white space, which stays as it is
// (so that a value of blanks is still a value, and a keyword list of blanks still fails).
void TrimLeadingUnlessBlank(std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
    if (first != text.end()) {
        text.erase(text.begin(), first);
    }
}

void CleanPart(std::string& text)
{
    drive::config::RemoveCharacter(text, '\r');
    TrimLeadingUnlessBlank(text);
}

// FEEDBACK_INFO is written compactly: "2I3E" stands for I,I,E,E,E and "IR" for I,R. A digit
// repeats the character after it; a digit at the very end has nothing to repeat and is kept as
// it stands, so that the keyword read refuses it.
std::string ExpandFeedbackInfo(std::string_view value)
{
    if (value == "N/A") {
        return {};
    }
    std::string expanded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (IsDigit(c) && i + 1 < value.size()) {
            const char repeated = value[++i];
            const bool isLast = i + 1 == value.size();
            const int count = c - '0';
            for (int copy = 0; copy < count; ++copy) {
                expanded += repeated;
                if (!isLast || copy + 1 < count) {
                    expanded += ',';
                }
            }
            continue;
        }
        expanded += c;
        if (i + 1 < value.size()) {
            expanded += ',';
        }
    }
    return expanded;
}

}  // namespace

bool FirmwareFileHeader::ParseFields(const FieldMap& fieldMap)
{
    fields = fieldMap;
    if (!GetRequiredField("BOOTLOADER_REQUIREMENTS", bootloaderRequirement)) {
        return false;
    }
    if (bootloaderRequirement == "N/A") {
        return true;
    }
    return ParseVersion(bootloaderRequirement, bootloaderVersion);
}

std::istream& FirmwareFileHeader::ReadHeader(std::istream& stream)
{
    std::string line;
    while (true) {
        std::getline(stream, line);
        if (AtEnd(stream)) {
            SetError("Reached end of file while search for [HEADER_BEGIN].\n");
            stream.setstate(std::ios::failbit);
            return stream;
        }
        if (line.find("[HEADER_BEGIN]") != std::string::npos) {
            break;
        }
    }

    FieldMap block;
    while (true) {
        std::getline(stream, line);
        if (line.find("[HEADER_END]") != std::string::npos) {
            break;
        }
        if (AtEnd(stream)) {
            SetError("Found end of file while searching for end of header.\n");
            stream.setstate(std::ios::failbit);
            return stream;
        }

        std::string key;
        std::string value;
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            // The key ends one character before "=": the blank of "KEY = value" is no part of it.
            key = line.substr(0, equals == 0 ? 0 : equals - 1);
            value = line.substr(equals + 1);
            CleanPart(key);
            CleanPart(value);
            if (key == "FEEDBACK_INFO") {
                value = ExpandFeedbackInfo(value);
            }
        } else if (line.find(".fcf") != std::string::npos) {
            key = "NAME";
            value = line;
            CleanPart(value);
        } else {
            diagnostics += "Invalid key-value pair. Could not find '=' when searching " + line + "\n";
        }

        if (block.contains(key)) {
            SetError("While parsing header found multiple instances of key: " + key + "\n");
            stream.setstate(std::ios::failbit);
            return stream;
        }
        block.emplace(std::move(key), std::move(value));
    }

    if (!ParseFields(block)) {
        stream.setstate(std::ios::failbit);
    }
    return stream;
}

bool FirmwareFileHeader::GetRequiredField(const std::string& key, std::string& value)
{
    const auto found = fields.find(key);
    if (found == fields.end()) {
        ReportMissingField(key);
        return false;
    }
    value = found->second;
    return true;
}

bool FirmwareFileHeader::GetUnsignedField(const std::string& key, std::uint32_t& value, int base)
{
    std::string text;
    if (!GetRequiredField(key, text)) {
        return false;
    }
    const LeadingUnsigned number = ParseLeadingUnsigned(text, base);
    switch (number.status) {
        case LeadingUnsigned::Status::Ok: value = number.value; return true;
        case LeadingUnsigned::Status::NoDigits: SetError(text + " is not a valid unsigned integer.\n"); return false;
        case LeadingUnsigned::Status::OutOfRange: break;
    }
    SetError(text + " is out of range of a 64 bit unsigned integer.\n");
    return false;
}

bool FirmwareFileHeader::ParseVersion(const std::string& text, FirmwareVersion& version)
{
    std::string error;
    if (!ParseVersionText(text, version, error)) {
        SetError(std::move(error));
        return false;
    }
    return true;
}

template <typename Enum>
bool FirmwareFileHeader::ParseKeywordList(const std::string& key, KeywordTable keywords, std::vector<Enum>& list)
{
    std::string text;
    if (!GetRequiredField(key, text)) {
        return false;
    }
    std::istringstream stream(text);
    std::ostringstream reasons;
    std::vector<Enum> values;
    while (!AtEnd(stream)) {
        std::int32_t value = 0;
        ReadEnumToken(stream, value, keywords, reasons);
        if (stream.fail()) {
            SetKeywordError(key, reasons.str());
            return false;
        }
        values.push_back(static_cast<Enum>(value));
    }
    list = std::move(values);
    return true;
}

bool FirmwareFileHeader::ParseCommInfo(const std::string& key, std::vector<E_IFF_COMM_INFO>& list)
{
    return ParseKeywordList(key, CommInfoKeywords(), list);
}

bool FirmwareFileHeader::ParseFeedbackInfo(const std::string& key, std::vector<E_IFF_FEEDBACK_INFO>& list)
{
    return ParseKeywordList(key, FeedbackInfoKeywords(), list);
}

bool FirmwareFileHeader::ParseKeyword(const std::string& key, KeywordTable keywords, std::int32_t& value)
{
    std::string text;
    if (!GetRequiredField(key, text)) {
        return false;
    }
    std::istringstream stream(text);
    std::ostringstream reasons;
    std::int32_t read = 0;
    ReadEnumToken(stream, read, keywords, reasons);
    if (stream.fail()) {
        SetKeywordError(key, reasons.str());
        return false;
    }
    value = read;
    return true;
}

void FirmwareFileHeader::SetKeywordError(const std::string& key, const std::string& reasons)
{
    if (reasons.empty()) {
        ReportMissingField(key);
    } else {
        SetError(reasons);
    }
}

void FirmwareFileHeader::SetError(std::string text)
{
    errorText = std::move(text);
    valid = false;
}

void FirmwareFileHeader::ReportMissingField(const std::string& key)
{
    SetError("Missing required field " + key + "\n");
}

}  // namespace jov::motion::host::FWDownload
