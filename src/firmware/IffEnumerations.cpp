#include "firmware/IffEnumerations.h"

#include <array>

namespace jov::motion::host::FWDownload {
namespace {

constexpr std::array<EnumKeyword, 7> kCommInfoKeywords{{
    {0, "USB"},
    {1, "IPC"},
    {2, "ENIP"},
    {3, "COC"},
    {4, "ECAT"},
    {5, "AOR"},
    {6, "N/A"},
}};

constexpr std::array<EnumKeyword, 9> kFeedbackInfoKeywords{{
    {0, "I"},
    {1, "B"},
    {2, "T"},
    {3, "A"},
    {4, "E"},
    {5, "H"},
    {6, "S"},
    {7, "R"},
    {8, "N"},
}};

constexpr std::array<EnumKeyword, 3> kFileTypeInfoKeywords{{
    {0, "MAIN1"},
    {1, "MAIN2"},
    {2, "UPDATER_D"},
}};

}  // namespace

KeywordTable CommInfoKeywords()
{
    return kCommInfoKeywords;
}
KeywordTable FeedbackInfoKeywords()
{
    return kFeedbackInfoKeywords;
}
KeywordTable FileTypeInfoKeywords()
{
    return kFileTypeInfoKeywords;
}

E_IFF_FILE_TYPE ToFileType(E_IFF_FILE_TYPE_INFO info)
{
    switch (info) {
        case E_IFF_FILE_TYPE_INFO::MAIN1: return MAIN1;
        case E_IFF_FILE_TYPE_INFO::MAIN2: return MAIN2;
        case E_IFF_FILE_TYPE_INFO::UPDATER_D: break;
    }
    return UPDATER_D;
}

const C_IFF_FILE_TYPE::NameTable& C_IFF_FILE_TYPE::Names()
{
    static const NameTable names = {
        {UPDATER_D, "Bootloader"},
        {DAEMONBOOTLOADER, "Daemon Bootloader"},
        {MAIN2BOOTLOADER, "Core 2 Bootloader"},
        {MAIN1, "Main 1"},
        {MAIN2, "Main 2"},
    };
    return names;
}

const C_IFF_FILE_TYPE_INFO::NameTable& C_IFF_FILE_TYPE_INFO::Names()
{
    static const NameTable names = [] {
        NameTable table;
        for (const EnumKeyword& entry : kFileTypeInfoKeywords) {
            table.emplace(static_cast<unsigned short>(entry.value), std::string(entry.keyword));
        }
        return table;
    }();
    return names;
}

}  // namespace jov::motion::host::FWDownload
