/*
 * Maps bit ids to the 16-bit status words they live in and builds signals and triggers from them.
 * Locate holds family, word and position; the family constructors, the factories and
 * GetBitPosition rest on it. Recorded data enters by SetFromWord, which cuts the bit from the
 * word. A trigger goes from SetValue or SetTriggerOption through the virtual RebuildTriggerBytes
 * into FillTriggerBytes, and GetTriggerThreshold packs the 8 bytes into one integer.
 */
#include "daq/signals/BitfieldSignals.h"

#include "config/support/DebugLog.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalCatalogue.h"

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace jov::motion::host::DataAcquisition {
namespace {

enum class Family { DigitalIO, DriveFault, SysFaultProtection, SysStatus, AlgoStatus, PVTStatus };

struct BitLocation {
    Family family;
    std::int32_t wordId;
    std::int32_t position;  // 0-based
};

// The status bits whose positions in their words are not in sequence.
const std::map<std::int32_t, std::int32_t>& IrregularStatusPositions()
{
    static const std::map<std::int32_t, std::int32_t> positions{
        {1091, 13}, {1092, 14}, {1098, 7},  {1099, 8},  {1100, 9},  {1101, 11},
        {1102, 7},  {1103, 10}, {1104, 11}, {1105, 12}, {1106, 15},
    };
    return positions;
}

// Ids 1057, 1058 and 1119 lie in no range and give nullopt, as does anything outside 1025 to 1118.
std::optional<BitLocation> Locate(std::int32_t bitId)
{
    // at() throws for an id without an entry, so each id of the ranges that use irregular needs
    // its entry in the table.
    const auto irregular = [](std::int32_t id) { return IrregularStatusPositions().at(id); };
    if (bitId >= 1025 && bitId <= 1040)
        return BitLocation{Family::DigitalIO, 81, bitId - 1025};
    if (bitId >= 1041 && bitId <= 1056)
        return BitLocation{Family::DigitalIO, 83, bitId - 1041};
    if (bitId >= 1059 && bitId <= 1067)
        return BitLocation{Family::DriveFault, 191, bitId - 1059};
    if (bitId >= 1068 && bitId <= 1081)
        return BitLocation{Family::SysFaultProtection, 192, bitId - 1068};
    // Subtracts 1081, not 1082: 1082 is position 1, and no id here stands for position 0 of word
    // 193.
    if (bitId >= 1082 && bitId <= 1090)
        return BitLocation{Family::SysStatus, 193, bitId - 1081};
    if (bitId >= 1091 && bitId <= 1092)
        return BitLocation{Family::SysStatus, 193, irregular(bitId)};
    if (bitId >= 1093 && bitId <= 1097)
        return BitLocation{Family::SysStatus, 194, bitId - 1093};
    if (bitId >= 1098 && bitId <= 1101)
        return BitLocation{Family::SysStatus, 194, irregular(bitId)};
    if (bitId >= 1102 && bitId <= 1106)
        return BitLocation{Family::SysStatus, 195, irregular(bitId)};
    if (bitId >= 1107 && bitId <= 1109)
        return BitLocation{Family::AlgoStatus, 196, bitId - 1107};
    if (bitId >= 1110 && bitId <= 1118)
        return BitLocation{Family::PVTStatus, 200, bitId - 1110};
    return std::nullopt;
}

// Position 0 becomes number 1, which leaves -1 clear as the mark of an id in no family;
// RebuildTriggerBytes and SetFromWord test for >= 1.
std::int32_t BitNumberOf(std::int32_t id)
{
    const auto location = Locate(id);
    return location ? location->position + 1 : -1;
}

// GetFirmwareId takes 0 as no word, so an unknown id fails there and not in the constructor.
std::int32_t WordOf(std::int32_t id)
{
    const auto location = Locate(id);
    return location ? location->wordId : 0;
}

std::unique_ptr<BitfieldSignal> MakeFamilySignal(Family family, std::int32_t bitId)
{
    switch (family) {
        case Family::DigitalIO: return std::make_unique<DigitalIOSignal>(bitId);
        case Family::DriveFault: return std::make_unique<DriveFaultSignal>(bitId);
        case Family::SysFaultProtection: return std::make_unique<SysFaultProtectionSignal>(bitId);
        case Family::SysStatus: return std::make_unique<SysStatusSignal>(bitId);
        case Family::AlgoStatus: return std::make_unique<AlgoStatusSignal>(bitId);
        case Family::PVTStatus: return std::make_unique<PVTStatusSignal>(bitId);
    }
    return nullptr;
}

// Least significant byte first, whatever the host's byte order; shifting as unsigned keeps
// negative values well defined. 0x0200 gives 0, 2 and six zeros. ValueOf is the inverse.
std::array<std::uint8_t, 8> BytesOf(std::int64_t value)
{
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    return bytes;
}

std::int64_t ValueOf(const std::array<std::uint8_t, 8>& bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | bytes[i];
    return static_cast<std::int64_t>(value);
}

}  // namespace

// --- BitfieldSignal

BitfieldSignal::BitfieldSignal(std::int32_t id, std::int32_t bitNumber) : SignalOf(id), bitNumber_(bitNumber)
{}

bool BitfieldSignal::IsInRange(double value) const
{
    return std::fabs(value - 0.0) < 0.001 || std::fabs(value - 1.0) < 0.001;
}

std::int64_t BitfieldSignal::SetValue(double value)
{
    if (!IsInRange(value)) {
        std::ostringstream text;
        text << value << " is out of range. Value must be 0 or 1";
        throw std::out_of_range(text.str());
    }
    bitValue_ = static_cast<std::uint16_t>(value);
    RebuildTriggerBytes();
    return bitValue_;
}

std::int64_t BitfieldSignal::GetTriggerThreshold() const
{
    return ValueOf(triggerBytes_);
}

// bitValue_ and triggerOption_ are not touched: the next RebuildTriggerBytes forms the bytes from
// those two and overwrites what raw put there.
void BitfieldSignal::SetRawValue(std::int64_t raw)
{
    StoreRaw(raw);
    triggerBytes_ = BytesOf(raw);
}

void BitfieldSignal::Print(std::ostream& stream) const
{
    stream << "{Signal: " << GetId() << ", UserValue: " << GetValue() << ", FirmwareSignal: " << GetFirmwareId() << "}";
}

bool BitfieldSignal::IsEqual(const ISignal& other) const
{
    const auto* bitfield = dynamic_cast<const BitfieldSignal*>(&other);
    if (bitfield == nullptr)
        return false;
    if (triggerBytes_ != bitfield->triggerBytes_)
        drive::config::debugLog("!!  BitfieldSignal::IsEqual  trigger threshold has changed\n");
    // Either id may match: two bits of one word share the firmware id and get past this test,
    // leaving the trigger bytes to tell their masks apart. With equal ids && skips GetFirmwareId,
    // which can throw.
    if (GetId() != bitfield->GetId() && GetFirmwareId() != bitfield->GetFirmwareId())
        return false;
    return bitValue_ == bitfield->bitValue_ && triggerBytes_ == bitfield->triggerBytes_ &&
           GetRaw() == bitfield->GetRaw();
}

void BitfieldSignal::RebuildTriggerBytes()
{
    // Number 1 gives mask 0x0001, number 16 gives 0x8000, and -1 gives 0, a mask that selects no
    // bit. The & 15 keeps the shift inside 16 bits.
    FillTriggerBytes(bitNumber_ >= 1 ? static_cast<std::uint16_t>(1u << ((bitNumber_ - 1) & 15)) : 0);
}

// Number 10 with the bit set has mask 0x0200 and gives 00 02 00 02, then the option, 2, 0, 0; with
// the bit clear the first two bytes are 00 00. Each call writes all 8 bytes.
void BitfieldSignal::FillTriggerBytes(std::uint16_t mask)
{
    const std::uint16_t value = bitValue_ == 1 ? mask : 0;
    triggerBytes_ = {static_cast<std::uint8_t>(value),
                     static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(mask),
                     static_cast<std::uint8_t>(mask >> 8),
                     triggerOption_,
                     2,
                     0,
                     0};
}

// The option has its own field because each rebuild rewrites byte 4; a change to the byte alone
// would be lost at the next SetValue.
void BitfieldSignal::SetTriggerOption(std::uint8_t option)
{
    triggerOption_ = option;
    RebuildTriggerBytes();
}

// Word 0x0200 with number 10, shifted right by 9 and masked, gives 1. DecodeRaw gets that bit as
// two bytes, low one first, and not the whole word.
void BitfieldSignal::SetFromWord(std::uint16_t word)
{
    bitValue_ = bitNumber_ >= 1 ? static_cast<std::uint16_t>((word >> ((bitNumber_ - 1) & 15)) & 1u) : 0;
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(bitValue_), static_cast<std::uint8_t>(bitValue_ >> 8)};
    DecodeRaw(bytes);
}

