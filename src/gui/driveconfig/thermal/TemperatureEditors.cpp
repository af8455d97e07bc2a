/*
 * Backs the temperature and thermistor forms with two editors, one for the temperature levels and
 * regulation option and one for the sensor. Both write edits into model 1 and read units and board
 * limits from model 0, and apply() sends the edited groups to the drive. For the temperature
 * editor, the protocol index and the regulation option together decide which configuration object
 * holds a value, so its parameter table and transfer group follow the option. initialize() has to
 * run first, because it fetches the groups that the getters read. Levels are held in the user's
 * unit, while board limits and the checks between values use degrees Celsius.
 */
#include "gui/driveconfig/thermal/TemperatureEditors.h"

#include "app/session/FormTransaction.h"
#include "config/cache/ObjectIds.h"
#include "config/units/UnitCatalogue.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "model/status/TemperatureSettings.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/status/TemperatureIndicationTransfer.h"

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using motion::drive::config::kPowerBoardConfig;
using motion::drive::config::kTemperatureConfig;
using motion::drive::config::kThermalRegulatorConfig;

using TLE = TemperatureLimitsEditor;
// Index of the motor temperature input among the control sources of the drive configuration.
constexpr int kTemperatureSourceSlot = 2;
// One number serves two lookups: it finds the thermistor in the device set and it is the
// configuration option that says whether that device is in use.
constexpr int kThermistorDeviceOption = 7;
// Older drives keep the inactive temperature this far (degrees Celsius) below the active one.
constexpr double kOldHysteresisCelsius = 5.0;
// Smallest hysteresis accepted, as a fraction of the active temperature: with 100 degrees active,
// the re-enable temperature may be 90 at most.
constexpr double kMinHysteresis = 0.1;
// The largest hysteresis the drive's word holds (16 fraction bits).
constexpr double kMaxHysteresis = 65535.0 / 65536.0;
// Smallest gap kept between the start limit and the active temperature, and the step given for the
// start limit's range.
constexpr double kStep = 0.1;

// The text stays empty without a reference model, and also when the catalogue has no id for the
// working unit.
QString TemperatureUnitText(const model::DriveModel* reference)
{
    if (reference == nullptr)
        return {};
    const auto& catalogue = motion::drive::config::UnitCatalogue::Instance();
    std::int32_t unitId = 0;
    if (!catalogue.FindUnitId(reference->GetApplication().workingUnits.GetTemperatureUnit(), unitId))
        return {};
    return QString::fromStdString(catalogue.GetUnitName(unitId));
}

// The format needs exactly one floating-point conversion such as %.1f, because the value is passed
// as a variadic argument that is not checked against it.
QString Celsius(const char* format, double value)
{
    return QString::asprintf(format, value);
}

}  // namespace

// --- TemperatureLimitsEditor

TemperatureLimitsEditor::TemperatureLimitsEditor(mfcext::mvc::IFormSession& session, int versionIndex)
    : DriveValueEditor(session), version_(versionIndex)
{
    // The table is built for External until initialize() has read the option from the model and
    // rewrites it.
    RewriteMap();
}

// Maps each parameter to the object and field that hold it under the current option_. It has to
// run after every change of option_, otherwise values would be read and checked against the object
// of the former option. HasMap() reads the same rows, so a parameter without a row here is refused
// by the getters and setters for numbers.
void TemperatureLimitsEditor::RewriteMap()
{
    // Cleared first, so that no row of the former option is left. MaxFault, MaxReset and Option
    // get no row in any branch: the maxima are computed and the option is held in option_.
    rows_.fill({kNoClass, kNoObject, 0, kNoFlags});
    auto set = [this](int id, int classId, int field) {
        rows_[static_cast<std::size_t>(id)] = {classId, kNoObject, field, kNoFlags};
    };
    // Older drives get two rows only, which is what makes StartLimit and TimeConstant unavailable
    // on them.
    if (version_ < kFirstRegulatorVersion) {
        set(Active, kTemperatureConfig, 0);
        set(Inactive, kTemperatureConfig, 1);
    } else if (option_ == NoRegulation || option_ == Board) {
        set(Active, kPowerBoardConfig, 83);
        set(Inactive, kPowerBoardConfig, 84);
        set(StartLimit, kPowerBoardConfig, 85);
        set(TimeConstant, kPowerBoardConfig, 86);
    } else {
        set(Active, kThermalRegulatorConfig, 4);
        set(Inactive, kThermalRegulatorConfig, 6);
        set(StartLimit, kThermalRegulatorConfig, 5);
        set(TimeConstant, kThermalRegulatorConfig, 7);
    }
    // The base gets the address of the member array, so rows_ has to keep its place and size for
    // as long as the editor is in use.
    SetParamTable(rows_.data(), static_cast<int>(rows_.size()));
}

