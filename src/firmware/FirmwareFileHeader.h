#pragma once

#include "firmware/FirmwareVersion.h"
#include "firmware/IffEnumerations.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace jov::motion::host::FWDownload {

// The text header block that opens a firmware package and every image in it: the lines between
// a line holding "[HEADER_BEGIN]" and one holding "[HEADER_END]", each "KEY = value". The base
// reads the block and the keys both header kinds share; the derived headers interpret the rest.
//
// A header is read once by ReadHeader and afterwards only read. Bad content never throws: the
// stream is failed and errorText says why.
class FirmwareFileHeader {
public:
    using FieldMap = std::map<std::string, std::string>;

    FirmwareFileHeader() = default;
    FirmwareFileHeader(const FirmwareFileHeader&) = default;
    FirmwareFileHeader& operator=(const FirmwareFileHeader&) = default;
    virtual ~FirmwareFileHeader() = default;

    // Takes the fields of a block (replacing `fields`) and interprets them; true when every
    // required key is present and valid.
    virtual bool ParseFields(const FieldMap& fieldMap);

    // Reads one block from the stream's position and leaves the stream after its closing line.
    // On failure the stream is failed and errorText holds the reason.
    virtual std::istream& ReadHeader(std::istream& stream);

    std::string bootloaderRequirement;  // BOOTLOADER_REQUIREMENTS: "N/A" or a version text
    FirmwareVersion bootloaderVersion;  // zero unless the requirement is a version
    FieldMap fields;                    // every field of the block, also keys no header reads
    std::string errorText;              // the last error recorded
    bool valid = false;                 // set by the package reader after a successful read
    // Notes on lines that are no key/value pair. They never fail a header; they are kept here,
    // with the header, rather than written to the process's error stream.
    std::string diagnostics;

protected:
    bool GetRequiredField(const std::string& key, std::string& value);
    // Reads a field as an unsigned 32-bit number in base 10 or 16 (see ParseLeadingUnsigned).
    bool GetUnsignedField(const std::string& key, std::uint32_t& value, int base);
    bool ParseVersion(const std::string& text, FirmwareVersion& version);
    bool ParseCommInfo(const std::string& key, std::vector<E_IFF_COMM_INFO>& list);
    bool ParseFeedbackInfo(const std::string& key, std::vector<E_IFF_FEEDBACK_INFO>& list);
    // Reads a value that names exactly one keyword, such as FILE_TYPE_INFO.
    bool ParseKeyword(const std::string& key, KeywordTable keywords, std::int32_t& value);
    void SetError(std::string text);
    void ReportMissingField(const std::string& key);

private:
    // Reads a value that lists keywords; the list is replaced only when all of them are valid.
    template <typename Enum>
    bool ParseKeywordList(const std::string& key, KeywordTable keywords, std::vector<Enum>& list);
    // Records the reasons a keyword read gave; a read that failed without one (a value with
    // nothing in it) is reported as a missing field, so that no failure goes without a reason.
    void SetKeywordError(const std::string& key, const std::string& reasons);
};

}  // namespace jov::motion::host::FWDownload
