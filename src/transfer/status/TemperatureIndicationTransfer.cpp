/*
 * Moves the temperature thresholds, thermistor resistances and related settings between the
 * drive's parameter cache and two model copies: 0, the reference, and 1, the working copy that
 * carries edits. FromCache fills one copy; ToCache refreshes copy 0, compares it with copy 1 and
 * stores what differs, while Exchange asks the drive for the object and Sync overwrites copy 1.
 * The version index selects between two parameter layouts, and those three transfer paths must
 * make the same choice. Levels are degrees Celsius in the cache but the user's unit in the models,
 * and the conversion depends on which model is selected.
 */
#include "transfer/status/TemperatureIndicationTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/units/UnitIds.h"
#include "model/DriveModel.h"
#include "model/status/TemperatureSettings.h"
#include "transfer/UnitCodes.h"

#include <algorithm>
#include <array>
#include <optional>

namespace jov::motion::drive::transfer::status {

namespace {

constexpr std::array<int, 2> kTemperatureDependencies{30, 57};
constexpr int kOldTemperatureObject = 27;
using jov::motion::drive::config::kThermalRegulatorConfig;
// From this version index on, the regulator object replaces object 27; an index of 22 still uses
// the old one.
constexpr int kFirstRegulatorVersion = 23;

// Parameters of the two objects by key: 1 thermistor disable resistance, 2 its enable
// resistance, 3 the disable level, 4 the enable level.
struct Keys {
    int disableResistance, enableResistance, disableLevel, enableLevel;
};
// The values follow the member order of Keys: the old object has its disable resistance in
// parameter 2 and its disable level in parameter 0. GetScaledLimits and GetDisplayValue test the
// same parameter numbers literally, so they must change together with these tables.
constexpr Keys kOldKeys{2, 3, 0, 1};
constexpr Keys kRegulatorKeys{1, 2, 4, 5};
constexpr int kOptionParameter = 0;
constexpr unsigned kSensorField = 1;
constexpr int kOffsetParameter = 3;
constexpr int kHysteresisParameter = 6;
constexpr int kTimeConstantParameter = 7;
// A fraction of the disable level, not a number of degrees.
constexpr double kDefaultHysteresis = 0.1;
constexpr double kNoLevel = -1.0;

double Single(double value)
{
    return static_cast<double>(static_cast<float>(value));
}

}  // namespace

// Gives no value when the motor states no positive maximum; the negated comparison also turns away
// NaN. That test comes before the conversion, so it applies to the number in the motor's own unit.
// A missing unit counts as Celsius. Example: 311 in Fahrenheit gives (311 - 32) / 1.8 = 155.
std::optional<double> TemperatureIndicationTransfer::MotorMaxCelsius(const model::electrical::Motor& motor)
{
    if (!(motor.fourthValue > 0.0))
        return std::nullopt;
    const config::UnitExpression* unit = motor.GetConstantUnit2();
    const bool fahrenheit = unit != nullptr && *unit == units::CatalogueUnit(config::UnitIds::DegreeFahrenheit);
    return fahrenheit ? (motor.fourthValue - 32.0) / 1.8 : motor.fourthValue;
}

TemperatureIndicationTransfer::TemperatureIndicationTransfer(DriveController* drive, ITransferHost* host)
    : IndicationTransfer(drive, kTemperatureIndicationGroup, host)
{}

std::span<const int> TemperatureIndicationTransfer::GetDependencies() const
{
    return kTemperatureDependencies;
}

model::TemperatureSettings& TemperatureIndicationTransfer::Settings(int copy) const
{
    return GetModel(copy).GetStatus().temperatureIndication;
}

// Uses the working units of the selected model, not of the copy being filled or stored, so callers
// select a model before they convert.
double TemperatureIndicationTransfer::ToUser(double celsius) const
{
    return GetSelectedModel().GetApplication().workingUnits.TemperatureToUser(celsius);
}

double TemperatureIndicationTransfer::FromUser(double value) const
{
    return GetSelectedModel().GetApplication().workingUnits.TemperatureFromUser(value);
}

unsigned short TemperatureIndicationTransfer::TimeConstantWord(double seconds)
{
    const double word = (seconds - 0.1) * 10.0;
    return word > 0.0 ? static_cast<unsigned short>(std::min(word, 65535.0)) : 0;
}

// The inverse of TimeConstantWord: 9 gives 1.0 s, and the largest word, 65535, gives 6553.6 s.
double TemperatureIndicationTransfer::TimeConstantOf(unsigned short word)
{
    return word / 10.0 + 0.1;
}

// No parameter is scaled by a factor. Levels go through ToUser and FromUser instead, since Celsius
// to Fahrenheit also needs an offset that a single factor cannot express.
double TemperatureIndicationTransfer::GetScale(int, int)
{
    return 1.0;
}

// The base class supplies the starting values, and parameters without a case below keep them.
// Level limits are worked out in Celsius throughout and converted once at the end, so a new level
// case must also supply Celsius.
void TemperatureIndicationTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    // Marks the parameters that hold temperatures; resistances, the hysteresis and the time
    // constant must not pass through the temperature conversion.
    const bool level = (objectId == kOldTemperatureObject && (parameter == 0 || parameter == 1)) ||
                       (objectId == kThermalRegulatorConfig && (parameter == 4 || parameter == 5));
    if (objectId == kOldTemperatureObject) {
        if (parameter == 0 || parameter == 1) {
            // Absolute zero in whole degrees Celsius.
            min = -273.0;
            // The sensor's levels protect the motor: none lies above its maximum temperature.
            if (const auto motorMax = MotorMaxCelsius(GetModel(0).GetElectrical().GetMotor()))
                max = std::min(max, *motorMax);
        } else if (parameter == 2 || parameter == 3) {
            min = 0.0;
            max = 5000.0;
        }
    } else if (objectId == kThermalRegulatorConfig) {
        // The working copy is used so that the enable level's limit follows a disable level that
        // has been edited but not yet stored.
        const model::TemperatureSettings& working = Settings(1);
        switch (parameter) {
            case 1:
            case 2:
                min = 0.0;
                max = 5000.0;
                break;
            case 3:
                min = -2500.0;
                max = 2500.0;
                break;
            case 5: {
                min = 0.0;
                // The 0.9 is applied in Celsius, because a tenth less in Fahrenheit would be
                // another temperature. A disable level of 302 °F is 150 °C, which allows 135 °C,
                // returned as 275 °F.
                max = 0.9 * FromUser(working.GetDisableLevel());
                const int selection = working.GetThermistorConfigurationOption();
                // Under selections 1 and 4 the power board's enable temperature does not cap this
                // limit; under every other selection the lower of the two applies.
                if (selection != 1 && selection != 4)
                    max = std::min(max, GetModel(0).GetElectrical().GetPowerBoard().driveEnableTemperature);
                break;
            }
            case 6:
                // The lower bound keeps the resume level computed in FromCache at no more than 0.9
                // of a positive disable level; at 1.0 it drops to 0 °C.
                min = 0.1;
                max = 1.0;
                break;
            case 7:
                // The step equals one count of the drive's word, and 3600 s becomes 35999, which
                // fits its 16 bits.
                step = 0.1;
                min = 0.1;
                max = 3600.0;
                break;
            default: break;
        }
    }
    // The levels' limits are in degrees Celsius like the drive's; the model's unit is the user's.
    if (level) {
        min = ToUser(min);
        max = ToUser(max);
    }
}

