/*
 * Editors for a drive's velocity, voltage, position and current limits, its shunt and its quick
 * stop, sitting between a form's displayed values and the drive model. An entered value is
 * converted from display units, checked against its range and then against related limits or motor
 * ratings, and written into the model from GetModel1 once those checks pass. A refusal returns
 * false and leaves its reason through setMessage, while an automatic correction leaves a notice.
 * GetModel0 supplies unit scales and the snapshots that discardChanges restores. initialize has to
 * succeed first, because it ensures the transfer groups the later calls work on.
 */
#include "gui/driveconfig/limits/LimitEditors.h"

#include "app/session/CUserUnitsTranslation.h"
#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "gui/driveconfig/units/EditorRows.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {

using namespace rows;

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;

// Source index handed to GetSourceScale wherever a velocity is divided down to the unit of the
// motor's maximum speed. The quick stop deceleration uses a different source, so the two scales
// are not interchangeable.
constexpr int kVelocitySensorSource = 4;
constexpr int kDriveLevel = model::DriveModel::kDriveLevel;

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// Velocity limits by protocol index: up to 16, 17 to 21, 22 and above.
constexpr Row kVelocityRowsOld[] = {{51, kNoObject, 0, kNoFlags}, {51, kNoObject, 5, kNoFlags},
                                    {51, kNoObject, 4, kNoFlags}, {51, kNoObject, 1, kNoFlags},
                                    {51, kNoObject, 2, kNoFlags}, {51, kNoObject, 3, kNoFlags}};
// Rows run in the order of the labels given to SetLabels, so a row must not be moved on its own.
// Against the older table just the zero velocity and at velocity windows change their entry.
constexpr Row kVelocityRowsWindows[] = {{51, kNoObject, 0, kNoFlags},  {51, kNoObject, 5, kNoFlags},
                                        {51, kNoObject, 4, kNoFlags},  {171, kNoObject, 0, kNoFlags},
                                        {170, kNoObject, 0, kNoFlags}, {51, kNoObject, 3, kNoFlags}};
// The two window rows are the same as in the middle table; the other four move to a new class,
// with sub-entries that no longer match the old numbering.
constexpr Row kVelocityRowsNew[] = {{180, kNoObject, 3, kNoFlags}, {180, kNoObject, 6, kNoFlags},
                                    {180, kNoObject, 5, kNoFlags}, {171, kNoObject, 0, kNoFlags},
                                    {170, kNoObject, 0, kNoFlags}, {180, kNoObject, 4, kNoFlags}};

// The nominal bus voltage is the one row here without a class, which is why getDoubleParam reads
// it straight from the model.
constexpr Row kVoltageRows[] = {{kNone, 1076, 0, kNoFlags}, {26, kNoObject, 0, kNoFlags}, {26, kNoObject, 1, kNoFlags}};

// The first two rows are placeholders that keep row positions equal to parameter ids, matching the
// null labels in the constructor. Parameter 9, the disable switch, has a label but no row, since
// it is handled by the enum methods alone.
constexpr Row kPositionRows[] = {
    {kNone, kNoObject, 0, kNoFlags}, {kNone, kNoObject, 1, kNoFlags}, {60, kNoObject, 2, kNoFlags},
    {60, kNoObject, 3, kNoFlags},    {60, kNoObject, 4, kNoFlags},    {60, kNoObject, 5, kNoFlags},
    {60, kNoObject, 6, kNoFlags},    {60, kNoObject, 7, kNoFlags},    {60, kNoObject, 8, kNoFlags}};

// Current limits below protocol index 17 and from it.
constexpr Row kCurrentRowsOld[] = {{kNone, kNoObject, 0, kNoFlags},
                                   {3, kNoObject, 4, kNoFlags},
                                   {3, kNoObject, 5, kNoFlags},
                                   {3, kNoObject, 6, kNoFlags},
                                   {3, kNoObject, 7, kNoFlags}};
// The second and third current rows name sub-entries 3 and 2, in that order. The numbers do not
// simply count up as in the older table, so they cannot be generated from the id.
constexpr Row kCurrentRowsNew[] = {{kNone, kNoObject, 0, kNoFlags},
                                   {11, kNoObject, 1, kNoFlags},
                                   {11, kNoObject, 3, kNoFlags},
                                   {11, kNoObject, 2, kNoFlags},
                                   {11, kNoObject, 4, kNoFlags}};

// Six rows cover the threshold, the two switches and the external shunt's ratings. The internal
// shunt's ratings (6 and 7) and the combined state (8) have no row; the getters answer for them
// directly from the model.
constexpr Row kShuntRows[] = {{26, kNoObject, 2, kNoFlags},    {kNone, kNoObject, 1, kNoFlags},
                              {kNone, kNoObject, 2, kNoFlags}, {26, kNoObject, 5, kNoFlags},
                              {26, kNoObject, 4, kNoFlags},    {26, kNoObject, 6, kNoFlags}};

// Volts as the voltage form shows them: one decimal at most.
QString Volts(double volts)
{
    QString text = QString::asprintf("%.2f", volts);
    mfcext::mvc::FormatTrimZeros(text);
    return text;
}

// A shunt regulator only helps while it turns on below the over-voltage trip: at or above it the
// drive trips before the shunt ever conducts. True when the board has no shunt, the drive holds no
// over-voltage limit, or the order holds; otherwise the message names both voltages.
bool ShuntTurnsOnBelowTrip(const model::DriveModel& model, double turnOn, double overVoltage, QString& message)
{
    // A caller passes the candidate for the voltage being edited and the model's present value for
    // the other one, so the pair is judged before anything is written. With a limit of 80 V a
    // turn-on of 79.9 V passes and 80 V is refused.
    if (model.GetElectrical().GetPowerBoard().GetShuntType() == model::electrical::ShuntType::None ||
        overVoltage <= 0.0 || turnOn < overVoltage)
        return true;
    message = QStringLiteral("The shunt's Turn-on Voltage (%1 V) must be below the Over Voltage Limit (%2 V): the "
                             "drive would trip before the shunt turns on.")
                  .arg(Volts(turnOn), Volts(overVoltage));
    return false;
}

// The two leading placeholders keep the decelerations at ids 2 and 3, the numbers used throughout
// QuickStopEditor.
constexpr Row kQuickStopRows[] = {{kNone, kNoObject, 0, kNoFlags},
                                  {kNone, kNoObject, 1, kNoFlags},
                                  {68, kNoObject, 2, kNoFlags},
                                  {68, kNoObject, 3, kNoFlags}};

}  // namespace

