/*
 * Holds one trigger definition by value: copying clones the owned signal, so two handles share no
 * signal and changing one leaves the other as it was. Comparing goes by the signals' content
 * rather than by pointer, and printing turns the raw polarity and type numbers into their names.
 */
#include "daq/trigger/SignalHandle.h"

#include "daq/AcquisitionEnums.h"

namespace jov::motion::host::DataAcquisition {

SignalHandle::SignalHandle(SignalPtr signal, std::uint16_t polarity, std::uint8_t triggerType, std::int32_t delayCount,
                           std::int32_t debounceCount)
    : polarity(polarity), triggerType(triggerType), delayCount(delayCount), debounceCount(debounceCount),
      signal_(std::move(signal))
{}

SignalHandle::SignalHandle(const SignalHandle& other)
    : polarity(other.polarity), triggerType(other.triggerType), delayCount(other.delayCount),
      debounceCount(other.debounceCount), signal_(other.signal_ ? other.signal_->Clone() : nullptr)
{}

SignalHandle& SignalHandle::operator=(const SignalHandle& other)
{
    // The clone is made in a local copy first, so a Clone that throws leaves this handle
    // unchanged; the move then takes the finished parts over.
    if (this != &other) {
        SignalHandle copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool SignalHandle::operator==(const SignalHandle& other) const
{
    // With one signal present and the other absent this gives false, and IsEqual is called only
    // when both exist.
    const bool sameSignal = signal_ && other.signal_ ? signal_->IsEqual(*other.signal_) : !signal_ && !other.signal_;
    return polarity == other.polarity && sameSignal && debounceCount == other.debounceCount &&
           delayCount == other.delayCount && triggerType == other.triggerType;
}

std::ostream& operator<<(std::ostream& stream, const SignalHandle& handle)
{
    stream << "{Signal: ";
    // A handle without a signal prints nothing after "Signal: ".
    if (const ISignal* signal = handle.GetSignal())
        signal->Print(stream);
    stream << ", Polarity: " << C_TriggerPolarity(E_TriggerPolarity{handle.polarity}).ToString()
           << ", Trigger Type: " << C_TriggerType(E_TriggerType{handle.triggerType}).ToString()
           << ", Trigger Delay Count: " << handle.delayCount << ", Trigger Debounce Count: " << handle.debounceCount
           << "}";
    return stream;
}

}  // namespace jov::motion::host::DataAcquisition
