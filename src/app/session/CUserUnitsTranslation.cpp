#include "app/session/CUserUnitsTranslation.h"

#include "app/session/DriveSession.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/Quantity.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <cmath>
#include <map>
#include <optional>

namespace jov::setup::qor {

namespace {

namespace config = motion::drive::config;
namespace model = motion::drive::model;
using config::Quantity;
using config::UnitExpression;
using model::WorkingUnits;

// Drive-level source slots of the feedback's position and velocity sensors.
constexpr int kPositionSensorSource = 3;
constexpr int kVelocitySensorSource = 4;

double ZeroNaN(double value)
{
    return std::isnan(value) ? 0.0 : value;
}

const UnitExpression& Second()
{
    return config::PredefinedUnits::Get(config::UnitIds::Second);
}

// The value of the quantity (value, from) in unit `to`; 0 between incompatible units.
double Convert(double value, const UnitExpression& from, const UnitExpression& to)
{
    Quantity target(to);
    target.ConvertFrom(Quantity(value, from));
    return target.GetValue();
}

// The catalogue's default unit of the unit's quantity; the unit itself when the catalogue
// does not know it.
UnitExpression DefaultUnitOfQuantity(const UnitExpression& unit)
{
    const auto& catalogue = config::UnitCatalogue::Instance();
    std::int32_t id = -1;
    if (catalogue.FindUnitId(unit, id)) {
        if (const UnitExpression* fallback = catalogue.GetDefaultUnit(catalogue.GetQuantityOfUnit(id)))
            return *fallback;
    }
    return unit;
}

std::string UnitName(const UnitExpression& unit)
{
    const auto& catalogue = config::UnitCatalogue::Instance();
    std::int32_t id = -1;
    return catalogue.FindUnitId(unit, id) ? catalogue.GetUnitName(id) : std::string();
}

struct Registry {
    std::mutex lock;
    std::optional<std::map<const mfcext::mvc::DriveSession*, std::shared_ptr<CUserUnitsTranslation>>> entries;
    std::function<std::int32_t(std::int32_t)> signalKind;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

std::int32_t SignalKindOf(std::int32_t signal)
{
    std::function<std::int32_t(std::int32_t)> lookup;
    {
        std::lock_guard guard(TheRegistry().lock);
        lookup = TheRegistry().signalKind;
    }
    return lookup ? lookup(signal) : -1;
}

}  // namespace

// What one call reads of the session's reference model; all of it may be missing.
class CUserUnitsTranslation::Units {
public:
    explicit Units(mfcext::mvc::DriveSession* session)
    {
        if (session != nullptr)
            model_ = session->GetDriveModel0();
        if (model_ == nullptr)
            return;
        selection_ = &model_->GetApplication().workingUnits;
        units_ = selection_->GetWorkingUnits();
        position_ = model_->GetSourceCalibration(kPositionSensorSource, model::DriveModel::kDriveLevel);
        velocity_ = model_->GetSourceCalibration(kVelocitySensorSource, model::DriveModel::kDriveLevel);
    }

    const model::DriveModel* Model() const { return model_.get(); }
    const model::WorkingUnitsSelection* Selection() const { return selection_; }
    const WorkingUnits* WorkingUnitsOf() const { return units_; }
    const model::electrical::Calibration_Linear* Calibration(int set) const
    {
        return set == WorkingUnits::kPositionSet ? position_ : velocity_;
    }
    // The set's calibration when it names the unit it calibrates to; null otherwise.
    const model::electrical::Calibration_Linear* CalibrationWithUnit(int set) const
    {
        const auto* calibration = Calibration(set);
        return calibration != nullptr && calibration->GetOutputUnit() != nullptr ? calibration : nullptr;
    }

    // An acceleration worked out by `convert` from the display units of position and velocity:
    // the value as it stands without working units, 0 when either unit is missing.
    template <typename Conversion>
    double Acceleration(double value, const Conversion& convert) const
    {
        if (units_ == nullptr)
            return value;
        const UnitExpression* position = units_->GetUnit(WorkingUnits::kDisplaySlot, WorkingUnits::kPositionSet);
        const UnitExpression* velocity = units_->GetUnit(WorkingUnits::kDisplaySlot, WorkingUnits::kVelocitySet);
        if (position == nullptr || velocity == nullptr)
            return 0.0;
        return convert(*position, *velocity);
    }