// Gives the settings being edited, from model 1. Values the drive has already taken are read from
// model 0 instead.
model::TemperatureSettings* TemperatureLimitsEditor::Settings() const
{
    return GetModel1() != nullptr ? &GetModel1()->GetStatus().temperatureIndication : nullptr;
}

// Without a reference model the value passes through unchanged, as if the user's unit were
// Celsius.
double TemperatureLimitsEditor::ToCelsius(double display) const
{
    return GetModel0() != nullptr ? GetModel0()->GetApplication().workingUnits.TemperatureFromUser(display) : display;
}

double TemperatureLimitsEditor::FromCelsius(double celsius) const
{
    return GetModel0() != nullptr ? GetModel0()->GetApplication().workingUnits.TemperatureToUser(celsius) : celsius;
}

// The parameter id plays no part: the option alone moves the whole editor between the power board
// group and the temperature group.
int TemperatureLimitsEditor::GetTransferIndex(int)
{
    return option_ == NoRegulation || option_ == Board ? groups::kPowerBoardGroup : groups::kTemperatureIndicationGroup;
}

// The order matters: the groups are fetched, then the option is read from them, then the table is
// built from the option. It returns false without a transfer set or an edited model, and then
// nothing has been fetched.
bool TemperatureLimitsEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr || Settings() == nullptr)
        return false;
    transfers->EnsureTransfer(groups::kTemperatureIndicationGroup);
    transfers->EnsureTransfer(groups::kWorkingUnitsGroup);
    if (version_ < kFirstRegulatorVersion) {
        // An older drive has no option to read. External makes GetTransferIndex() choose the
        // temperature group and keeps the checks made for LesserOfBoth out of play.
        option_ = External;
    } else {
        transfers->EnsureTransfer(groups::kPowerBoardGroup);
        option_ = Settings()->GetThermistorConfigurationOption();
    }
    RewriteMap();
    return true;
}

// Success means more than an accepted write: the group is brought back from the cache and the
// option in model 0 has to equal the one requested. With option 3 requested and option 1 kept, the
// user gets a message and the result is false.
bool TemperatureLimitsEditor::apply()
{
    auto* transfers = GetTransferSet();
    auto* session = GetSession();
    if (transfers == nullptr || session == nullptr || Settings() == nullptr)
        return false;
    // Kept from before the write, so the later comparison is with what was requested.
    const int option = option_;
    auto plan = mfcext::mvc::FormTransaction::WriteGroup(groups::kTemperatureIndicationGroup, true, true);
    // The plan goes out with no edit kinds and no changed groups. The editor's groups are marked
    // as changed further down, after the option has been confirmed, so a refused option does not
    // announce a change.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    if (!mfcext::mvc::FormTransaction(*session).Apply(plan).Succeeded()) {
        setMessage(QStringLiteral("The drive did not take the temperature settings."));
        return false;
    }
    // Has to come before the comparison, which reads the option from model 0.
    transfers->TransferFromCache(groups::kTemperatureIndicationGroup, 0);
    // The drive keeps only the options its board allows: one it changed is a refusal.
    if (version_ >= kFirstRegulatorVersion &&
        GetModel0()->GetStatus().temperatureIndication.GetThermistorConfigurationOption() != option) {
        setMessage(QStringLiteral("The drive did not keep the thermal regulation option."));
        return false;
    }
    mfcext::mvc::MarkEditorGroupsChanged(*this);
    transfers->ExchangeTransfer(groups::kTemperatureIndicationGroup, true);
    return true;
}

