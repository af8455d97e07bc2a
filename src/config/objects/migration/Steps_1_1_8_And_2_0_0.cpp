#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectIds.h"
#include "config/commutation/MotorFeedbackObjects.h"
#include "config/objects/StorageRecordImage.h"
#include "config/objects/migration/MigrationSteps.h"
#include "config/objects/migration/MigrationValues.h"
#include "config/objects/migration/StorageRecordFields.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Up to 1.1.8 the motor, setup, user and user-unit data lived in data objects; from 2.0.0 on in
// the storage records of object 147 (the user record, from 3.2.0 on the private and shared
// records). The records are handled as the byte images the cache carries, by field offset.
namespace jov::motion::drive::config::migration {

namespace {

/// Unit names the old motor objects store as text, by the code the records store.
constexpr std::array<std::string_view, 4> kBackEmfUnits{"V/Krpm", "V/rad/sec", "V/m/s", "V/in/s"};
constexpr std::array<std::string_view, 7> kTorqueUnits{"N-m/A", "oz-in/A", "lb-ft/A", "lb-in/A", "Lb/A", "N/A", "Oz/A"};
constexpr std::array<std::string_view, 3> kPolePitchUnits{"mm/e.c.", "in/e.c.", "e.c./rev"};

/// The code of a unit name (exact, case-sensitive match), or nothing.
template <std::size_t N>
std::optional<std::uint16_t> UnitCode(const std::array<std::string_view, N>& table, const std::string& name)
{
    for (std::size_t code = 0; code < N; ++code) {
        if (table[code] == name) {
            return static_cast<std::uint16_t>(code);
        }
    }
    return std::nullopt;
}

template <std::size_t N>
std::optional<std::string> UnitName(const std::array<std::string_view, N>& table, std::uint16_t code)
{
    return code < N ? std::optional<std::string>(table[code]) : std::nullopt;
}

/// The old data objects of the source, read the way the records need them.
class MotorSetupSource {
public:
    explicit MotorSetupSource(const CacheEditor& editor) : editor_(editor) {}

    const CacheEditor& editor() const { return editor_; }

    template <class T>
    std::optional<T> Get(int objectId, int parameterId) const
    {
        return Read<T>(editor_, objectId, parameterId);
    }

    std::optional<double> GetFloat(int objectId, int parameterId) const
    {
        if (const auto value = Read<float>(editor_, objectId, parameterId)) {
            return *value;
        }
        return std::nullopt;
    }

    bool IsLinear() const { return GetFloat(kMotorData, 12) == 1.0; }

    /// The motor-feedback mode in the low three bits of the first incremental encoder's word.
    unsigned EncoderMode() const { return ReadOr<unsigned>(editor_, kIncrEncoderMotorFdbkConfig1, 0, 0) & 0x7u; }

    /// The analog-output selection: its low byte when readable, else its high byte.
    std::optional<std::uint16_t> AnalogOutputSignal() const
    {
        unsigned short value = 0;
        if (editor_.getField<unsigned short>(kSetupData, 4, 0, value) ||
            editor_.getField<unsigned short>(kSetupData, 4, 1, value)) {
            return value;
        }
        return std::nullopt;
    }

    std::optional<bool> GainSwitch(unsigned field) const
    {
        unsigned short value = 0;
        if (editor_.getField<unsigned short>(kSetupData, 22, field, value)) {
            return value != 0;
        }
        return std::nullopt;
    }