// The model value is in the user's unit already; the factor has no part in it.
double TemperatureIndicationTransfer::GetDisplayValue(int objectId, int parameter, double)
{
    SelectModel(1);
    const model::TemperatureSettings& working = Settings(1);
    if (objectId == kThermalRegulatorConfig && parameter == kTimeConstantParameter)
        return working.GetTimeConstant();
    if (objectId != kOldTemperatureObject && objectId != kThermalRegulatorConfig)
        return 0.0;
    int formatParameter = parameter;
    double value = 0.0;
    if ((objectId == kOldTemperatureObject && parameter == 0) ||
        (objectId == kThermalRegulatorConfig && parameter == 4))
        value = working.GetDisableLevel();
    else if (objectId == kOldTemperatureObject && parameter == 1)
        value = working.GetEnableLevel();
    else if (objectId == kThermalRegulatorConfig && parameter == 5)
        value = working.GetRegulatorEnableLevel();
    else if (objectId == kThermalRegulatorConfig && parameter == kHysteresisParameter) {
        // The resume level shows with the enable level's format.
        value = working.GetEnableLevel();
        // Parameter 6 itself holds a fraction, while the value shown for it is a temperature.
        formatParameter = 5;
    }
    const config::FixedPointFormat* format = GetFormat(objectId, formatParameter);
    if (format == nullptr)
        return 0.0;
    return format->RoundForDisplay(Single(value), 1.0, 1.0);
}

