#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::drive::model::digital {

// The kinds of control signal. The numbers are used in the parameter-cache mappings and the
// device tables, so they never change.
namespace SignalKind {
inline constexpr std::int32_t AnalogInput = 0;
inline constexpr std::int32_t AnalogOutput = 1;
inline constexpr std::int32_t CaptureInput = 2;
inline constexpr std::int32_t CommutationInput = 3;
inline constexpr std::int32_t CommutationTiming = 4;
inline constexpr std::int32_t CurrentSense = 5;
inline constexpr std::int32_t DigitalInput = 6;
inline constexpr std::int32_t DigitalOutput = 7;
inline constexpr std::int32_t EncoderInput = 8;
inline constexpr std::int32_t EncoderOutput = 9;
inline constexpr std::int32_t IndexInput = 10;
inline constexpr std::int32_t PWMInput = 11;
inline constexpr std::int32_t PWMDirInput = 12;
inline constexpr std::int32_t StepAndDirInput = 13;
inline constexpr std::int32_t ThermistorInput = 14;
inline constexpr std::int32_t None = 15;
}  // namespace SignalKind

// One input or output of the drive's control board: a kind and a number within that kind,
// counting from 0. A plain ControlSignal (kind None) serves as a search key.
class ControlSignal {
public:
    ControlSignal() = default;
    ControlSignal(std::int32_t kind, std::int32_t number) : kind_(kind), number_(number) {}
    virtual ~ControlSignal();

    std::int32_t GetKind() const { return kind_; }
    std::int32_t GetNumber() const { return number_; }
    void SetKind(std::int32_t kind) { kind_ = kind; }
    void SetNumber(std::int32_t number) { number_ = number; }

    // Same kind and number.
    bool Equals(const ControlSignal& other) const { return kind_ == other.kind_ && number_ == other.number_; }
    // False for analog inputs and outputs, current sense and thermistor; true for every other
    // kind, None included.
    bool IsDigital() const;

private:
    std::int32_t kind_ = SignalKind::None;
    std::int32_t number_ = 0;
};

// One physical connection a digital signal needs, and the board resources it takes.
struct SignalElement {
    std::uint32_t inputsConsumed = 0;    // bit n: programmable digital input n
    std::uint32_t outputsConsumed = 0;   // bit n: programmable digital output n
    std::uint32_t resourceConsumed = 0;  // taken exclusively; 0 none
    std::uint32_t resourceRequired = 0;  // needed; 0 none
    std::uint32_t resourceShared = 0;    // shared with others; 0 none

    // False when the two share a digital input or output, or take the same resource without
    // requiring or sharing the same further resource.
    bool IsCompatibleWith(const SignalElement& other) const;
};

// A signal that occupies digital pins and board resources, as a fixed number of elements, each
// of which is used or not.
class DigitalSignal : public ControlSignal {
public:
    ~DigitalSignal() override;

    std::uint32_t GetElementCount() const { return static_cast<std::uint32_t>(elements_.size()); }
    // The element record; index must be below the element count.
    const SignalElement& GetElement(std::uint32_t index) const { return elements_.at(index); }

    virtual bool IsElementUsed(std::uint32_t index) const;
    // Stores the element and marks it used; an index beyond the elements is ignored.
    void SetElement(std::uint32_t index, std::uint32_t inputsConsumed, std::uint32_t outputsConsumed,
                    std::uint32_t resourceConsumed, std::uint32_t resourceRequired, std::uint32_t resourceShared);
    // The element is used and compatible with every other element of this signal, used or not.
    bool IsElementValid(std::uint32_t index) const;

    // OR of the masks of the used elements.
    std::uint32_t GetInputMask() const;
    std::uint32_t GetOutputMask() const;
    // The first used element that occupies the digital input; -1 when none or input >= 16.
    std::int32_t FindElementForInput(std::int32_t input) const;
    bool HasTwoInputs() const;
    // False when a used element of this signal conflicts with a used element of the other.
    bool IsCompatibleWith(const DigitalSignal& other) const;

protected:
    DigitalSignal(std::int32_t kind, std::int32_t number, std::uint32_t elementCount);

private:
    std::vector<SignalElement> elements_;
    std::vector<std::uint8_t> used_;
};

class ControlSignal_AnalogInput : public ControlSignal {
public:
    explicit ControlSignal_AnalogInput(std::int32_t number) : ControlSignal(SignalKind::AnalogInput, number) {}
};

class ControlSignal_AnalogOutput : public ControlSignal {
public:
    explicit ControlSignal_AnalogOutput(std::int32_t number) : ControlSignal(SignalKind::AnalogOutput, number) {}
};

class CurrentSense : public ControlSignal {
public:
    CurrentSense() : ControlSignal(SignalKind::CurrentSense, 0) {}
};

class ThermistorInput : public ControlSignal {
public:
    ThermistorInput() : ControlSignal(SignalKind::ThermistorInput, 0) {}
};

class CaptureInput : public DigitalSignal {
public:
    explicit CaptureInput(std::int32_t number) : DigitalSignal(SignalKind::CaptureInput, number, 2) {}
};

class CommutationInput : public DigitalSignal {
public:
    explicit CommutationInput(std::int32_t number) : DigitalSignal(SignalKind::CommutationInput, number, 3) {}
};

class CommutationTiming : public DigitalSignal {
public:
    CommutationTiming() : DigitalSignal(SignalKind::CommutationTiming, 0, 1) {}
};

// Element 0 occupies digital input `number`.
class DigitalInput : public DigitalSignal {
public:
    explicit DigitalInput(std::int32_t number);
};

// Element 0 occupies digital output `number`.
class DigitalOutput : public DigitalSignal {
public:
    explicit DigitalOutput(std::int32_t number);
};

// Encoders 0 and 1 use elements 0 and 1 (occupying nothing); element 2 is for the index pulse.
class EncoderInput : public DigitalSignal {
public:
    explicit EncoderInput(std::int32_t number);
};

class EncoderOutput : public DigitalSignal {
public:
    EncoderOutput() : DigitalSignal(SignalKind::EncoderOutput, 0, 1) {}
};

class IndexInput : public DigitalSignal {
public:
    explicit IndexInput(std::int32_t number) : DigitalSignal(SignalKind::IndexInput, number, 1) {}
};

class PWMInput : public DigitalSignal {
public:
    PWMInput() : DigitalSignal(SignalKind::PWMInput, 0, 1) {}
};

class PWMDirInput : public DigitalSignal {
public:
    PWMDirInput() : DigitalSignal(SignalKind::PWMDirInput, 0, 2) {}
};

class StepAndDirInput : public DigitalSignal {
public:
    StepAndDirInput() : DigitalSignal(SignalKind::StepAndDirInput, 0, 2) {}
};

}  // namespace jov::motion::drive::model::digital