    /// The pole-pitch unit code: by the unit text's first letter for a linear motor, "e.c./rev"
    /// for a rotary one. An empty text of a linear motor names no unit.
    std::optional<std::uint16_t> PolePitchUnit() const
    {
        const auto text = Get<std::string>(kMotor2Data, 1);
        if (!text) {
            return std::nullopt;
        }
        if (!IsLinear()) {
            return 2;
        }
        if (text->empty()) {
            return std::nullopt;
        }
        return (*text)[0] == 'm' ? 0 : 1;
    }

private:
    const CacheEditor& editor_;
};

template <std::size_t N>
void SetDoubleIf(data::StorageRecordImage<N>& record, std::size_t offset, const std::optional<double>& value)
{
    if (value) {
        record::SetDouble(record, offset, *value);
    }
}

template <std::size_t N, class T>
void SetU16If(data::StorageRecordImage<N>& record, std::size_t offset, const std::optional<T>& value)
{
    if (value) {
        record::SetU16(record, offset, static_cast<std::uint16_t>(*value));
    }
}

template <std::size_t N>
void SetTextIf(data::StorageRecordImage<N>& record, std::size_t offset, const std::optional<std::string>& text)
{
    if (text) {
        record::SetText(record, offset, *text);
    }
}

/// The user-unit parameters the records keep as eight words, in record order.
constexpr std::array kUserUnitWords{0, 1, 2, 6, 7, 33, 8, 32};
/// The user-unit scale factors the records keep as doubles, in record order.
constexpr std::array kUserScaleFactors{24, 19, 25, 20};
constexpr std::array kLoadScaleFactors{13, 9, 14, 10};

/// The user record's commutation type (its field at 200) for the motor's commutation data object:
/// type 0 by the motor encoder's mode, 7 as 4; none when the data object cannot be read.
std::optional<std::uint16_t> UserCommutationType(const MotorSetupSource& source)
{
    const auto type = source.Get<unsigned short>(kMotor2Data, 4);
    if (!type) {
        return std::nullopt;
    }
    if (*type == 7) {
        return 4;
    }
    if (*type == 0) {
        static constexpr std::array<std::uint16_t, 8> kByEncoderMode{0, 2, 2, 5, 4, 0, 0, 0};
        const unsigned mode = source.EncoderMode();
        return mode == 0 ? (source.IsLinear() ? 1 : 0) : kByEncoderMode[mode];
    }
    return *type;
}

void FillUserRecordMotor(data::UserStorageRecordImage& record, const MotorSetupSource& source)
{
    SetTextIf(record, 0, source.Get<std::string>(kMotorData, 0));
    SetTextIf(record, 32, source.Get<std::string>(kMotorData, 1));
    SetDoubleIf(record, 64, source.GetFloat(kMotorData, 2));
    if (const auto name = source.Get<std::string>(kMotorData, 15)) {
        SetU16If(record, 72, UnitCode(kBackEmfUnits, *name));
    }
    SetDoubleIf(record, 80, source.GetFloat(kMotorData, 3));
    if (const auto name = source.Get<std::string>(kMotor2Data, 0)) {
        SetU16If(record, 88, UnitCode(kTorqueUnits, *name));
    }
    SetDoubleIf(record, 96, source.GetFloat(kMotorData, 10));
    SetDoubleIf(record, 104, source.GetFloat(kMotorData, 7));
    SetDoubleIf(record, 112, source.GetFloat(kMotorData, 8));
    SetU16If(record, 120, source.Get<unsigned short>(kUserUnitsData, 35));
    SetDoubleIf(record, 128, source.GetFloat(kMotor2Data, 74));
    SetU16If(record, 136, source.Get<unsigned short>(kUserUnitsData, 34));
    if (const auto power = source.Get<unsigned short>(kMotorData, 16)) {
        record::SetDouble(record, 144, *power);
    }
    SetU16If(record, 152, source.Get<short>(kMotorData, 24));
    SetDoubleIf(record, 160, source.GetFloat(kSetupData, 1));
    const bool linear = source.IsLinear();
    SetU16If(record, 168, source.PolePitchUnit());
    record::SetU16(record, 170, linear ? 1 : 0);
    SetDoubleIf(record, 176, source.GetFloat(kMotorData, 21));
    SetDoubleIf(record, 184, source.GetFloat(kMotorData, 22));
    if (const auto volts = source.Get<short>(kMotorData, 26)) {
        record::SetDouble(record, 192, *volts);
    }
    if (const auto commutation = UserCommutationType(source)) {
        record::SetU16(record, 200, *commutation);
    }
    SetU16If(record, 202, source.Get<unsigned short>(kMotor2Data, 13));
    SetTextIf(record, 204, source.Get<std::string>(kSetupData, 25));
}

/// The user-unit and setup fields, laid out alike in the user record (from 248 and 328) and the
/// private record (from 4 and 16): the offsets of the analog-output word, the scale factors and
/// the custom Hall deviation.
struct UnitSetupLayout {
    std::size_t analogOutput;
    std::size_t gainSwitch;
    std::size_t hallDeviation;
    std::size_t userScaleFactors;
    std::size_t labels;
    std::size_t loadScaleFactors;
    std::size_t unitWords;
};
constexpr UnitSetupLayout kUserRecordLayout{248, 252, 256, 328, 360, 392, 424};
constexpr UnitSetupLayout kPrivateRecordLayout{4, 8, 0, 16, 48, 80, 112};

template <std::size_t N>
void FillUnitsAndSetup(data::StorageRecordImage<N>& record, const UnitSetupLayout& layout,
                       const MotorSetupSource& source)
{
    SetU16If(record, layout.analogOutput, source.AnalogOutputSignal());
    for (unsigned field = 0; field < 2; ++field) {
        if (const auto on = source.GainSwitch(field)) {
            record.bytes[layout.gainSwitch + field] = *on ? 1 : 0;
        }
    }
    if (const auto deviation = Read<float>(source.editor(), kSetupData, 12)) {
        record::SetFloat(record, layout.hallDeviation, *deviation);
    }
    for (std::size_t i = 0; i < kUserScaleFactors.size(); ++i) {
        SetDoubleIf(record, layout.userScaleFactors + 8 * i, source.Get<double>(kUserUnitsData, kUserScaleFactors[i]));
        SetDoubleIf(record, layout.loadScaleFactors + 8 * i, source.Get<double>(kUserUnitsData, kLoadScaleFactors[i]));
    }
    SetTextIf(record, layout.labels, source.Get<std::string>(kUserUnitsData, 17));
    for (std::size_t i = 0; i < kUserUnitWords.size(); ++i) {
        SetU16If(record, layout.unitWords + 2 * i, source.Get<unsigned short>(kUserUnitsData, kUserUnitWords[i]));
    }
}

/// A quantity of the shared record: a power-of-ten prefix, a unit code, two spare bytes and the
/// value.
void SetQuantity(data::SharedStorageRecordImage& record, std::size_t offset, std::uint8_t unit,
                 const std::optional<double>& value)
{
    if (value) {
        record.bytes[offset] = 0;
        record.bytes[offset + 1] = unit;
        record::SetFloat(record, offset + 4, static_cast<float>(*value));
    }
}

void SetQuantityUnit(data::SharedStorageRecordImage& record, std::size_t offset, std::uint8_t unit,
                     std::int8_t prefix = 0)
{
    record.bytes[offset] = static_cast<std::uint8_t>(prefix);
    record.bytes[offset + 1] = unit;
}

/// Stores a text of the old objects in a text block; a text the block cannot hold leaves the
/// block's text as it was.
void SetBlockTextIf(data::SharedStorageRecordImage& record, std::size_t offset, const std::optional<std::string>& text)
{
    if (text) {
        record::SetBlockText(record, offset, *text);
    }
}

/// The shared record: drive name, motor manufacturer and model, encoder manufacturer and the motor
/// as quantities with units.
void FillSharedRecord(data::SharedStorageRecordImage& record, const MotorSetupSource& source)
{
    SetBlockTextIf(record, 0, source.Get<std::string>(kUserData, 0));
    SetBlockTextIf(record, 136, source.Get<std::string>(kMotorData, 0));
    SetBlockTextIf(record, 204, source.Get<std::string>(kMotorData, 1));
    const bool linear = source.IsLinear();
    // As the way through the user record converts it: the code is all that tells a linear motor.
    if (const auto type = UserCommutationType(source)) {
        if (const auto code = SharedCommutationCode(*type, linear)) {
            record::SetU16(record, 278, *code);
        }
    }
    SetQuantity(record, 280, 11, source.GetFloat(kMotorData, 7));
    SetQuantity(record, 288, 11, source.GetFloat(kMotorData, 10));
    SetQuantity(record, 296, 32, source.GetFloat(kMotorData, 8));
    if (const auto page = source.Get<unsigned short>(kUserUnitsData, 35); page && (*page & 0xFF) != 1) {
        const unsigned high = *page >> 8;
        if (linear) {
            switch (high) {
                case 1: SetQuantityUnit(record, 296, 22); break;
                case 2: SetQuantityUnit(record, 296, 22, -2); break;
                case 3: SetQuantityUnit(record, 296, 22, -3); break;
                case 5: SetQuantityUnit(record, 296, 28); break;
                case 6: SetQuantityUnit(record, 296, 25); break;
                case 8: SetQuantityUnit(record, 296, 40); break;
                default: break;
            }
        } else {
            switch (high) {
                case 1: SetQuantityUnit(record, 296, 40); break;
                case 2: SetQuantityUnit(record, 296, 31); break;
                case 3: SetQuantityUnit(record, 296, 34); break;
                default: break;
            }
        }
    }
    SetQuantity(record, 304, 0, source.GetFloat(kMotor2Data, 74));
    if (source.Get<unsigned short>(kUserUnitsData, 34) == 1) {
        SetQuantityUnit(record, 304, 2);
    }
    if (const auto power = source.Get<unsigned short>(kMotorData, 16)) {
        SetQuantity(record, 312, 44, *power);
    }
    if (source.Get<short>(kMotorData, 24) == 1) {
        SetQuantityUnit(record, 312, 45);
    }
    SetQuantity(record, 320, 46, source.GetFloat(kMotorData, 2));
    if (const auto name = source.Get<std::string>(kMotorData, 15)) {
        if (const auto code = UnitCode(kBackEmfUnits, *name)) {
            SetQuantityUnit(record, 320, static_cast<std::uint8_t>(46 + *code));
        }
    }
    SetQuantity(record, 328, 50, source.GetFloat(kMotorData, 3));
    if (const auto name = source.Get<std::string>(kMotor2Data, 0)) {
        if (const auto code = UnitCode(kTorqueUnits, *name)) {
            SetQuantityUnit(record, 328, static_cast<std::uint8_t>(50 + *code));
        }
    }
    SetQuantity(record, 336, 59, source.GetFloat(kSetupData, 1));
    if (const auto unit = source.PolePitchUnit()) {
        SetQuantityUnit(record, 336, static_cast<std::uint8_t>(57 + *unit));
    }
    if (const auto volts = source.Get<short>(kMotorData, 26)) {
        SetQuantity(record, 344, 8, *volts);
    }
    if (const auto factor = source.GetFloat(kMotorData, 21)) {
        record::SetFloat(record, 352, static_cast<float>(*factor));
    }
    if (const auto efficiency = source.GetFloat(kMotorData, 22)) {
        record::SetFloat(record, 356, static_cast<float>(*efficiency));
    }
    if (source.Get<unsigned short>(kMotor2Data, 13)) {
        SetBlockTextIf(record, 360, source.Get<std::string>(kSetupData, 25));
        record::SetU16(record, 638, 13);
        record::SetU16(record, 640, 13);
    }
}

/// Reads a record of the target, or throws: a step that cannot read a record it must change
/// stops the migration rather than write over what the record holds.
template <class Record>
Record ReadTargetRecord(const CacheEditor& target, int parameterId, const char* message)
{
    const auto record = Read<Record>(target, kFileTransferStructs, parameterId);
    if (!record) {
        throw std::runtime_error(message);
    }
    return *record;
}

}  // namespace

void Up_1_1_8_And_2_0_0(const MigrationContext& context)
{
    if (context.sourceIndex > 13) {
        return;
    }
    const MotorSetupSource source(context.source);
    CacheEditor& target = context.target;
    if (context.targetIndex >= 26) {
        auto privateRecord = ReadTargetRecord<data::PrivateStorageRecordImage>(
            target, kPrivateRecord, "MigrateUp failed read Private storage.");
        FillUnitsAndSetup(privateRecord, kPrivateRecordLayout, source);
        Write(target, kFileTransferStructs, kPrivateRecord, privateRecord);

        auto sharedRecord = ReadTargetRecord<data::SharedStorageRecordImage>(target, kSharedRecord,
                                                                             "MigrateUp failed read Shared storage.");
        FillSharedRecord(sharedRecord, source);
        Write(target, kFileTransferStructs, kSharedRecord, sharedRecord);
    } else {
        target.ModifyValue<data::UserStorageRecordImage>(
            kFileTransferStructs, kUserRecord, [&](data::UserStorageRecordImage& record) {
                FillUserRecordMotor(record, source);
                FillUnitsAndSetup(record, kUserRecordLayout, source);
                SetDoubleIf(record, 240, source.GetFloat(kSetupData, 0));
                SetTextIf(record, 260, source.Get<std::string>(kUserData, 0));
                SetTextIf(record, 292, source.Get<std::string>(kUserData, 1));
                return true;
            });
    }
    Write<unsigned>(target, kServoTimingConfig, 0, 0);
    Write<int>(target, kServoTimingConfig, 1, 2000);
    Write<int>(target, kServoTimingConfig, 2, 4537);
    WriteAnalogInputMotorFeedbackDefaults(context.targetIndex, target);
}

namespace {

/// The data objects of 1.1.8 and older from a user record. A record joined from the private and
/// shared records lacks the setup text at 204 and the bus voltage at 240 (3.2.0 keeps neither
/// there): those data objects keep what they hold.
void WriteDataObjects(CacheEditor& target, const data::UserStorageRecordImage& record, bool joined)
{
    const auto asFloat = [&](std::size_t offset) { return static_cast<float>(record::GetDouble(record, offset)); };

    Write(target, kMotorData, 0, record::GetText(record, 0));
    Write(target, kMotorData, 1, record::GetText(record, 32));
    Write(target, kMotorData, 2, asFloat(64));
    Write(target, kMotorData, 3, asFloat(80));
    if (const auto backEmf = UnitName(kBackEmfUnits, record::GetU16(record, 72))) {
        Write(target, kMotorData, 15, *backEmf);
        if (const auto torque = UnitName(kTorqueUnits, record::GetU16(record, 88))) {
            Write(target, kMotor2Data, 0, *torque);
        }
    }
    Write(target, kMotorData, 10, asFloat(96));
    Write(target, kMotorData, 7, asFloat(104));
    Write(target, kMotorData, 8, asFloat(112));
    Write(target, kUserUnitsData, 35, static_cast<unsigned short>(record::GetU16(record, 120)));
    Write(target, kMotor2Data, 74, asFloat(128));
    Write(target, kUserUnitsData, 34, static_cast<unsigned short>(record::GetU16(record, 136)));
    Write(target, kMotorData, 16, RoundToU16(record::GetDouble(record, 144)));
    Write(target, kMotorData, 24, static_cast<short>(record::GetU16(record, 152)));
    Write(target, kSetupData, 1, asFloat(160));
    const bool linear = static_cast<short>(record::GetU16(record, 170)) == 1;
    Write(target, kMotorData, 12, linear ? 1.0f : 2.0f);
    Write(target, kMotor2Data, 1, UnitName(kPolePitchUnits, record::GetU16(record, 168)).value_or(std::string()));
    Write(target, kMotorData, 21, asFloat(176));
    Write(target, kMotorData, 22, asFloat(184));
    Write(target, kMotorData, 26, RoundToI16(record::GetDouble(record, 192)));
    Write(target, kMotor2Data, 4, static_cast<unsigned short>(record::GetU16(record, 200)));
    Write(target, kMotor2Data, 13, static_cast<unsigned short>(record::GetU16(record, 202)));
    if (!joined) {
        Write(target, kSetupData, 25, record::GetText(record, 204));
    }

    for (std::size_t i = 0; i < kUserScaleFactors.size(); ++i) {
        Write(target, kUserUnitsData, kUserScaleFactors[i], record::GetDouble(record, 328 + 8 * i));
        Write(target, kUserUnitsData, kLoadScaleFactors[i], record::GetDouble(record, 392 + 8 * i));
    }
    Write(target, kUserUnitsData, 17, record::GetText(record, 360));
    for (std::size_t i = 0; i < kUserUnitWords.size(); ++i) {
        Write(target, kUserUnitsData, kUserUnitWords[i],
              static_cast<unsigned short>(record::GetU16(record, 424 + 2 * i)));
    }

    if (!joined) {
        Write(target, kSetupData, 0, asFloat(240));
    }
    const auto analogOutput = static_cast<unsigned short>(record::GetU16(record, 248));
    target.setField<unsigned short>(kSetupData, 4, 1, analogOutput);
    target.setField<unsigned short>(kSetupData, 4, 0, analogOutput);
    target.setField<unsigned short>(kSetupData, 22, 0, record.bytes[252] != 0 ? 1 : 0);
    target.setField<unsigned short>(kSetupData, 22, 1, record.bytes[253] != 0 ? 1 : 0);
    Write(target, kSetupData, 12, record::GetFloat(record, 256));
    Write(target, kUserData, 0, record::GetText(record, 260));
    Write(target, kUserData, 1, record::GetText(record, 292));
}

}  // namespace

void Down_1_1_8_And_2_0_0(const MigrationContext& context)
{
    if (context.targetIndex > 13) {
        return;
    }
    if (const auto record = Read<data::UserStorageRecordImage>(context.source, kFileTransferStructs, kUserRecord)) {
        WriteDataObjects(context.target, *record, false);
        return;
    }
    // 3.2.0 and later keep the motor, setup and user units in the private and shared records: they
    // are joined into a user record as the step down to 3.1.0 does, so that a migration straight
    // down past 2.0.0 keeps them too. A source with neither leaves the data objects as the raw copy
    // gave them, rather than overwriting them with a record's defaults.
    const auto privateRecord =
        Read<data::PrivateStorageRecordImage>(context.source, kFileTransferStructs, kPrivateRecord);
    const auto shared = privateRecord
                            ? Read<data::SharedStorageRecordImage>(context.source, kFileTransferStructs, kSharedRecord)
                            : std::nullopt;
    if (!privateRecord || !shared) {
        return;
    }
    data::UserStorageRecordImage joined;
    JoinUserRecord(joined, *privateRecord, *shared);
    // The join names a pole pitch for a linear motor only (a user record keeps a rotary motor's
    // from before); a rotary motor's is per revolution.
    if (record::GetU16(joined, 170) != 1) {
        record::SetU16(joined, 168, 2);
    }
    WriteDataObjects(context.target, joined, true);
}

}  // namespace jov::motion::drive::config::migration
