#pragma once

#include "daq/signals/ISignal.h"

#include <cstdint>
#include <ostream>

namespace jov::motion::host::DataAcquisition {

// One trigger definition: the signal (its raw value is the threshold), the
// polarity, the trigger type and the delay and debounce counts. Copies own a
// clone of the signal.
class SignalHandle {
public:
    // The counts the drive's trigger bytes can carry.
    static constexpr std::int32_t kMaxCount = 255;

    SignalHandle() = default;
    SignalHandle(SignalPtr signal, std::uint16_t polarity, std::uint8_t triggerType, std::int32_t delayCount,
                 std::int32_t debounceCount);
    SignalHandle(const SignalHandle& other);
    SignalHandle& operator=(const SignalHandle& other);
    SignalHandle(SignalHandle&&) noexcept = default;
    SignalHandle& operator=(SignalHandle&&) noexcept = default;
    ~SignalHandle() = default;

    const ISignal* GetSignal() const { return signal_.get(); }
    ISignal* GetSignal() { return signal_.get(); }
    // Takes the new signal and drops the old one.
    void SetSignal(SignalPtr signal) { signal_ = std::move(signal); }

    std::uint16_t polarity = 0;
    std::uint8_t triggerType = 0;
    std::int32_t delayCount = 0;
    std::int32_t debounceCount = 0;

    // Equal fields, and signals both absent or equal by ISignal::IsEqual.
    bool operator==(const SignalHandle& other) const;

private:
    SignalPtr signal_;
};

std::ostream& operator<<(std::ostream& stream, const SignalHandle& handle);

}  // namespace jov::motion::host::DataAcquisition
