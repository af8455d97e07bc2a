#pragma once

#include "model/digital/ControlSignal.h"
#include "model/electrical/Sensor.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace jov::motion::drive::model {

// Device types, as CreateDevice takes them.
namespace DeviceType {
inline constexpr std::int32_t AnalogFeedback = 1;
inline constexpr std::int32_t AnalogGenerator = 2;
inline constexpr std::int32_t AnalogOutput = 3;
inline constexpr std::int32_t AnalogSensor = 4;
inline constexpr std::int32_t CommutationSensor = 5;
inline constexpr std::int32_t CurrentSensor = 6;
inline constexpr std::int32_t Generic = 8;
inline constexpr std::int32_t HighSpeedCapture = 9;
inline constexpr std::int32_t Feedback = 11;
inline constexpr std::int32_t EncoderGeneric = 12;  // a generic device on an encoder input
inline constexpr std::int32_t DigitalInput = 13;
inline constexpr std::int32_t DigitalOutput = 14;
inline constexpr std::int32_t PWMSensor = 15;
inline constexpr std::int32_t StepAndDirection = 16;  // a generic device on the step-and-direction input
inline constexpr std::int32_t Thermistor = 17;
}  // namespace DeviceType

// A signal a device is bound to. Signals belong to the signal set and are shared, so a device
// (and any copy of it) keeps its signals alive and never points at a freed one.
using SignalRef = std::shared_ptr<const digital::ControlSignal>;

// Something that works through the drive's control signals: a sensor on an analog input, an
// encoder, a programmable digital input, the thermistor, ... A device knows its primary signal,
// the signals it may use (candidates) and those it uses, so that functions that need the same pins
// or resources can be found. Its key signal (the primary signal, else the first candidate) is how
// device sets find and replace it.
class Device {
public:
    virtual ~Device();

    virtual std::unique_ptr<Device> Clone() const = 0;
    // Copies the other's settings. Throws std::invalid_argument "pRhs is nullptr." for null,
    // "Casted pointer is nullptr." for another class and "Invalid assignment of two different
    // types." for another type; this device is then unchanged.
    virtual void Assign(const Device* other) = 0;
    // False for null or another class.
    virtual bool Equals(const Device* other) const = 0;
    virtual int GetSensorCount() const { return 0; }
    // Null for an index without a sensor.
    virtual electrical::Sensor* GetSensor(int /*index*/) { return nullptr; }
    virtual std::int32_t GetSubtype() const { return subtype_; }
    // Brings the used signals up to date with the device's settings.
    virtual void RefreshSignals() {}

    std::int32_t GetType() const { return type_; }
    const digital::ControlSignal* GetPrimarySignal() const { return primary_.get(); }
    void SetPrimarySignal(SignalRef signal) { primary_ = std::move(signal); }
    // The primary signal, else the first candidate, else null.
    const digital::ControlSignal* GetKeySignal() const;
    const std::vector<SignalRef>& GetCandidateSignals() const { return candidates_; }
    const std::vector<SignalRef>& GetUsedSignals() const { return used_; }

    // Appends the signal unless that very signal is a candidate already.
    void AddCandidateSignal(SignalRef signal);
    // Marks the candidate of that kind and number as used or not; nothing for a non-candidate.
    void AssignSignal(std::int32_t kind, std::int32_t number, bool used);
    const digital::ControlSignal* FindCandidate(std::int32_t kind, std::int32_t number) const;
    bool IsCandidateUsed(std::int32_t kind, std::int32_t number) const;
    // Refreshes the signals and lists the used ones, the primary signal in front.
    void CollectUsedSignals(std::vector<const digital::ControlSignal*>& signals);
    // The first of the device's signals that cannot be used together with the given one.
    const digital::ControlSignal* FindConflictingSignal(const digital::ControlSignal& signal);

protected:
    Device(std::int32_t type, std::int32_t subtype) : type_(type), subtype_(subtype) {}
    Device(const Device&) = default;
    Device& operator=(const Device&) = delete;

    // The signals of the other device; throws when type or subtype differ.
    void AssignBase(const Device& other);
    // Candidates, type, subtype, primary signal and sensor count.
    bool EqualsBase(const Device& other) const;

    // The other device as this class for Assign: null when it is this device itself; throws for
    // null or another class.
    template <class T>
    static const T* CastForAssign(const T& self, const Device* other)
    {
        if (other == nullptr) {
            throw std::invalid_argument("pRhs is nullptr.");
        }
        if (other == &self) {
            return nullptr;
        }
        if (typeid(*other) != typeid(self)) {
            throw std::invalid_argument("Casted pointer is nullptr.");
        }
        return static_cast<const T*>(other);
    }

    // The other device as this class for Equals: null for null or another class.
    template <class T>
    static const T* CastForEquals(const T& self, const Device* other)
    {
        if (other == nullptr || typeid(*other) != typeid(self)) {
            return nullptr;
        }
        return static_cast<const T*>(other);
    }

private:
    std::int32_t type_;
    std::int32_t subtype_;
    SignalRef primary_;
    std::vector<SignalRef> candidates_;
    std::vector<SignalRef> used_;
};

// Both null, or the same kind and number.
bool SameSignal(const digital::ControlSignal* a, const digital::ControlSignal* b);

}  // namespace jov::motion::drive::model
