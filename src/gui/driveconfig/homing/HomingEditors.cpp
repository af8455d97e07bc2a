/*
 * Carries homing, hard-stop and encoder-following settings between the panes and the working copy
 * of the drive model. An accept method converts a shown value to stored units where needed, checks
 * it and changes only the working copy; apply then sends the affected transfer groups to the
 * drive. GetModel1 supplies the record being edited, while GetModel0 supplies the units and scales
 * for display. Call initialize first, because it makes sure that the groups the other methods read
 * are loaded.
 */
#include "gui/driveconfig/homing/HomingEditors.h"

#include "app/session/CUserUnitsTranslation.h"
#include "app/session/FormTransaction.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitIds.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/limits/LimitEditors.h"
#include "gui/driveconfig/units/EditorRows.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/digital/AuxiliaryGearing.h"

#include <cmath>

namespace jov::setup::qor {

namespace {

using namespace rows;

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using model::control::SourceKind::Encoder;
using model::control::SourceKind::Network;

constexpr int kHomingObject = 63;
constexpr int kLegacyPositionObject = 60;
constexpr int kHomeOffsetObject = 175;
// The home position has its own object from this protocol-version index on.
constexpr int kHomeOffsetVersion = 20;
constexpr int kPositionFeedbackSlot = 3;
constexpr int kIndexRegistration = 2;

// The two tables differ only in their first row, the one for the home position. The row order
// follows the parameter ids 0 to 3, so rows cannot be moved on their own.
constexpr Row kHomingRowsLegacy[] = {{kLegacyPositionObject, kNoObject, 1, kNoFlags},
                                     {kHomingObject, kNoObject, 0, kNoFlags},
                                     {kHomingObject, kNoObject, 1, kNoFlags},
                                     {kHomingObject, kNoObject, 3, kNoFlags}};
constexpr Row kHomingRowsOffset[] = {{kHomeOffsetObject, kNoObject, 0, kNoFlags},
                                     {kHomingObject, kNoObject, 0, kNoFlags},
                                     {kHomingObject, kNoObject, 1, kNoFlags},
                                     {kHomingObject, kNoObject, 3, kNoFlags}};
constexpr Row kBackoffRows[] = {{kHomingObject, kNoObject, 4, kNoFlags}};

// The session's unit translation takes precedence; the reference model's own position label serves
// only when there is none.
QString PositionUnits(mfcext::mvc::IFormSession* session, const model::DriveModel* reference)
{
    auto translation = TranslationOf(session);
    return translation != nullptr ? QString::fromStdString(translation->getPositionUnits())
                                  : UnitLabel(reference, kPositionSet);
}

// The homing speeds and acceleration are scaled by the position feedback; the user's units
// take them in feedback counts.
double PositionFeedbackScale(const model::DriveModel* reference)
{
    const double scale = reference != nullptr ? reference->GetSourceScale(3, model::DriveModel::kDriveLevel) : 1.0;
    // toDisplayUnits divides by this result, so a zero, infinite or NaN scale is replaced by 1,
    // which leaves values unscaled.
    return scale != 0.0 && std::isfinite(scale) ? scale : 1.0;
}

// Writes the given groups, in the order given, as one transaction. Without a session it returns
// false and leaves outcome as the caller created it, so callers look at outcome.ran before relying
// on the result for a single group.
bool WriteGroups(mfcext::mvc::IFormSession* session, std::initializer_list<int> written,
                 mfcext::mvc::FormTransaction::Outcome& outcome)
{
    if (session == nullptr)
        return false;
    mfcext::mvc::FormTransaction::Plan plan;
    // Both lists are emptied so that the plan holds nothing but the write steps added below.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    for (int group : written)
        plan.steps.push_back({mfcext::mvc::FormTransaction::Step::Kind::Write, group, true, false, false});
    outcome = mfcext::mvc::FormTransaction(*session).Apply(plan);
    return outcome.Succeeded();
}

void ShowApplyError(const char* text)
{
    mfcext::mvc::FormMessageBox(QString::fromLatin1(text), QMessageBox::Ok, QMessageBox::Critical);
}

}  // namespace

// --- HomingEditor

HomingEditor::HomingEditor(mfcext::mvc::IFormSession& session) : DriveValueEditor(session)
{
    // Version index 19 still gets the legacy table and 20 the one with the separate home offset
    // object. Both have four rows, which is why the count can be fixed.
    SetParamTable(ProtocolIndexOf(&session) >= kHomeOffsetVersion ? kHomingRowsOffset : kHomingRowsLegacy, 4);
}

// Points into the working model, which keeps ownership. It is null when there is no working model,
// so callers test it before use.
model::Homing* HomingEditor::Record() const
{
    return GetModel1() != nullptr ? &GetModel1()->GetMotion().homing : nullptr;
}

int HomingEditor::GetTransferIndex(int)
{
    return groups::kHomingGroup;
}

// Judged on the working copy, so a feedback or commutation change that has not been stored yet
// already counts.
bool HomingEditor::IsIndexAvailable() const
{
    const model::DriveModel* working = GetModel1();
    if (working == nullptr ||
        working->GetControl().driveConfiguration.GetControlSource(kPositionFeedbackSlot).GetKind() != Encoder)
        return false;
    const auto* commutation = working->GetElectrical().GetCommutation();
    if (commutation == nullptr)
        return false;
    namespace type = model::electrical::CommutationType;
    if (commutation->GetType() == type::IncrementalBrushed || commutation->GetType() == type::AbsoluteBrushed)
        return true;
    // The cast gives null for a commutation that is not incremental, and the index then counts as
    // unavailable. Brushed types have already been accepted above, whatever their registration.
    const auto* incremental = dynamic_cast<const model::electrical::IncrementalCommutation*>(commutation);
    return incremental != nullptr && incremental->GetRegistrationSource() == kIndexRegistration;
}

bool HomingEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr || Record() == nullptr)
        return false;
    // These groups must be loaded before the index check below, which reads the control source and
    // the commutation.
    for (int group : {groups::kDriveConfigurationGroup, groups::kCommutationGroup, groups::kHomingGroup,
                      groups::kEventsGroup, groups::kWorkingUnitsGroup, groups::kStartupOptionsGroup})
        transfers->EnsureTransfer(group);
    model::Homing& homing = *Record();
    if (!IsIndexAvailable() && homing.GetIndexPulse() != 0) {
        homing.SetIndexPulse(0);
        // The method is derived from the options, so it has to be found again once the index
        // option is cleared. The editor is marked modified because the working copy has changed
        // without any input from the user.
        homing.FindMethod();
        setModified(true);
        setNotice(QStringLiteral("Home to Index disabled."));
    }
    return true;
}