// Returns whether the two copies differ afterwards, not whether the reads worked. A setting whose
// cache read fails keeps its previous value, and without a cache editor only the comparison is
// made.
bool TemperatureIndicationTransfer::FromCache(int model)
{
    SelectModel(model);
    const bool regulator = GetVersionIndex() >= kFirstRegulatorVersion;
    const int object = regulator ? kThermalRegulatorConfig : kOldTemperatureObject;
    const Keys& keys = regulator ? kRegulatorKeys : kOldKeys;
    model::TemperatureSettings& settings = Settings(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return !(Settings(0) == Settings(1));

    // Keeps the Celsius value from the cache for the resume level below, as the settings hold it
    // only in the user's unit.
    double disableCelsius = kNoLevel;
    double level = 0.0;
    if (editor->getValue<double>(object, keys.disableLevel, level)) {
        disableCelsius = level;
        settings.SetDisableLevel(Single(ToUser(level)));
    }
    // Only the old object stores this level directly. With the regulator, the same setting holds
    // the derived resume level, and parameter 5 goes to a separate setting.
    if (!regulator && editor->getValue<double>(object, keys.enableLevel, level))
        settings.SetEnableLevel(Single(ToUser(level)));
    unsigned short resistance = 0;
    if (editor->getValue<unsigned short>(object, keys.disableResistance, resistance))
        settings.SetThermistorDisableResistance(resistance);
    if (editor->getValue<unsigned short>(object, keys.enableResistance, resistance))
        settings.SetThermistorEnableResistance(resistance);

    if (regulator) {
        unsigned short selection = 0;
        if (editor->getField<unsigned short>(object, kOptionParameter, kSensorField, selection))
            settings.SetThermistorConfigurationOption(static_cast<std::int16_t>(selection));
        short offset = 0;
        if (editor->getValue<short>(object, kOffsetParameter, offset))
            settings.SetThermistorOffsetResistance(offset);
        double hysteresis = kDefaultHysteresis;
        // If this read fails, the stored hysteresis stays as it is, but the resume level below is
        // computed with 0.1.
        if (editor->getValue<double>(object, kHysteresisParameter, hysteresis))
            settings.SetHysteresis(hysteresis);
        else
            hysteresis = kDefaultHysteresis;
        // The resume level is renewed only when both levels could be read. A disable level of 150
        // °C with hysteresis 0.1 gives 0.9 * 150 = 135 °C, and only that result is converted to
        // the user's unit.
        if (editor->getValue<double>(object, keys.enableLevel, level)) {
            settings.SetRegulatorEnableLevel(Single(ToUser(level)));
            // The drive resumes the hysteresis below the disable level (in degrees Celsius).
            if (disableCelsius != kNoLevel)
                settings.SetEnableLevel(Single(ToUser((1.0 - hysteresis) * disableCelsius)));
        }
        unsigned short word = 0;
        if (editor->getValue<unsigned short>(object, kTimeConstantParameter, word))
            settings.SetTimeConstant(TimeConstantOf(word));
    }
    return !(Settings(0) == Settings(1));
}

// Stores one level if the copies disagree on it. The accessors are passed in so that the disable
// level and either kind of enable level take the same path. An unchanged level or a missing editor
// counts as success.
bool TemperatureIndicationTransfer::StoreLevel(double (model::TemperatureSettings::*get)() const,
                                               void (model::TemperatureSettings::*set)(double), int objectId,
                                               int parameter)
{
    model::TemperatureSettings& reference = Settings(0);
    model::TemperatureSettings& working = Settings(1);
    if ((working.*get)() == (reference.*get)())
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return true;
    double raw = Single(FromUser((working.*get)()));
    if (const config::FixedPointFormat* format = GetFormat(objectId, parameter))
        raw = format->Quantize(raw);
    editor->setValue<double>(objectId, parameter, raw);
    // Without per-parameter writing, only the cache is changed here, and ToCache sends the whole
    // object at the end.
    const bool ok = !WriteEachParameter() || TransferParameter(objectId, parameter, kDirectionWrite, WaitForDrive());
    double stored = 0.0;
    // Both copies take the value as the cache now holds it, after quantizing, so they agree on
    // this level again.
    if (editor->getValue<double>(objectId, parameter, stored)) {
        (reference.*set)(ToUser(stored));
        (working.*set)(ToUser(stored));
    }
    return ok;
}

bool TemperatureIndicationTransfer::ToCache(bool writeEachParameter, bool wait)
{
    // Must come before StoreLevel, which asks for these two flags instead of receiving them as
    // arguments.
    RecordWriteFlags(writeEachParameter, wait);
    const int selected = GetSelectedModelIndex();
    // Differences are judged against what the cache holds now, so the reference is refreshed
    // first. This call selects copy 0, which is why the earlier selection was saved.
    FromCache(0);
    if (Settings(0) == Settings(1)) {
        SelectModel(selected);
        return true;
    }
    // The level conversions in StoreLevel then use the working copy's units.
    SelectModel(1);
    const bool regulator = GetVersionIndex() >= kFirstRegulatorVersion;
    const int object = regulator ? kThermalRegulatorConfig : kOldTemperatureObject;
    const Keys& keys = regulator ? kRegulatorKeys : kOldKeys;
    model::TemperatureSettings& reference = Settings(0);
    model::TemperatureSettings& working = Settings(1);
    config::CacheEditor* editor = GetCacheEditor();
    bool ok = true;

    if (regulator && editor != nullptr) {
        if (working.GetThermistorOffsetResistance() != reference.GetThermistorOffsetResistance())
            ok = editor->setValue<short>(object, kOffsetParameter, working.GetThermistorOffsetResistance());
        // The write stands to the left of ok, so an earlier failure does not skip it; the later
        // steps are ordered the same way.
        if (working.GetHysteresis() != reference.GetHysteresis())
            ok = editor->setValue<double>(object, kHysteresisParameter, working.GetHysteresis()) && ok;
        if (working.GetTimeConstant() != reference.GetTimeConstant())
            ok = editor->setValue<unsigned short>(object, kTimeConstantParameter,
                                                  TimeConstantWord(working.GetTimeConstant())) &&
                 ok;
        if (working.GetThermistorConfigurationOption() != reference.GetThermistorConfigurationOption())
            editor->setField<unsigned short>(object, kOptionParameter, kSensorField,
                                             static_cast<unsigned short>(working.GetThermistorConfigurationOption()));
    }

    using Temperatures = model::TemperatureSettings;
    // The regulator's resume level has no parameter of its own, so the level stored here is the
    // one from parameter 5.
    const auto getEnable = regulator ? &Temperatures::GetRegulatorEnableLevel : &Temperatures::GetEnableLevel;
    const auto setEnable = regulator ? &Temperatures::SetRegulatorEnableLevel : &Temperatures::SetEnableLevel;
    // The enable level goes first when the old one is not below the new disable level.
    ok = InOrder((reference.*getEnable)() >= working.GetDisableLevel(),
                 [&] { return StoreLevel(getEnable, setEnable, object, keys.enableLevel); },
                 [&] {
                     // Going from enable 130 and disable 150 to 100 and 120, the old 130 is not
                     // below 120, so enable is stored first. Going to 160 and 180, 130 is below
                     // 180, so disable is first. Either way enable stays below disable in between.
                     return StoreLevel(&Temperatures::GetDisableLevel, &Temperatures::SetDisableLevel, object,
                                       keys.disableLevel);
                 }) &&
         ok;

    // The counterpart of StoreLevel for resistances, which need neither unit conversion nor
    // quantizing. The limits of 0 to 5000 fit the 16-bit cast.
    const auto storeResistance = [&](std::int32_t (Temperatures::*get)() const, void (Temperatures::*set)(std::int32_t),
                                     int parameter) {
        if ((working.*get)() == (reference.*get)() || editor == nullptr)
            return true;
        editor->setValue<unsigned short>(object, parameter, static_cast<unsigned short>((working.*get)()));
        const bool sent = !writeEachParameter || TransferParameter(object, parameter, kDirectionWrite, wait);
        unsigned short stored = 0;
        if (editor->getValue<unsigned short>(object, parameter, stored)) {
            (reference.*set)(stored);
            (working.*set)(stored);
        }
        return sent;
    };
    ok = storeResistance(&Temperatures::GetThermistorDisableResistance, &Temperatures::SetThermistorDisableResistance,
                         keys.disableResistance) &&
         ok;
    ok = storeResistance(&Temperatures::GetThermistorEnableResistance, &Temperatures::SetThermistorEnableResistance,
                         keys.enableResistance) &&
         ok;

    // With the old object, each changed value has already been sent on its own. The regulator goes
    // on to the object write, since its offset, hysteresis, time constant and selection have only
    // reached the cache.
    if (!regulator && writeEachParameter)
        return ok;
    // After an earlier failure the object is not sent at all.
    return ok && TransferObject(object, kDirectionWrite, wait);
}

// Sets nothing in the models; FromCache has to follow before they show the values read.
bool TemperatureIndicationTransfer::Exchange(bool wait)
{
    return TransferObject(GetVersionIndex() < kFirstRegulatorVersion ? kOldTemperatureObject : kThermalRegulatorConfig,
                          kDirectionRead, wait);
}

// Discards edits in the working copy that ToCache has not stored.
void TemperatureIndicationTransfer::Sync()
{
    Settings(1) = Settings(0);
}

}  // namespace jov::motion::drive::transfer::status
