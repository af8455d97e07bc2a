/*
 * Loads and stores the user's working units between the two model copies and the drive's cache,
 * behind one interface that hides whether they live in an object or in a storage record.
 * OpenFields picks the place by version index, and the load and save routines then address it by
 * the object's parameter ids. Unit codes share words: the high byte holds the conversion unit and
 * the low byte the display unit. Set 0 is position and set 1 velocity. Many helpers work on the
 * selected model copy, so a copy must be selected before they run.
 */
#include "transfer/application/WorkingUnitsTransfer.h"

#include "config/support/StringHelpers.h"
#include "config/units/UnitIds.h"
#include "model/DriveModel.h"
#include "model/electrical/Calibration.h"
#include "storage/StorageCacheForms.h"
#include "transfer/UnitCodes.h"
#include "transfer/StorageRecordVersions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace jov::motion::drive::transfer::application {

namespace {

namespace storage = host::FileTransfer;
namespace U = config::UnitIds;
using config::UnitExpression;

constexpr int kUserUnitsObject = 29;
constexpr int kTextParameter = 17;
// Two labels of kSetTextBytes each, position first and velocity second: 2 × 16 = 32.
constexpr std::size_t kTextBytes = 32;
constexpr std::size_t kSetTextBytes = 16;
// The drive-level sources of the position and velocity feedback.
constexpr int kPositionSource = 3;
constexpr int kVelocitySource = 4;

// Parameters of object 29 (and the working-units fields of the records).
namespace P {
// The three unit words each carry two codes, so they are changed with WriteByte to keep the other
// half.
constexpr int PositionUnit = 0;
constexpr int VelocityDistanceUnit = 1;
constexpr int VelocityTimeUnit = 2;
// The load and temperature codes sit in the high byte of their words; the low byte is neither read
// nor changed on purpose here.
constexpr int LoadIndex = 6;
constexpr int LoadType = 7;
constexpr int TemperatureUnit = 8;
// The user ratios belong to the optional user scaling and its labels; the numerators and
// denominators from 19 to 25 are the ratios of the unit sets themselves.
constexpr int PositionUserNumerator = 9;
constexpr int VelocityUserNumerator = 10;
constexpr int PositionUserDenominator = 13;
constexpr int VelocityUserDenominator = 14;
constexpr int PositionNumerator = 19;
constexpr int VelocityNumerator = 20;
constexpr int PositionDenominator = 24;
constexpr int VelocityDenominator = 25;
// Bit 0 alone is read from this word and from UnitChoice, while a store writes the whole word as 0
// or 1.
constexpr int UserScaling = 32;
constexpr int UnitChoice = 33;
}  // namespace P

// For example, 0x0A03 gives 0x0A here and 0x03 from LowByte.
std::uint8_t HighByte(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word >> 8);
}

std::uint8_t LowByte(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word & 0xFF);
}

// Takes off the blanks with which SetLabelField pads a label, so that a label survives a store and
// a load without growing.
std::string Trimmed(std::string text)
{
    config::TrimTrailingWhitespace(text);
    config::TrimLeadingWhitespace(text);
    return text;
}

// A set's label in its 16 bytes: cut, then padded with blanks.
std::string SetLabelField(std::string label)
{
    label.resize(kSetTextBytes, ' ');
    return label;
}

}  // namespace

// Where the drive's version keeps the working units, addressed by object 29's parameter ids.
class UnitFields {
public:
    // OpenFields hands the places out as pointers to this base, so deleting one must reach the
    // derived destructor.
    virtual ~UnitFields() = default;
    virtual bool ReadWord(int parameter, std::uint16_t& value) = 0;
    virtual bool WriteWord(int parameter, std::uint16_t value) = 0;
    virtual bool ReadDouble(int parameter, double& value) = 0;
    virtual bool WriteDouble(int parameter, double value) = 0;
    virtual bool ReadText(std::string& text) = 0;
    virtual bool WriteText(const std::string& text) = 0;
    // False when the place could not be read as a whole (a storage record); its reads then give
    // the defaults.
    virtual bool WholeRead() const { return true; }

