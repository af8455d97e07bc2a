#include "drivesim/Cia402StateMachine.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "drivesim/CatalogueDictionary.h"

namespace jov::motion::drivesim {

namespace {

constexpr int kControlObject = 76;
constexpr int kStatusObject = 192;

// The state bits of a statusword, as CiA 402 decodes them.
bool Is(std::uint16_t statusword, std::uint16_t mask, std::uint16_t pattern)
{
    return (statusword & mask) == pattern;
}

}  // namespace

Cia402StateMachine::Cia402StateMachine(IObjectStore& next, CatalogueDictionary& dictionary)
    : ObjectStoreDecorator(next), dictionary_(dictionary)
{
    if (dictionary_.Version().FindParameter(kControlObject, 0))
        controlwordAddress_ = dictionary_.Layout().AddressOfObject(kControlObject);
    hasStatusword_ = dictionary_.Version().FindParameter(kStatusObject, 0);
    if (hasStatusword_)
        SetStatusword(kSwitchOnDisabled);
}

void Cia402StateMachine::SetStatusword(std::uint16_t statusword)
{
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(kStatusObject, 0, statusword);
    });
}

std::uint16_t Cia402StateMachine::Statusword()
{
    std::uint16_t statusword = 0;
    if (hasStatusword_)
        dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
            return editor.getValue<std::uint16_t>(kStatusObject, 0, statusword);
        });
    return statusword;
}

void Cia402StateMachine::RaiseFault()
{
    std::lock_guard lock(lock_);
    if (hasStatusword_)
        SetStatusword(kFault);
}

std::uint16_t Cia402StateMachine::Next(std::uint16_t statusword, std::uint16_t controlword,
                                       std::uint16_t previousControlword)
{
    const bool faultReset = (controlword & 0x80) != 0 && (previousControlword & 0x80) == 0;
    const bool disableVoltage = (controlword & 0x82) == 0x00;
    const bool quickStop = (controlword & 0x86) == 0x02;
    const bool shutdown = (controlword & 0x87) == 0x06;
    const bool switchOn = (controlword & 0x8F) == 0x07;
    const bool enableOperation = (controlword & 0x8F) == 0x0F;

    if (Is(statusword, 0x4F, 0x08))  // fault
        return faultReset ? kSwitchOnDisabled : statusword;
    if (disableVoltage)
        return kSwitchOnDisabled;
    if (Is(statusword, 0x4F, 0x40))  // switch on disabled
        return shutdown ? kReadyToSwitchOn : statusword;
    if (Is(statusword, 0x6F, 0x21)) {  // ready to switch on
        if (quickStop)
            return kSwitchOnDisabled;
        if (switchOn)
            return kSwitchedOn;
        if (enableOperation)
            return kOperationEnabled;
        return statusword;
    }
    if (Is(statusword, 0x6F, 0x23)) {  // switched on
        if (quickStop)
            return kSwitchOnDisabled;
        if (shutdown)
            return kReadyToSwitchOn;
        return enableOperation ? kOperationEnabled : statusword;
    }
    if (Is(statusword, 0x6F, 0x27)) {  // operation enabled
        if (quickStop)
            return kQuickStopActive;
        if (shutdown)
            return kReadyToSwitchOn;
        return switchOn ? kSwitchedOn : statusword;
    }
    if (Is(statusword, 0x6F, 0x07))  // quick stop active
        return enableOperation ? kOperationEnabled : statusword;
    return statusword;
}

StoreResult Cia402StateMachine::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = ObjectStoreDecorator::Write(address, data);
    if (result.status != StoreStatus::Done || !hasStatusword_ || address != controlwordAddress_ || data.size() < 2)
        return result;
    const auto controlword = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    std::lock_guard lock(lock_);
    SetStatusword(Next(Statusword(), controlword, lastControlword_));
    lastControlword_ = controlword;
    return result;
}

}  // namespace jov::motion::drivesim
