/*
 * Keeps a list of signals held by shared pointers and looks them up by kind and number with a
 * linear scan that returns the first match. Signals enter singly through AddSignal or in numbered
 * runs through SetSignalCount, and both mark the set as owner of its list. Assignment reads that
 * mark: an owner keeps its list, while another set takes the shared pointers, so the signals
 * themselves are not copied. Equality builds on this sharing and compares signals by address, not
 * by content.
 */
#include "model/digital/SignalSet.h"

#include <algorithm>

namespace jov::motion::drive::model {

using digital::ControlSignal;
using digital::DigitalSignal;
namespace SignalKind = digital::SignalKind;

namespace {

bool InRange(int index, int count)
{
    return index >= 0 && index < count;
}

std::unique_ptr<ControlSignal> CreateCountedSignal(int countIndex, std::int32_t number)
{
    switch (countIndex) {
        case SignalSet::AnalogInputs: return std::make_unique<digital::ControlSignal_AnalogInput>(number);
        case SignalSet::AnalogOutputs: return std::make_unique<digital::ControlSignal_AnalogOutput>(number);
        case SignalSet::DigitalInputs: return std::make_unique<digital::DigitalInput>(number);
        // Stands for DigitalOutputs, since SetSignalCount refuses an index outside 0-3 before it
        // calls this.
        default: return std::make_unique<digital::DigitalOutput>(number);
    }
}

}  // namespace

SignalSet& SignalSet::operator=(const SignalSet& other)
{
    if (this == &other) {
        return *this;
    }
    // The three hardware identifiers keep their values here, in step with operator==, which does
    // not compare them either.
    boardName_ = other.boardName_;
    boardVersion_ = other.boardVersion_;
    buildDate_ = other.buildDate_;
    buildTime_ = other.buildTime_;
    serialNumber_ = other.serialNumber_;
    productName_ = other.productName_;
    productSerialNumber_ = other.productSerialNumber_;
    counts_ = other.counts_;
    // The ownership mark is not copied, so a set that took a list once takes the current one again
    // at the next assignment.
    if (!ownsSignals_) {
        signals_ = other.signals_;
    }
    storageSizes_ = other.storageSizes_;
    return *this;
}

bool SignalSet::operator==(const SignalSet& other) const
{
    if (counts_ != other.counts_ || storageSizes_ != other.storageSizes_) {
        return false;
    }
    for (const auto& signal : signals_) {
        // A match in kind and number is not enough, the address must agree too. As the lookup
        // stops at the first match, a second signal with the same kind and number makes the sets
        // unequal.
        if (other.FindSignal(signal->GetKind(), signal->GetNumber()) != signal.get()) {
            return false;
        }
    }
    return boardName_ == other.boardName_ && boardVersion_ == other.boardVersion_ && buildDate_ == other.buildDate_ &&
           buildTime_ == other.buildTime_ && serialNumber_ == other.serialNumber_ &&
           productName_ == other.productName_ && productSerialNumber_ == other.productSerialNumber_;
}

std::int32_t SignalSet::GetSignalCount(int countIndex) const
{
    return InRange(countIndex, kCountCount) ? counts_[static_cast<std::size_t>(countIndex)] : 0;
}

void SignalSet::SetSignalCount(int countIndex, std::int32_t n)
{
    if (!InRange(countIndex, kCountCount) || n < 0) {
        return;
    }
    counts_[static_cast<std::size_t>(countIndex)] = n;
    // Set even when n is 0, so a count of zero also stops later assignments from replacing the
    // list.
    ownsSignals_ = true;
    for (std::int32_t number = 0; number < n; ++number) {
        signals_.push_back(CreateCountedSignal(countIndex, number));
    }
}

std::int32_t SignalSet::GetStorageAreaSize(int area) const
{
    return InRange(area, kStorageAreaCount) ? storageSizes_[static_cast<std::size_t>(area)] : 0;
}

void SignalSet::SetStorageAreaSize(int area, std::int32_t size)
{
    if (InRange(area, kStorageAreaCount)) {
        storageSizes_[static_cast<std::size_t>(area)] = size;
    }
}

bool SignalSet::IsMotionEngineStorageAvailable() const
{
    return storageSizes_[MotionEngineScripts] != 0 && storageSizes_[Files] != 0;
}

void SignalSet::AddSignal(std::unique_ptr<ControlSignal> signal)
{
    if (signal) {
        signals_.push_back(std::move(signal));
        ownsSignals_ = true;
    }
}

ControlSignal* SignalSet::FindSignal(std::int32_t kind, std::int32_t number) const
{
    // The temporary shared pointer ends here, so the raw pointer is good only while this list or
    // another holder keeps the signal.
    return FindSharedSignal(kind, number).get();
}

std::shared_ptr<ControlSignal> SignalSet::FindSharedSignal(std::int32_t kind, std::int32_t number) const
{
    const auto found = std::find_if(signals_.begin(), signals_.end(), [&](const auto& signal) {
        return signal->GetKind() == kind && signal->GetNumber() == number;
    });
    return found == signals_.end() ? nullptr : *found;
}

bool SignalSet::HasSignalOfKind(std::int32_t kind) const
{
    return std::any_of(signals_.begin(), signals_.end(), [&](const auto& signal) { return signal->GetKind() == kind; });
}

std::int32_t SignalSet::GetCaptureForInput(std::int32_t input) const
{
    constexpr std::int32_t kNoCapture = 3;
    if (input < 0 || input >= counts_[DigitalInputs]) {
        return kNoCapture;
    }
    for (std::int32_t capture = 0; capture < kNoCapture; ++capture) {
        const auto* signal = dynamic_cast<const DigitalSignal*>(FindSignal(SignalKind::CaptureInput, capture));
        // The cast gives null for an absent signal as well as for one of another class. The test
        // against 32 must precede the shift, which is undefined from the width of the mask
        // upwards. Input 5 tests bit 0x20; the lowest matching capture wins.
        if (signal != nullptr && input < 32 && (signal->GetInputMask() & (1u << input)) != 0) {
            return capture;
        }
    }
    return kNoCapture;
}

}  // namespace jov::motion::drive::model