// --- GroupEditor

GroupEditor::GroupEditor(mfcext::mvc::IFormSession& session, int group) : DriveValueEditor(session), group_(group)
{}

// Overrides call this first and stop when it returns false, because they go on to use
// GetTransferSet() without testing it again.
bool GroupEditor::initialize()
{
    if (GetTransferSet() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(group_);
    return true;
}

// The sync runs only after a successful load from the cache, and a failed load also skips the
// exchange through the short-circuit in the return. The model is therefore not exchanged on the
// strength of a load that did not happen.
bool GroupEditor::updateValues()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    const bool loaded = transfers->TransferFromCache(group_, 0);
    if (loaded)
        transfers->SyncTransfer(group_);
    return loaded && transfers->ExchangeTransfer(group_, false);
}

// Performs the sync of updateValues without loading from the cache first or exchanging afterwards.
// Without a transfer set there is nothing to go back to and the call does nothing.
void GroupEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(group_);
}

// A null entry marks an id that exists without a label, such as position parameters 0 and 1. On
// false the text is left as it was, so a caller that ignores the result should start with an empty
// string.
bool GroupEditor::getLabel(int id, QString& text)
{
    if (id < 0 || id >= static_cast<int>(labels_.size()) || labels_[id] == nullptr)
        return false;
    text = Text(labels_[id]);
    return true;
}

// Always returns false so that a check can return it directly. The relation is placed between
// "must be" and "than", so it has to be a comparative: "less" yields "Positive Velocity Limit must
// be less than Motor Over Speed."
bool GroupEditor::RefuseOrder(int id, const char* relation, int other)
{
    QString label;
    QString otherLabel;
    getLabel(id, label);
    getLabel(other, otherLabel);
    setMessage(QStringLiteral("%1 must be %2 than %3.").arg(label, Text(relation), otherLabel));
    return false;
}

// --- VelocityLimitsEditor

VelocityLimitsEditor::VelocityLimitsEditor(mfcext::mvc::IFormSession& session)
    : GroupEditor(session, groups::kVelocityIndicationGroup), version_(ProtocolIndexOf(&session))
{
    if (version_ >= 22)
        SetParamTable(kVelocityRowsNew, 6);
    else if (version_ >= 17)
        SetParamTable(kVelocityRowsWindows, 6);
    else
        SetParamTable(kVelocityRowsOld, 6);
    SetLabels({"Motor Over Speed", "Negative Velocity Limit", "Positive Velocity Limit", "Zero Velocity Window",
               "At Velocity Window", "Velocity Following Error"});
}

// Dereferences GetModel1 without a check, and Field, Magnitude and SetMagnitude inherit that.
// Callers establish that the model exists before using them.
model::VelocityLimits& VelocityLimitsEditor::Limits()
{
    return GetModel1()->GetStatus().velocityIndication;
}

// One mapping serves reading and writing, since the result is a reference into the model. An id
// outside the listed cases falls through to the following error limit, so an unknown id must be
// rejected beforehand, as acceptDoubleParam does with requiresParameter.
double& VelocityLimitsEditor::Field(int id)
{
    model::VelocityLimits& limits = Limits();
    switch (id) {
        case OverSpeed: return limits.overSpeedLimit;
        case Negative: return limits.negativeVelocityLimit;
        case Positive: return limits.positiveVelocityLimit;
        case ZeroWindow: return limits.zeroSpeedWindow;
        case AtWindow: return limits.atSpeedWindow;
        default: return limits.followingErrorLimit;
    }
}

// When NegativeInverted() holds, the negative limit is stored with the opposite sign: a stored
// -3000 gives 3000. Comparisons with the over speed need this form, as the stored number would be
// below any positive over speed.
double VelocityLimitsEditor::Magnitude(int id)
{
    const double value = Field(id);
    return id == Negative && NegativeInverted() ? -value : value;
}

// Inverse of Magnitude; both must apply the same sign rule, or a limit read, clamped and written
// back would change direction.
void VelocityLimitsEditor::SetMagnitude(int id, double magnitude)
{
    Field(id) = id == Negative && NegativeInverted() ? -magnitude : magnitude;
}

// The lower bound is dropped and the lookup's result is not passed on, which is why callers preset
// both values to zero.
void VelocityLimitsEditor::OverSpeedInfo(double& step, double& max)
{
    double min = 0.0;
    ValueInfo(OverSpeed, step, min, max);
}

// Besides ensuring the groups, this corrects limits that were loaded above the motor over speed.
// With an over speed of 3000 and a step of 1, a limit of 3001 is left alone and 3002 becomes 3000.
// The notice names the one limit that was lowered, or speaks of both.
bool VelocityLimitsEditor::initialize()
{
    if (!GroupEditor::initialize() || GetModel1() == nullptr)
        return false;
    // The motor's maximum speed, which later bounds the over speed, belongs to another group than
    // the limits themselves.
    GetTransferSet()->EnsureTransfer(groups::kMotorGroup);
    double step = 0.0;
    double max = 0.0;
    OverSpeedInfo(step, max);
    const double overSpeed = Field(OverSpeed);
    // Within one step of the over speed a limit is taken as equal to it.
    const double bound = overSpeed + step;
    QString notice;
    if (Magnitude(Positive) > bound) {
        SetMagnitude(Positive, overSpeed);
        notice = QStringLiteral("Positive Limit was reduced to Motor Over Speed");
    }
    if (Magnitude(Negative) > bound) {
        SetMagnitude(Negative, overSpeed);
        notice = notice.isEmpty() ? QStringLiteral("Negative Limit was reduced to Motor Over Speed")
                                  : QStringLiteral("Velocity Limits were reduced to Motor Over Speed");
    }
    if (!notice.isEmpty()) {
        setNotice(notice);
        // The model now differs from what was loaded, so the editor counts as modified although
        // nobody has touched a field.
        setModified(true);
    }
    return true;
}

bool VelocityLimitsEditor::getUnits(int id, QString& text)
{
    if (!requiresParameter(id))
        return false;
    text = UnitLabel(GetModel0(), kVelocitySet);
    return true;
}

bool VelocityLimitsEditor::getDoubleParam(int id, double& value)
{
    return requiresParameter(id) && GroupEditor::getDoubleParam(id, value);
}