    double ToUser(int set, double value, bool unscaled) const
    {
        if (const auto* calibration = Calibration(set)) {
            value = calibration->Apply(value, false);
            if (const UnitExpression* unit = calibration->GetOutputUnit())
                value = Quantity(value, *unit).ToBaseValue();
        }
        if (units_ == nullptr)
            return value;
        return ZeroNaN(unscaled ? units_->ToWorkingUnits(set, value) : units_->ToUserUnits(set, value));
    }

    double FromUser(int set, double value, bool unscaled) const
    {
        if (units_ == nullptr)
            return value;
        double v = unscaled ? units_->FromWorkingUnits(set, value) : units_->FromUserUnits(set, value);
        if (const auto* calibration = Calibration(set)) {
            if (const UnitExpression* unit = calibration->GetOutputUnit())
                v = Convert(v, DefaultUnitOfQuantity(*unit), *unit);
            v = calibration->Apply(v, true);
        }
        return ZeroNaN(v);
    }

private:
    std::shared_ptr<model::DriveModel> model_;
    const model::WorkingUnitsSelection* selection_ = nullptr;
    const WorkingUnits* units_ = nullptr;
    const model::electrical::Calibration_Linear* position_ = nullptr;
    const model::electrical::Calibration_Linear* velocity_ = nullptr;
};

CUserUnitsTranslation::CUserUnitsTranslation(mfcext::mvc::DriveSession& session) : session_(&session)
{}

CUserUnitsTranslation::~CUserUnitsTranslation() = default;

void CUserUnitsTranslation::Detach()
{
    std::lock_guard guard(mutex_);
    session_ = nullptr;
}

double CUserUnitsTranslation::positionToUser(double value, bool unscaled)
{
    std::lock_guard guard(mutex_);
    return Units(session_).ToUser(WorkingUnits::kPositionSet, value, unscaled);
}

double CUserUnitsTranslation::positionFromUser(double value, bool unscaled)
{
    std::lock_guard guard(mutex_);
    return Units(session_).FromUser(WorkingUnits::kPositionSet, value, unscaled);
}

double CUserUnitsTranslation::velocityToUser(double value, bool unscaled)
{
    std::lock_guard guard(mutex_);
    return Units(session_).ToUser(WorkingUnits::kVelocitySet, value, unscaled);
}

double CUserUnitsTranslation::velocityFromUser(double value, bool unscaled)
{
    std::lock_guard guard(mutex_);
    return Units(session_).FromUser(WorkingUnits::kVelocitySet, value, unscaled);
}

double CUserUnitsTranslation::accelerationToUser(double value)
{
    std::lock_guard guard(mutex_);
    const Units units(session_);
    return units.Acceleration(value, [&](const UnitExpression& p, const UnitExpression& v) {
        const UnitExpression perSecond = p.Divide(Second());
        double r = 0.0;
        if (perSecond.IsCompatible(v)) {
            r = Convert(positionToUser(value, true), perSecond, v);
        } else if (p.IsCompatible(config::PredefinedUnits::Get(config::UnitIds::Count))) {
            const auto* calibration = units.CalibrationWithUnit(WorkingUnits::kPositionSet);
            if (calibration == nullptr)
                return 0.0;
            r = Convert(calibration->Apply(value, false), calibration->GetOutputUnit()->Divide(Second()), v);
        } else {
            const auto* calibration = units.CalibrationWithUnit(WorkingUnits::kVelocitySet);
            if (calibration == nullptr)
                return 0.0;
            return ZeroNaN(calibration->Apply(
                Convert(positionToUser(value, true), perSecond, *calibration->GetOutputUnit()), true));
        }
        return velocityToUser(velocityFromUser(r, true), false);
    });
}

double CUserUnitsTranslation::accelerationFromUser(double value)
{
    std::lock_guard guard(mutex_);
    const Units units(session_);
    return units.Acceleration(value, [&](const UnitExpression& p, const UnitExpression& v) {
        // The value with the custom ratio taken out.
        const double f = velocityToUser(velocityFromUser(value, false), true);
        const UnitExpression perSecond = p.Divide(Second());
        const bool countsCase =
            !perSecond.IsCompatible(v) && p.IsCompatible(config::PredefinedUnits::Get(config::UnitIds::Count));
        if (!countsCase)
            return positionFromUser(Convert(f, v, perSecond), true);
        const auto* calibration = units.CalibrationWithUnit(WorkingUnits::kPositionSet);
        if (calibration == nullptr)
            return 0.0;
        return ZeroNaN(calibration->Apply(Convert(f, v, calibration->GetOutputUnit()->Divide(Second())), true));
    });
}

double CUserUnitsTranslation::temperatureToUser(double celsius)
{
    std::lock_guard guard(mutex_);
    const Units units(session_);
    return units.Selection() != nullptr ? units.Selection()->TemperatureToUser(celsius) : celsius;
}

double CUserUnitsTranslation::temperatureFromUser(double value)
{
    std::lock_guard guard(mutex_);
    const Units units(session_);
    return units.Selection() != nullptr ? units.Selection()->TemperatureFromUser(value) : value;
}

double CUserUnitsTranslation::signalToUser(std::int32_t signal, double value)
{
    return ConvertSignal(signal, value, true);
}

double CUserUnitsTranslation::signalFromUser(std::int32_t signal, double value)
{
    return ConvertSignal(signal, value, false);
}

double CUserUnitsTranslation::ConvertSignal(std::int32_t signal, double value, bool toUser)
{
    switch (SignalKindOf(signal)) {
        case kPositionSignal: {
            // A position signal is in the drive's base units already: no calibration step.
            std::lock_guard guard(mutex_);
            const Units units(session_);
            const WorkingUnits* working = units.WorkingUnitsOf();
            if (working == nullptr)
                return value;
            return ZeroNaN(toUser ? working->ToUserUnits(WorkingUnits::kPositionSet, value)
                                  : working->FromUserUnits(WorkingUnits::kPositionSet, value));
        }
        case kVelocitySignal: return toUser ? velocityToUser(value) : velocityFromUser(value);
        case kTemperatureSignal: return toUser ? temperatureToUser(value) : temperatureFromUser(value);
        default: return value;
    }
}

double CUserUnitsTranslation::motorVelocityToDrive(double value)
{
    std::lock_guard guard(mutex_);
    const Units units(session_);
    if (units.Model() == nullptr)
        return 0.0;
    const auto& motor = units.Model()->GetElectrical().GetMotor();
    // The unit the maximum speed is given in (rpm, rps, mm/s, ...). The motor's unit id names only
    // the unit of its position (rev, mm, in), which is no speed: it serves a motor without one.
    const UnitExpression* motorUnit = motor.GetConstantUnit1();
    if (motorUnit == nullptr)
        motorUnit = config::UnitCatalogue::Instance().GetUnit(motor.speedUnit);
    if (motorUnit == nullptr)
        return 0.0;
    const Quantity speed(value, *motorUnit);
    if (motorUnit->IsCompatible(config::PredefinedUnits::Get(config::UnitIds::CountsPerSecond)))
        return speed.ToBaseValue();
    const auto* calibration = units.Calibration(WorkingUnits::kVelocitySet);
    // Without a velocity calibration the drive's velocities are those of the working units'
    // display unit (the conversions to and from the user's units take them so): the motor's
    // speed in that unit, which then still bounds the velocity limits.
    if (calibration == nullptr || calibration->GetOutputUnit() == nullptr) {
        const WorkingUnits* working = units.WorkingUnitsOf();
        const UnitExpression* shown = working != nullptr ? working->GetUnit(0, WorkingUnits::kVelocitySet) : nullptr;
        if (shown == nullptr || !motorUnit->IsCompatible(*shown))
            return 0.0;
        return working->FromWorkingUnits(WorkingUnits::kVelocitySet, Convert(value, *motorUnit, *shown));
    }
    return calibration->Apply(Convert(value, *motorUnit, *calibration->GetOutputUnit()), true);
}

std::string CUserUnitsTranslation::getPositionUnits()
{
    std::lock_guard guard(mutex_);
    const Units units(session_);
    return units.WorkingUnitsOf() != nullptr ? units.WorkingUnitsOf()->WriteUnitDescription(WorkingUnits::kPositionSet)
                                             : std::string();
}

std::string CUserUnitsTranslation::getVelocityUnits()
{
    std::lock_guard guard(mutex_);
    const Units units(session_);
    return units.WorkingUnitsOf() != nullptr ? units.WorkingUnitsOf()->WriteUnitDescription(WorkingUnits::kVelocitySet)
                                             : std::string();
}

std::string CUserUnitsTranslation::getAccelerationUnits()
{
    const auto& catalogue = config::UnitCatalogue::Instance();
    return getVelocityUnits() + "/" + catalogue.GetUnitName(catalogue.GetDefaultUnitId(config::QuantityIds::Time));
}

std::string CUserUnitsTranslation::getTemperatureUnits()
{
    std::lock_guard guard(mutex_);
    const Units units(session_);
    return units.Selection() != nullptr ? UnitName(units.Selection()->GetTemperatureUnit()) : std::string();
}

void CUserUnitsTranslation::refreshUnitsTransfers()
{
    std::lock_guard guard(mutex_);
    if (session_ == nullptr)
        return;
    auto* transfers = session_->GetTransferSet();
    const auto reference = session_->GetDriveModel0();
    if (transfers == nullptr || reference == nullptr)
        return;
    using motion::drive::transfer::kMotorGroup;
    using motion::drive::transfer::kWorkingUnitsGroup;
    if (reference->GetApplication().workingUnits.GetWorkingUnits() != nullptr) {
        transfers->TransferFromCache(kWorkingUnitsGroup, 0);
        transfers->SyncTransfer(kWorkingUnitsGroup);
    } else {
        transfers->EnsureTransfer(kMotorGroup);
        transfers->EnsureTransfer(kWorkingUnitsGroup);
    }
}

// --- registry

void RegisterUserUnitsTranslations()
{
    std::lock_guard guard(TheRegistry().lock);
    if (!TheRegistry().entries)
        TheRegistry().entries.emplace();
}

std::shared_ptr<CUserUnitsTranslation> GetUserUnitsTranslation(mfcext::mvc::DriveSession* session)
{
    std::lock_guard guard(TheRegistry().lock);
    auto& entries = TheRegistry().entries;
    if (!entries || session == nullptr)
        return nullptr;
    auto& entry = (*entries)[session];
    if (entry == nullptr)
        entry = std::make_shared<CUserUnitsTranslation>(*session);
    return entry;
}

void RemoveUserUnitsTranslation(mfcext::mvc::DriveSession* session)
{
    std::shared_ptr<CUserUnitsTranslation> removed;
    {
        std::lock_guard guard(TheRegistry().lock);
        auto& entries = TheRegistry().entries;
        if (!entries)
            return;
        const auto found = entries->find(session);
        if (found == entries->end())
            return;
        removed = std::move(found->second);
        entries->erase(found);
    }
    // Waits for a conversion running now; later ones find no session.
    removed->Detach();
}

void ReleaseUserUnitsTranslations()
{
    std::map<const mfcext::mvc::DriveSession*, std::shared_ptr<CUserUnitsTranslation>> released;
    {
        std::lock_guard guard(TheRegistry().lock);
        if (TheRegistry().entries)
            released = std::move(*TheRegistry().entries);
        TheRegistry().entries.reset();
    }
    for (auto& [session, translation] : released)
        translation->Detach();
}

void SetSignalKindLookup(std::function<std::int32_t(std::int32_t signal)> lookup)
{
    std::lock_guard guard(TheRegistry().lock);
    TheRegistry().signalKind = std::move(lookup);
}

}  // namespace jov::setup::qor
