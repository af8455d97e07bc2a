#include "comm/StatusTexts.h"

#include "channel/StatusClass.h"

namespace jov::motion::host::comm {

namespace {

template <std::size_t N>
std::string TextOrUnsupported(const std::array<std::string_view, N>& texts, std::uint32_t code,
                              std::string_view unsupported, std::int32_t shownCode)
{
    if (code < N)
        return std::string(texts[code]);
    return std::string(unsupported) + std::to_string(shownCode);
}

}  // namespace

std::string SdoStatusName(std::int32_t statusClass)
{
    return TextOrUnsupported(SdoStatusNames, static_cast<std::uint32_t>(statusClass), "SDO status ", statusClass);
}

std::string DescribeStatusDetail(std::int32_t statusClass, std::int32_t detail)
{
    namespace status_class = fieldbus::status_class;
    if (statusClass == status_class::CommandError) {
        const auto dataLinkCode = static_cast<std::uint32_t>(detail) & 0xFu;
        if (dataLinkCode != 0)
            return "Data-link/Transportation layer Error: " +
                   TextOrUnsupported(DataLinkErrorTexts, dataLinkCode, "Unsupported error code ",
                                     static_cast<std::int32_t>(dataLinkCode));
        const auto commandCode = (static_cast<std::uint32_t>(detail) >> 4) & 0xFu;
        return TextOrUnsupported(CommandErrorTexts, commandCode, "Unsupported error code ",
                                 static_cast<std::int32_t>(commandCode));
    }
    if (statusClass == status_class::ApplicationError)
        return "Parameter Verification or Process Error: " +
               TextOrUnsupported(ApplicationErrorTexts, static_cast<std::uint32_t>(detail),
                                 "Unsupported Application error code ", detail);
    return {};
}

}  // namespace jov::motion::host::comm