bool HomingEditor::apply()
{
    if (ApplyGroup(groups::kHomingGroup, true))
        return true;
    ShowApplyError("Failed to store Homing configuration.");
    return false;
}

void HomingEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(groups::kHomingGroup);
}

// The index option is wanted only where the feedback allows homing to it; the other ids from 0 to
// 9 are wanted unconditionally.
bool HomingEditor::requiresParameter(int id)
{
    if (id == Index)
        return IsIndexAvailable();
    return id >= HomePosition && id <= HardStop;
}

bool HomingEditor::getLabel(int id, QString& text)
{
    // Indexed directly by parameter id, so the order must follow Param and the range check below
    // must come before the access. HardStop has an empty caption but still counts as known.
    static const char* const kLabels[] = {"Home Position", "Fast Velocity", "Slow Velocity", "Acceleration", "Method",
                                          "Index",         "Home Edge",     "Limit Switch",  "Direction",    ""};
    if (id < HomePosition || id > HardStop)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

// Ids without a unit return false and leave text untouched. Acceleration returns true with an
// empty text when there is no translation.
bool HomingEditor::getUnits(int id, QString& text)
{
    auto translation = TranslationOf(GetSession());
    switch (id) {
        case HomePosition: text = PositionUnits(GetSession(), GetModel0()); return true;
        case FastVelocity:
        case SlowVelocity:
            text = translation != nullptr ? QString::fromStdString(translation->getVelocityUnits())
                                          : UnitLabel(GetModel0(), kVelocitySet);
            return true;
        case Acceleration:
            text = translation != nullptr ? QString::fromStdString(translation->getAccelerationUnits()) : QString();
            return true;
        default: return false;
    }
}

// The method can be read here but not set: acceptEnumParam refuses its id, and the value changes
// only through FindMethod.
bool HomingEditor::getIntParam(int id, int& value)
{
    if (id != Method || Record() == nullptr)
        return false;
    value = Record()->GetMethod();
    return true;
}

bool HomingEditor::getEnumParam(int id, int& value)
{
    const model::Homing* homing = Record();
    if (homing == nullptr)
        return false;
    switch (id) {
        // Index and hard stop are reduced to 0 or 1, so any other non-zero stored value reads as
        // 1.
        case Index: value = homing->GetIndexPulse() != 0 ? 1 : 0; return true;
        case HomeEdge: value = homing->GetHomeSwitch(); return true;
        case LimitSwitch: value = homing->GetLimitSwitch(); return true;
        case Direction: value = homing->GetDirection(); return true;
        case HardStop: value = homing->GetDriveSpecific() != 0 ? 1 : 0; return true;
        default: return false;
    }
}

// Sets one option and derives the method again. A combination that names no method is still
// accepted and returns true, so the user can pass through it while changing several options;
// isValid reports that state.
bool HomingEditor::acceptEnumParam(int id, int value)
{
    model::Homing* homing = Record();
    if (homing == nullptr)
        return false;
    // Edge, limit switch and direction each are none, the one or the other.
    if ((id == HomeEdge || id == LimitSwitch || id == Direction) && (value < 0 || value > 2)) {
        QString label;
        getLabel(id, label);
        setMessage(QStringLiteral("%1 must be between 0 and 2.").arg(label));
        return false;
    }
    switch (id) {
        // Index and HardStop have no range message: a value of 1 switches them on and any other
        // value switches them off.
        case Index: homing->SetIndexPulse(value == 1 ? 1 : 0); break;
        case HomeEdge: homing->SetHomeSwitch(value); break;
        case LimitSwitch: homing->SetLimitSwitch(value); break;
        case Direction: homing->SetDirection(value); break;
        case HardStop: homing->SetDriveSpecific(value == 1 ? 1 : 0); break;
        default: return false;
    }
    homing->FindMethod();
    return true;
}

// All checks come before the first setter, so a refused value leaves the record as it was. The
// range is checked in stored units, whereas SpeedFits compares the value as shown.
bool HomingEditor::acceptDoubleParam(int id, double value)
{
    model::Homing* homing = Record();
    if (homing == nullptr || id < HomePosition || id > Acceleration)
        return false;
    const double stored = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, stored))
        return false;
    if ((id == FastVelocity || id == SlowVelocity) && !SpeedFits(id, value))
        return false;
    switch (id) {
        case HomePosition: homing->SetHomePosition(stored); break;
        case FastVelocity: homing->SetSwitchSearchSpeed(stored); break;
        case SlowVelocity: homing->SetZeroSearchSpeed(stored); break;
        // Only Acceleration can reach the default, because the ids were limited to 0 to 3 above.
        default: homing->SetAcceleration(stored); break;
    }
    return true;
}

