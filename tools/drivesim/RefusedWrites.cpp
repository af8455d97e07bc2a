/*
 * Refuses writes to chosen objects before they reach the next store. Parse turns an option's text
 * into a target; Write compares the address with the targets and passes on what none matches.
 */
#include "drivesim/RefusedWrites.h"

#include "drivesim/DriveError.h"

#include <algorithm>
#include <stdexcept>

namespace jov::motion::drivesim {

namespace {

unsigned long Number(const std::string& text, unsigned long most, const std::string& whole)
{
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoul stops quietly at a bad character and accepts a sign, wrapping negatives, so both are
    // checked here. A failed conversion leaves used at 0, which no non-empty text matches.
    if (text.empty() || used != text.size() || value > most || text.front() == '-' || text.front() == '+')
        throw std::invalid_argument("--refuse-write " + whole + ": \"" + text + "\" is no index or sub-index");
    return value;
}

}  // namespace

RefusedWrites::Target RefusedWrites::Parse(const std::string& text)
{
    const std::size_t colon = text.find(':');
    Target target;
    // Without a colon, npos makes substr take the whole text. "0x2035:" is rejected, since its
    // sub-index text is empty.
    target.index = static_cast<std::uint16_t>(Number(text.substr(0, colon), 0xFFFF, text));
    if (colon != std::string::npos)
        target.subIndex = static_cast<std::uint8_t>(Number(text.substr(colon + 1), 0xFF, text));
    return target;
}

StoreResult RefusedWrites::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    const bool refused = std::any_of(targets_.begin(), targets_.end(), [address](const Target& target) {
        return target.index == address.index && (!target.subIndex || *target.subIndex == address.subIndex);
    });
    if (refused)
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};
    return Next().Write(address, data);
}

}  // namespace jov::motion::drivesim