// --- families

std::int32_t BitfieldFamilySignal::GetFirmwareId() const
{
    if (wordId_ == 0)
        throw DataAcquisitionException(missingWordText_, 2);
    return wordId_;
}

// The id is not checked against the family, so a direct caller must pass 1025 to 1056;
// CreateBitfieldSignal picks the class by id.
DigitalIOSignal::DigitalIOSignal(std::int32_t id)
    : SignalOf(id, BitNumberOf(id), WordOf(id), "Cannot match to a firmware DigitalIO Signal.")
{}
DigitalIOSignal::DigitalIOSignal(std::int32_t id, std::uint16_t word) : DigitalIOSignal(id)
{
    SetFromWord(word);
}
std::string DigitalIOSignal::GetName() const
{
    // 1025 and 1041 both have bit number 1; the word tells them apart as "Digital Input 1" and
    // "Digital Output 1".
    return std::string("Digital ") + (GetWordId() == 81 ? "Input " : "Output ") + std::to_string(GetBitNumber());
}

DriveFaultSignal::DriveFaultSignal(std::int32_t id)
    : SignalOf(id, BitNumberOf(id), WordOf(id), "Cannot match to a firmware Drive Fault Signal.")
{}
DriveFaultSignal::DriveFaultSignal(std::int32_t id, std::uint16_t word) : DriveFaultSignal(id)
{
    SetFromWord(word);
}
std::string DriveFaultSignal::GetName() const
{
    // The names stand in bit order, as NameOfBit indexes by bit number - 1: 1062 is position 3,
    // number 4, and reads "Over Current".
    static constexpr std::array<const char*, 9> kNames{
        "Drive reset",      "Drive Internal Error",  "Short Circuit",
        "Over Current",     "Drive Under Voltage",   "Drive Over Voltage",
        "Drive Over Temp.", "Gate Driver SPI Fault", "Thermal Sensor SPI Fault"};
    return NameOfBit(kNames);
}

