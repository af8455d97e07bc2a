#include "firmware/IFFFileHeader.h"

#include "firmware/LeadingUnsigned.h"

#include <algorithm>

namespace jov::motion::host::FWDownload {
namespace {

template <typename Enum>
bool Lists(const std::vector<Enum>& values, int value)
{
    return std::any_of(values.begin(), values.end(), [value](Enum entry) { return static_cast<int>(entry) == value; });
}

}  // namespace

bool IFFFileHeader::ListsNetwork(int network) const
{
    return Lists(commInfo, network);
}

bool IFFFileHeader::ListsFeedback(int feedback) const
{
    return Lists(feedbackInfo, feedback);
}

bool IFFFileHeader::ParseFields(const FieldMap& fieldMap)
{
    if (!FirmwareFileHeader::ParseFields(fieldMap)) {
        return false;
    }
    if (!GetRequiredField("VERSION_INFO", versionInfo) || !ParseVersion(versionInfo, firmwareVersion)) {
        return false;
    }
    if (!ParseFileType() || !GetRequiredField("HARDWARE_INFO", hardwareInfo) || !ParseCommInfo("COMM_INFO", commInfo) ||
        !ParseFeedbackInfo("FEEDBACK_INFO", feedbackInfo)) {
        return false;
    }
    if (!GetUnsignedField("LENGTH_BYTES", lengthBytes, 10) ||
        !GetUnsignedField("TRANSMISSION_SIZE_BYTES", transmissionSizeBytes, 10) ||
        !GetUnsignedField("START_SESSION_ID", startSessionId, 16) ||
        !GetUnsignedField("INTER_SESSION_ID", interSessionId, 16) ||
        !GetUnsignedField("END_SESSION_ID", endSessionId, 16)) {
        return false;
    }
    // Optional: an image that names no daemon requirement, or an unreadable one, is still valid.
    if (const auto found = fields.find("DAEMON_REQUIREMENTS"); found != fields.end()) {
        daemonRequirement = found->second;
        std::string ignored;
        ParseVersionText(daemonRequirement, daemonVersion, ignored);
    }
    return true;
}

bool IFFFileHeader::ParseFileType()
{
    if (const auto found = fields.find("FILE_TYPE"); found != fields.end()) {
        const LeadingUnsigned number = ParseLeadingUnsigned(found->second, 10);
        if (number.status == LeadingUnsigned::Status::Ok && fileType.IsValid(number.value)) {
            fileType.Set(number.value);
            return true;
        }
    }
    // Older images name their type only by FILE_TYPE_INFO; its errors are the ones reported.
    std::int32_t info = 0;
    if (!ParseKeyword("FILE_TYPE_INFO", FileTypeInfoKeywords(), info)) {
        return false;
    }
    fileType.Set(ToFileType(static_cast<E_IFF_FILE_TYPE_INFO>(info)));
    return true;
}

}  // namespace jov::motion::host::FWDownload
