/*
 * Reads and edits the unit choices, ratios and custom labels of a drive's working units, one
 * transfer group in all. The get and accept methods map a parameter id to a slot (feedback or
 * load) and a set (0 position, 1 velocity), then work on the units object of the editor's model
 * copy. Call initialize first, since it makes sure the group is present. Accepted edits stay in
 * the model copy until apply writes the group, refreshes the shared translation under its mutex
 * and then tells the program.
 */
#include "gui/driveconfig/units/UserUnitsEditor.h"

#include "app/session/CUserUnitsTranslation.h"
#include "app/session/FormTransaction.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/tables/ChoiceTables.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <cmath>
#include <cmath>
#include <mutex>

namespace jov::setup::qor {

namespace {

namespace config = motion::drive::config;
namespace model = motion::drive::model;
using model::WorkingUnits;
using motion::drive::transfer::kWorkingUnitsGroup;
// The data group the user units belong to, and the edit kind they are.
constexpr int kUnitsDataGroup = 9;
// Separate numbering from the data group: collectGroups reports the group, markSessionPending
// refreshes by this kind.
constexpr int kUnitsEditKind = 1;
constexpr int kFeedbackSlot = WorkingUnits::kConversionSlot;
constexpr int kLoadSlot = WorkingUnits::kDisplaySlot;

// The slot and set of an enumerated unit parameter.
bool UnitSlot(int id, int& slot, int& set)
{
    // The outputs are written only for the four unit parameters; on false the caller's slot and
    // set keep their old values.
    switch (id) {
        case UserUnitsEditor::FeedbackPositionUnit: slot = kFeedbackSlot, set = 0; return true;
        case UserUnitsEditor::FeedbackVelocityUnit: slot = kFeedbackSlot, set = 1; return true;
        case UserUnitsEditor::LoadPositionUnit: slot = kLoadSlot, set = 0; return true;
        case UserUnitsEditor::LoadVelocityUnit: slot = kLoadSlot, set = 1; return true;
        default: return false;
    }
}

// Gives -1 both for no unit and for a unit the catalogue does not hold, so callers cannot tell the
// two apart.
int CatalogueId(const config::UnitExpression* unit)
{
    std::int32_t id = -1;
    if (unit == nullptr || !config::UnitCatalogue::Instance().FindUnitId(*unit, id))
        return -1;
    return id;
}

// What a velocity ratio that follows the position ratio would say, when the one set does not: a
// position of 1 rev = 5 mm moves 5 mm/s at 1 rps. Empty while they agree, or while the two sets
// cannot be compared (a set in counts, which may be another feedback's).
QString VelocityRatioThatFollows(const WorkingUnits& units)
{
    constexpr int kPosition = WorkingUnits::kPositionSet;
    constexpr int kVelocity = WorkingUnits::kVelocitySet;
    const config::UnitExpression* positionUnit = units.GetUnit(kLoadSlot, kPosition);
    const config::UnitExpression* velocityUnit = units.GetUnit(kLoadSlot, kVelocity);
    const config::UnitExpression* feedbackVelocityUnit = units.GetUnit(kFeedbackSlot, kVelocity);
    if (units.GetCalibration(kPosition) == nullptr || units.GetCalibration(kVelocity) == nullptr ||
        positionUnit == nullptr || velocityUnit == nullptr || feedbackVelocityUnit == nullptr)
        return {};
    // One base unit of the drive (a radian, a metre) and one per second, each in SI units of the
    // load: equal when the velocity ratio follows the position ratio.
    const double position = positionUnit->ToBase(units.ToWorkingUnits(kPosition, 1.0));
    // With 1 rev = 5 mm and 1 rps = 10 mm/s, position is 0.005 / 2π and velocity 0.010 / 2π. They
    // differ, and the load amount that would follow is 10 * 0.005 / 0.010 = 5 mm/s.
    const double velocity = velocityUnit->ToBase(units.ToWorkingUnits(kVelocity, 1.0));
    // The negated comparisons also catch NaN, which a plain "<= 0" would let through. The
    // tolerance is relative to the position factor, so rounding noise raises no notice whatever
    // the size of the units.
    if (!(position > 0.0) || !(velocity > 0.0) || std::fabs(position - velocity) <= 1e-6 * position)
        return {};
    double feedbackAmount = 1.0;
    double loadAmount = 1.0;
    units.GetUnitRatio(kVelocity, feedbackAmount, loadAmount);
    return QStringLiteral("The velocity ratio does not follow the position ratio: %1 %2 = %3 %4 would.")
        .arg(QString::number(feedbackAmount, 'g', 4), UnitName(feedbackVelocityUnit),
             QString::number(loadAmount * position / velocity, 'g', 4), UnitName(velocityUnit));
}

// Appends without clearing; getEnumEntries empties the list first.
void QuantityChoices(std::int32_t quantity, mfcext::mvc::JOVDataEditor::EnumEntries& entries)
{
    const auto& catalogue = config::UnitCatalogue::Instance();
    std::vector<const config::UnitExpression*> units;
    catalogue.ListUnits(quantity, units);
    for (const config::UnitExpression* unit : units) {
        const int id = CatalogueId(unit);
        entries.push_back({id, QString::fromStdString(catalogue.GetUnitName(id)), false});
    }
}

}  // namespace

UserUnitsEditor::UserUnitsEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

// Edits go to the copy behind GetModel1. GetModel0 serves only as the source of calibrations in
// ChangeUnitSystem.
model::WorkingUnitsSelection* UserUnitsEditor::Selection() const
{
    return GetModel1() != nullptr ? &GetModel1()->GetApplication().workingUnits : nullptr;
}

// Fetch this anew after ChangeUnitSystem, which has the selection create new working units; a
// pointer taken earlier should not be used past that call.
model::WorkingUnits* UserUnitsEditor::Units() const
{
    return Selection() != nullptr ? Selection()->GetWorkingUnits() : nullptr;
}

// The id does not matter, because all rows of this editor live in the same transfer group.
int UserUnitsEditor::GetTransferIndex(int)
{
    return kWorkingUnitsGroup;
}

bool UserUnitsEditor::initialize()
{
    if (GetTransferSet() == nullptr)
        return false;
    // The group has to be present before Units() is asked. A false result means the model copy has
    // no working units, and the get and accept methods then refuse as well.
    GetTransferSet()->EnsureTransfer(kWorkingUnitsGroup);
    return Units() != nullptr;
}

bool UserUnitsEditor::apply()
{
    auto* session = GetSession();
    if (session == nullptr)
        return false;
    // Declared before the lock so that it is destroyed after it: this pointer may be the sole
    // owner of the mutex.
    auto translation = TranslationOf(session);
    std::unique_lock<std::recursive_mutex> hold;
    // Held from before the write until the translation is refreshed, so that no other holder of
    // the mutex sees new units in the drive beside old ones in the translation.
    if (translation != nullptr)
        hold = std::unique_lock(translation->mutex());
    auto plan = mfcext::mvc::FormTransaction::WriteGroup(kWorkingUnitsGroup, true);
    // The transaction gets neither edit kinds nor changed groups. The marking is done through the
    // editor itself, right after the write.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    const bool written = mfcext::mvc::FormTransaction(*session).Apply(plan).Succeeded();
    // From here to the unlock the steps run even when the write failed, so marks, translation and
    // editor are brought up to date in both cases. The callback alone depends on success.
    mfcext::mvc::MarkEditorGroupsChanged(*this);
    if (translation != nullptr)
        translation->refreshUnitsTransfers();
    initialize();
    // Released before the callback, which makes the open forms show their values anew. The mutex
    // is recursive, so this thread could enter it again, but a callback that waits for another
    // thread needing the mutex would hang.
    if (hold.owns_lock())
        hold.unlock();
    if (written && unitsApplied_)
        unitsApplied_();
    return written;
}

// Works on the whole group: all rows go back together, and there is no way to revert a single one.
void UserUnitsEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(kWorkingUnitsGroup);
}