// An inverted negative limit is turned round for the form, so a stored -3000 appears as a positive
// speed. fromDisplayUnits must mirror this exactly, since getters and setters rely on the round
// trip.
double VelocityLimitsEditor::toDisplayUnits(int id, double value)
{
    const double shown = ToUser(GetModel0(), kVelocitySet, value);
    return id == Negative && NegativeInverted() ? -shown : shown;
}

double VelocityLimitsEditor::fromDisplayUnits(int id, double value)
{
    const double drive = FromUser(GetModel0(), kVelocitySet, value);
    return id == Negative && NegativeInverted() ? -drive : drive;
}

double VelocityLimitsEditor::getOverSpeedLimit()
{
    double step = 0.0;
    double max = 0.0;
    OverSpeedInfo(step, max);
    return toDisplayUnits(OverSpeed, max);
}

// Zero stands for "no known maximum" and callers take it as no bound. It is returned without a
// translation and when the converted speed is zero, negative or not a number, because the final
// comparison fails for those.
double VelocityLimitsEditor::MotorMaxInDriveUnits()
{
    auto translation = TranslationOf(GetSession());
    const double motorMax = translation != nullptr
                                ? translation->motorVelocityToDrive(GetModel0()->GetElectrical().GetMotor().maxSpeed)
                                : 0.0;
    return motorMax > 0.0 ? motorMax : 0.0;
}

// Tests a displayed speed without changing the model or leaving a message. With a scale of 10, a
// step of 1 and a motor maximum of 300, the allowance is 0.05: a drive value of 3000 gives 300 and
// fits, while 3001 gives 300.1 and does not.
bool VelocityLimitsEditor::isWithinMotorSpeed(int id, double shown)
{
    const double motorMax = MotorMaxInDriveUnits();
    if (motorMax <= 0.0)
        return true;
    double step = 0.0;
    double max = 0.0;
    OverSpeedInfo(step, max);
    const double scale = GetModel0()->GetSourceScale(kVelocitySensorSource, kDriveLevel);
    double drive = fromDisplayUnits(id, shown);
    // fromDisplayUnits returned the stored sign, so an inverted limit is turned back here. Left
    // negative, it would pass the upper bound at any speed.
    if (id == Negative && NegativeInverted())
        drive = -drive;
    return drive / scale <= motorMax + step / scale / 2.0;
}

double VelocityLimitsEditor::getMotorMaxSpeed()
{
    const double motorMax = MotorMaxInDriveUnits();
    const double scale = GetModel0()->GetSourceScale(kVelocitySensorSource, kDriveLevel);
    // Written as a negated comparison so that a scale that is not a number is turned away along
    // with zero and negative ones.
    if (motorMax <= 0.0 || !(scale > 0.0))
        return 0.0;
    return toDisplayUnits(OverSpeed, motorMax * scale);
}

// The base class decides first, and a value it accepts is accepted here. Only a refused
// directional limit is checked again with bounds narrowed to the over speed: with a drive bound of
// 100000 and an over speed of 3000, an entry of 200000 is then measured against 3000. An entry of
// 5000 passes here and is stopped by the order check in acceptDoubleParam.
bool VelocityLimitsEditor::validateDoubleRange(int id, double value)
{
    if (GroupEditor::validateDoubleRange(id, value))
        return true;
    const double overSpeed = Field(OverSpeed);
    if ((id != Negative && id != Positive) || !(overSpeed > 0.0) || GetParamClassId(id) == kNoClass)
        return false;
    // The drive's own bound lies far beyond the over speed, which is what limits the value.
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    ValueInfo(id, step, min, max);
    // An inverted limit is stored as a negative number, so the over speed bounds it from below;
    // otherwise it bounds it from above.
    if (id == Negative && NegativeInverted())
        min = std::max(min, -overSpeed);
    else
        max = std::min(max, overSpeed);
    return checkRangeDouble(id, value, min, max, step);
}

// Over speed and directional limits depend on each other, and the two directions are resolved
// differently. Lowering the over speed pulls the limits down with it, whereas raising a limit past
// the over speed is refused. The windows and the following error are checked against their own
// range alone.
bool VelocityLimitsEditor::acceptDoubleParam(int id, double value)
{
    if (!requiresParameter(id))
        return false;
    const double d = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, d))
        return false;
    double step = 0.0;
    double max = 0.0;
    OverSpeedInfo(step, max);
    // Half a step absorbs what unit conversion and rounding leave behind. With a step of 1 and an
    // over speed of 3000, a limit of 3000.4 is accepted and 3000.6 is refused.
    const double tolerance = step / 2.0;
    const double scale = GetModel0()->GetSourceScale(kVelocitySensorSource, kDriveLevel);
    if (id == OverSpeed) {
        // The newer drives give the over speed's maximum in counts per second.
        if (version_ >= 22 && d / scale > max + tolerance / scale) {
            setMessage(QStringLiteral("%1 must be less or equal to %1 Max Limit %2.")
                           .arg(QStringLiteral("Motor Over Speed"))
                           .arg(toDisplayUnits(OverSpeed, max * scale)));
            return false;
        }
        auto translation = TranslationOf(GetSession());
        const double motorMax =
            translation != nullptr ? translation->motorVelocityToDrive(GetModel0()->GetElectrical().GetMotor().maxSpeed)
                                   : 0.0;
        // A motor whose speed cannot be expressed in counts sets no bound.
        if (motorMax > 0.0 && d / scale - motorMax > tolerance / scale) {
            setMessage(QStringLiteral("Motor Over Speed must be less than the Motor's Max Speed"));
            return false;
        }
        // Stored only after both maximum checks, so a refused over speed leaves the directional
        // limits untouched. Going from 3000 to 2000 with limits of 2500 and 1500 lowers the first
        // to 2000 and keeps the second.
        Field(OverSpeed) = d;
        bool lowered = false;
        for (int limit : {Negative, Positive}) {
            if (Magnitude(limit) - d > tolerance) {
                SetMagnitude(limit, d);
                lowered = true;
            }
        }
        if (lowered)
            setNotice(QStringLiteral("Directional Limit(s) were lowered to comply\nwith Motor Over Speed."));
        return true;
    }
    if (id == Negative || id == Positive) {
        // d carries the stored sign, so it is brought to a magnitude for the comparison, while the
        // line that stores it below keeps d unchanged.
        const double magnitude = id == Negative && NegativeInverted() ? -d : d;
        if (magnitude - Field(OverSpeed) > tolerance)
            return RefuseOrder(id, "less", OverSpeed);
    }
    Field(id) = d;
    return true;
}