// Once the group is synchronised, the option is read again and the table rebuilt, since the option
// being dropped may have pointed the rows at another object. Older drives keep External and their
// fixed table.
void TemperatureLimitsEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(groups::kTemperatureIndicationGroup);
    if (Settings() != nullptr && version_ >= kFirstRegulatorVersion) {
        option_ = Settings()->GetThermistorConfigurationOption();
        RewriteMap();
    }
}

bool TemperatureLimitsEditor::usesExternalRegulation() const
{
    return option_ == External || option_ == Both;
}

// Tells whether a level applies at present. The source is read from model 1, so an input that was
// just chosen counts before it is applied. With LesserOfBoth the levels apply even without an
// input.
bool TemperatureLimitsEditor::requiresParameter(int id)
{
    if (id != Active && id != Inactive && id != StartLimit && id != TimeConstant)
        return false;
    // Older drives have neither a start limit nor a time constant.
    if (version_ < kFirstRegulatorVersion && id != Active && id != Inactive)
        return false;
    if (GetModel1() == nullptr)
        return false;
    return GetModel1()->GetControl().driveConfiguration.GetControlSource(kTemperatureSourceSlot).GetKind() != 0 ||
           option_ == LesserOfBoth;
}

bool TemperatureLimitsEditor::getLabel(int id, QString& text)
{
    // Indexed by Param, so the order must follow that enumeration. The empty entry keeps the place
    // of Option, which gets an empty label and still returns true.
    static const char* const kLabels[] = {
        "Active Temp",  "Inactive Temp", "Max Fault Temp", "Max Reset Temp", "Start Limit Current Temp", "",
        "Time Constant"};
    if (id < Active || id > TimeConstant)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

// The result is true even if the unit's name cannot be found; the text is then empty.
bool TemperatureLimitsEditor::getUnits(int id, QString& text)
{
    if (id < Active || id > TimeConstant || id == Option)
        return false;
    text = id == TimeConstant ? QStringLiteral("Sec") : TemperatureUnitText(GetModel0());
    return true;
}

// Older drives answer true even without a reference model, because their maximum comes from the
// motor first and from the board only as a fallback.
bool TemperatureLimitsEditor::HasBoardLimits() const
{
    return version_ < kFirstRegulatorVersion ||
           (GetModel0() != nullptr && GetModel0()->GetElectrical().GetPowerBoard().driveDisableTemperature != 0.0);
}

double TemperatureLimitsEditor::BoardCutoff() const
{
    return GetModel0() != nullptr ? FromCelsius(GetModel0()->GetElectrical().GetPowerBoard().driveDisableTemperature)
                                  : 0.0;
}

double TemperatureLimitsEditor::BoardReEnable() const
{
    return GetModel0() != nullptr ? FromCelsius(GetModel0()->GetElectrical().GetPowerBoard().driveEnableTemperature)
                                  : 0.0;
}

// The board's rated temperature doubles as the point where it starts limiting the current.
// getEnumEntries() takes the same field, when it is 0, as a board without regulation.
double TemperatureLimitsEditor::BoardStartLimiting() const
{
    return GetModel0() != nullptr ? FromCelsius(GetModel0()->GetElectrical().GetPowerBoard().ratedTemperature) : 0.0;
}

// Computes the two maxima and leaves the other values to the base and its table. Example in
// Celsius for an older drive with a motor maximum of 150: with 120 active, MaxFault is 150 and
// MaxReset is 115; with 160 active, the motor's maximum is the lower one and MaxReset becomes 145.
bool TemperatureLimitsEditor::getDoubleParam(int id, double& value)
{
    const auto* settings = Settings();
    if (settings == nullptr)
        return false;
    // Handled before the HasMap() test, which would refuse both because they have no row.
    if (id == MaxFault || id == MaxReset) {
        if (version_ >= kFirstRegulatorVersion) {
            value = id == MaxFault ? BoardCutoff() : BoardReEnable();
            return true;
        }
        // Older drives fault at the motor's maximum temperature.
        const auto motorMax =
            groups::status::TemperatureIndicationTransfer::MotorMaxCelsius(GetModel0()->GetElectrical().GetMotor());
        const double maxFault =
            FromCelsius(motorMax ? *motorMax : GetModel0()->GetElectrical().GetPowerBoard().driveDisableTemperature);
        if (id == MaxFault) {
            value = maxFault;
            return true;
        }
        // Five degrees below the lower of the active temperature and the maximum fault temperature.
        value =
            FromCelsius(std::min(ToCelsius(settings->GetDisableLevel()), ToCelsius(maxFault)) - kOldHysteresisCelsius);
        return true;
    }
    // The bounds are tested first because HasMap() indexes the array without a check of its own.
    if (id < 0 || id > TimeConstant || !HasMap(id))
        return false;
    return DriveValueEditor::getDoubleParam(id, value);
}

// Checks one value against its own range. Rules that involve the other levels follow in
// acceptDoubleParam(), except for the start limit, whose upper end already depends on the active
// temperature.
bool TemperatureLimitsEditor::validateDoubleRange(int id, double value)
{
    if (id < 0 || id > TimeConstant || !HasMap(id))
        return false;
    // This range is made here and not looked up: with 80 active it runs from 0 to 79.9 in the
    // user's unit. Without settings, active counts as 0 and the upper end falls below the lower
    // one.
    if (id == StartLimit) {
        const double active = Settings() != nullptr ? Settings()->GetDisableLevel() : 0.0;
        return checkRangeDouble(id, value, 0.0, active - kStep, kStep);
    }
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    const auto& row = rows_[static_cast<std::size_t>(id)];
    // The re-enable temperature has the limits of the enable level it stands for.
    const int field = row.classId == kThermalRegulatorConfig && row.fieldId == 6 ? 5 : row.fieldId;
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    transfers->GetValueInfo(GetTransferIndex(id), row.classId, field, step, min, max);
    return checkRangeDouble(id, value, min, max, step);
}

// The range check comes first, then the rules between values, and only then is anything stored, so
// a refusal leaves the settings as they were. Comparisons with board limits are made in Celsius,
// while the value is stored in the user's unit as typed. On drives with a regulator, a new active
// or re-enable temperature also renews the hysteresis, which keeps the three in step.
bool TemperatureLimitsEditor::acceptDoubleParam(int id, double value)
{
    auto* settings = Settings();
    if (settings == nullptr || !validateDoubleRange(id, value))
        return false;
    const bool regulator = version_ >= kFirstRegulatorVersion;
    switch (id) {
        case Active: {
            if (!regulator) {
                settings->SetDisableLevel(value);
                const double activeC = ToCelsius(value);
                // Here the other level gives way instead of the edit being refused. With 100
                // inactive, typing 102 as active fails the 105 needed, so inactive moves to 97.
                // The test is in Celsius because a gap of 5 degrees there is 9 in Fahrenheit.
                if (activeC < ToCelsius(settings->GetEnableLevel()) + kOldHysteresisCelsius) {
                    settings->SetEnableLevel(FromCelsius(activeC - kOldHysteresisCelsius));
                    setNotice(QStringLiteral("Inactive Temperature was adjusted."));
                }
                return true;
            }
            // The cutoff has to leave a tenth above the re-enable temperature and a step above the
            // start limit. With re-enable at 90 and a start limit of 95, the bound is the larger
            // of 100 and 95.1; a start limit of 105 raises it to 105.1.
            const double lower = std::max(ToCelsius(settings->GetEnableLevel()) / (1.0 - kMinHysteresis),
                                          ToCelsius(settings->GetRegulatorEnableLevel()) + kStep);
            const double celsius = ToCelsius(value);
            // The tiny margin absorbs rounding in the division and the unit conversion, so that
            // typing exactly the bound is accepted.
            if (celsius < lower - 1e-9) {
                setMessage(Celsius("Cutoff Temperature must be bigger than %.1f", lower));
                return false;
            }
            // The board's cutoff binds the user's only where no external regulation is in use,
            // that is for None, Board and LesserOfBoth.
            const double boardCutoff = GetModel0()->GetElectrical().GetPowerBoard().driveDisableTemperature;
            if (!usesExternalRegulation() && celsius > boardCutoff) {
                setMessage(
                    Celsius("Cutoff Temperature must be less or equal to Board's Cutoff Temp. %.1f", boardCutoff));
                return false;
            }
            settings->SetDisableLevel(value);
            // The drive keeps the hysteresis as a fraction below 1: a re-enable temperature of 0
            // (before one is typed) is held as the nearest the drive can, a hair above it.
            settings->SetHysteresis(std::min(1.0 - ToCelsius(settings->GetEnableLevel()) / celsius, kMaxHysteresis));
            return true;
        }
        case Inactive: {
            if (!regulator) {
                double maxReset = 0.0;
                // The maximum comes back in the user's unit and can be compared with the typed
                // value directly; only the message converts it. With 120 active and a motor
                // maximum of 150, 115 is accepted and 116 is refused.
                getDoubleParam(MaxReset, maxReset);
                if (value > maxReset) {
                    setMessage(Celsius("Inactive Temperature must be less than %.1f", ToCelsius(maxReset)));
                    return false;
                }
                settings->SetEnableLevel(value);
                return true;
            }
            const double activeC = ToCelsius(settings->GetDisableLevel());
            const double celsius = ToCelsius(value);
            // With 100 active the highest re-enable temperature is 90, which is the same limit the
            // active case applies from the other side.
            const double highest = (1.0 - kMinHysteresis) * activeC;
            if (celsius > highest + 1e-9) {
                setMessage(Celsius("Reenable Temperature must be less or equal to %.1f", highest));
                return false;
            }
            // Guards the division when active is 0 degrees Celsius. The hysteresis then counts as
            // 0 and the next test refuses the value, even though the comparison with highest let
            // it pass.
            const double hysteresis = activeC != 0.0 ? 1.0 - celsius / activeC : 0.0;
            if (hysteresis < kMinHysteresis - 1e-5) {
                setMessage(Celsius("Reenable Temperature must be less than or equal to %.1f", highest));
                return false;
            }
            // As with the cutoff, the board's own re-enable temperature is a ceiling only without
            // external regulation.
            const double boardReEnable = GetModel0()->GetElectrical().GetPowerBoard().driveEnableTemperature;
            if (!usesExternalRegulation() && celsius > boardReEnable) {
                setMessage(
                    Celsius("Reenable Temperature must be less or equal to Max Enable Temp. %.1f", boardReEnable));
                return false;
            }
            settings->SetEnableLevel(value);
            // A re-enable temperature of 0 or below gives a fraction of 1 or more, so the cap is
            // needed here too.
            settings->SetHysteresis(std::min(hysteresis, kMaxHysteresis));
            return true;
        }
        // The range check has already kept the value a step below the active temperature.
        // LesserOfBoth adds the board's rated temperature as a ceiling, and a value equal to it is
        // accepted.
        case StartLimit: {
            const double boardStart = GetModel0()->GetElectrical().GetPowerBoard().ratedTemperature;
            if (option_ == LesserOfBoth && ToCelsius(value) > boardStart) {
                setMessage(
                    Celsius("Start Limiting Current Temperature must be less than Board Limit %.1f", boardStart));
                return false;
            }
            settings->SetRegulatorEnableLevel(value);
            return true;
        }
        case TimeConstant: settings->SetTimeConstant(value); return true;
        default: return false;
    }
}

// Reports the order without changing or refusing anything, so it also covers values that were read
// from the drive and not typed. Both sides of each comparison are in the user's unit.
bool TemperatureLimitsEditor::isOrderValid(int id)
{
    if (option_ != LesserOfBoth || Settings() == nullptr)
        return true;
    const auto& settings = *Settings();
    switch (id) {
        case Active: return settings.GetDisableLevel() <= BoardCutoff();
        case Inactive: return settings.GetEnableLevel() <= BoardReEnable();
        case StartLimit:
            return settings.GetRegulatorEnableLevel() <= BoardStartLimiting() &&
                   settings.GetRegulatorEnableLevel() <= settings.GetDisableLevel() - kStep;
        default: return true;
    }
}

bool TemperatureLimitsEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != Option)
        return false;
    // A position in this list is the option's number, since the loop below uses the index as the
    // value. Offering the first two therefore means None and External.
    static const char* const kOptions[] = {
        "None", "External Thermal Reg. User Params", "Drive Thermal Reg. Board Params.",
        "Drive Thermal Reg. Lesser User/Board Params", "Both External and Drive Thermal Reg."};
    // A board without a regulation of its own offers the first two.
    const bool boardRegulates =
        GetModel0() != nullptr && GetModel0()->GetElectrical().GetPowerBoard().ratedTemperature != 0.0;
    const int count = boardRegulates ? 5 : 2;
    entries.clear();
    for (int value = 0; value < count; ++value)
        entries.push_back({value, QString::fromLatin1(kOptions[value]), false});
    return true;
}

