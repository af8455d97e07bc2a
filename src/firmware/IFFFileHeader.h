#pragma once

#include "firmware/FirmwareFileHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jov::motion::host::FWDownload {

// The header of one firmware image: what the image is, which board, networks and feedback kinds
// it is built for, how long its data is and the session ids the download writes to the drive.
class IFFFileHeader : public FirmwareFileHeader {
public:
    bool ParseFields(const FieldMap& fieldMap) override;

    // Whether commInfo holds the network, or feedbackInfo the feedback kind (enumeration
    // values as plain numbers, so that -1 for "none" matches nothing).
    bool ListsNetwork(int network) const;
    bool ListsFeedback(int feedback) const;

    std::string hardwareInfo;       // the control-board hardware id the image is built for
    std::string versionInfo;        // VERSION_INFO as written
    std::string daemonRequirement;  // DAEMON_REQUIREMENTS as written; optional
    FirmwareVersion firmwareVersion;
    FirmwareVersion daemonVersion;                  // zero when the requirement is absent or no version
    std::vector<E_IFF_COMM_INFO> commInfo;          // in file order, repeats kept
    std::vector<E_IFF_FEEDBACK_INFO> feedbackInfo;  // in file order, repeats kept
    C_IFF_FILE_TYPE fileType;
    std::uint32_t transmissionSizeBytes = 0;  // the step between the blocks of the download
    std::uint32_t lengthBytes = 0;            // size of the image's data
    std::uint32_t startSessionId = 0;
    std::uint32_t interSessionId = 0;
    std::uint32_t endSessionId = 0;

private:
    // FILE_TYPE (4 to 8) or, where it is absent or no type, FILE_TYPE_INFO.
    bool ParseFileType();
};

}  // namespace jov::motion::host::FWDownload