// The snapshot comes from GetModel0, not from the model being edited, so pending edits do not get
// into it. discardChanges depends on it having been taken.
bool VelocityLimitsEditor::cacheValues()
{
    if (GetModel0() == nullptr)
        return false;
    snapshot_ = GetModel0()->GetStatus().velocityIndication;
    return true;
}

// Puts the snapshot into the edited model and applies it, so values already applied since the
// snapshot are replaced too. cacheValues must have run before, or whatever snapshot_ holds by
// default would be applied. The result of apply is not looked at, and the base class does its part
// even without a model.
bool VelocityLimitsEditor::discardChanges()
{
    if (GetModel1() != nullptr) {
        Limits() = snapshot_;
        apply();
    }
    return GroupEditor::discardChanges();
}

// --- VoltageLimitsEditor

VoltageLimitsEditor::VoltageLimitsEditor(mfcext::mvc::IFormSession& session)
    : GroupEditor(session, groups::kVoltageIndicationGroup)
{
    SetParamTable(kVoltageRows, 3);
    SetLabels({"Nominal Bus Voltage", "Over Voltage Limit", "Under Voltage Limit"});
}

bool VoltageLimitsEditor::getUnits(int id, QString& text)
{
    if (!requiresParameter(id))
        return false;
    text = QStringLiteral("V");
    return true;
}

bool VoltageLimitsEditor::getDoubleParam(int id, double& value)
{
    if (id == 0 && GetModel1() != nullptr) {
        value = toDisplayUnits(0, GetModel1()->GetStatus().voltageIndication.nominalBusVoltage);
        return true;
    }
    return requiresParameter(id) && GroupEditor::getDoubleParam(id, value);
}

// Checks the range and, for the over voltage limit, the shunt's turn-on voltage. The order of the
// three voltages is left to isValid, so a user can move them one after another through a
// temporarily wrong order.
bool VoltageLimitsEditor::acceptDoubleParam(int id, double value)
{
    if (!requiresParameter(id) || GetModel1() == nullptr)
        return false;
    const double volts = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, volts))
        return false;
    auto& limits = GetModel1()->GetStatus().voltageIndication;
    QString refusal;
    if (id == 1 && !ShuntTurnsOnBelowTrip(*GetModel1(), limits.shuntEnableThreshold, volts, refusal)) {
        setMessage(refusal);
        return false;
    }
    (id == 0 ? limits.nominalBusVoltage : id == 1 ? limits.overVoltageLimit : limits.underVoltageLimit) = volts;
    return true;
}

// Gives a reason of its own when there is no range to check against because the power board
// reports no over-voltage rating. Otherwise the base class judges the value, including the case
// where a range is missing but the board has a rating.
bool VoltageLimitsEditor::validateDoubleRange(int id, double value)
{
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    // A successful lookup whose step, minimum and maximum are all zero counts as undefined too;
    // taken literally, it would be a range that allows nothing but 0.
    const bool defined = ValueInfo(id, step, min, max) && (step != 0.0 || min != 0.0 || max != 0.0);
    if (!defined && GetModel1() != nullptr && GetModel1()->GetElectrical().GetPowerBoard().hardwareOverVoltage <= 0.0) {
        QString label;
        getLabel(id, label);
        setMessage(QStringLiteral("Allowed range is not defined for parameter %1: the drive's power board reports no "
                                  "voltage ratings.")
                       .arg(label));
        return false;
    }
    return GroupEditor::validateDoubleRange(id, value);
}

// Holds the three voltages to under <= nominal <= over, and the first rule broken supplies the
// message. Limits of 40 V and 60 V accept a nominal 48 V and refuse 62 V. Equal values pass these
// comparisons.
bool VoltageLimitsEditor::isValid()
{
    if (GetModel1() == nullptr)
        return false;
    const auto& limits = GetModel1()->GetStatus().voltageIndication;
    const auto refuse = [this](int first, const char* relation, int second) {
        QString a;
        QString b;
        getLabel(first, a);
        getLabel(second, b);
        setMessage(QStringLiteral("%1 must be %2 %3.").arg(a, Text(relation), b));
        return false;
    };
    if (limits.overVoltageLimit < limits.underVoltageLimit)
        return refuse(1, "greater than", 2);
    if (limits.nominalBusVoltage < limits.underVoltageLimit)
        return refuse(0, "greater or equal to", 2);
    if (limits.nominalBusVoltage > limits.overVoltageLimit)
        return refuse(0, "less or equal to", 1);
    QString refusal;
    // Repeated here with the values held in the model, because ShuntEditor works on the same
    // threshold and a value can also arrive by loading instead of through acceptDoubleParam.
    if (!ShuntTurnsOnBelowTrip(*GetModel1(), limits.shuntEnableThreshold, limits.overVoltageLimit, refusal)) {
        setMessage(refusal);
        return false;
    }
    return true;
}

// --- PositionLimitsEditor

PositionLimitsEditor::PositionLimitsEditor(mfcext::mvc::IFormSession& session)
    : GroupEditor(session, groups::kPositionIndicationGroup)
{
    SetParamTable(kPositionRows, 9);
    SetLabels({nullptr, nullptr, "Max Measured Position Limit", "Min Measured Position Limit",
               "In-Home-Position Window", "In-Position Window", "Position Following Error Window",
               "Max Target Position Limit", "Min Target Position Limit", "Disable Position Limits"});
}

bool PositionLimitsEditor::initialize()
{
    if (!GroupEditor::initialize())
        return false;
    GetTransferSet()->EnsureTransfer(groups::kWorkingUnitsGroup);
    return true;
}

model::PositionIndication& PositionLimitsEditor::Limits()
{
    return GetModel1()->GetStatus().positionIndication;
}

// Null means the id has no floating-point limit, which acceptDoubleParam uses as its id check.
// Limits() is evaluated before the switch, so GetModel1 must be tested first even for an unknown
// id.
double* PositionLimitsEditor::Field(int id)
{
    model::PositionIndication& limits = Limits();
    switch (id) {
        case 2: return &limits.upperMeasuredPositionLimit;
        case 3: return &limits.lowerMeasuredPositionLimit;
        case 4: return &limits.inHomePositionWindow;
        case 5: return &limits.inPositionWindow;
        case 6: return &limits.followingErrorWindow;
        case 7: return &limits.upperTargetPositionLimit;
        case 8: return &limits.lowerTargetPositionLimit;
        default: return nullptr;
    }
}