bool UserUnitsEditor::requiresParameter(int id)
{
    // Relies on the order of the parameter ids: TorqueUnit first, CustomVelocityLabel last, and
    // the custom rows together from CustomPositionLoadAmount on. A new id placed elsewhere would
    // be classed wrongly.
    if (id < TorqueUnit || id > CustomVelocityLabel || Units() == nullptr)
        return false;
    // The custom rows count only while custom scaling is on; the rows before them count whenever
    // there are working units.
    return id < CustomPositionLoadAmount || Units()->GetUserScalingOn();
}

bool UserUnitsEditor::getUnits(int id, QString& text)
{
    if (id != LoadPositionUnit && id != LoadVelocityUnit)
        return false;
    return getEnumText(id, text);
}

int UserUnitsEditor::UnitId(int slot, int set) const
{
    return Units() != nullptr ? CatalogueId(Units()->GetUnit(slot, set)) : -1;
}

bool UserUnitsEditor::getDoubleParam(int id, double& value)
{
    WorkingUnits* units = Units();
    if (units == nullptr)
        return false;
    double first = 0.0;
    double second = 0.0;
    std::string label;
    switch (id) {
        case FeedbackPositionAmount:
        case LoadPositionAmount: units->GetUnitRatio(0, first, second); break;
        case FeedbackVelocityAmount:
        case LoadVelocityAmount: units->GetUnitRatio(1, first, second); break;
        case CustomPositionLoadAmount:
        case CustomPositionAmount: units->GetUserRatio(0, label, first, second); break;
        case CustomVelocityLoadAmount:
        case CustomVelocityAmount: units->GetUserRatio(1, label, first, second); break;
        default: return false;
    }
    // Each ratio is stored as a pair. In "1 rev = 5 mm" the feedback amount 1 is the first term
    // and the load amount 5 the second. In a custom ratio the load amount is first and the custom
    // amount second.
    const bool firstTerm = id == FeedbackPositionAmount || id == FeedbackVelocityAmount ||
                           id == CustomPositionLoadAmount || id == CustomVelocityLoadAmount;
    value = firstTerm ? first : second;
    return true;
}