SysFaultProtectionSignal::SysFaultProtectionSignal(std::int32_t id)
    : SignalOf(id, BitNumberOf(id), WordOf(id), "Cannot match to a firmware Drive Fault Signal.")
{}
SysFaultProtectionSignal::SysFaultProtectionSignal(std::int32_t id, std::uint16_t word) : SysFaultProtectionSignal(id)
{
    SetFromWord(word);
}
std::string SysFaultProtectionSignal::GetName() const
{
    static constexpr std::array<const char*, 14> kNames{"Param Restore Error",
                                                        "Param Store Error",
                                                        "Hall State Error",
                                                        "Phase Sync. Error",
                                                        "Motor Over Temp.",
                                                        "Phase Detect Error",
                                                        "Feedback Sensor Error",
                                                        "Motor Over Speed",
                                                        "Max Meas Position Limit Error",
                                                        "Min Meas Position Limit Error",
                                                        "Comm. Channel Error",
                                                        "PWM and Dir. Broken Wire",
                                                        "Motion Engine Fault",
                                                        "Active Motion Interrupted"};
    return NameOfBit(kNames);
}

// These bits spread over three words, so a bit number is not unique: 1088, 1098 and 1102 all have
// number 8. A table by number could not name them, and the class keeps the inherited GetName.
SysStatusSignal::SysStatusSignal(std::int32_t id)
    : SignalOf(id, BitNumberOf(id), WordOf(id), "Cannot match to a firmware System Stat Signal.")
{}
SysStatusSignal::SysStatusSignal(std::int32_t id, std::uint16_t word) : SysStatusSignal(id)
{
    SetFromWord(word);
}

AlgoStatusSignal::AlgoStatusSignal(std::int32_t id)
    : SignalOf(id, BitNumberOf(id), WordOf(id), "Cannot match to a Active algorithm Status Signal.")
{}
AlgoStatusSignal::AlgoStatusSignal(std::int32_t id, std::uint16_t word) : AlgoStatusSignal(id)
{
    SetFromWord(word);
}
std::string AlgoStatusSignal::GetName() const
{
    static constexpr std::array<const char*, 3> kNames{"Reference Frame Valid", "Positive Stop Status",
                                                       "Negative Stop Status"};
    return NameOfBit(kNames);
}

PVTStatusSignal::PVTStatusSignal(std::int32_t id)
    : SignalOf(id, BitNumberOf(id), WordOf(id), "Cannot match to a Active PVT Status Signal.")
{}
PVTStatusSignal::PVTStatusSignal(std::int32_t id, std::uint16_t word) : PVTStatusSignal(id)
{
    SetFromWord(word);
}
std::string PVTStatusSignal::GetName() const
{
    static constexpr std::array<const char*, 9> kNames{"PVT Buffer Full",
                                                       "PVT Buffer Empty",
                                                       "PVT Buffer Under Threshold",
                                                       "PVT Buffer Failure",
                                                       "PVT Buffer Empty Stop",
                                                       "PVT Buffer Seq. Error",
                                                       "Generator Executing",
                                                       "Gen. Armed Waiting Start Motion",
                                                       "Wait for Zero Speed"};
    return NameOfBit(kNames);
}