// Because the other speed is taken from the working copy, the order of edits matters. With fast 10
// and slow 4, going to 20 and 15 takes the fast speed first, since a slow speed of 15 would be
// refused against 10. Going down to 3 and 2 takes the slow speed first. The record is not tested
// here; acceptDoubleParam has done so.
bool HomingEditor::SpeedFits(int id, double shown)
{
    // The search for zero runs no faster than the search for the switch, and neither faster than
    // the motor may turn.
    const model::Homing* homing = Record();
    const int other = id == FastVelocity ? SlowVelocity : FastVelocity;
    // The stored speed is converted to display units, so that the comparison and the message both
    // use the numbers the user sees.
    const double otherShown =
        toDisplayUnits(other, other == FastVelocity ? homing->GetSwitchSearchSpeed() : homing->GetZeroSearchSpeed());
    QString label;
    QString otherLabel;
    QString units;
    getLabel(id, label);
    getLabel(other, otherLabel);
    getUnits(id, units);
    // Equal speeds pass in both directions.
    if (id == SlowVelocity ? shown > otherShown : shown < otherShown) {
        setMessage(
            QStringLiteral("%1 must be %2 %3 (%4 %5).")
                .arg(label,
                     id == SlowVelocity ? QStringLiteral("less or equal to") : QStringLiteral("greater or equal to"),
                     otherLabel, QString::number(otherShown, 'g', 8), units));
        return false;
    }
    // Read only: the velocity editor's own start would bring the directional limits in line.
    if (GetTransferSet() != nullptr)
        GetTransferSet()->EnsureTransfer(motion::drive::transfer::kVelocityIndicationGroup);
    VelocityLimitsEditor limits(*GetSession());
    double overSpeed = 0.0;
    // An over speed that cannot be read or is not positive sets no limit. The relative margin
    // absorbs rounding from the unit conversion: at a limit of 3000 a value up to about
    // 3000.000003 still passes. The absolute value makes the limit hold for negative speeds too.
    if (limits.getDoubleParam(VelocityLimitsEditor::OverSpeed, overSpeed) && overSpeed > 0.0 &&
        std::fabs(shown) > overSpeed * (1.0 + 1e-9)) {
        setMessage(QStringLiteral("%1 must be less or equal to Motor Over Speed (%2 %3).")
                       .arg(label, QString::number(overSpeed, 'g', 8), units));
        return false;
    }
    return true;
}