bool TemperatureLimitsEditor::getEnumParam(int id, int& value)
{
    if (id != Option)
        return false;
    value = option_;
    return true;
}

// Takes an option between None and Both, without asking whether the board offers it; a refusal by
// the drive shows up in apply(). Older drives take none.
bool TemperatureLimitsEditor::acceptEnumParam(int id, int value)
{
    if (id != Option || version_ < kFirstRegulatorVersion || value < NoRegulation || value > Both ||
        Settings() == nullptr)
        return false;
    // These three belong together: option_ drives the transfer group, the model carries the option
    // to the drive, and the table must then follow. Going from External to Board, for instance,
    // moves Active from field 4 of the regulator to field 83 of the power board.
    option_ = value;
    Settings()->SetThermistorConfigurationOption(static_cast<std::int16_t>(value));
    RewriteMap();
    return true;
}

// --- ThermistorEditor

ThermistorEditor::ThermistorEditor(mfcext::mvc::IFormSession& session, int versionIndex)
    : DriveValueEditor(session), version_(versionIndex)
{
    // Rows stand in the order of Param. The sensor type and the switch state have no class because
    // they are kept in the thermistor device, and not among the temperature settings.
    static constexpr ParamRow kNew[] = {{kNoClass, kNoObject, 0, kNoFlags},
                                        {kThermalRegulatorConfig, kNoObject, 1, kNoFlags},
                                        {kThermalRegulatorConfig, kNoObject, 2, kNoFlags},
                                        {kNoClass, kNoObject, 3, kNoFlags},
                                        {kThermalRegulatorConfig, kNoObject, 3, kNoFlags}};
    // The offset has no class on older drives, and acceptIntParam() refuses it for that reason.
    static constexpr ParamRow kOld[] = {{kNoClass, kNoObject, 0, kNoFlags},
                                        {kTemperatureConfig, kNoObject, 2, kNoFlags},
                                        {kTemperatureConfig, kNoObject, 3, kNoFlags},
                                        {kNoClass, kNoObject, 3, kNoFlags},
                                        {kNoClass, kNoObject, 4, kNoFlags}};
    SetParamTable(version_ >= TLE::kFirstRegulatorVersion ? kNew : kOld, 5);
}