    // A failed read counts as 0.
    std::uint16_t Word(int parameter)
    {
        std::uint16_t value = 0;
        return ReadWord(parameter, value) ? value : 0;
    }
    // Replaces one byte of a word.
    bool WriteByte(int parameter, bool high, std::uint8_t value)
    {
        // With word 0x1234 and value 0x56, the high byte gives 0x5634 and the low byte 0x1256. A
        // unit word is written in two such steps, so ReadWord must already see the first write
        // when the second one starts; otherwise the first code would be lost.
        const std::uint16_t word = Word(parameter);
        return WriteWord(parameter, high ? static_cast<std::uint16_t>((word & 0x00FF) | (value << 8))
                                         : static_cast<std::uint16_t>((word & 0xFF00) | value));
    }
};

namespace {

// Object 29 in the cache.
class ObjectFields : public UnitFields {
public:
    explicit ObjectFields(config::CacheEditor& editor) : editor_(editor) {}

    bool ReadWord(int parameter, std::uint16_t& value) override
    {
        // The cache is read through a local variable, so the caller's value changes only when the
        // read worked.
        unsigned short word = 0;
        if (!editor_.getValue<unsigned short>(kUserUnitsObject, parameter, word))
            return false;
        value = word;
        return true;
    }
    bool WriteWord(int parameter, std::uint16_t value) override
    {
        return editor_.setValue<unsigned short>(kUserUnitsObject, parameter, value);
    }
    bool ReadDouble(int parameter, double& value) override
    {
        return editor_.getValue<double>(kUserUnitsObject, parameter, value);
    }
    bool WriteDouble(int parameter, double value) override
    {
        return editor_.setValue<double>(kUserUnitsObject, parameter, value);
    }
    bool ReadText(std::string& text) override
    {
        return editor_.getValue<std::string>(kUserUnitsObject, kTextParameter, text);
    }
    bool WriteText(const std::string& text) override
    {
        return editor_.setValue<std::string>(kUserUnitsObject, kTextParameter, text);
    }

private:
    // Not owned: the editor must outlive this object, which lives for a single load or store.
    config::CacheEditor& editor_;
};

// The working-units block of a storage record (the user and the private record name their fields
// alike). Reads come from the record as it was opened, kept up to date with each write; a write
// changes the one field in the cache.
template <class Record>
class RecordFields : public UnitFields {
public:
    using Get = bool (*)(const config::CacheEditor&, Record&);
    using Modify = bool (*)(config::CacheEditor&, const std::function<bool(Record&)>&);

    // The record is read once, here. Every later read is answered from this copy, even when the
    // read failed; WholeRead is what tells the two cases apart.
    RecordFields(config::CacheEditor& editor, Get get, Modify modify) : editor_(editor), modify_(modify)
    {
        readOk_ = get(editor, record_);
    }
    bool WholeRead() const override { return readOk_; }