// The values 0 to 2 match the range acceptEnumParam allows, so 1 means Rising for the home edge
// but Positive for the limit switch and the direction. The list is emptied even when the id is
// refused.
bool HomingEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    const char* second = id == HomeEdge ? "Rising" : "Positive";
    const char* third = id == HomeEdge ? "Falling" : "Negative";
    if (id != HomeEdge && id != LimitSwitch && id != Direction)
        return false;
    entries.push_back({0, QStringLiteral("None"), false});
    entries.push_back({1, QString::fromLatin1(second), false});
    entries.push_back({2, QString::fromLatin1(third), false});
    return true;
}

// Divides by the feedback scale first and then applies the user's units. With a scale of 4 and no
// translation, a stored 100 is shown as 25. Ids above Acceleration pass through unchanged.
double HomingEditor::toDisplayUnits(int id, double value)
{
    if (id == HomePosition)
        return ToUser(GetModel0(), kPositionSet, value);
    if (id >= FastVelocity && id <= Acceleration) {
        auto translation = TranslationOf(GetSession());
        const double counts = value / PositionFeedbackScale(GetModel0());
        return translation != nullptr ? translation->accelerationToUser(counts) : counts;
    }
    return value;
}

// Undoes toDisplayUnits step by step in reverse order: user units to counts, then times the scale,
// so the 25 from a stored 100 at scale 4 becomes 100 again. The two must be changed together, or a
// value would shift each time it is shown and accepted.
double HomingEditor::fromDisplayUnits(int id, double value)
{
    if (id == HomePosition)
        return FromUser(GetModel0(), kPositionSet, value);
    if (id >= FastVelocity && id <= Acceleration) {
        auto translation = TranslationOf(GetSession());
        const double counts = translation != nullptr ? translation->accelerationFromUser(value) : value;
        return counts * PositionFeedbackScale(GetModel0());
    }
    return value;
}

// Looks only at the derived method, since values and speeds were checked when they were accepted.
// The message is cleared first, so the text of an earlier refusal does not linger.
bool HomingEditor::isValid()
{
    if (Record() == nullptr)
        return false;
    setMessage(QString());
    return Record()->GetMethod() != model::Homing::kNoMethod;
}

// --- HomeHardStopEditor

HomeHardStopEditor::HomeHardStopEditor(mfcext::mvc::IFormSession& session) : DriveValueEditor(session)
{
    // Only the back-off distance has a table row; the criteria are read and written straight from
    // the startup options.
    SetParamTable(kBackoffRows, 1);
}

model::StartupOptions* HomeHardStopEditor::Options() const
{
    return GetModel1() != nullptr ? &GetModel1()->GetControl().startupOptions : nullptr;
}

