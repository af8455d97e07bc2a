#include "drivesim/ParameterValueCheck.h"

#include "config/values/ArrayParameter.h"
#include "config/values/CachedParameter.h"
#include "config/values/CachedParameter_Native.h"
#include "config/values/ParamValidator.h"
#include "drivesim/DriveError.h"

#include <array>
#include <optional>
#include <vector>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

using ShortArray = std::array<unsigned short, 8>;

// Whether the words hold a value the parameter would store, when its values
// are of type T; nothing when they are not.
template <class T>
std::optional<bool> Accepts(const cfg::ConfigParameter& parameter, std::span<const std::uint16_t> words)
{
    const auto* typed = dynamic_cast<const cfg::CachedParameter<T>*>(&parameter);
    if (typed == nullptr)
        return std::nullopt;
    T value{};
    std::vector<std::uint16_t> scratch(words.begin(), words.end());
    return typed->loadValue(words, value) && typed->storeValue(value, scratch);
}

// Every value type whose parameters may refuse a value.
template <class... T>
bool AcceptsAnyOf(const cfg::ConfigParameter& parameter, std::span<const std::uint16_t> words)
{
    std::optional<bool> accepted;
    // Stops at the first type the parameter has.
    (void)((accepted = Accepts<T>(parameter, words)).has_value() || ...);
    return accepted.value_or(true);
}

bool ChecksAgainstAList(const cfg::ConfigParameter& parameter)
{
    using Enumeration = cfg::ParamValidator_Enum<unsigned short>;
    if (const auto* native = dynamic_cast<const cfg::CachedParameter_Native<unsigned short>*>(&parameter))
        return dynamic_cast<const Enumeration*>(native->GetValidator()) != nullptr;
    if (const auto* array = dynamic_cast<const cfg::ArrayParameter<unsigned short, 8>*>(&parameter))
        return dynamic_cast<const Enumeration*>(array->GetElement().GetValidator()) != nullptr;
    return false;
}

}  // namespace

std::uint8_t CheckParameterWords(const cfg::ConfigParameter& parameter, std::span<const std::uint16_t> words)
{
    if (AcceptsAnyOf<std::uint16_t, std::int16_t, std::uint32_t, std::int32_t, std::uint64_t, long long, float, double,
                     ShortArray>(parameter, words))
        return 0;
    return ChecksAgainstAList(parameter) ? application_error::InvalidParameter : application_error::ParameterOutOfRange;
}

}  // namespace jov::motion::drivesim