bool PositionLimitsEditor::getUnits(int id, QString& text)
{
    if (!requiresParameter(id))
        return false;
    // The disable switch has no unit but is still a known parameter, so it returns true with an
    // empty text.
    text = id == 9 ? QString() : UnitLabel(GetModel0(), kPositionSet);
    return true;
}

// The drive's flag says the limits are enforced; the form's parameter says they are disabled.
bool PositionLimitsEditor::getEnumParam(int id, int& value)
{
    if (id != 9 || GetModel1() == nullptr)
        return false;
    // Any non-zero flag counts as enforced, so a stored 2 is reported as 0, "not disabled".
    value = Limits().limitsControl != 0 ? 0 : 1;
    return true;
}

bool PositionLimitsEditor::acceptEnumParam(int id, int value)
{
    if (id != 9 || GetModel1() == nullptr)
        return false;
    // Exactly 1 disables the limits; any other value enforces them and writes the flag as 1.
    Limits().limitsControl = value == 1 ? 0 : 1;
    return true;
}

double PositionLimitsEditor::toDisplayUnits(int, double value)
{
    return ToUser(GetModel0(), kPositionSet, value);
}

double PositionLimitsEditor::fromDisplayUnits(int, double value)
{
    return FromUser(GetModel0(), kPositionSet, value);
}

// Measured and target limits form two separate pairs, and a new value is compared with the other
// end of its pair as held at that moment. Equal ends are accepted. Moving a range from 0..100 to
// 200..300 therefore needs the upper limit first, since a lower limit of 200 would be refused
// against 100.
bool PositionLimitsEditor::acceptDoubleParam(int id, double value)
{
    if (GetModel1() == nullptr || Field(id) == nullptr)
        return false;
    const double d = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, d))
        return false;
    const auto& limits = Limits();
    if (id == 2 && d < limits.lowerMeasuredPositionLimit)
        return RefuseOrder(2, "greater", 3);
    if (id == 3 && d > limits.upperMeasuredPositionLimit)
        return RefuseOrder(3, "less", 2);
    if (id == 7 && d < limits.lowerTargetPositionLimit)
        return RefuseOrder(7, "greater", 8);
    if (id == 8 && d > limits.upperTargetPositionLimit)
        return RefuseOrder(8, "less", 7);
    *Field(id) = d;
    return true;
}

bool PositionLimitsEditor::cacheValues()
{
    if (GetModel0() == nullptr)
        return false;
    snapshot_ = GetModel0()->GetStatus().positionIndication;
    return true;
}

// Restores the snapshot taken by cacheValues and applies it, so that call has to come first here
// as well.
bool PositionLimitsEditor::discardChanges()
{
    if (GetModel1() != nullptr) {
        Limits() = snapshot_;
        apply();
    }
    return GroupEditor::discardChanges();
}

// --- CurrentLimitsEditor

CurrentLimitsEditor::CurrentLimitsEditor(mfcext::mvc::IFormSession& session)
    : GroupEditor(session, groups::kCurrentIndicationGroup)
{
    SetParamTable(ProtocolIndexOf(&session) >= 17 ? kCurrentRowsNew : kCurrentRowsOld, 5);
    SetLabels({"Algorithm", "Peak Current", "Peak Current Time", "Continuous Current", "Foldback Time"});
}

model::CurrentLimits& CurrentLimitsEditor::Limits()
{
    return GetModel1()->GetStatus().currentIndication;
}

// The smallest step of a parameter, used to derive the half-step tolerance. The lookup's result is
// ignored, and a step left at zero means comparisons without tolerance.
double CurrentLimitsEditor::Resolution(int id)
{
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    ValueInfo(id, step, min, max);
    return step;
}

// Fits loaded currents to the motor. For a motor that is not an induction motor a current is
// lowered to the smaller of its rating and the drive's maximum: 11 A with a rating of 10 A and a
// maximum of 12 A becomes 10 A. For an induction motor a current is raised to the no-load current
// instead, so 1 A with a no-load current of 2.5 A becomes 2.5 A.
bool CurrentLimitsEditor::initialize()
{
    if (!GroupEditor::initialize() || GetModel1() == nullptr)
        return false;
    for (int group : {groups::kMotorGroup, groups::kPowerBoardGroup, groups::kCurrentStatusGroup})
        GetTransferSet()->EnsureTransfer(group);
    const auto& motor = GetModel1()->GetElectrical().GetMotor();
    // The cast yields null for other motor types, and that null is the test for "not an induction
    // motor" here and in the methods below.
    const auto* induction = dynamic_cast<const model::electrical::MotorInductionDynamics*>(&motor.GetDynamics());
    bool changed = false;
    // Adjusted through the change protocol, muted: the listener is attached after loading.
    const auto adjust = [&](int id, double target) {
        // The call stands before "|| changed" on purpose: the other way round, a first adjustment
        // would short-circuit the second and leave the continuous current as loaded.
        changed = setDoubleParam(id, toDisplayUnits(id, target)) || changed;
    };
    // Peak goes before continuous because acceptDoubleParam measures the continuous current
    // against the peak held in the model. In the opposite order a raised continuous current could
    // be refused by a peak that was about to be raised too.
    for (int id : {1, 3}) {
        double step = 0.0;
        double min = 0.0;
        double max = 0.0;
        ValueInfo(id, step, min, max);
        const double present = id == 1 ? Limits().peakLimit : Limits().continuousLimit;
        if (induction == nullptr) {
            const double cap = std::min(id == 1 ? motor.peakCurrent : motor.continuousCurrent, max);
            if (present > cap + step / 2.0)
                adjust(id, cap);
        } else {
            const double floor = std::min(induction->noLoadCurrent, max);
            if (present < floor - step / 2.0)
                adjust(id, floor);
        }
    }
    // Catches a pair loaded in the wrong order even when both values fit the motor. It writes the
    // field directly and without tolerance, so continuous <= peak holds exactly afterwards.
    if (Limits().continuousLimit > Limits().peakLimit) {
        Limits().continuousLimit = Limits().peakLimit;
        changed = true;
    }
    if (changed)
        setNotice(QStringLiteral("Current limits were adjusted for motor parameters"));
    return true;
}