// The device's own properties travel with the thermistor group, the resistances with the
// temperature group.
int ThermistorEditor::GetTransferIndex(int id)
{
    return id == SensorType || id == ActiveWhen ? groups::kThermistorGroup : groups::kTemperatureIndicationGroup;
}

// Three groups are needed at once: the drive configuration says whether the sensor is in use, the
// thermistor group describes it, and the temperature group holds its resistances.
bool ThermistorEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr || GetModel1() == nullptr)
        return false;
    transfers->EnsureTransfer(groups::kDriveConfigurationGroup);
    transfers->EnsureTransfer(groups::kThermistorGroup);
    transfers->EnsureTransfer(groups::kTemperatureIndicationGroup);
    return true;
}

bool ThermistorEditor::apply()
{
    auto* session = GetSession();
    if (session == nullptr)
        return false;
    mfcext::mvc::FormTransaction::Plan plan;
    for (int group : {groups::kDriveConfigurationGroup, groups::kThermistorGroup, groups::kTemperatureIndicationGroup})
        plan.steps.push_back({mfcext::mvc::FormTransaction::Step::Kind::Write, group, false, false, true});
    // Emptied as in the temperature editor: groups are marked as changed once, after the entire
    // plan has succeeded.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    if (!mfcext::mvc::FormTransaction(*session).Apply(plan).Succeeded())
        return false;
    mfcext::mvc::MarkEditorGroupsChanged(*this);
    return true;
}

