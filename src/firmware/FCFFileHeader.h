#pragma once

#include "firmware/FirmwareFileHeader.h"

#include <string>

namespace jov::motion::host::FWDownload {

// The header of a ".fcf" package. The name may also be given by a bare line holding ".fcf".
class FCFFileHeader : public FirmwareFileHeader {
public:
    bool ParseFields(const FieldMap& fieldMap) override;

    std::string name;
    std::string buildTimeInfo;
};

}  // namespace jov::motion::host::FWDownload