bool CurrentLimitsEditor::getUnits(int id, QString& text)
{
    switch (id) {
        case 1: text = QStringLiteral("Adc"); return true;
        case 2:
        case 4: text = QStringLiteral("s"); return true;
        case 3:
            // Bit 1 of the control word decides the unit: values 2 and 3 give Arms, 0 and 1 give
            // Adc. The label therefore depends on parameter 0 and has to be fetched again when
            // that changes.
            text = GetModel1() != nullptr && (Limits().limitingControl & 2u) != 0 ? QStringLiteral("Arms")
                                                                                  : QStringLiteral("Adc");
            return true;
        default: return false;
    }
}

bool CurrentLimitsEditor::getEnumParam(int id, int& value)
{
    if (id != 0 || GetModel1() == nullptr)
        return false;
    value = Limits().limitingControl;
    return true;
}

bool CurrentLimitsEditor::acceptEnumParam(int id, int value)
{
    if (id != 0 || GetModel1() == nullptr)
        return false;
    // The whole control word is replaced, including the bit that getUnits reads. The cast keeps
    // the lower 16 bits, so 65538 would be stored as 2.
    Limits().limitingControl = static_cast<std::uint16_t>(value);
    return true;
}

bool CurrentLimitsEditor::acceptDoubleParam(int id, double value)
{
    if (id < 1 || id > 4 || GetModel1() == nullptr)
        return false;
    // For the two times this holds seconds, not amperes; they are stored right after the range
    // check, before the current rules below apply.
    const double amps = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, amps))
        return false;
    auto& limits = Limits();
    if (id == 2 || id == 4) {
        (id == 2 ? limits.peakHoldTime : limits.transitionTime) = amps;
        return true;
    }
    const double half = Resolution(id) / 2.0;
    const auto& motor = GetModel1()->GetElectrical().GetMotor();
    const auto* induction = dynamic_cast<const model::electrical::MotorInductionDynamics*>(&motor.GetDynamics());
    // Passes for motors that are not induction motors. With a no-load current of 2.50 A and a step
    // of 0.02 A, an entry of 2.495 A is within the half step and accepted, while 2.48 A is
    // refused.
    const auto noLoadCheck = [&](const char* label) {
        if (induction != nullptr && induction->noLoadCurrent > amps + half) {
            setMessage(QString::asprintf("%s must be greater than the motor's No-Load Current (%0.2f A).", label,
                                         induction->noLoadCurrent));
            return false;
        }
        return true;
    };
    if (id == 1) {
        if (amps > motor.peakCurrent + half) {
            setMessage(QString::asprintf("%s must be less than motor's Peak Current (%0.2f A).", "Peak Current",
                                         motor.peakCurrent));
            return false;
        }
        if (!noLoadCheck("Peak Current"))
            return false;
        // The peak is stored first and then pulls the continuous current down with it: a new peak
        // of 8 A over a continuous 10 A leaves both at 8 A and a notice. Refusing instead would
        // make the user lower the continuous current beforehand.
        limits.peakLimit = amps;
        if (limits.continuousLimit > amps + half) {
            limits.continuousLimit = amps;
            setNotice(QStringLiteral("%1 was reduced.").arg(QStringLiteral("Continuous Current")));
        }
        return true;
    }
    // From here on the id is 3. Exceeding the peak is refused rather than corrected, so raising
    // both currents means raising the peak first.
    if (amps > limits.peakLimit + half) {
        setMessage(QStringLiteral("%1 must be less than %2")
                       .arg(QStringLiteral("Continuous Current"), QStringLiteral("Peak Current")));
        return false;
    }
    if (induction != nullptr) {
        if (!noLoadCheck("Continuous Current"))
            return false;
        // An induction motor is bounded by its rated line current, other motors by their
        // continuous current. getParamRange makes the same choice, and the two must stay in step
        // or the form would offer values that are refused here.
        if (amps > induction->ratedLineCurrent + half) {
            setMessage(QString::asprintf("%s must be less than the motor's Rated Line Current (%0.2f A).",
                                         "Continuous Current", induction->ratedLineCurrent));
            return false;
        }
    } else if (amps > motor.continuousCurrent + half) {
        setMessage(QString::asprintf("%s must be less than the motor's Continuous Current (%0.2f A).",
                                     "Continuous Current", motor.continuousCurrent));
        return false;
    }
    limits.continuousLimit = amps;
    return true;
}

// Narrows just the upper end to the motor's rating. The no-load current does not raise the
// minimum, so a value inside the returned range can still be refused by acceptDoubleParam for an
// induction motor.
bool CurrentLimitsEditor::getParamRange(int id, double& min, double& max)
{
    if (!GroupEditor::getParamRange(id, min, max))
        return false;
    if ((id != 1 && id != 3) || GetModel1() == nullptr)
        return true;
    const auto& motor = GetModel1()->GetElectrical().GetMotor();
    const auto* induction = dynamic_cast<const model::electrical::MotorInductionDynamics*>(&motor.GetDynamics());
    // The rating is in drive units and is converted before it meets the base class's maximum. In
    // amperes alone, a drive maximum of 20 and a rating of 12.5 give 12.5.
    const double rating = id == 1                ? motor.peakCurrent
                          : induction != nullptr ? induction->ratedLineCurrent
                                                 : motor.continuousCurrent;
    // A motor without that rating leaves the drive's range.
    if (rating > 0.0)
        max = std::min(max, toDisplayUnits(id, rating));
    return true;
}

bool CurrentLimitsEditor::isValid()
{
    // The callback is optional, and the first test keeps an unset one from being called. Without
    // it nothing here holds back storing.
    if (phaseDetectRunning_ && phaseDetectRunning_()) {
        setMessage(QStringLiteral("Cannot store current limits during Phase Detect."));
        return false;
    }
    return true;
}

// --- ShuntEditor

ShuntEditor::ShuntEditor(mfcext::mvc::IFormSession& session) : GroupEditor(session, groups::kVoltageIndicationGroup)
{
    SetParamTable(kShuntRows, 6);
    SetLabels(
        {"Threshold Voltage", "Use Internal", "Use External", "Ext. Power", "Ext. Resistance", "Ext. Inductance"});
}

// The shunts hang off the power board, so that group is needed in addition to the voltage group
// this editor shares with VoltageLimitsEditor.
bool ShuntEditor::initialize()
{
    if (!GroupEditor::initialize())
        return false;
    GetTransferSet()->EnsureTransfer(groups::kPowerBoardGroup);
    return GetModel1() != nullptr;
}