// The three groups go back together. Restoring just one could leave the option, the device and the
// resistances from different states.
void ThermistorEditor::revertChanges()
{
    if (auto* transfers = GetTransferSet())
        for (int group :
             {groups::kDriveConfigurationGroup, groups::kThermistorGroup, groups::kTemperatureIndicationGroup})
            transfers->SyncTransfer(group);
}

// Looks the device up in model 1 and, if create is set, adds one when none is found. Null means
// that it is absent and was not wanted, or that it could not be made for this drive.
model::Device_Thermistor* ThermistorEditor::Device(bool create) const
{
    if (GetModel1() == nullptr)
        return nullptr;
    auto& devices = GetModel1()->GetElectrical().GetDeviceSet();
    auto* found = dynamic_cast<model::Device_Thermistor*>(devices.FindDeviceByType(kThermistorDeviceOption));
    if (found != nullptr || !create)
        return found;
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    // The signals come from model 0, while the finished device is added to the set of model 1.
    auto device = model::CreateDevice(model::DeviceType::Thermistor, 0, 0, &GetModel0()->GetDigital().GetSignalSet(),
                                      resources != nullptr ? resources->GetConfigVersion() : nullptr);
    // The type is confirmed while the new device is still owned locally, so leaving early destroys
    // it and the set stays untouched. This test also justifies the unchecked cast at the end.
    if (dynamic_cast<model::Device_Thermistor*>(device.get()) == nullptr)
        return nullptr;
    // Without the board's thermistor input the device could never be found again.
    if (device->GetKeySignal() == nullptr)
        return nullptr;
    return static_cast<model::Device_Thermistor*>(devices.AddDevice(std::move(device), model::DeviceSet::kDriveLevel));
}

