/*
 * Chooses the concrete signal behind a configuration-dependent one and forwards calls to it. The
 * CommandSourceSignal and BiQuadSignal constructors pick an inner signal from the scaling and hand
 * it to WrapperSignalBase. Calls for unit, value, limits and raw data then go to that inner
 * signal, or to the SignalBase part when there is none. The choice is made once, so a changed
 * configuration needs a new signal object.
 */
#include "daq/signals/WrapperSignals.h"

#include "daq/signals/Signals.h"

#include <typeinfo>

namespace jov::motion::host::DataAcquisition {
namespace {

// The inner signal carries the wrapper's own id: loopMode 2 with id 9 gives a PositionSignal of id
// 9. An unlisted mode gives null, which puts the wrapper on its SignalBase fallbacks.
SignalPtr CommandSourceInner(std::int32_t id, const SignalScaling& scaling)
{
    switch (scaling.loopMode) {
        case 0: return std::make_unique<CurrentSignal32S16>(id, scaling);
        case 1: return std::make_unique<VelocitySignal>(id, scaling);
        case 2: return std::make_unique<PositionSignal>(id, scaling);
        default: return nullptr;
    }
}

constexpr std::int32_t kFirstBiquadStage = 65;

// Turns an id into an index of biquadInputKinds: 65 reads entry 0 and 67 entry 2. An id below 65
// or past the last entry gives kind 0, for which BiQuadInner makes no inner signal.
std::int32_t StageKind(std::int32_t id, const SignalScaling& scaling)
{
    const std::int32_t stage = id - kFirstBiquadStage;
    return stage >= 0 && stage < static_cast<std::int32_t>(scaling.biquadInputKinds.size())
               ? scaling.biquadInputKinds[static_cast<std::size_t>(stage)]
               : 0;
}

// Kind 3 nests one wrapper in another: the CommandSourceSignal made here picks its own inner
// signal by loop mode, so calls pass through two levels.
SignalPtr BiQuadInner(std::int32_t id, std::int32_t kind, const SignalScaling& scaling)
{
    switch (kind) {
        case 1:
        case 5: return std::make_unique<VelocitySignal>(id, scaling);
        case 2:
        case 6: return std::make_unique<PositionSignal>(id, scaling);
        case 3: return std::make_unique<CommandSourceSignal>(id, scaling);
        case 4: return std::make_unique<CurrentSignal32S16>(id, scaling);
        default: return nullptr;
    }
}

}  // namespace

WrapperSignalBase::WrapperSignalBase(std::int32_t id, SignalPtr inner)
    : SignalBase(id, SignalUnit(E_UnitType::Unitless)), inner_(std::move(inner))
{}

// Cloning gives the copy its own inner signal, so a value or prefix set on one does not show in
// the other.
WrapperSignalBase::WrapperSignalBase(const WrapperSignalBase& other)
    : SignalBase(other), inner_(other.inner_ ? other.inner_->Clone() : nullptr)
{}

const SignalUnit& WrapperSignalBase::GetUnit() const
{
    return inner_ ? inner_->GetUnit() : SignalBase::GetUnit();
}

std::string WrapperSignalBase::GetUnitAbbreviation() const
{
    return inner_ ? inner_->GetUnitAbbreviation() : SignalBase::GetUnitAbbreviation();
}

std::string WrapperSignalBase::GetUnitName() const
{
    return inner_ ? inner_->GetUnitName() : SignalBase::GetUnitName();
}

// The prefix is stored in one place only, the same one GetUnit and the name getters read.
void WrapperSignalBase::SetUnitPrefix(E_UnitPrefix prefix)
{
    if (inner_)
        inner_->SetUnitPrefix(prefix);
    else
        SignalBase::SetUnitPrefix(prefix);
}

double WrapperSignalBase::GetValue() const
{
    return inner_ ? inner_->GetValue() : SignalBase::GetValue();
}

std::int64_t WrapperSignalBase::SetValue(double value)
{
    return inner_ ? inner_->SetValue(value) : SignalBase::SetValue(value);
}

double WrapperSignalBase::GetMax() const
{
    return inner_ ? inner_->GetMax() : SignalBase::GetMax();
}

double WrapperSignalBase::GetMin() const
{
    return inner_ ? inner_->GetMin() : SignalBase::GetMin();
}

std::vector<std::uint8_t> WrapperSignalBase::GetRawBytes() const
{
    return inner_ ? inner_->GetRawBytes() : SignalBase::GetRawBytes();
}

std::int64_t WrapperSignalBase::DecodeRaw(const std::uint8_t* data)
{
    return inner_ ? inner_->DecodeRaw(data) : SignalBase::DecodeRaw(data);
}

std::int64_t WrapperSignalBase::GetRaw() const
{
    return inner_ ? inner_->GetRaw() : SignalBase::GetRaw();
}

void WrapperSignalBase::SetRawValue(std::int64_t raw)
{
    if (inner_)
        inner_->SetRawValue(raw);
    else
        SignalBase::SetRawValue(raw);
}

bool WrapperSignalBase::IsEqual(const ISignal& other) const
{
    const auto* wrapper = dynamic_cast<const WrapperSignalBase*>(&other);
    if (!SignalBase::IsEqual(other) || wrapper == nullptr || typeid(*this) != typeid(*wrapper))
        return false;
    // Two wrappers without an inner signal are equal here; one with and one without are not.
    if (!inner_ || !wrapper->inner_)
        return !inner_ && !wrapper->inner_;
    return inner_->IsEqual(*wrapper->inner_);
}

CommandSourceSignal::CommandSourceSignal(std::int32_t id, const SignalScaling& scaling)
    : SignalOf(id, CommandSourceInner(id, scaling))
{}

// The kind is looked up twice because the base class is built before stageKind_ is set.
BiQuadSignal::BiQuadSignal(std::int32_t id, const SignalScaling& scaling)
    : SignalOf(id, BiQuadInner(id, StageKind(id, scaling), scaling)), stageKind_(StageKind(id, scaling))
{}

// The name needs the stored kind, since kinds 1 and 5, or 2 and 6, share an inner class but not a
// name.
std::string BiQuadSignal::GetName() const
{
    switch (stageKind_) {
        case 1: return "Velocity Feedback Pre-Filtered Reference";
        case 2: return "Position Feedback Pre-Filtered Reference";
        case 3: return "Command Source Pre-Filtered Reference";
        case 4: return "Current Input Pre-Filtered Reference";
        case 5: return "Velocity Input Pre-Filtered Reference";
        case 6: return "Position Input Pre-Filtered Reference";
        default: return {};
    }
}

}  // namespace jov::motion::host::DataAcquisition
