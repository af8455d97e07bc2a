/*
 * Models how a motor is commutated as a class hierarchy with a virtual base. Part classes hold the
 * state for one aspect, such as brushed operation, loop settings, incremental channels or an
 * absolute offset, and concrete classes join these parts around a single Commutation that stores
 * the type number. CreateCommutation picks the class for a number, code holding a Commutation
 * pointer reaches a part with dynamic_cast, and CopyCommutation or the virtual Assign carries
 * values across. The inline setters store what they are given, whereas SetRegistrationMethod and
 * SetRegistrationFlag look at the channels first.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace jov::motion::drive::model::electrical {

// Commutation type numbers.
namespace CommutationType {
inline constexpr std::int32_t IncrementalBrushed = 0;
inline constexpr std::int32_t AbsoluteBrushed = 1;
inline constexpr std::int32_t Trapezoidal = 2;
inline constexpr std::int32_t IncrementalInduction = 3;
inline constexpr std::int32_t AbsoluteInduction = 4;
// Numbers 5 to 8 must stay together, because AssignInternal tests them as a range; a type added
// inside the run would pass that test too.
inline constexpr std::int32_t IncrementalSinusoidal = 5;
inline constexpr std::int32_t AbsoluteSinusoidal = 6;
inline constexpr std::int32_t IncrementalStepper = 7;
inline constexpr std::int32_t AbsoluteStepper = 8;
}  // namespace CommutationType

// The registration settings of one channel of an incremental commutation (1 halls, 2 index).
struct CommutationChannel {
    // Gates registration: SetRegistrationMethod(1) does nothing unless channel 1 or channel 2 has
    // this set.
    bool enabled = false;
    double maxError = 20.0;
    double maxAdjust = 1.0;
    std::array<double, 2> edgeAngles{};  // radians: first and second edge

    // Exact and member by member; the comparison of channels_ in EqualsIncremental relies on it.
    bool operator==(const CommutationChannel& other) const = default;

    void SetEnabled(bool on) { enabled = on; }
    // Parameter 0 is maxError and parameter 1 is maxAdjust; neither value is range-checked.
    void SetParameter0(double value) { maxError = value; }
    void SetParameter1(double value) { maxAdjust = value; }
    // Index 0 first edge, 1 second edge; other indexes are ignored (read as 0.0).
    void SetAngle(int index, double radians);
    double GetAngle(int index) const;
};

// How the motor's electrical angle is obtained. The most-derived class fixes the type; Assign
// copies the parts two commutations share, Equals answers for the receiver's class.
class Commutation {
public:
    // Virtual because the objects are destroyed through std::unique_ptr<Commutation>.
    virtual ~Commutation();
    virtual void Assign(const Commutation& other);
    virtual bool Equals(const Commutation& other) const;

    std::int32_t GetType() const { return type_; }
    // Only the commutation procedures change the type.
    void SetType(std::int32_t type) { type_ = type; }

protected:
    // Protected, so client code cannot make a bare Commutation; a concrete class supplies the
    // number.
    explicit Commutation(std::int32_t type) : type_(type) {}
    // Copying through a base reference would slice off the parts, so client code has to go through
    // CopyCommutation.
    Commutation(const Commutation&) = default;

private:
    std::int32_t type_;
};

// The virtual base gives a class that joins two parts one type_ instead of two. It also rules out
// static_cast from Commutation down to a part, which is why the helpers use dynamic_cast.
class BrushedCommutation : public virtual Commutation {
public:
    std::int32_t GetBrushedMethod() const { return brushedMethod_; }
    void SetBrushedMethod(std::int32_t method) { brushedMethod_ = method; }

protected:
    // The -1 does not reach an object: a virtual base is built by the most-derived class, whose
    // constructor passes the real number. A concrete class without that initializer would not
    // compile, as Commutation has no default constructor.
    BrushedCommutation() : Commutation(-1) {}
    void AssignBrushed(const Commutation& other);
    bool EqualsBrushed(const Commutation& other) const;

private:
    std::int32_t brushedMethod_ = 0;
};

// Loop settings shared by the sinusoidal and stepper types (5 to 8).
class InternalCommutation : public virtual Commutation {
public:
    bool GetLoopFlag() const { return loopFlag_; }
    void SetLoopFlag(bool on) { loopFlag_ = on; }
    std::int32_t GetLoopConfig() const { return loopConfig_; }
    void SetLoopConfig(std::int32_t config) { loopConfig_ = config; }

protected:
    InternalCommutation() : Commutation(-1) {}
    void AssignInternal(const Commutation& other);
    bool EqualsInternal(const Commutation& other) const;

private:
    bool loopFlag_ = true;
    std::int32_t loopConfig_ = 0;
};

class SinusoidalCommutation : public InternalCommutation {
public:
    std::int32_t GetRegistrationMethod() const { return registrationMethod_; }
    // Stores the number alone. In an incremental sinusoidal commutation the caller then has to
    // bring the active and hall flags into line itself.
    void SetRegistrationMethodValue(std::int32_t method) { registrationMethod_ = method; }
    std::int32_t GetStartupMode() const { return startupMode_; }
    void SetStartupMode(std::int32_t mode) { startupMode_ = mode; }

protected:
    SinusoidalCommutation() : Commutation(-1) {}
    void AssignSinusoidal(const Commutation& other);
    bool EqualsSinusoidal(const Commutation& other) const;

private:
    std::int32_t registrationMethod_ = 0;
    std::int32_t startupMode_ = 0;
};

class IncrementalCommutation : public virtual Commutation {
public:
    // The registration logic of the incremental sinusoidal class reads channels 1 and 2; channel 0
    // is stored, copied and compared with them.
    static constexpr int kChannelCount = 3;

    bool GetIndexUsed() const { return indexUsed_; }
    void SetOptionByte(bool indexUsed) { indexUsed_ = indexUsed; }
    // 0 none, 1 halls, 2 index.
    std::int32_t GetRegistrationSource() const { return registrationSource_; }
    // Stores the number as given, with no check against the three values listed above.
    void SetOptionWord(std::int32_t source) { registrationSource_ = source; }
    // Channel 0-2; null for any other index.
    CommutationChannel* GetChannel(int index);
    const CommutationChannel* GetChannel(int index) const;

protected:
    IncrementalCommutation() : Commutation(-1) {}
    void AssignIncremental(const Commutation& other);
    bool EqualsIncremental(const Commutation& other) const;

private:
    bool indexUsed_ = false;
    std::int32_t registrationSource_ = 0;
    // The channels start disabled, so method 1 is refused until channel 1 or 2 has been enabled.
    std::array<CommutationChannel, kChannelCount> channels_;
};

// Holds one offset in place of channels. Assigning between an absolute and an incremental class
// therefore skips both of these, yet still copies a brushed or loop part the two share.
class AbsoluteMotorFrameCommutation : public virtual Commutation {
public:
    // The null-torque angles are exactly equal.
    virtual bool OffsetEquals(const AbsoluteMotorFrameCommutation& other) const;
    double GetOffset() const { return offset_; }
    void SetOffset(double radians) { offset_ = radians; }

protected:
    AbsoluteMotorFrameCommutation() : Commutation(-1) {}
    void AssignOffset(const Commutation& other);

private:
    double offset_ = 0.0;
};

class IncrementalBrushedCommutation : public IncrementalCommutation, public BrushedCommutation {
public:
    IncrementalBrushedCommutation() : Commutation(CommutationType::IncrementalBrushed) {}
    void Assign(const Commutation& other) override;
    bool Equals(const Commutation& other) const override;
};

class AbsoluteBrushedMotorFrameCommtutation : public AbsoluteMotorFrameCommutation, public BrushedCommutation {
public:
    AbsoluteBrushedMotorFrameCommtutation() : Commutation(CommutationType::AbsoluteBrushed) {}
    void Assign(const Commutation& other) override;
    bool Equals(const Commutation& other) const override;
};

// Adds no state of its own, so Assign and Equals go straight to the incremental part.
class TrapezoidalCommutation : public IncrementalCommutation {
public:
    TrapezoidalCommutation() : Commutation(CommutationType::Trapezoidal) {}
    void Assign(const Commutation& other) override;
    bool Equals(const Commutation& other) const override;
};

class IncrementalInductionCommutation : public IncrementalCommutation {
public:
    IncrementalInductionCommutation() : Commutation(CommutationType::IncrementalInduction) {}
    void Assign(const Commutation& other) override;
    bool Equals(const Commutation& other) const override;
};

class AbsoluteACInductionMotorFrameCommutation : public AbsoluteMotorFrameCommutation {
public:
    AbsoluteACInductionMotorFrameCommutation() : Commutation(CommutationType::AbsoluteInduction) {}
    void Assign(const Commutation& other) override;
};

class IncrementalSinusoidalCommutation : public IncrementalCommutation, public SinusoidalCommutation {
public:
    IncrementalSinusoidalCommutation() : Commutation(CommutationType::IncrementalSinusoidal) {}
    void Assign(const Commutation& other) override;
    bool Equals(const Commutation& other) const override;

    // 0 none (registration off), 1 halls or index (needs an enabled channel), 2 start-up
    // registration; other values change nothing.
    void SetRegistrationMethod(std::int32_t method);
    // The accessor names differ from the fields: the registration state is phaseSync_, and the
    // registration flag is hallRegistration_.
    std::int32_t GetRegistrationState() const { return phaseSync_; }
    void SetRegistrationState(std::int32_t phaseSync) { phaseSync_ = phaseSync; }
    bool GetRegistrationFlag() const { return hallRegistration_; }
    // Hall registration can be switched on only while channel 1 is enabled.
    void SetRegistrationFlag(bool on);
    bool GetRegistrationActive() const { return registrationActive_; }
    // Stored without a test; UpdateRegistrationFlag is the variant that also requires method 1.
    void SetRegistrationActive(bool on) { registrationActive_ = on; }
    // Registration active while the flag is set and the method is 1.
    void UpdateRegistrationFlag(bool flag);
    // Writes the same field as SetRegistrationFlag but skips the channel 1 test, so the caller has
    // to check the channel.
    void SetHallRegistration(bool on) { hallRegistration_ = on; }

private:
    bool registrationActive_ = false;
    bool hallRegistration_ = false;
    std::int32_t phaseSync_ = 0;
};

class AbsoluteSinusoidalMotorFrameCommutation : public AbsoluteMotorFrameCommutation, public SinusoidalCommutation {
public:
    AbsoluteSinusoidalMotorFrameCommutation() : Commutation(CommutationType::AbsoluteSinusoidal) {}
    void Assign(const Commutation& other) override;
    bool Equals(const Commutation& other) const override;
};

// Takes InternalCommutation directly, so it has loop settings and channels but no registration
// method or start-up mode.
class IncrementalStepperCommutation : public IncrementalCommutation, public InternalCommutation {
public:
    IncrementalStepperCommutation() : Commutation(CommutationType::IncrementalStepper) {}
    void Assign(const Commutation& other) override;
    bool Equals(const Commutation& other) const override;
};

class AbsoluteStepperMotorFrameCommutation : public AbsoluteMotorFrameCommutation, public InternalCommutation {
public:
    AbsoluteStepperMotorFrameCommutation() : Commutation(CommutationType::AbsoluteStepper) {}
    void Assign(const Commutation& other) override;
    bool Equals(const Commutation& other) const override;
};

// A commutation of type 0-8 with its defaults; null for any other type.
std::unique_ptr<Commutation> CreateCommutation(std::int32_t type);
// A new commutation of the other's type holding its values; null for null.
std::unique_ptr<Commutation> CopyCommutation(const Commutation* other);

}  // namespace jov::motion::drive::model::electrical