// The configuration option outranks the device: a thermistor still in the set counts as NoSensor
// while the option is off. That is why choosing None only has to clear the option.
int ThermistorEditor::Sensor() const
{
    if (GetModel1() == nullptr || !GetModel1()->GetControl().driveConfiguration.IsOptionActive(kThermistorDeviceOption))
        return NoSensor;
    const auto* device = Device(false);
    return device != nullptr ? device->GetSensorType() : NoSensor;
}

// The resistances belong to a thermistor and the open or closed state to a switch, so a single
// choice of sensor type decides which fields apply.
bool ThermistorEditor::requiresParameter(int id)
{
    switch (id) {
        case ActiveLevel:
        case InactiveLevel: return Sensor() == Thermistor;
        case Offset: return Sensor() == Thermistor && version_ >= TLE::kFirstRegulatorVersion;
        case ActiveWhen: return Sensor() == Switch;
        default: return id == SensorType;
    }
}

bool ThermistorEditor::getLabel(int id, QString& text)
{
    static const char* const kLabels[] = {"Sensor Type", "Active Level", "Inactive Level", "Active When",
                                          "Offset Resistance"};
    if (id < SensorType || id > Offset)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool ThermistorEditor::getUnits(int id, QString& text)
{
    if (id != ActiveLevel && id != InactiveLevel && id != Offset)
        return false;
    text = QStringLiteral("Ohms");
    return true;
}

// The order of the list differs from the values: None is 2 but stands first, and Closed is 1 but
// precedes Open. A selection has to go by value and not by position.
bool ThermistorEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == SensorType) {
        entries = {{NoSensor, QStringLiteral("None"), false},
                   {Switch, QStringLiteral("Switch"), false},
                   {Thermistor, QStringLiteral("Thermistor"), false}};
        return true;
    }
    if (id == ActiveWhen) {
        entries = {{1, QStringLiteral("Closed"), false}, {0, QStringLiteral("Open"), false}};
        return true;
    }
    return false;
}

