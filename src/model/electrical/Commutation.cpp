/*
 * Copies and compares commutations part by part, and builds them from a type number. A concrete
 * class's Assign and Equals combine the helpers of the parts it inherits. The helpers use
 * dynamic_cast to find their part in the other object, so assigning between different classes
 * moves just what both have, while comparing needs both the part and a matching type number.
 * CopyCommutation ties this together: it creates an object for the source's type number, then
 * calls the virtual Assign on it. Assign leaves the receiver's type alone, so the type has to be
 * right before the values are copied.
 */
#include "model/electrical/Commutation.h"

namespace jov::motion::drive::model::electrical {

namespace Type = CommutationType;

void CommutationChannel::SetAngle(int index, double radians)
{
    if (index == 0 || index == 1) {
        edgeAngles[static_cast<std::size_t>(index)] = radians;
    }
}

double CommutationChannel::GetAngle(int index) const
{
    return index == 0 || index == 1 ? edgeAngles[static_cast<std::size_t>(index)] : 0.0;
}

Commutation::~Commutation() = default;

// Copies nothing: the base holds no value beyond the type, and the type stays with the receiver.
void Commutation::Assign(const Commutation& /*other*/)
{}

// Compares type numbers alone. AbsoluteACInductionMotorFrameCommutation has no override, so it is
// compared here, without its offset.
bool Commutation::Equals(const Commutation& other) const
{
    return type_ == other.type_;
}

// --- parts ---

void BrushedCommutation::AssignBrushed(const Commutation& other)
{
    const auto* brushed = dynamic_cast<const BrushedCommutation*>(&other);
    // Class and type number are both tested because SetType can give an object a number that
    // differs from its class. A brushed object renumbered to 2, for instance, passes the cast but
    // leaves brushedMethod_ as it was.
    if (brushed != nullptr &&
        (other.GetType() == Type::IncrementalBrushed || other.GetType() == Type::AbsoluteBrushed)) {
        brushedMethod_ = brushed->brushedMethod_;
    }
}

bool BrushedCommutation::EqualsBrushed(const Commutation& other) const
{
    const auto* brushed = dynamic_cast<const BrushedCommutation*>(&other);
    // The cast gives null for an object without a brushed part, and the chain stops there before
    // the pointer is read.
    return brushed != nullptr && GetType() == other.GetType() && brushedMethod_ == brushed->brushedMethod_;
}

void InternalCommutation::AssignInternal(const Commutation& other)
{
    const auto* internal = dynamic_cast<const InternalCommutation*>(&other);
    const std::int32_t type = other.GetType();
    // Types 5 to 8, the sinusoidal and stepper pairs, form one run, so a range test covers them.
    // Type 4 falls just below it and copies nothing.
    if (internal != nullptr && type >= Type::IncrementalSinusoidal && type <= Type::AbsoluteStepper) {
        loopFlag_ = internal->loopFlag_;
        loopConfig_ = internal->loopConfig_;
    }
}

bool InternalCommutation::EqualsInternal(const Commutation& other) const
{
    const auto* internal = dynamic_cast<const InternalCommutation*>(&other);
    return internal != nullptr && GetType() == other.GetType() && loopFlag_ == internal->loopFlag_ &&
           loopConfig_ == internal->loopConfig_;
}

void SinusoidalCommutation::AssignSinusoidal(const Commutation& other)
{
    // The loop settings go first, under their own wider test. From a stepper (type 7) they are
    // copied, then the cast below gives null and the registration and start-up values stay as they
    // are.
    AssignInternal(other);
    const auto* sinusoidal = dynamic_cast<const SinusoidalCommutation*>(&other);
    const std::int32_t type = other.GetType();
    if (sinusoidal != nullptr && (type == Type::IncrementalSinusoidal || type == Type::AbsoluteSinusoidal)) {
        registrationMethod_ = sinusoidal->registrationMethod_;
        startupMode_ = sinusoidal->startupMode_;
    }
}

bool SinusoidalCommutation::EqualsSinusoidal(const Commutation& other) const
{
    const auto* sinusoidal = dynamic_cast<const SinusoidalCommutation*>(&other);
    // EqualsInternal already compares the type numbers, so no separate test stands here.
    return sinusoidal != nullptr && EqualsInternal(other) && registrationMethod_ == sinusoidal->registrationMethod_ &&
           startupMode_ == sinusoidal->startupMode_;
}

CommutationChannel* IncrementalCommutation::GetChannel(int index)
{
    // The bounds are checked before the cast to size_t, which would turn a negative index into a
    // huge one.
    return index >= 0 && index < kChannelCount ? &channels_[static_cast<std::size_t>(index)] : nullptr;
}

const CommutationChannel* IncrementalCommutation::GetChannel(int index) const
{
    return index >= 0 && index < kChannelCount ? &channels_[static_cast<std::size_t>(index)] : nullptr;
}

void IncrementalCommutation::AssignIncremental(const Commutation& other)
{
    // No type number is tested, unlike in the brushed and internal parts, so any incremental class
    // can be the source. Assigning a trapezoidal commutation to an incremental brushed one copies
    // the index flag, the source and all three channels.
    if (const auto* incremental = dynamic_cast<const IncrementalCommutation*>(&other)) {
        indexUsed_ = incremental->indexUsed_;
        registrationSource_ = incremental->registrationSource_;
        channels_ = incremental->channels_;
    }
}

bool IncrementalCommutation::EqualsIncremental(const Commutation& other) const
{
    const auto* incremental = dynamic_cast<const IncrementalCommutation*>(&other);
    // Channels compare with exact doubles, so an edge angle that differs by a rounding error makes
    // the commutations unequal.
    return incremental != nullptr && channels_ == incremental->channels_ && GetType() == other.GetType() &&
           indexUsed_ == incremental->indexUsed_ && registrationSource_ == incremental->registrationSource_;
}

bool AbsoluteMotorFrameCommutation::OffsetEquals(const AbsoluteMotorFrameCommutation& other) const
{
    // The Equals overrides of the absolute classes leave the offset out, so a caller who needs it
    // compared asks for it here.
    return offset_ == other.offset_;
}

void AbsoluteMotorFrameCommutation::AssignOffset(const Commutation& other)
{
    if (const auto* absolute = dynamic_cast<const AbsoluteMotorFrameCommutation*>(&other)) {
        offset_ = absolute->offset_;
    }
}

// --- concrete classes ---

void IncrementalBrushedCommutation::Assign(const Commutation& other)
{
    AssignIncremental(other);
    AssignBrushed(other);
}

bool IncrementalBrushedCommutation::Equals(const Commutation& other) const
{
    return EqualsIncremental(other) && EqualsBrushed(other);
}

void AbsoluteBrushedMotorFrameCommtutation::Assign(const Commutation& other)
{
    AssignOffset(other);
    AssignBrushed(other);
}

bool AbsoluteBrushedMotorFrameCommtutation::Equals(const Commutation& other) const
{
    return EqualsBrushed(other);
}

void TrapezoidalCommutation::Assign(const Commutation& other)
{
    AssignIncremental(other);
}

bool TrapezoidalCommutation::Equals(const Commutation& other) const
{
    return EqualsIncremental(other);
}

void IncrementalInductionCommutation::Assign(const Commutation& other)
{
    AssignIncremental(other);
}

bool IncrementalInductionCommutation::Equals(const Commutation& other) const
{
    return EqualsIncremental(other);
}

void AbsoluteACInductionMotorFrameCommutation::Assign(const Commutation& other)
{
    AssignOffset(other);
}

void IncrementalSinusoidalCommutation::Assign(const Commutation& other)
{
    // AssignSinusoidal brings the loop settings along, so AssignInternal is not called here. The
    // cast below covers the three fields this class declares itself, which a source of another
    // class does not have.
    AssignIncremental(other);
    AssignSinusoidal(other);
    if (const auto* same = dynamic_cast<const IncrementalSinusoidalCommutation*>(&other)) {
        registrationActive_ = same->registrationActive_;
        hallRegistration_ = same->hallRegistration_;
        phaseSync_ = same->phaseSync_;
    }
}

bool IncrementalSinusoidalCommutation::Equals(const Commutation& other) const
{
    const auto* same = dynamic_cast<const IncrementalSinusoidalCommutation*>(&other);
    return same != nullptr && EqualsIncremental(other) && EqualsSinusoidal(other) &&
           registrationActive_ == same->registrationActive_ && hallRegistration_ == same->hallRegistration_ &&
           phaseSync_ == same->phaseSync_;
}

// Changes the method together with the flags that depend on it, whereas SetRegistrationMethodValue
// stores the number alone.
void IncrementalSinusoidalCommutation::SetRegistrationMethod(std::int32_t method)
{
    switch (method) {
        case 0:
            SetRegistrationMethodValue(0);
            registrationActive_ = false;
            hallRegistration_ = false;
            break;
        case 1:
            // Method 1 needs a channel to register with. When channels 1 and 2 are both disabled,
            // the call returns early and the old method and flags stay. The pointers need no null
            // test, as both indexes lie below kChannelCount (3).
            if (!GetChannel(1)->enabled && !GetChannel(2)->enabled) {
                return;
            }
            SetRegistrationMethodValue(1);
            registrationActive_ = true;
            // Halls win over the index: with both channels enabled this is true, with channel 2
            // alone it is false.
            hallRegistration_ = GetChannel(1)->enabled;
            break;
        case 2:
            SetRegistrationMethodValue(2);
            // Method 2 is the one case that also clears the index flag; methods 0 and 1 leave it
            // alone.
            SetOptionByte(false);
            registrationActive_ = false;
            hallRegistration_ = false;
            break;
        default: break;
    }
}

void IncrementalSinusoidalCommutation::SetRegistrationFlag(bool on)
{
    // Switching off goes through in any state. A refused switch-on leaves the flag at its old
    // value.
    if (!on || GetChannel(1)->enabled) {
        hallRegistration_ = on;
    }
}

// Writes registrationActive_, whereas SetRegistrationFlag writes hallRegistration_. The method is
// read at the time of the call, so a later SetRegistrationMethodValue does not update the result.
void IncrementalSinusoidalCommutation::UpdateRegistrationFlag(bool flag)
{
    registrationActive_ = flag && GetRegistrationMethod() == 1;
}

void AbsoluteSinusoidalMotorFrameCommutation::Assign(const Commutation& other)
{
    AssignOffset(other);
    AssignSinusoidal(other);
}

bool AbsoluteSinusoidalMotorFrameCommutation::Equals(const Commutation& other) const
{
    return EqualsSinusoidal(other);
}

void IncrementalStepperCommutation::Assign(const Commutation& other)
{
    AssignIncremental(other);
    AssignInternal(other);
}

bool IncrementalStepperCommutation::Equals(const Commutation& other) const
{
    return EqualsIncremental(other) && EqualsInternal(other);
}

void AbsoluteStepperMotorFrameCommutation::Assign(const Commutation& other)
{
    AssignOffset(other);
    AssignInternal(other);
}

bool AbsoluteStepperMotorFrameCommutation::Equals(const Commutation& other) const
{
    return EqualsInternal(other);
}

// Each case must name the class whose constructor passes the same number to Commutation, since
// CopyCommutation relies on that match.
std::unique_ptr<Commutation> CreateCommutation(std::int32_t type)
{
    switch (type) {
        case Type::IncrementalBrushed: return std::make_unique<IncrementalBrushedCommutation>();
        case Type::AbsoluteBrushed: return std::make_unique<AbsoluteBrushedMotorFrameCommtutation>();
        case Type::Trapezoidal: return std::make_unique<TrapezoidalCommutation>();
        case Type::IncrementalInduction: return std::make_unique<IncrementalInductionCommutation>();
        case Type::AbsoluteInduction: return std::make_unique<AbsoluteACInductionMotorFrameCommutation>();
        case Type::IncrementalSinusoidal: return std::make_unique<IncrementalSinusoidalCommutation>();
        case Type::AbsoluteSinusoidal: return std::make_unique<AbsoluteSinusoidalMotorFrameCommutation>();
        case Type::IncrementalStepper: return std::make_unique<IncrementalStepperCommutation>();
        case Type::AbsoluteStepper: return std::make_unique<AbsoluteStepperMotorFrameCommutation>();
        default: return nullptr;
    }
}

std::unique_ptr<Commutation> CopyCommutation(const Commutation* other)
{
    if (other == nullptr) {
        return nullptr;
    }
    // The class follows the type number, not the object's dynamic class. An incremental brushed
    // object renumbered to 2 is copied as a TrapezoidalCommutation, which takes the incremental
    // part and drops the brushed method. A number outside 0 to 8 gives null, which goes back to
    // the caller.
    std::unique_ptr<Commutation> copy = CreateCommutation(other->GetType());
    if (copy) {
        copy->Assign(*other);
    }
    return copy;
}

}  // namespace jov::motion::drive::model::electrical