bool UserUnitsEditor::acceptDoubleParam(int id, double value)
{
    WorkingUnits* units = Units();
    if (units == nullptr)
        return false;
    int set = 0;
    bool custom = false;
    bool firstTerm = false;
    // A first-term case sets its flag and falls through to its partner, which chooses the set for
    // both. The order of the case labels therefore matters.
    switch (id) {
        case FeedbackPositionAmount: firstTerm = true; [[fallthrough]];
        case LoadPositionAmount: set = 0; break;
        case FeedbackVelocityAmount: firstTerm = true; [[fallthrough]];
        case LoadVelocityAmount: set = 1; break;
        case CustomPositionLoadAmount: firstTerm = true; [[fallthrough]];
        case CustomPositionAmount: set = 0, custom = true; break;
        case CustomVelocityLoadAmount: firstTerm = true; [[fallthrough]];
        case CustomVelocityAmount: set = 1, custom = true; break;
        default: return false;
    }
    // A ratio of zero converts nothing: refused, so that the field shows the ratio in force.
    if (value == 0.0 || !std::isfinite(value)) {
        setMessage(QStringLiteral("A ratio term cannot be zero."));
        return false;
    }
    double first = 0.0;
    double second = 0.0;
    // A ratio is set only as a pair, so the present one is read, one term replaced and both
    // written back; for a custom ratio the label goes along unchanged. Entering 10 as the load
    // amount of "1 rev = 5 mm" writes 1 and 10.
    if (custom) {
        std::string label;
        units->GetUserRatio(set, label, first, second);
        (firstTerm ? first : second) = value;
        return units->SetUserRatio(set, label, first, second);
    }
    units->GetUnitRatio(set, first, second);
    (firstTerm ? first : second) = value;
    if (!units->SetUnitRatio(set, first, second))
        return false;
    // Only a hint: the ratio has already been accepted. The text is empty when the two ratios
    // agree or cannot be compared.
    setNotice(VelocityRatioThatFollows(*units));
    return true;
}

bool UserUnitsEditor::getEnumParam(int id, int& value)
{
    WorkingUnits* units = Units();
    if (units == nullptr)
        return false;
    int slot = 0;
    int set = 0;
    switch (id) {
        case TorqueUnit: value = CatalogueId(Selection()->GetTorqueUnit()); return true;
        case TemperatureUnit: value = CatalogueId(&Selection()->GetTemperatureUnit()); return true;
        case UnitSystem: value = static_cast<int>(units->GetLinear()); return true;
        case CustomUnits: value = units->GetUserScalingOn() ? 1 : 0; return true;
        default: {
            if (!UnitSlot(id, slot, set))
                return false;
            value = UnitId(slot, set);
            // A set whose unit it does not allow works in the first it allows: counts, when the
            // drive has no feedback calibration.
            EnumEntries entries;
            // Only the reported value is replaced; the unit stored in the model stays as it is, so
            // reading a parameter never counts as an edit.
            UnitChoices(slot, set, entries);
            const bool allowed = std::any_of(entries.begin(), entries.end(),
                                             [value](const EnumEntry& entry) { return entry.value == value; });
            if (!allowed && !entries.empty())
                value = entries.front().value;
            return true;
        }
    }
}

