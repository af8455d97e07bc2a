#pragma once

#include "daq/signals/Signals.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>

// Single bits of the drive's 16-bit status words. The scope records the word
// and the host cuts the bit out of it; as a trigger the drive is sent the
// bit's value and mask for the word.

namespace jov::motion::host::DataAcquisition {

class BitfieldSignal : public SignalOf<BitfieldSignal, UnitlessSignalUInt16> {
public:
    // bitNumber is the bit's position + 1; -1 for an id in no family.
    BitfieldSignal(std::int32_t id, std::int32_t bitNumber);

    double GetValue() const override { return bitValue_; }
    bool IsInRange(double value) const override;
    // 0 or 1; anything else throws std::out_of_range. Rebuilds the trigger
    // bytes and leaves the raw value as it is. Returns the bit.
    std::int64_t SetValue(double value) override;
    std::int64_t GetTriggerThreshold() const override;
    // The raw value and, as its 8 bytes, the trigger threshold.
    void SetRawValue(std::int64_t raw) override;
    void Print(std::ostream& stream) const override;
    bool IsEqual(const ISignal& other) const override;

    // Threshold bytes 0 and 1 the mask when the bit is 1, 2 and 3 the mask,
    // byte 4 the trigger option, byte 5 2.
    virtual void RebuildTriggerBytes();
    void SetTriggerOption(std::uint8_t option);
    // Takes the bit from the status word.
    void SetFromWord(std::uint16_t word);

    std::int32_t GetBitNumber() const { return bitNumber_; }
    std::uint16_t GetBitValue() const { return bitValue_; }
    const std::array<std::uint8_t, 8>& GetTriggerBytes() const { return triggerBytes_; }

protected:
    void FillTriggerBytes(std::uint16_t mask);

private:
    std::int32_t bitNumber_;
    std::array<std::uint8_t, 8> triggerBytes_{};
    std::uint16_t bitValue_ = 0;
    std::uint8_t triggerOption_ = 0;
};

// A family: the bits of some status words. The word comes from the bit id.
class BitfieldFamilySignal : public BitfieldSignal {
public:
    std::int32_t GetFirmwareId() const override;
    std::int32_t GetWordId() const { return wordId_; }

protected:
    BitfieldFamilySignal(std::int32_t id, std::int32_t bitNumber, std::int32_t wordId, const char* missingWordText)
        : BitfieldSignal(id, bitNumber), wordId_(wordId), missingWordText_(missingWordText)
    {}
    // The name by bit number from a table of the family's bits; empty beyond it.
    template <std::size_t N>
    std::string NameOfBit(const std::array<const char*, N>& names) const
    {
        const std::int32_t number = GetBitNumber();
        return number >= 1 && static_cast<std::size_t>(number) <= N ? names[static_cast<std::size_t>(number - 1)]
                                                                    : std::string();
    }

private:
    std::int32_t wordId_;
    const char* missingWordText_;
};

// Digital inputs 1 to 16 (1025 to 1040) in word 81 and outputs (1041 to 1056) in word 83.
class DigitalIOSignal : public SignalOf<DigitalIOSignal, BitfieldFamilySignal> {
public:
    explicit DigitalIOSignal(std::int32_t id);
    DigitalIOSignal(std::int32_t id, std::uint16_t word);
    std::string GetName() const override;
};

// Drive faults, 1059 to 1067, in word 191.
class DriveFaultSignal : public SignalOf<DriveFaultSignal, BitfieldFamilySignal> {
public:
    explicit DriveFaultSignal(std::int32_t id);
    DriveFaultSignal(std::int32_t id, std::uint16_t word);
    std::string GetName() const override;
};

// System faults and protections, 1068 to 1081, in word 192.
class SysFaultProtectionSignal : public SignalOf<SysFaultProtectionSignal, BitfieldFamilySignal> {
public:
    explicit SysFaultProtectionSignal(std::int32_t id);
    SysFaultProtectionSignal(std::int32_t id, std::uint16_t word);
    std::string GetName() const override;
};

// System status, 1082 to 1106, in words 193 to 195.
class SysStatusSignal : public SignalOf<SysStatusSignal, BitfieldFamilySignal> {
public:
    explicit SysStatusSignal(std::int32_t id);
    SysStatusSignal(std::int32_t id, std::uint16_t word);
};

// Algorithm status, 1107 to 1109, in word 196.
class AlgoStatusSignal : public SignalOf<AlgoStatusSignal, BitfieldFamilySignal> {
public:
    explicit AlgoStatusSignal(std::int32_t id);
    AlgoStatusSignal(std::int32_t id, std::uint16_t word);
    std::string GetName() const override;
};

// PVT buffer and generator status, 1110 to 1118, in word 200.
class PVTStatusSignal : public SignalOf<PVTStatusSignal, BitfieldFamilySignal> {
public:
    explicit PVTStatusSignal(std::int32_t id);
    PVTStatusSignal(std::int32_t id, std::uint16_t word);
    std::string GetName() const override;
};

// A trigger on several bits at once (id 1119): its mask is the OR of their bits.
class AggregateBitfieldTrigger : public SignalOf<AggregateBitfieldTrigger, BitfieldSignal> {
public:
    // Throws std::invalid_argument for an empty set.
    explicit AggregateBitfieldTrigger(std::set<std::int32_t> inputIds);

    std::string GetName() const override;
    // The word of the inputs; 0 when none belongs to a family. Never throws.
    std::int32_t GetFirmwareId() const override { return wordId_; }
    void Print(std::ostream& stream) const override;
    void RebuildTriggerBytes() override;
    bool HasSameInputs(const std::set<std::int32_t>& ids) const { return inputIds_ == ids; }
    std::int32_t GetMask() const { return mask_; }

private:
    std::int32_t mask_ = 0;
    std::int32_t wordId_ = 0;
    std::set<std::int32_t> inputIds_;
};

// Throws std::invalid_argument for an empty set.
std::unique_ptr<AggregateBitfieldTrigger> CreateAggregateTrigger(const std::set<std::int32_t>& inputIds);

// 1025 to 1056 and 1059 to 1119.
bool IsBitfieldSignal(std::int32_t id);
// The family signal of a bit id; empty when no family holds it.
std::unique_ptr<BitfieldSignal> CreateBitfieldSignal(std::int32_t bitId);
// The bit of a recorded status word; empty when the bit is not in that word.
std::unique_ptr<BitfieldSignal> CreateBitfieldSignalFromWord(std::int32_t wordId, std::int32_t bitId,
                                                             std::int64_t wordRaw);
bool IsBitOfWord(std::int32_t wordId, std::int32_t bitId);
// The word of a bit; 1120 when no family holds it.
std::int32_t GetWordIdForBit(std::int32_t bitId);
// The 0-based position of a bit and its word; -1 (word untouched) when no family holds it.
std::int32_t GetBitPosition(std::int32_t bitId, std::int32_t& wordId);
// Rounds a trigger level to 0 or 1 (anything else to 1); true when that changed it.
bool SnapToBit(double& value);
// The threshold with byte 4 (least significant first) replaced by option.
std::int64_t WithTriggerOption(std::int64_t threshold, std::uint8_t option);

}  // namespace jov::motion::host::DataAcquisition
