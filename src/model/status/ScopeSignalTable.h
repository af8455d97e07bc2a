#pragma once

#include <array>
#include <cstdint>

namespace jov::motion::drive::model {

// One drive signal the scope and multimeter can watch: its last value, its definition as the
// signals transfer reads it, and how many open views watch it. Copies and comparisons leave the
// use count out: it belongs to the views of this model copy.
class SignalsSettings {
public:
    SignalsSettings() = default;
    explicit SignalsSettings(std::int32_t signalNumber) : signalNumber_(signalNumber) {}
    SignalsSettings(const SignalsSettings& other);
    SignalsSettings& operator=(const SignalsSettings& other);
    bool operator==(const SignalsSettings& other) const;

    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }
    std::int32_t GetSignalNumber() const { return signalNumber_; }
    void SetSignalNumber(std::int32_t number) { signalNumber_ = number; }
    // 1 for one-word signals, 2 for two-word signals.
    std::int32_t GetSizeCode() const { return sizeCode_; }
    void SetSizeCode(std::int32_t code) { sizeCode_ = code; }
    std::int32_t GetDefinitionWord() const { return definitionWord_; }
    void SetDefinitionWord(std::int32_t word) { definitionWord_ = word; }
    std::uint8_t GetAvailable() const { return available_; }
    void SetAvailable(std::uint8_t available) { available_ = available; }
    std::uint8_t GetAttribute() const { return attribute_; }
    void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
    std::int32_t GetUseCount() const { return useCount_; }

    // One view more (up) or fewer (down, never below 0); returns the new count.
    std::int32_t ChangeUseCount(bool up);
    bool IsInUse() const { return useCount_ != 0; }

private:
    double value_ = 0.0;
    std::int32_t signalNumber_ = 0;
    std::int32_t sizeCode_ = 0;
    std::int32_t definitionWord_ = 0;
    std::uint8_t available_ = 0;
    std::uint8_t attribute_ = 0;
    std::int32_t useCount_ = 0;
};

// The 164 drive signals, entry i carrying signal number i. Copy and equality go entry by entry.
class ScopeSignalTable {
public:
    static constexpr std::size_t kSignalCount = 164;

    ScopeSignalTable();

    SignalsSettings& operator[](std::size_t signal) { return entries_[signal]; }
    const SignalsSettings& operator[](std::size_t signal) const { return entries_[signal]; }
    // Throws std::out_of_range beyond the table.
    SignalsSettings& At(std::size_t signal) { return entries_.at(signal); }
    const SignalsSettings& At(std::size_t signal) const { return entries_.at(signal); }
    std::size_t Size() const { return entries_.size(); }

    bool operator==(const ScopeSignalTable& other) const = default;

private:
    std::array<SignalsSettings, kSignalCount> entries_;
};

}  // namespace jov::motion::drive::model
