#pragma once

#include "comm/FirmwareImageType.h"
#include "comm/NamedEnum.h"
#include "config/support/FancyEnum.h"

#include <cstdint>
#include <span>
#include <string_view>

// The enumerations that the header of a firmware image names by keyword. Header values name
// them case-insensitively; the keywords here are upper case.
namespace jov::motion::host::FWDownload {

// The networks an image supports (COMM_INFO).
enum class E_IFF_COMM_INFO : std::int32_t {
    USB = 0,
    IPC = 1,   // inter-processor communication
    ENIP = 2,  // EtherNet/IP
    COC = 3,   // CANopen
    ECAT = 4,  // EtherCAT
    AOR = 5,   // serial
    NA = 6,    // "N/A": none
};

// The feedback kinds an image supports (FEEDBACK_INFO), named by their letters.
enum class E_IFF_FEEDBACK_INFO : std::int32_t {
    I = 0,  // incremental encoder
    B = 1,  // BiSS-C serial encoder
    T = 2,  // Tamagawa serial encoder
    A = 3,  // analog input
    E = 4,  // EnDat 2.2 serial encoder
    H = 5,  // Hyperface serial encoder
    S = 6,  // SSI encoder
    R = 7,  // resolver
    N = 8,  // the ninth kind
};

// FILE_TYPE_INFO, the older way of naming an image's type (see ToFileType).
enum class E_IFF_FILE_TYPE_INFO : unsigned short { MAIN1 = 0, MAIN2 = 1, UPDATER_D = 2 };

struct EnumKeyword {
    std::int32_t value;
    std::string_view keyword;
};
using KeywordTable = std::span<const EnumKeyword>;

KeywordTable CommInfoKeywords();
KeywordTable FeedbackInfoKeywords();
KeywordTable FileTypeInfoKeywords();

E_IFF_FILE_TYPE ToFileType(E_IFF_FILE_TYPE_INFO info);

// The type of an image, 4 to 8; prints its display name ("Main 1").
class C_IFF_FILE_TYPE
    : public Messages::NamedEnum<C_IFF_FILE_TYPE,
                                 JOV_SHARED::ENUM::FancyEnum<E_IFF_FILE_TYPE, UPDATER_D, MAIN2, unsigned short>> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

// Prints its keyword ("MAIN1").
class C_IFF_FILE_TYPE_INFO
    : public Messages::NamedEnum<C_IFF_FILE_TYPE_INFO,
                                 JOV_SHARED::ENUM::FancyEnum<E_IFF_FILE_TYPE_INFO, E_IFF_FILE_TYPE_INFO::MAIN1,
                                                             E_IFF_FILE_TYPE_INFO::UPDATER_D, unsigned short>> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

}  // namespace jov::motion::host::FWDownload