bool UserUnitsEditor::getStringParam(int id, QString& text)
{
    if ((id != CustomPositionLabel && id != CustomVelocityLabel) || Units() == nullptr)
        return false;
    std::string label;
    double first = 0.0;
    double second = 0.0;
    // The label is kept with the custom ratio, so both terms are fetched too and dropped here.
    Units()->GetUserRatio(id == CustomPositionLabel ? 0 : 1, label, first, second);
    text = QString::fromStdString(label);
    return true;
}

// Needs working units; getEnumParam and getEnumEntries check for them before calling. Entries are
// appended to whatever the list holds.
void UserUnitsEditor::UnitChoices(int slot, int set, EnumEntries& entries) const
{
    std::vector<const config::UnitExpression*> units;
    Units()->ListUnits(slot, set, units);
    const auto& catalogue = config::UnitCatalogue::Instance();
    for (const config::UnitExpression* unit : units) {
        const int id = CatalogueId(unit);
        entries.push_back({id, QString::fromStdString(catalogue.GetUnitName(id)), false});
    }
    // Without a feedback calibration the drive's values are counts.
    if (entries.empty() && slot == kFeedbackSlot && Units()->GetCalibration(set) == nullptr) {
        // Gives this one choice, counts for positions and counts per second for velocities. The
        // load slot gets no such substitute and may stay empty.
        const int id = set == 0 ? config::UnitIds::Count : config::UnitIds::CountsPerSecond;
        entries.push_back({id, QString::fromStdString(catalogue.GetUnitName(id)), false});
    }
}

bool UserUnitsEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (Units() == nullptr)
        return false;
    int slot = 0;
    int set = 0;
    switch (id) {
        case TorqueUnit: {
            // Whether the motor is linear is read from the motor group, which has to be present
            // first. A linear motor is offered force units, any other torque units.
            GetTransferSet()->EnsureTransfer(motion::drive::transfer::kMotorGroup);
            const bool linear = GetModel1()->GetElectrical().GetMotor().linear != 0;
            QuantityChoices(linear ? config::QuantityIds::Force : config::QuantityIds::Torque, entries);
            return true;
        }
        case TemperatureUnit: QuantityChoices(config::QuantityIds::Temperature, entries); return true;
        case UnitSystem: entries = tables::Entries(tables::kMotionType); return true;
        default:
            if (!UnitSlot(id, slot, set))
                return false;
            UnitChoices(slot, set, entries);
            return true;
    }
}

void UserUnitsEditor::ChangeUnitSystem(int system)
{
    WorkingUnits* present = Units();
    // Choosing the system already in force must stop here, as going on would create new working
    // units and lose the ratios and custom labels entered so far.
    if (present == nullptr || static_cast<int>(present->GetLinear()) == system)
        return;
    const auto& catalogue = config::UnitCatalogue::Instance();
    // UnitId looks through the selection, so both ids are taken before CreateWorkingUnits;
    // afterwards it would report the units of the new object.
    const int feedbackPosition = UnitId(kFeedbackSlot, 0);
    const int feedbackVelocity = UnitId(kFeedbackSlot, 1);
    WorkingUnits& units = Selection()->CreateWorkingUnits(system == 1 ? 1 : 0);
    const auto reference = GetModel0();
    // The calibrations are put in before the feedback units are rebuilt, as the feedback units on
    // offer depend on them: without a calibration they are counts.
    units.SetCalibration(0, reference->GetSourceCalibration(3, model::DriveModel::kDriveLevel));
    units.SetCalibration(1, reference->GetSourceCalibration(4, model::DriveModel::kDriveLevel));
    // Only the feedback units are carried over. The load units stay as CreateWorkingUnits set them
    // up for the new system.
    units.RebuildUnits(kFeedbackSlot, 0, catalogue.GetUnit(feedbackPosition));
    units.RebuildUnits(kFeedbackSlot, 1, catalogue.GetUnit(feedbackVelocity));
}