// --- aggregate trigger

AggregateBitfieldTrigger::AggregateBitfieldTrigger(std::set<std::int32_t> inputIds)
    : SignalOf(1119, -1), inputIds_(std::move(inputIds))
{
    // Tests the member, since the parameter has been moved from. GetName relies on this check when
    // it dereferences begin().
    if (inputIds_.empty())
        throw std::invalid_argument("Can not instantiate an aggregate Trigger. No input signals.");
    // Inputs 1025 and 1028 have positions 0 and 3, so the mask is 0x0009 and the word 81. Each
    // input found overwrites the word, so it fits the whole mask only if the inputs share one
    // word. The trigger bytes are not built here; SetValue or SetTriggerOption does that.
    for (const std::int32_t id : inputIds_) {
        std::int32_t word = 0;
        const std::int32_t position = GetBitPosition(id, word);
        if (position < 0)
            continue;
        wordId_ = word;
        mask_ |= 1 << (position & 15);
    }
}

// The set is ordered, so the name is that of the lowest input id.
std::string AggregateBitfieldTrigger::GetName() const
{
    return GetSignalName(*inputIds_.begin());
}

void AggregateBitfieldTrigger::Print(std::ostream& stream) const
{
    stream << "Selected Software Signals: {";
    for (const std::int32_t id : inputIds_)
        stream << "{Signal: " << id << "}";
    stream << ", Firmware Signal: " << wordId_ << "}";
}

// The base version would yield mask 0, as this trigger's bit number is -1. With mask 0x0009, bit
// value 1 puts 0x0009 in the value bytes and 0 puts 0 there.
void AggregateBitfieldTrigger::RebuildTriggerBytes()
{
    FillTriggerBytes(static_cast<std::uint16_t>(mask_));
}

std::unique_ptr<AggregateBitfieldTrigger> CreateAggregateTrigger(const std::set<std::int32_t>& inputIds)
{
    return std::make_unique<AggregateBitfieldTrigger>(inputIds);
}

// --- lookups

bool IsBitfieldSignal(std::int32_t id)
{
    return (id >= 1025 && id <= 1056) || (id >= 1059 && id <= 1119);
}

// 1119 passes IsBitfieldSignal but gets null here; CreateAggregateTrigger builds that one.
std::unique_ptr<BitfieldSignal> CreateBitfieldSignal(std::int32_t bitId)
{
    const auto location = Locate(bitId);
    return location ? MakeFamilySignal(location->family, bitId) : nullptr;
}

std::unique_ptr<BitfieldSignal> CreateBitfieldSignalFromWord(std::int32_t wordId, std::int32_t bitId,
                                                             std::int64_t wordRaw)
{
    if (!IsBitOfWord(wordId, bitId))
        return nullptr;
    auto signal = CreateBitfieldSignal(bitId);
    // signal is not null, as IsBitOfWord has already found the id's family. The cast keeps the low
    // 16 bits, so a word sign-extended to a negative raw value still yields its bit 15.
    signal->SetFromWord(static_cast<std::uint16_t>(wordRaw));
    return signal;
}

bool IsBitOfWord(std::int32_t wordId, std::int32_t bitId)
{
    const auto location = Locate(bitId);
    return location && location->wordId == wordId;
}

std::int32_t GetWordIdForBit(std::int32_t bitId)
{
    const auto location = Locate(bitId);
    return location ? location->wordId : 1120;
}

std::int32_t GetBitPosition(std::int32_t bitId, std::int32_t& wordId)
{
    // Position 0 is valid, so callers must test for a negative result, not for 0.
    const auto location = Locate(bitId);
    if (!location)
        return -1;
    wordId = location->wordId;
    return location->position;
}

bool SnapToBit(double& value)
{
    const double old = value;
    const double truncated = std::trunc(value + 0.5);
    // 0.3 becomes 0 and returns true; 7 becomes 1 and returns true; 0.9995 becomes 1 but moves by
    // less than 0.001, so it returns false.
    value = truncated == 0.0 || truncated == 1.0 ? truncated : 1.0;
    return std::fabs(value - old) > 0.001;
}

std::int64_t WithTriggerOption(std::int64_t threshold, std::uint8_t option)
{
    // Works on a packed threshold without a signal object: 0x020000090009 with option 3 becomes
    // 0x020300090009. Byte 4 is where FillTriggerBytes puts the option.
    auto bytes = BytesOf(threshold);
    bytes[4] = option;
    return ValueOf(bytes);
}

}  // namespace jov::motion::host::DataAcquisition
