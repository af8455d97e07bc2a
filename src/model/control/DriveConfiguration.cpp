#include "model/control/DriveConfiguration.h"

#include "config/support/DebugLog.h"

#include <stdexcept>
#include <string>

namespace jov::motion::drive::model {

using control::ControlSource;
using control::SourceQuantity;

namespace {

std::size_t SlotIndex(int slot)
{
    if (slot < 0 || slot >= DriveConfiguration::kSourceCount) {
        throw std::out_of_range("slot out of range");
    }
    return static_cast<std::size_t>(slot);
}

}  // namespace

DriveConfiguration::DriveConfiguration() : configurations_{CommandConfiguration(0), CommandConfiguration(1)}
{
    quantities_[1] = SourceQuantity{1, control::SourceQuantityCode::Current};
    quantities_[2] = SourceQuantity{2, control::SourceQuantityCode::DriveSlot2};
    quantities_[3] = SourceQuantity{3, control::SourceQuantityCode::Position};
    quantities_[4] = SourceQuantity{4, control::SourceQuantityCode::Velocity};
    quantities_[5] = SourceQuantity{5, control::SourceQuantityCode::Current};
}

DriveConfiguration& DriveConfiguration::operator=(const DriveConfiguration& other)
{
    if (this == &other) {
        return *this;
    }
    flags_ = other.flags_;
    configurations_[0] = other.configurations_[0];
    configurations_[1] = other.configurations_[1];
    sources_ = other.sources_;
    options_ = other.options_;
    return *this;
}

bool DriveConfiguration::operator==(const DriveConfiguration& other) const
{
    return sources_ == other.sources_ && options_ == other.options_ && flags_ == other.flags_ &&
           configurations_[0] == other.configurations_[0] && configurations_[1] == other.configurations_[1];
}

CommandConfiguration& DriveConfiguration::GetConfiguration(std::int32_t eConfig)
{
    if (eConfig != 0 && eConfig != 1) {
        throw std::invalid_argument("Parameter eConfig is out of range");
    }
    return configurations_[static_cast<std::size_t>(eConfig)];
}

const CommandConfiguration& DriveConfiguration::GetConfiguration(std::int32_t eConfig) const
{
    return const_cast<DriveConfiguration*>(this)->GetConfiguration(eConfig);
}

const ControlSource& DriveConfiguration::GetControlSource(int slot) const
{
    return sources_[SlotIndex(slot)];
}

void DriveConfiguration::SetControlSource(int slot, const ControlSource& source)
{
    ControlSource& target = sources_[SlotIndex(slot)];
    target.SetKind(source.GetKind());
    target.SetNumber(source.GetNumber());
}

bool DriveConfiguration::SourceEquals(int slot, const ControlSource& source) const
{
    return GetControlSource(slot) == source;
}

const SourceQuantity* DriveConfiguration::GetSourceQuantity(int slot) const
{
    if (slot < 0 || slot >= kSourceCount || !quantities_[static_cast<std::size_t>(slot)]) {
        return nullptr;
    }
    return &*quantities_[static_cast<std::size_t>(slot)];
}

int DriveConfiguration::FindSource(const ControlSource& source, std::int32_t eConfig) const
{
    for (int slot = 0; slot < kSourceCount; ++slot) {
        const bool found = (eConfig == 0 || eConfig == 1) ? GetConfiguration(eConfig).SourceEquals(slot, source)
                                                          : SourceEquals(slot, source);
        if (found) {
            return slot;
        }
    }
    return kSourceCount;
}

void DriveConfiguration::activateOption(std::int32_t option, std::uint8_t value)
{
    if (option < 0 || option >= DriveOption::LAST) {
        config::debugLog("DriveConfiguration::activateOption failed on eOption >= DriveOption::LAST. eOption is " +
                         std::to_string(option) + ".\n");
        return;
    }
    options_[static_cast<std::size_t>(option)] = value;
}

bool DriveConfiguration::IsOptionActive(std::int32_t option) const
{
    return option >= 0 && option < DriveOption::LAST && options_[static_cast<std::size_t>(option)] != 0;
}

}  // namespace jov::motion::drive::model