    bool ReadWord(int parameter, std::uint16_t& value) override
    {
        // A parameter id without a field in the record fails and leaves the value alone.
        std::uint16_t Record::*field = WordField(parameter);
        if (field == nullptr)
            return false;
        value = record_.*field;
        return true;
    }
    bool WriteWord(int parameter, std::uint16_t value) override
    {
        std::uint16_t Record::*field = WordField(parameter);
        return field != nullptr && Write([&](Record& record) { record.*field = value; });
    }
    bool ReadDouble(int parameter, double& value) override
    {
        double Record::*field = DoubleField(parameter);
        if (field == nullptr)
            return false;
        value = record_.*field;
        return true;
    }
    bool WriteDouble(int parameter, double value) override
    {
        double Record::*field = DoubleField(parameter);
        return field != nullptr && Write([&](Record& record) { record.*field = value; });
    }
    bool ReadText(std::string& text) override
    {
        const auto& bytes = record_.PosVelLabels;
        // A text of the full 32 bytes has no terminator, so the length search is bounded by the
        // field's size.
        text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
        return true;
    }
    // The text fills the field; no terminator is kept.
    bool WriteText(const std::string& text) override
    {
        // The copy below takes the text's own length, so this test is what bounds it. Clearing the
        // field first keeps the tail of a longer old text from showing behind a shorter new one.
        if (text.size() > kTextBytes)
            return false;
        return Write([&](Record& record) {
            record.PosVelLabels.fill('\0');
            std::memcpy(record.PosVelLabels.data(), text.data(), text.size());
        });
    }

private:
    // Translates the object's parameter ids to the record's fields, so that load and save code is
    // the same for both places. An id added to P needs a case here or in DoubleField, or it will
    // fail for records while working for the object.
    static std::uint16_t Record::*WordField(int parameter)
    {
        switch (parameter) {
            case P::PositionUnit: return &Record::DistanceUnit;
            case P::VelocityDistanceUnit: return &Record::VelDistToUnit;
            case P::VelocityTimeUnit: return &Record::VelTimeToUnit;
            case P::LoadIndex: return &Record::TorqueForce;
            case P::LoadType: return &Record::TorqueDist;
            case P::UnitChoice: return &Record::CoordSystem;
            case P::TemperatureUnit: return &Record::TempUnit;
            case P::UserScaling: return &Record::UseCustom;
            default: return nullptr;
        }
    }
    static double Record::*DoubleField(int parameter)
    {
        switch (parameter) {
            // The fields with "Pre" in their names hold the numerators, the others the
            // denominators.
            case P::PositionDenominator: return &Record::PosScaling;
            case P::PositionNumerator: return &Record::PosPreScaling;
            case P::VelocityDenominator: return &Record::UVelScaling;
            case P::VelocityNumerator: return &Record::VelPreScaling;
            case P::PositionUserDenominator: return &Record::TravelScale;
            case P::PositionUserNumerator: return &Record::TravelPreScaling;
            case P::VelocityUserDenominator: return &Record::LVelScaling;
            case P::VelocityUserNumerator: return &Record::LVelPreScaling;
            default: return nullptr;
        }
    }
    template <class Edit>
    bool Write(Edit&& edit)
    {
        // The edit runs twice, first on the record in the cache and then on the local copy, so it
        // must give the same result both times. The local copy is left alone when the cache change
        // fails, which keeps it from running ahead of the cache.
        if (!modify_(editor_, [&](Record& record) {
                edit(record);
                return true;
            }))
            return false;
        edit(record_);
        return true;
    }

    config::CacheEditor& editor_;
    Modify modify_;
    // What the reads return; Write keeps it in step with the cache.
    Record record_;
    bool readOk_ = false;
};

using UserRecordFields = RecordFields<storage::QORDataStorage_User_DataStruct>;
using PrivateRecordFields = RecordFields<storage::QORPrivateStorage_DataStruct>;

}  // namespace

WorkingUnitsTransfer::WorkingUnitsTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kWorkingUnitsGroup, host)
{}

model::WorkingUnitsSelection& WorkingUnitsTransfer::Selection(int copy) const
{
    return GetModel(copy).GetApplication().workingUnits;
}

// Returns null without an editor or with a negative version index, and callers must test for that.
// By the limits the header gives, index 14 leads to the object, 25 to the user record and 26 to
// the private record.
std::unique_ptr<UnitFields> WorkingUnitsTransfer::OpenFields()
{
    config::CacheEditor* editor = GetCacheEditor();
    const int version = GetVersionIndex();
    if (editor == nullptr || version < 0)
        return nullptr;
    if (version < kFirstUserRecordVersion)
        return std::make_unique<ObjectFields>(*editor);
    if (version < storage::kFirstVer2ProtocolIndex)
        return std::make_unique<UserRecordFields>(*editor, &storage::GetUserStorage, &storage::ModifyUserStorage);
    return std::make_unique<PrivateRecordFields>(*editor, &storage::GetPrivateStorage, &storage::ModifyPrivateStorage);
}

bool WorkingUnitsTransfer::IsLinearSet(int set, int unitChoice) const
{
    const model::DriveModel& model = GetSelectedModel();
    const auto* calibration =
        model.GetSourceCalibration(set == 0 ? kPositionSource : kVelocitySource, model::DriveModel::kDriveLevel);
    // Without an output unit there is nothing to judge by, so the user's own choice decides.
    if (calibration == nullptr || calibration->GetOutputUnit() == nullptr)
        return unitChoice == 1;
    const UnitExpression& metre = units::CatalogueUnit(U::Metre);
    // The reference is a length for position and a length per time for velocity; compatibility is
    // asked rather than equality, so the feedback need not be scaled in metres itself.
    const UnitExpression reference = set == 0 ? metre : metre.Divide(units::CatalogueUnit(U::Second));
    return calibration->GetOutputUnit()->IsCompatible(reference);
}