bool ThermistorEditor::getEnumParam(int id, int& value)
{
    if (id == SensorType) {
        value = Sensor();
        return true;
    }
    if (id == ActiveWhen) {
        // Not a choice of the list unless a switch is fitted: the combo shows nothing.
        value = Sensor() == Switch ? Device(false)->GetActiveWhen() : 2;
        return true;
    }
    return false;
}

bool ThermistorEditor::acceptEnumParam(int id, int value)
{
    if (GetModel1() == nullptr)
        return false;
    if (id == SensorType && value >= Thermistor && value <= NoSensor) {
        // The device comes before the option. If it cannot be created, the function returns with
        // the option unchanged, so the option is not switched on without a device behind it.
        if (value != NoSensor) {
            auto* device = Device(true);
            if (device == nullptr) {
                setMessage(QStringLiteral("This drive has no thermistor input."));
                return false;
            }
            device->SetSensorType(value);
        }
        // None switches the option off and leaves the device in the set with its former type.
        GetModel1()->GetControl().driveConfiguration.activateOption(kThermistorDeviceOption, value != NoSensor ? 1 : 0);
        return true;
    }
    // Sensor() can answer Switch only from a device it has found, so the lookup on the next line
    // does not return null.
    if (id == ActiveWhen && (value == 0 || value == 1) && Sensor() == Switch) {
        Device(false)->SetActiveWhen(value);
        return true;
    }
    return false;
}

bool ThermistorEditor::getIntParam(int id, int& value)
{
    if (GetModel1() == nullptr)
        return false;
    const auto& settings = GetModel1()->GetStatus().temperatureIndication;
    switch (id) {
        case ActiveLevel: value = settings.GetThermistorDisableResistance(); return true;
        case InactiveLevel: value = settings.GetThermistorEnableResistance(); return true;
        case Offset: value = settings.GetThermistorOffsetResistance(); return true;
        default: return false;
    }
}

// Checks the value already stored, whereas acceptIntParam() checks a new one before storing it.
bool ThermistorEditor::validateIntParam(int id)
{
    int value = 0;
    return getIntParam(id, value) && validateDoubleRange(id, value);
}

bool ThermistorEditor::acceptIntParam(int id, int value)
{
    // The class test refuses the sensor type and the switch state, which have no resistance, and
    // the offset on older drives. It precedes the range check, which works from the parameter's
    // table row.
    if (GetModel1() == nullptr || GetParamClassId(id) == kNoClass || !validateDoubleRange(id, value))
        return false;
    auto& settings = GetModel1()->GetStatus().temperatureIndication;
    switch (id) {
        case ActiveLevel: settings.SetThermistorDisableResistance(value); return true;
        case InactiveLevel: settings.SetThermistorEnableResistance(value); return true;
        // The setter takes 16 bits; the value is narrowed after it has passed the range check.
        case Offset: settings.SetThermistorOffsetResistance(static_cast<std::int16_t>(value)); return true;
        default: return false;
    }
}

}  // namespace jov::setup::qor