bool UserUnitsEditor::acceptEnumParam(int id, int value)
{
    WorkingUnits* units = Units();
    if (units == nullptr)
        return false;
    const auto& catalogue = config::UnitCatalogue::Instance();
    int slot = 0;
    int set = 0;
    switch (id) {
        case TorqueUnit:
            if (catalogue.GetUnit(value) == nullptr)
                return false;
            Selection()->SetTorqueUnit(catalogue.GetUnit(value));
            return true;
        case TemperatureUnit:
            // SetTemperatureUnit reports a quantity, and the edit counts as accepted only when
            // that is temperature.
            return catalogue.GetUnit(value) != nullptr &&
                   Selection()->SetTemperatureUnit(*catalogue.GetUnit(value)) == config::QuantityIds::Temperature;
        case UnitSystem:
            if (value != 0 && value != 1)
                return false;
            ChangeUnitSystem(value);
            return true;
        // Also switches the custom rows in or out of requiresParameter. Any value but 1 turns
        // scaling off.
        case CustomUnits: units->SetUserScalingOn(value == 1); return true;
        default:
            if (!UnitSlot(id, slot, set))
                return false;
            // A feedback unit takes its own path because its ratio has to be rescaled. A load unit
            // is rebuilt directly, after which the velocity ratio may no longer follow the
            // position ratio, hence the new notice.
            if (slot == kFeedbackSlot)
                return ChangeFeedbackUnit(*units, set, catalogue.GetUnit(value));
            units->RebuildUnits(slot, set, catalogue.GetUnit(value));
            setNotice(VelocityRatioThatFollows(*units));
            return true;
    }
}

bool UserUnitsEditor::ChangeFeedbackUnit(WorkingUnits& units, int set, const config::UnitExpression* unit)
{
    // The ratio keeps what it says: "1 rev = 1 rad" becomes "4096 ct = 1 rad", not "1 ct = 1 rad".
    const double before = units.FromWorkingUnits(set, 1.0);
    units.RebuildUnits(kFeedbackSlot, set, unit);
    const double after = units.FromWorkingUnits(set, 1.0);
    // A zero or non-finite factor cannot be used for scaling, and equal ones need none. The new
    // unit stands in either case, so the edit is still accepted.
    if (!std::isfinite(before) || !std::isfinite(after) || before == 0.0 || after == 0.0 || before == after)
        return true;
    double feedback = 0.0;
    double load = 0.0;
    units.GetUnitRatio(set, feedback, load);
    // For "1 rev = 1 rad" at 4096 counts per revolution, before is 2π and after, read as "1 ct = 1
    // rad", is 2π / 4096. The feedback amount becomes 1 * 4096 and the load amount stays 1.
    units.SetUnitRatio(set, feedback * before / after, load);
    return true;
}

bool UserUnitsEditor::acceptStringParam(int id, const QString& text)
{
    if ((id != CustomPositionLabel && id != CustomVelocityLabel) || Units() == nullptr)
        return false;
    // Trimmed before it is measured, so outer spaces do not count towards the limit, and a text of
    // spaces alone is taken as an empty label.
    const QString label = text.trimmed();
    if (label.size() > kMaxLabelLength) {
        setMessage(QStringLiteral("Label cannot exceed 16 characters."));
        return false;
    }
    const int set = id == CustomPositionLabel ? 0 : 1;
    std::string present;
    double first = 0.0;
    double second = 0.0;
    // Read only for the two ratio terms, which have to be passed back with the new label;
    // otherwise renaming a unit would reset its ratio to 0 and 0.
    Units()->GetUserRatio(set, present, first, second);
    Units()->SetUserRatio(set, label.toStdString(), first, second);
    return true;
}

bool UserUnitsEditor::isValid()
{
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(kWorkingUnitsGroup);
}

void UserUnitsEditor::collectGroups(std::vector<int>& groups)
{
    // Appends, so groups already in the caller's list are kept.
    groups.push_back(kUnitsDataGroup);
}

void UserUnitsEditor::markSessionPending()
{
    if (GetSession() != nullptr)
        GetSession()->RefreshGroupState(kUnitsEditKind);
}

}  // namespace jov::setup::qor
