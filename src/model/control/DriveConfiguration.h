#pragma once

#include "model/control/CommandConfiguration.h"
#include "model/control/ControlSource.h"

#include <array>
#include <cstdint>
#include <optional>

namespace jov::motion::drive::model {

// Optional drive functions, as flags of the drive configuration.
enum DriveOption : std::int32_t {
    // Options 0, 1, 2, 4, 5 and 6 mirror bits 0-5 of the drive's hardware-options word.
    HardwareOption0 = 0,
    HardwareOption1 = 1,
    HardwareOption2 = 2,
    DigitalInputOption = 3,  // set by the digital-input forms
    HardwareOption4 = 4,
    HardwareOption5 = 5,
    PWMInputOption = 6,  // also: a PWM input device is present
    ThermistorInputOption = 7,
    FirstAnalogOutputOption = 8,
    SecondAnalogOutputOption = 9,
    EmulatedEncoderOutputOption = 10,
    LAST = 11,
};

// How the drive's loops are wired: the drive-level sources (limits, feedbacks, commutation), the
// two command configurations, four gain-switch flags and the optional drive functions.
class DriveConfiguration {
public:
    static constexpr int kSourceCount = 12;
    static constexpr int kFlagCount = 4;

    DriveConfiguration();
    DriveConfiguration(const DriveConfiguration&) = delete;
    // Flags, both configurations, the drive-level sources and the options; the slot quantities stay.
    DriveConfiguration& operator=(const DriveConfiguration& other);
    bool operator==(const DriveConfiguration& other) const;

    // Configuration 0 or 1; any other index throws std::invalid_argument.
    CommandConfiguration& GetConfiguration(std::int32_t eConfig);
    const CommandConfiguration& GetConfiguration(std::int32_t eConfig) const;

    // Slot 0-11; another slot throws std::out_of_range.
    const control::ControlSource& GetControlSource(int slot) const;
    void SetControlSource(int slot, const control::ControlSource& source);
    bool SourceEquals(int slot, const control::ControlSource& source) const;
    // Present for slots 1-5 only.
    const control::SourceQuantity* GetSourceQuantity(int slot) const;
    // The first slot holding the source: in configuration eConfig when it is 0 or 1, else among
    // the drive-level sources; 12 when none does.
    int FindSource(const control::ControlSource& source, std::int32_t eConfig) const;

    // An option outside 0-10 changes nothing and leaves a debug line.
    void activateOption(std::int32_t option, std::uint8_t value);
    bool IsOptionActive(std::int32_t option) const;

    // Flag 0-3 (0 and 1: gain-switch state fields 1 and 0; 3: cleared by the CAN options).
    std::uint8_t GetFlag(int index) const { return flags_.at(static_cast<std::size_t>(index)); }
    void SetFlag(int index, std::uint8_t value) { flags_.at(static_cast<std::size_t>(index)) = value; }

private:
    std::array<std::uint8_t, kFlagCount> flags_{1, 1, 0, 1};
    std::array<CommandConfiguration, 2> configurations_;
    std::array<control::ControlSource, kSourceCount> sources_;
    std::array<std::optional<control::SourceQuantity>, kSourceCount> quantities_;
    std::array<std::uint8_t, DriveOption::LAST> options_{};
};

}  // namespace jov::motion::drive::model
