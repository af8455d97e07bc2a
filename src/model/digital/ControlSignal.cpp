/*
 * Models the board signals of a drive and decides whether they can coexist on the same pins and
 * resources. A digital signal owns a fixed number of elements; its constructor or SetElement fills
 * them in, and each filled element is marked used. The masks, the input lookup and the
 * compatibility checks all work from these records. Conflicts are settled pairwise by
 * SignalElement::IsCompatibleWith, on which both the check within one signal and the check between
 * two signals rest.
 */
#include "model/digital/ControlSignal.h"

#include <bit>

namespace jov::motion::drive::model::digital {

ControlSignal::~ControlSignal() = default;

bool ControlSignal::IsDigital() const
{
    switch (kind_) {
        case SignalKind::AnalogInput:
        case SignalKind::AnalogOutput:
        case SignalKind::CurrentSense:
        case SignalKind::ThermistorInput: return false;
        default: return true;
    }
}

// Pins are tested first, because a shared pin is a conflict whatever the resources say. Two
// elements that consume resource 5 still fit together if both require resource 2, or both share
// resource 3; a 0 on both sides does not count as a match.
bool SignalElement::IsCompatibleWith(const SignalElement& other) const
{
    if ((inputsConsumed & other.inputsConsumed) != 0 || (outputsConsumed & other.outputsConsumed) != 0) {
        return false;
    }
    if (resourceConsumed == 0 || other.resourceConsumed == 0 || resourceConsumed != other.resourceConsumed) {
        return true;
    }
    return (resourceRequired != 0 && resourceRequired == other.resourceRequired) ||
           (resourceShared != 0 && resourceShared == other.resourceShared);
}

// Both vectors get the same length here and are never resized, so one index is valid for both.
DigitalSignal::DigitalSignal(std::int32_t kind, std::int32_t number, std::uint32_t elementCount)
    : ControlSignal(kind, number), elements_(elementCount), used_(elementCount, 0)
{}

DigitalSignal::~DigitalSignal() = default;

bool DigitalSignal::IsElementUsed(std::uint32_t index) const
{
    return index < used_.size() && used_[index] != 0;
}

void DigitalSignal::SetElement(std::uint32_t index, std::uint32_t inputsConsumed, std::uint32_t outputsConsumed,
                               std::uint32_t resourceConsumed, std::uint32_t resourceRequired,
                               std::uint32_t resourceShared)
{
    if (index >= elements_.size()) {
        return;
    }
    elements_[index] = {inputsConsumed, outputsConsumed, resourceConsumed, resourceRequired, resourceShared};
    used_[index] = 1;
}

// Unused elements can stay in the comparison: they keep their zero defaults, which consume nothing
// and so never conflict.
bool DigitalSignal::IsElementValid(std::uint32_t index) const
{
    if (!IsElementUsed(index)) {
        return false;
    }
    for (std::uint32_t other = 0; other < elements_.size(); ++other) {
        if (other != index && !elements_[index].IsCompatibleWith(elements_[other])) {
            return false;
        }
    }
    return true;
}

std::uint32_t DigitalSignal::GetInputMask() const
{
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < elements_.size(); ++i) {
        // Reads the stored mark directly, so an override of the virtual IsElementUsed does not
        // change the mask.
        if (used_[i] != 0) {
            mask |= elements_[i].inputsConsumed;
        }
    }
    return mask;
}

std::uint32_t DigitalSignal::GetOutputMask() const
{
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < elements_.size(); ++i) {
        if (used_[i] != 0) {
            mask |= elements_[i].outputsConsumed;
        }
    }
    return mask;
}

std::int32_t DigitalSignal::FindElementForInput(std::int32_t input) const
{
    if (input < 0 || input >= 16) {
        return -1;
    }
    const std::uint32_t bit = 1u << input;
    for (std::uint32_t i = 0; i < elements_.size(); ++i) {
        if (used_[i] != 0 && (elements_[i].inputsConsumed & bit) != 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Counts distinct pins, not elements: masks 0x1 and 0x4 combine to 0x5 and give true, while two
// elements both on 0x4 give false.
bool DigitalSignal::HasTwoInputs() const
{
    return std::popcount(GetInputMask()) == 2;
}

bool DigitalSignal::IsCompatibleWith(const DigitalSignal& other) const
{
    for (std::uint32_t i = 0; i < elements_.size(); ++i) {
        if (used_[i] == 0) {
            continue;
        }
        for (std::uint32_t j = 0; j < other.elements_.size(); ++j) {
            if (other.used_[j] != 0 && !elements_[i].IsCompatibleWith(other.elements_[j])) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// 1 shifted left by a signal number; numbers outside a 32-bit mask occupy nothing.
std::uint32_t BitOf(std::int32_t number)
{
    // The range test comes before the shift because shifting a 32-bit value by 32 or more, or by a
    // negative count, is undefined.
    return number >= 0 && number < 32 ? 1u << number : 0u;
}

}  // namespace

DigitalInput::DigitalInput(std::int32_t number) : DigitalSignal(SignalKind::DigitalInput, number, 1)
{
    SetElement(0, BitOf(number), 0, 0, 0, 0);
}

DigitalOutput::DigitalOutput(std::int32_t number) : DigitalSignal(SignalKind::DigitalOutput, number, 1)
{
    SetElement(0, 0, BitOf(number), 0, 0, 0);
}

EncoderInput::EncoderInput(std::int32_t number) : DigitalSignal(SignalKind::EncoderInput, number, 3)
{
    // Storing zeros still has an effect: it marks elements 0 and 1 as used. Element 2 stays unused
    // until SetElement is called for it, and any other encoder number starts with no used element.
    if (number == 0 || number == 1) {
        SetElement(0, 0, 0, 0, 0, 0);
        SetElement(1, 0, 0, 0, 0, 0);
    }
}

}  // namespace jov::motion::drive::model::digital