// Every id other than the back-off distance is assigned to the startup options group, including
// ids this editor does not know, so the range check belongs to the accessors.
int HomeHardStopEditor::GetTransferIndex(int id)
{
    return id == kBackoff ? groups::kHomingGroup : groups::kStartupOptionsGroup;
}

bool HomeHardStopEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr || Options() == nullptr)
        return false;
    for (int group : {groups::kHomingGroup, groups::kStartupOptionsGroup, groups::kWorkingUnitsGroup})
        transfers->EnsureTransfer(group);
    return true;
}

// Both groups go out in one transaction even if only one was edited. The groups are marked as
// changed only after full success.
bool HomeHardStopEditor::apply()
{
    mfcext::mvc::FormTransaction::Outcome outcome;
    if (WriteGroups(GetSession(), {groups::kHomingGroup, groups::kStartupOptionsGroup}, outcome)) {
        mfcext::mvc::MarkEditorGroupsChanged(*this);
        return true;
    }
    // If the transaction never ran, there is no result for either group, so both messages appear.
    // Otherwise only the group that failed is named.
    if (!outcome.ran || outcome.Failed(groups::kStartupOptionsGroup))
        ShowApplyError("Failed to save homing crash detection criteria.");
    if (!outcome.ran || outcome.Failed(groups::kHomingGroup))
        ShowApplyError("Failed to save homing Backoff Distance.");
    return false;
}

void HomeHardStopEditor::revertChanges()
{
    if (auto* transfers = GetTransferSet()) {
        transfers->SyncTransfer(groups::kHomingGroup);
        transfers->SyncTransfer(groups::kStartupOptionsGroup);
    }
}

// Parameter 1 belongs to nothing: the valid ids are 0 and 2 to 7.
bool HomeHardStopEditor::requiresParameter(int id)
{
    return id == kBackoff || (id >= kFirstCriterion && id < kFirstCriterion + kCriterionCount);
}

bool HomeHardStopEditor::getUnits(int id, QString& text)
{
    if (id != kBackoff)
        return false;
    text = PositionUnits(GetSession(), GetModel0());
    return true;
}

bool HomeHardStopEditor::getIntParam(int id, int& value)
{
    if (Options() == nullptr || id < kFirstCriterion || id >= kFirstCriterion + kCriterionCount)
        return false;
    // The range check above keeps the subtraction from going negative, which the cast to size_t
    // would turn into a huge index. Id 4 reads element 2, and any non-zero entry counts as
    // checked.
    value = Options()->crashStopDetection[static_cast<std::size_t>(id - kFirstCriterion)] != 0 ? 1 : 0;
    return true;
}

// Stricter than reading: only 0 and 1 are taken, so the narrowing to one byte loses nothing. The
// -1 that the pane's CriterionParam gives for an unknown box is refused here as well.
bool HomeHardStopEditor::acceptIntParam(int id, int value)
{
    if (Options() == nullptr || id < kFirstCriterion || id >= kFirstCriterion + kCriterionCount ||
        (value != 0 && value != 1))
        return false;
    Options()->crashStopDetection[static_cast<std::size_t>(id - kFirstCriterion)] = static_cast<std::uint8_t>(value);
    return true;
}

// The distance is converted before the check, so the range applies to the stored value and not to
// the number typed.
bool HomeHardStopEditor::acceptDoubleParam(int id, double value)
{
    if (id != kBackoff || GetModel1() == nullptr)
        return false;
    const double stored = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, stored))
        return false;
    GetModel1()->GetMotion().homing.SetBackoffDistance(stored);
    return true;
}

double HomeHardStopEditor::toDisplayUnits(int id, double value)
{
    return id == kBackoff ? ToUser(GetModel0(), kPositionSet, value) : value;
}

double HomeHardStopEditor::fromDisplayUnits(int id, double value)
{
    return id == kBackoff ? FromUser(GetModel0(), kPositionSet, value) : value;
}

// --- FollowingEditor

bool FollowingEditor::WithHostGroup() const
{
    return Config() != nullptr && Config()->GetSource(0).GetKind() == Network;
}