// Fills the selected copy step by step, so a failure part way leaves the units already set in
// place. SaveWorkingUnits is its counterpart and must use the same bytes and the same code
// families.
bool WorkingUnitsTransfer::LoadWorkingUnits(UnitFields& fields, int unitChoice)
{
    model::DriveModel& model = GetSelectedModel();
    model::WorkingUnits& units = Selection(GetSelectedModelIndex()).CreateWorkingUnits(unitChoice == 1 ? 1 : 0);
    // The calibrations are kept with the units so that CalibrationStale can later tell whether the
    // feedback has changed since this load.
    units.SetCalibration(0, model.GetSourceCalibration(kPositionSource, model::DriveModel::kDriveLevel));
    units.SetCalibration(1, model.GetSourceCalibration(kVelocitySource, model::DriveModel::kDriveLevel));
    // Conversion units follow the kind of feedback, set by set, while display units follow the
    // user's choice. The same code can therefore mean different units in the two halves of a word.
    const bool linear0 = IsLinearSet(0, unitChoice);
    const bool linear1 = IsLinearSet(1, unitChoice);
    const bool linearChoice = unitChoice == 1;

    const std::uint16_t position = fields.Word(P::PositionUnit);
    const std::uint16_t distance = fields.Word(P::VelocityDistanceUnit);
    const std::uint16_t time = fields.Word(P::VelocityTimeUnit);
    // The first index is 1 for the conversion unit and 0 for the display unit, the second is the
    // set. A position word of 0x0302 looks up code 3 by the feedback's kind and code 2 by the
    // user's choice.
    units.RebuildUnits(1, 0, &units::DistanceUnitOf(linear0, HighByte(position)));
    units.RebuildUnits(0, 0, &units::DistanceUnitOf(linearChoice, LowByte(position)));
    // A velocity unit is put together from two words: the high bytes of both give the conversion
    // unit, the low bytes the display unit.
    const UnitExpression conversionVelocity =
        units::DistanceUnitOf(linear1, HighByte(distance)).Divide(units::TimeUnitOf(HighByte(time)));
    const UnitExpression displayVelocity =
        units::DistanceUnitOf(linearChoice, LowByte(distance)).Divide(units::TimeUnitOf(LowByte(time)));
    units.RebuildUnits(1, 1, &conversionVelocity);
    units.RebuildUnits(0, 1, &displayVelocity);

    std::uint16_t userScaling = 0;
    // Read with ReadWord and not Word, because here a failed read must end the load instead of
    // passing for "scaling off".
    if (!fields.ReadWord(P::UserScaling, userScaling))
        return false;
    units.SetUserScalingOn((userScaling & 1) != 0);

    double denominator = 0.0;
    double numerator = 0.0;
    fields.ReadDouble(P::PositionDenominator, denominator);
    fields.ReadDouble(P::PositionNumerator, numerator);
    // Tested before the ratio reaches the model. The exception leaves FromCache as well, with the
    // units above already set in the selected copy.
    if (std::isnan(denominator) || std::isnan(numerator))
        throw std::invalid_argument("scale is not a Number.");
    units.SetUnitRatio(0, numerator, denominator);
    // Cleared so that the position ratio cannot carry over into the velocity ratio when a read
    // leaves its variable alone.
    denominator = numerator = 0.0;
    fields.ReadDouble(P::VelocityDenominator, denominator);
    fields.ReadDouble(P::VelocityNumerator, numerator);
    units.SetUnitRatio(1, numerator, denominator);

    std::string text;
    // A text that does not read is reported at the end and not here, so the ratios below are still
    // loaded.
    const bool ok = fields.ReadText(text);
    if (!fields.ReadDouble(P::PositionUserDenominator, denominator) ||
        !fields.ReadDouble(P::PositionUserNumerator, numerator))
        return false;
    // Bytes 0 to 15 are the position label and 16 to 31 the velocity label. "mm" padded with 14
    // blanks and followed by "mm/s" gives back "mm" and "mm/s".
    units.SetUserRatio(0, Trimmed(text.substr(0, kSetTextBytes)), numerator, denominator);
    if (!fields.ReadDouble(P::VelocityUserDenominator, denominator) ||
        !fields.ReadDouble(P::VelocityUserNumerator, numerator))
        return false;
    // The length test is needed because substr throws when it starts beyond the end, as it would
    // with an empty text; a text of 16 bytes or fewer gives an empty velocity label.
    units.SetUserRatio(1, Trimmed(text.size() > kSetTextBytes ? text.substr(kSetTextBytes, kSetTextBytes) : ""),
                       numerator, denominator);
    return ok;
}

