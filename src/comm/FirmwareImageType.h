#pragma once

namespace jov::motion::host::FWDownload {

// The image types of a firmware package. Declared here because the firmware
// session messages address their sub-index by it, below the firmware layer.
enum E_IFF_FILE_TYPE : unsigned short {
    UPDATER_D = 4,         // boot-loader updater
    DAEMONBOOTLOADER = 5,  // daemon boot-loader updater
    MAIN2BOOTLOADER = 6,   // boot-loader updater of the second core
    MAIN1 = 7,             // main firmware of the first core
    MAIN2 = 8,             // main firmware of the second core
};

}  // namespace jov::motion::host::FWDownload