// Availability follows the board: 6 and 7 need an internal shunt, 3 to 5 an external one, and each
// switch its own shunt. Later code dereferences the shunt pointers on the strength of this answer.
// The combined state 8 is not required, although getEnumParam can read it.
bool ShuntEditor::requiresParameter(int id)
{
    if (GetModel1() == nullptr)
        return false;
    const auto& board = GetModel1()->GetElectrical().GetPowerBoard();
    switch (id) {
        case 0: return true;
        case 1:
        case 6:
        case 7: return board.GetInternalShunt() != nullptr;
        case 2:
        case 3:
        case 4:
        case 5: return board.GetExternalShunt() != nullptr;
        default: return false;
    }
}

bool ShuntEditor::getUnits(int id, QString& text)
{
    static const char* const kUnits[] = {"V", "", "", "W", "Ohm", "uH", "W", "Ohm", ""};
    if (id < 0 || id > 8)
        return false;
    text = Text(kUnits[id]);
    return true;
}

// The threshold is passed through without conversion here and in acceptDoubleParam; adding one on
// a single side would break the round trip.
bool ShuntEditor::getDoubleParam(int id, double& value)
{
    if (id != 0 || GetModel1() == nullptr)
        return false;
    value = GetModel1()->GetStatus().voltageIndication.shuntEnableThreshold;
    return true;
}

// A rating whose shunt is absent still counts as read, with the value 0: without an external
// shunt, id 4 gives true and 0. False is returned for ids outside 3 to 7.
bool ShuntEditor::getIntParam(int id, int& value)
{
    value = 0;
    if (id < 3 || id > 7 || !requiresParameter(id))
        return id >= 3 && id <= 7;
    auto& board = GetModel1()->GetElectrical().GetPowerBoard();
    const model::electrical::Shunt& shunt = id <= 5 ? *board.GetExternalShunt() : *board.GetInternalShunt();
    double stored = 0.0;
    switch (id) {
        case 3:
        case 6: stored = shunt.power; break;
        case 4:
        case 7: stored = shunt.resistance; break;
        default: stored = shunt.inductance; break;
    }
    // Adding a half before cutting off rounds a positive rating to the nearest whole number: 47.6
    // becomes 48 and 47.4 becomes 47. Cutting off alone would turn a converted 46.9999 into 46.
    value = static_cast<int>(std::trunc(toDisplayUnits(id, stored) + 0.5));
    return true;
}

bool ShuntEditor::getEnumParam(int id, int& value)
{
    if (GetModel1() == nullptr)
        return false;
    const auto& voltage = GetModel1()->GetStatus().voltageIndication;
    switch (id) {
        case 1: value = voltage.shuntBit0 ? 1 : 0; return true;
        case 2: value = voltage.shuntBit1 ? 1 : 0; return true;
        // Answers whether at least one of the two shunts is switched on. acceptEnumParam does not
        // take this id, so the state changes only through 1 and 2.
        case 8: value = voltage.shuntBit0 || voltage.shuntBit1 ? 1 : 0; return true;
        default: return false;
    }
}

bool ShuntEditor::acceptDoubleParam(int id, double value)
{
    if (id != 0 || GetModel1() == nullptr || !validateDoubleRange(id, value))
        return false;
    auto& voltage = GetModel1()->GetStatus().voltageIndication;
    QString refusal;
    // The mirror of the check in VoltageLimitsEditor: here the turn-on voltage is the candidate
    // and the over voltage limit comes from the model. Whichever of the two is edited, the pair
    // stays in order.
    if (!ShuntTurnsOnBelowTrip(*GetModel1(), value, voltage.overVoltageLimit, refusal)) {
        setMessage(refusal);
        return false;
    }
    voltage.SetShuntEnableThreshold(value);
    return true;
}

bool ShuntEditor::validateIntRange(int id, int value)
{
    return validateDoubleRange(id, fromDisplayUnits(id, value));
}

// Accepts just the external shunt's ratings; the internal shunt's 6 and 7 can be read but not set.
// requiresParameter guarantees the pointer used below.
bool ShuntEditor::acceptIntParam(int id, int value)
{
    if (id < 3 || id > 5 || !requiresParameter(id))
        return false;
    const double stored = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, stored))
        return false;
    auto* shunt = GetModel1()->GetElectrical().GetPowerBoard().GetExternalShunt();
    (id == 3 ? shunt->power : id == 4 ? shunt->resistance : shunt->inductance) = stored;
    return true;
}

bool ShuntEditor::acceptEnumParam(int id, int value)
{
    if ((id != 1 && id != 2) || !requiresParameter(id))
        return false;
    auto& voltage = GetModel1()->GetStatus().voltageIndication;
    (id == 1 ? voltage.shuntBit0 : voltage.shuntBit1) = value == 1;
    return true;
}

// With the internal shunt switched on the two resistors count as parallel: 20 and 30 ohms give 600
// / 50 = 12 ohms. Otherwise the external value stands alone, or 0 when there is none. shuntBit1 is
// not looked at, so the caller must know that the external shunt is in use, as isValid does.
double ShuntEditor::EffectiveResistance()
{
    const auto& board = GetModel1()->GetElectrical().GetPowerBoard();
    const auto& voltage = GetModel1()->GetStatus().voltageIndication;
    const double external = board.GetExternalShunt() != nullptr ? board.GetExternalShunt()->resistance : 0.0;
    if (voltage.shuntBit0 && board.GetInternalShunt() != nullptr) {
        const double internal = board.GetInternalShunt()->resistance;
        // The sum is tested first to avoid dividing by zero when both resistances are 0.
        return internal + external > 0.0 ? internal * external / (internal + external) : 0.0;
    }
    return external;
}

// The checks concern an external shunt that is present and switched on; in other cases the
// configuration passes once a model exists. Zero resistance is refused before EffectiveResistance
// is used, so the message names the actual cause.
bool ShuntEditor::isValid()
{
    if (GetModel1() == nullptr)
        return false;
    const auto& board = GetModel1()->GetElectrical().GetPowerBoard();
    if (!GetModel1()->GetStatus().voltageIndication.shuntBit1 || board.GetExternalShunt() == nullptr)
        return true;
    if (board.GetExternalShunt()->resistance == 0.0) {
        setMessage(QStringLiteral("Cannot use external shunt with zero resistance."));
        return false;
    }
    // Compares voltages rather than currents, which needs no division by the resistance. With 12
    // ohms and a continuous shunt current of 10 A the bound is 1.5 * 12 * 10 = 180 V, so a board
    // rated at 200 V is refused.
    if (board.hardwareOverVoltage > 1.5 * EffectiveResistance() * board.continuousShuntCurrent) {
        setMessage(QStringLiteral("Shunt(s) will draw too much current at max power board voltage."));
        return false;
    }
    return true;
}