void WorkingUnitsTransfer::LoadLoadAndTemperature(UnitFields& fields)
{
    model::WorkingUnitsSelection& selection = Selection(GetSelectedModelIndex());
    selection.SetTemperatureUnit(units::TemperatureUnitOf(HighByte(fields.Word(P::TemperatureUnit))));
    // The motor type comes from copy 0 whichever copy is being loaded. It decides how the two load
    // codes are looked up.
    const bool linearMotor = GetModel(0).GetElectrical().GetMotor().linear == 1;
    selection.SetTorqueUnit(
        &units::LoadUnitOf(linearMotor, HighByte(fields.Word(P::LoadIndex)), HighByte(fields.Word(P::LoadType))));
}

bool WorkingUnitsTransfer::LoadFromStorage(UnitFields& fields)
{
    bool ok = fields.WholeRead();
    // The load stands to the left of the && so that it runs even when the record was not read as a
    // whole; the copy then gets the record's defaults and the result still says false.
    ok = LoadWorkingUnits(fields, fields.Word(P::UnitChoice) & 1) && ok;
    LoadLoadAndTemperature(fields);
    return ok;
}

// True means that the two copies differ after the load. False covers both equal copies and a
// failed load, so the result cannot serve as a success flag.
bool WorkingUnitsTransfer::FromCache(int model)
{
    SelectModel(model);
    std::unique_ptr<UnitFields> fields = OpenFields();
    if (fields == nullptr)
        return false;
    if (GetVersionIndex() >= kFirstUserRecordVersion) {
        if (!LoadFromStorage(*fields))
            return false;
    } else {
        // Here a failed load of the units also skips the load and temperature units, whereas
        // LoadFromStorage sets them in either case.
        if (!LoadWorkingUnits(*fields, fields->Word(P::UnitChoice) & 1))
            return false;
        LoadLoadAndTemperature(*fields);
    }
    return !(Selection(0) == Selection(1));
}