bool FollowingEditor::initialize()
{
    auto* transfers = GetTransferSet();
    model::CommandConfiguration* config = Config();
    if (transfers == nullptr || config == nullptr)
        return false;
    transfers->EnsureTransfer(groups::kNetworkGroup);
    transfers->EnsureTransfer(groups::kFollowingSourceGroup);
    if (WithHostGroup())
        transfers->EnsureTransfer(groups::kHostControllerGroup);
    const auto& counts = motion::drive::config::PredefinedUnits::Get(motion::drive::config::UnitIds::Count);
    const auto* gearing = config->GetGearing();
    // The null test must come first, as the unit is read through the pointer. A gearing in another
    // unit is replaced as a whole, so its ratio is lost and the counts start at 1 to 1.
    if (gearing == nullptr ||
        !model::electrical::SameUnit(gearing->GetUnit(model::electrical::Calibration::kOutputUnit), &counts)) {
        const auto made = motion::drive::transfer::digital::MakeCountGearing(1.0, 1.0);
        config->SetGearing(made.get());
    }
    return true;
}

// The host controller group joins the same transaction when the source is the network. A failure
// is only returned; no message is shown here.
bool FollowingEditor::apply()
{
    mfcext::mvc::FormTransaction::Outcome outcome;
    const bool written =
        WithHostGroup()
            ? WriteGroups(GetSession(), {groups::kFollowingSourceGroup, groups::kHostControllerGroup}, outcome)
            : WriteGroups(GetSession(), {groups::kFollowingSourceGroup}, outcome);
    if (written)
        mfcext::mvc::MarkEditorGroupsChanged(*this);
    return written;
}

void FollowingEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(groups::kFollowingSourceGroup);
}

int FollowingEditor::GetTransferIndex(int)
{
    return groups::kFollowingSourceGroup;
}

// The source has no drive object of its own and gives kNone; only the two counts belong to one.
int FollowingEditor::GetParamClassId(int id)
{
    return id == InputCounts || id == OutputCounts ? motion::drive::transfer::digital::kAuxCommandObject : kNone;
}

// The field depends on the command configuration being edited as well as on the id. Ids other than
// InputCounts give the output field, so GetParamClassId decides whether the answer means anything.
int FollowingEditor::GetParamFieldId(int id)
{
    return id == InputCounts ? motion::drive::transfer::digital::AuxInputParameter(Configuration())
                             : motion::drive::transfer::digital::AuxOutputParameter(Configuration());
}

bool FollowingEditor::getLabel(int id, QString& text)
{
    static const char* const kLabels[] = {"Source", "Input Counts", "Output Counts"};
    if (id < Source || id > OutputCounts)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool FollowingEditor::getUnits(int id, QString& text)
{
    text = id == InputCounts || id == OutputCounts ? QStringLiteral("cts") : QString();
    return true;
}

bool FollowingEditor::getIntParam(int id, int& value)
{
    // Set before the checks, so a caller that ignores the false result still sees 0.
    value = 0;
    const auto* gearing = Config() != nullptr ? Config()->GetGearing() : nullptr;
    if (gearing == nullptr || (id != InputCounts && id != OutputCounts))
        return false;
    // Whole counts, half away from zero.
    value = static_cast<int>(std::lround(id == InputCounts ? gearing->GetNumerator() : gearing->GetDenominator()));
    return true;
}

bool FollowingEditor::acceptIntParam(int id, int value)
{
    model::CommandConfiguration* config = Config();
    if (config == nullptr || config->GetGearing() == nullptr || (id != InputCounts && id != OutputCounts))
        return false;
    if (!validateDoubleRange(id, value))
        return false;
    // The change is made on a local copy that is then set as a whole, so the other count keeps its
    // value. With 1 to 1, accepting 4 input counts gives 4 to 1.
    model::electrical::Calibration_Gearing gearing = *config->GetGearing();
    if (id == InputCounts)
        gearing.SetNumerator(value);
    else
        gearing.SetDenominator(value);
    config->SetGearing(&gearing);
    return true;
}

}  // namespace jov::setup::qor
