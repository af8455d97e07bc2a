#pragma once

#include <cstdint>

namespace jov::motion::drive::config {

// The fields of a motor-feedback object's commutation word. Only the commutation types have
// meanings fixed here; the values of the other enumerations are the drive's, and what each means
// is up to the procedures and forms that use them.
enum class CommutationType : int { Brushed = 0, Trapezoidal = 1, Sinusoidal = 2, Induction = 3, Stepper = 4 };
enum class Polarity : int {};                  ///< 0 or 1
enum class BrushedCommutationMethod : int {};  ///< 0 to 5
enum class TrapCommutationMethod : int {};     ///< 0 or 1
enum class StepperCommutationMethod : int {};  ///< 0 to 4
enum class StepperType : int {};               ///< 0 or 1
enum class CommutationLoopConfig : int {};     ///< 0 to 4
enum class CommutationStartupMode : int {};    ///< 0 to 2
enum class PhaseSyncConfig : int {};           ///< 0 to 4

/// The range and name of each enumeration of the commutation word.
template <class E>
struct CommutationEnum;
#define QOR_COMMUTATION_ENUM(E, maximum)                                                                               \
    template <>                                                                                                        \
    struct CommutationEnum<E> {                                                                                        \
        static constexpr std::uint32_t kMaximum = maximum;                                                             \
        static constexpr const char* kName = #E;                                                                       \
    }
QOR_COMMUTATION_ENUM(CommutationType, 4);
QOR_COMMUTATION_ENUM(Polarity, 1);
QOR_COMMUTATION_ENUM(BrushedCommutationMethod, 5);
QOR_COMMUTATION_ENUM(TrapCommutationMethod, 1);
QOR_COMMUTATION_ENUM(StepperCommutationMethod, 4);
QOR_COMMUTATION_ENUM(StepperType, 1);
QOR_COMMUTATION_ENUM(CommutationLoopConfig, 4);
QOR_COMMUTATION_ENUM(CommutationStartupMode, 2);
QOR_COMMUTATION_ENUM(PhaseSyncConfig, 4);
#undef QOR_COMMUTATION_ENUM

/// Refuses a value outside [0, maximum] with std::invalid_argument "Invalid Enum Value - <value>
/// - for <enumeration>."
void CheckEnumValue(std::uint32_t value, std::uint32_t maximum, const char* enumeration);
/// Refuses a value outside [0, maximum] for a bit field with std::invalid_argument
/// "Invalid Field Value - <value> - for <field>."
void CheckFieldValue(std::uint32_t value, std::uint32_t maximum, const char* field);

/// The word's bits [first, first + count), shifted down.
constexpr std::uint32_t WordBits(std::uint32_t word, int first, int count)
{
    return (word >> first) & ((1u << count) - 1u);
}

template <class E>
constexpr std::uint32_t EnumBits(E value)
{
    return static_cast<std::uint32_t>(value);
}

/// The value, when it lies in its enumeration's range.
template <class E>
E CheckedEnum(E value)
{
    CheckEnumValue(EnumBits(value), CommutationEnum<E>::kMaximum, CommutationEnum<E>::kName);
    return value;
}

/// The enumeration held in the word's bits [first, first + count), when it lies in its range.
template <class E>
E DecodeEnum(std::uint32_t word, int first, int count)
{
    return CheckedEnum(static_cast<E>(WordBits(word, first, count)));
}

/// The hall states a hall kind enables by default (bit n for state n): kind 0 gives 0xB7 (states 3
/// and 6 off), kind 1 gives 0x7E (states 0 and 7 off), any other kind 0.
unsigned GetDefaultHallMask(int hallKind) noexcept;

/// The decoded commutation word of a motor-feedback object (parameter 0 of objects 124, 125 and
/// 126): one class per commutation type and feedback family. A plain value, owned by its user.
///
/// Every constructor and setter checks its values against the field's range and throws
/// std::invalid_argument, so Encode always gives a word the factory accepts back.
class CommutationConfigBase {
public:
    virtual ~CommutationConfigBase() = default;

    /// The raw commutation word.
    virtual std::uint32_t Encode() const;
    /// True when the other is of the same class and every compared field is equal.
    virtual bool Equals(const CommutationConfigBase& other) const;

    CommutationType GetType() const noexcept { return type_; }
    int GetFeedbackObject() const noexcept { return feedbackObject_; }
    Polarity GetPolarity1() const noexcept { return polarity1_; }
    Polarity GetPolarity2() const noexcept { return polarity2_; }
    void SetPolarity1(Polarity polarity);
    void SetPolarity2(Polarity polarity);

protected:
    /// Decodes type (bits 0-2) and polarities (bits 6 and 7).
    CommutationConfigBase(std::uint32_t raw, int feedbackObject);
    /// Both polarities 1.
    CommutationConfigBase(CommutationType type, int feedbackObject);
    CommutationConfigBase(CommutationType type, int feedbackObject, Polarity polarity1, Polarity polarity2);
    CommutationConfigBase(const CommutationConfigBase&) = default;
    CommutationConfigBase& operator=(const CommutationConfigBase&) = default;

    /// The raw word, refused when it is of another commutation type than the class's.
    static std::uint32_t RequireType(std::uint32_t raw, CommutationType type);

private:
    CommutationType type_;
    int feedbackObject_;
    Polarity polarity1_;
    Polarity polarity2_;
};

/// The incremental-encoder family (objects 124 and 125): bit 23 and the rotor-feedback code in
/// bits 3-5, which holds the rotor option and whether the motor has an encoder.
class IncCommutationConfigBase : public CommutationConfigBase {
public:
    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    std::uint32_t GetBit23Flag() const noexcept { return bit23Flag_; }
    bool GetRotorOption() const noexcept { return rotorOption_; }
    bool HasEncoder() const noexcept { return hasEncoder_; }
    void SetBit23Flag(std::uint32_t flag);
    void SetRotorOption(bool rotorOption) noexcept { rotorOption_ = rotorOption; }

protected:
    IncCommutationConfigBase(std::uint32_t raw, int feedbackObject);
    /// Bit 23 clear, rotor option and encoder present.
    IncCommutationConfigBase(CommutationType type, int feedbackObject);
    IncCommutationConfigBase(CommutationType type, int feedbackObject, Polarity polarity1, Polarity polarity2,
                             std::uint32_t bit23Flag, bool rotorOption, bool hasEncoder);

    void StoreHasEncoder(bool hasEncoder) noexcept { hasEncoder_ = hasEncoder; }

private:
    std::uint32_t bit23Flag_ = 0;
    bool rotorOption_ = true;
    bool hasEncoder_ = true;
};

/// The serial-encoder family (object 126): the serial polarity in bit 8.
class SerialCommutationConfigBase : public CommutationConfigBase {
public:
    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    Polarity GetSerialPolarity() const noexcept { return serialPolarity_; }
    void SetSerialPolarity(Polarity polarity);

protected:
    SerialCommutationConfigBase(std::uint32_t raw, int feedbackObject);
    /// Serial polarity 0.
    SerialCommutationConfigBase(CommutationType type, int feedbackObject);
    SerialCommutationConfigBase(CommutationType type, int feedbackObject, Polarity polarity1, Polarity polarity2,
                                Polarity serialPolarity);

private:
    Polarity serialPolarity_{0};
};

}  // namespace jov::motion::drive::config