// --- QuickStopEditor

QuickStopEditor::QuickStopEditor(mfcext::mvc::IFormSession& session) : DriveValueEditor(session)
{
    SetParamTable(kQuickStopRows, 4);
}

// The two decelerations live in different groups, so the group is chosen by id. This is also why
// the editor derives from DriveValueEditor directly and not from GroupEditor, which handles a
// single group.
int QuickStopEditor::GetTransferIndex(int id)
{
    switch (id) {
        case 2: return groups::kPositionLoopGroup;
        case 3: return groups::kVelocityLoopGroup;
        default: return groups::kNoTransfer;
    }
}

bool QuickStopEditor::initialize()
{
    if (GetTransferSet() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(groups::kPositionLoopGroup);
    GetTransferSet()->EnsureTransfer(groups::kVelocityLoopGroup);
    return true;
}

// Writes both groups in one plan, and the result is true only if the transaction as a whole
// succeeded. With one of the two steps failed, 1 < 2 still marks the groups as changed, yet the
// method returns false. With both failed nothing is marked.
bool QuickStopEditor::apply()
{
    auto* session = GetSession();
    if (session == nullptr)
        return false;
    mfcext::mvc::FormTransaction::Plan plan;
    plan.steps = {{mfcext::mvc::FormTransaction::Step::Kind::Write, groups::kPositionLoopGroup},
                  {mfcext::mvc::FormTransaction::Step::Kind::Write, groups::kVelocityLoopGroup}};
    plan.editKinds.clear();
    plan.changedGroups.clear();
    const auto outcome = mfcext::mvc::FormTransaction(*session).Apply(plan);
    // Either store that succeeded changed the cache.
    if (outcome.ran && outcome.failed.size() < plan.steps.size())
        mfcext::mvc::MarkEditorGroupsChanged(*this);
    return outcome.Succeeded();
}

// A group that fails to load does not keep the other from being refreshed, and both exchanges are
// attempted either way, unlike in GroupEditor::updateValues.
bool QuickStopEditor::updateValues()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    bool ok = true;
    for (int group : {groups::kPositionLoopGroup, groups::kVelocityLoopGroup}) {
        if (transfers->TransferFromCache(group, 0))
            transfers->SyncTransfer(group);
        else
            ok = false;
    }
    // Each exchange gets its own variable so that both run; placed directly in the return, a false
    // on the left would skip the ones after it.
    const bool position = transfers->ExchangeTransfer(groups::kPositionLoopGroup, false);
    const bool velocity = transfers->ExchangeTransfer(groups::kVelocityLoopGroup, false);
    return ok && position && velocity;
}

void QuickStopEditor::revertChanges()
{
    if (auto* transfers = GetTransferSet()) {
        transfers->SyncTransfer(groups::kPositionLoopGroup);
        transfers->SyncTransfer(groups::kVelocityLoopGroup);
    }
}

bool QuickStopEditor::getLabel(int id, QString& text)
{
    if (id == 2)
        text = QStringLiteral("Position Mode Deceleration Limit");
    else if (id == 3)
        text = QStringLiteral("Velocity Mode Deceleration Limit");
    else
        return false;
    return true;
}

bool QuickStopEditor::getUnits(int id, QString& text)
{
    if (!requiresParameter(id))
        return false;
    auto translation = TranslationOf(GetSession());
    // Without a translation the unit is empty but the call still succeeds, matching the
    // conversions below, which then pass an acceleration through unconverted.
    text = translation != nullptr ? QString::fromStdString(translation->getAccelerationUnits()) : QString();
    return true;
}

bool QuickStopEditor::getDoubleParam(int id, double& value)
{
    if (!requiresParameter(id) || !DriveValueEditor::getDoubleParam(id, value))
        return false;
    // The deceleration held, as fine as the form shows it: the field, its range message and what
    // the drive reads back then agree (one step of 0.0232831 shows as that, not as 0.02).
    if (GetModel1() != nullptr) {
        const auto& control = GetModel1()->GetControl();
        value = toDisplayUnits(id, id == 2 ? control.positionLoop.quickStopDeceleration
                                           : control.velocityLoop.quickStopDeceleration);
    }
    return true;
}

// The velocity mode deceleration goes through the velocity units, the position mode one through
// the acceleration translation after its source scale is divided out: 5000 at a scale of 10 is
// translated as 500. A missing model counts as scale 1, and without a translation the value is
// returned as it is.
double QuickStopEditor::toDisplayUnits(int id, double value)
{
    if (id == 3)
        return ToUser(GetModel0(), kVelocitySet, value);
    auto translation = TranslationOf(GetSession());
    const double scale = GetModel0() != nullptr ? GetModel0()->GetSourceScale(3, kDriveLevel) : 1.0;
    return translation != nullptr ? translation->accelerationToUser(value / scale) : value;
}

double QuickStopEditor::fromDisplayUnits(int id, double value)
{
    if (id == 3)
        return FromUser(GetModel0(), kVelocitySet, value);
    auto translation = TranslationOf(GetSession());
    const double scale = GetModel0() != nullptr ? GetModel0()->GetSourceScale(3, kDriveLevel) : 1.0;
    // Translates first and multiplies by the scale afterwards, the reverse order of
    // toDisplayUnits. Both must use the same source index to undo each other.
    return translation != nullptr ? translation->accelerationFromUser(value) * scale : value;
}

bool QuickStopEditor::acceptDoubleParam(int id, double value)
{
    if (!requiresParameter(id) || GetModel1() == nullptr)
        return false;
    const double d = fromDisplayUnits(id, value);
    // The range is checked on the value as converted, before it is rounded to the drive's steps in
    // the assignment below.
    if (!validateDoubleRange(id, d))
        return false;
    auto& control = GetModel1()->GetControl();
    // Held as the drive will hold it: a whole number of its steps.
    (id == 2 ? control.positionLoop.quickStopDeceleration : control.velocityLoop.quickStopDeceleration) =
        ToResolution(id, d);
    return true;
}

}  // namespace jov::setup::qor