// IsLinearSet looks at the selected copy, so the copy that owns these units must be selected
// before the call.
bool WorkingUnitsTransfer::SaveWorkingUnits(UnitFields& fields, const model::WorkingUnits& units)
{
    const int unitChoice = static_cast<int>(units.GetLinear());
    const bool linearChoice = unitChoice == 1;
    const bool linear0 = IsLinearSet(0, unitChoice);
    const bool linear1 = IsLinearSet(1, unitChoice);
    // The unit bytes go in whatever happens to each; the drive falls back to its defaults.
    if (const UnitExpression* unit = units.GetUnit(1, 0))
        fields.WriteByte(P::PositionUnit, true, static_cast<std::uint8_t>(units::FindPositionCode(linear0, *unit)));
    // A unit that is not set leaves its bytes in the cache as they are. Otherwise one velocity
    // unit splits into a distance and a time code, which go into the same half of two different
    // words.
    if (const UnitExpression* unit = units.GetUnit(1, 1)) {
        const auto [distance, time] = units::FindVelocityCodes(linear1, *unit);
        fields.WriteByte(P::VelocityDistanceUnit, true, static_cast<std::uint8_t>(distance));
        fields.WriteByte(P::VelocityTimeUnit, true, static_cast<std::uint8_t>(time));
    }
    if (const UnitExpression* unit = units.GetUnit(0, 0))
        fields.WriteByte(P::PositionUnit, false,
                         static_cast<std::uint8_t>(units::FindPositionCode(linearChoice, *unit)));
    if (const UnitExpression* unit = units.GetUnit(0, 1)) {
        const auto [distance, time] = units::FindVelocityCodes(linearChoice, *unit);
        fields.WriteByte(P::VelocityDistanceUnit, false, static_cast<std::uint8_t>(distance));
        fields.WriteByte(P::VelocityTimeUnit, false, static_cast<std::uint8_t>(time));
    }

    double numerator0 = 0.0;
    double denominator0 = 0.0;
    double numerator1 = 0.0;
    double denominator1 = 0.0;
    units.GetUnitRatio(0, numerator0, denominator0);
    units.GetUnitRatio(1, numerator1, denominator1);
    // The chain stops at the first write that fails, and the labels and user ratios are then not
    // written either.
    const bool ok = fields.WriteDouble(P::PositionDenominator, denominator0) &&
                    fields.WriteDouble(P::PositionNumerator, numerator0) &&
                    fields.WriteDouble(P::VelocityDenominator, denominator1) &&
                    fields.WriteDouble(P::VelocityNumerator, numerator1);

    std::string label0;
    std::string label1;
    // The four variables are used again for the user ratios, so the unit ratios must have been
    // written by now.
    units.GetUserRatio(0, label0, numerator0, denominator0);
    units.GetUserRatio(1, label1, numerator1, denominator1);
    // Each label is brought to exactly 16 bytes, which puts the velocity label at byte 16, where
    // the load looks for it, and makes up the 32 bytes the text field takes.
    if (!ok || !fields.WriteText(SetLabelField(label0) + SetLabelField(label1)))
        return false;
    return fields.WriteDouble(P::PositionUserDenominator, denominator0) &&
           fields.WriteDouble(P::PositionUserNumerator, numerator0) &&
           fields.WriteDouble(P::VelocityUserDenominator, denominator1) &&
           fields.WriteDouble(P::VelocityUserNumerator, numerator1);
}

bool WorkingUnitsTransfer::SaveSelectionUnits(UnitFields& fields, const model::WorkingUnitsSelection& selection,
                                              const model::WorkingUnits& units)
{
    // The whole word is written, in contrast to the codes below, which replace the high byte and
    // keep the low one.
    bool ok = fields.WriteWord(P::UnitChoice, units.GetLinear() == 1 ? 1 : 0);
    const auto temperature = static_cast<std::uint8_t>(units::TemperatureCodeOf(selection.GetTemperatureUnit()));
    ok = ok && fields.WriteByte(P::TemperatureUnit, true, temperature);
    // A selection without a torque unit is stored with 1 for both codes.
    const auto [index, type] = selection.GetTorqueUnit() != nullptr ? units::LoadCodesOf(*selection.GetTorqueUnit())
                                                                    : std::pair<std::uint16_t, std::uint16_t>{1, 1};
    if (!ok || !fields.WriteByte(P::LoadIndex, true, static_cast<std::uint8_t>(index)) ||
        !fields.WriteByte(P::LoadType, true, static_cast<std::uint8_t>(type)))
        return false;
    return fields.WriteWord(P::UserScaling, units.GetUserScalingOn() ? 1 : 0);
}

bool WorkingUnitsTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    // Equal copies end the store before the cache or the drive is touched.
    if (Selection(0) == Selection(1))
        return true;
    SelectModel(1);
    const model::WorkingUnitsSelection& selection = Selection(1);
    const model::WorkingUnits* units = selection.GetWorkingUnits();
    std::unique_ptr<UnitFields> fields = OpenFields();
    if (fields == nullptr || units == nullptr)
        return false;
    // Both saves run before their results are looked at, so a failure in the first does not keep
    // the second from being written to the cache.
    const bool savedUnits = SaveWorkingUnits(*fields, *units);
    const bool savedSelection = SaveSelectionUnits(*fields, selection, *units);
    const int version = GetVersionIndex();
    bool result = false;
    if (version >= kFirstUserRecordVersion) {
        // Writing the storage object sends every record, whichever parameter is named.
        const int record = version >= storage::kFirstVer2ProtocolIndex ? storage::kPrivateStorageParameter
                                                                       : storage::kUserStorageParameter;
        // The record is sent first and the save results are combined afterwards, so it goes out
        // even when a field failed to save, and the caller still gets false. The object below is
        // sent only after both saves worked.
        result = TransferParameter(storage::kFileTransferStructsObjectId, record, kDirectionWrite, wait) &&
                 savedUnits && savedSelection;
    } else {
        result = savedUnits && savedSelection && TransferObject(kUserUnitsObject, kDirectionWrite, wait);
    }
    // Copy 0 takes what the cache now holds.
    FromCache(0);
    // The reload's own result says whether the copies still differ, not whether the store worked,
    // so it is left out of this one. The reload also leaves copy 0 selected.
    return result;
}

