#include "firmware/FCFFileHeader.h"

namespace jov::motion::host::FWDownload {

bool FCFFileHeader::ParseFields(const FieldMap& fieldMap)
{
    return FirmwareFileHeader::ParseFields(fieldMap) && GetRequiredField("NAME", name) &&
           GetRequiredField("BUILD_TIME_INFO", buildTimeInfo);
}

}  // namespace jov::motion::host::FWDownload