bool WorkingUnitsTransfer::Exchange(bool)
{
    // The drive is not asked for object 29: a drive without the stored record gets the defaults.
    SelectModel(0);
    // When the record is absent, NoStoredData puts the defaults into the selected copy, which is
    // why copy 0 is selected first. The result is true either way.
    LoadStoredData(kStoredUnitsKey, 0);
    return true;
}

void WorkingUnitsTransfer::NoStoredData(int key, int /*index*/)
{
    if (key == kStoredUnitsKey)
        SetDefaultWorkingUnits();
}

// Compares the calibrations kept at load time with those the feedback has now. One differing set
// is enough, and a copy without working units has nothing that could be out of date.
bool WorkingUnitsTransfer::CalibrationStale(int copy) const
{
    const model::WorkingUnits* units = Selection(copy).GetWorkingUnits();
    if (units == nullptr)
        return false;
    const model::DriveModel& drive = GetModel(copy);
    return !model::electrical::SameCalibration(
               units->GetCalibration(0), drive.GetSourceCalibration(kPositionSource, model::DriveModel::kDriveLevel)) ||
           !model::electrical::SameCalibration(
               units->GetCalibration(1), drive.GetSourceCalibration(kVelocitySource, model::DriveModel::kDriveLevel));
}

void WorkingUnitsTransfer::FollowCountSize()
{
    // Only copy 0 is tested. After a successful reload the kept calibrations match again, so a
    // further call without a change ends here.
    if (!CalibrationStale(0))
        return;
    // The codes in the cache are the same as before; what changes is the calibration they are
    // loaded with. The Sync that follows replaces copy 1 as well, along with any units edited
    // there but not stored.
    FromCache(0);
    Sync();
}

void WorkingUnitsTransfer::Sync()
{
    Selection(1) = Selection(0);
}

void WorkingUnitsTransfer::SetDefaultWorkingUnits()
{
    model::DriveModel& model = GetSelectedModel();
    model::WorkingUnitsSelection& selection = Selection(GetSelectedModelIndex());
    // Unit choice 0 is the one that is not linear, which goes with the newton metre and the
    // revolutions per minute below.
    model::WorkingUnits& units = selection.CreateWorkingUnits(0);
    selection.SetTemperatureUnit(units::CatalogueUnit(U::DegreeCelsius));
    selection.SetTorqueUnit(&units::CatalogueUnit(U::NewtonMetre));
    // Kept for the same reason as in a load: without them CalibrationStale would find a difference
    // as soon as the feedback has a calibration.
    units.SetCalibration(0, model.GetSourceCalibration(kPositionSource, model::DriveModel::kDriveLevel));
    units.SetCalibration(1, model.GetSourceCalibration(kVelocitySource, model::DriveModel::kDriveLevel));
    // Conversion and display unit are the same in both sets, which is what a ratio of 1 to 1
    // expresses.
    units.RebuildUnits(1, 0, &units::CatalogueUnit(U::Count));
    units.RebuildUnits(0, 0, &units::CatalogueUnit(U::Count));
    units.SetUnitRatio(0, 1.0, 1.0);
    units.RebuildUnits(1, 1, &units::CatalogueUnit(U::RevolutionsPerMinute));
    units.RebuildUnits(0, 1, &units::CatalogueUnit(U::RevolutionsPerMinute));
    units.SetUnitRatio(1, 1.0, 1.0);
    units.SetUserScalingOn(false);
}

}  // namespace jov::motion::drive::transfer::application
