/*
 * Reads, checks and changes the limits that shape a drive's command, with one command
 * configuration per editor. The base class does the shared work by parameter id: it loads the
 * transfer group, finds labels and units, reads values through the transfer set and judges ranges.
 * The subclasses supply the table that maps ids to drive fields, the conversion to display units
 * and the access to their model record. An accepted value is only written into that record;
 * applying the group is a separate step. Call initialize first, since it loads the group that the
 * reads depend on.
 */
#include "gui/driveconfig/commandsource/CommandLimiterEditors.h"

#include "app/controls/ValueScales.h"
#include "app/session/CUserUnitsTranslation.h"
#include "gui/driveconfig/units/EditorRows.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <cmath>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using model::control::CurrentFDLimiter;
using model::control::JerkLimitVelProfiler;
using model::control::PositionSCLimiter;
using model::control::VelocityFDLimiter;

constexpr int kLimiterClass = 55;
constexpr int kProfilerClass = 177;
// Jerk times of the profile's trackbar: 0, then 100 steps from 16 ms to 20 s in multiples of 16.
constexpr double kShortestJerkTime = 16.0;
// Has to stay within 65535: acceptIntParam of the jerk-limited profile casts a value of this scale
// to a 16-bit jerk time.
constexpr double kLongestJerkTime = 20000.0;
constexpr int kJerkTimeSteps = 100;

std::unique_ptr<LinLogScale> JerkTimeScale()
{
    auto scale = std::make_unique<LinLogScale>();
    scale->Build(kShortestJerkTime, kLongestJerkTime, kJerkTimeSteps);
    return scale;
}

std::unique_ptr<LinLogScale> SmoothingScale()
{
    // This scale fills itself through Load, so unlike the jerk time scale it is given no range or
    // step count here.
    auto scale = std::make_unique<JerkSmoothingScale>();
    scale->Load();
    return scale;
}

// A row that names only class and field. The configuration is not part of it, so each constructor
// has to pick the field numbers that belong to its configuration.
mfcext::mvc::TransferEditor::ParamRow LimiterRow(int field)
{
    return {kLimiterClass, rows::kNoObject, field, rows::kNoFlags};
}

mfcext::mvc::TransferEditor::ParamRow ProfilerRow(int field)
{
    return {kProfilerClass, rows::kNoObject, field, rows::kNoFlags};
}

}  // namespace

// --- CommandLimiterEditor

CommandLimiterEditor::CommandLimiterEditor(mfcext::mvc::IFormSession& session, int configuration, int group, int limits,
                                           std::vector<Row> rows, std::unique_ptr<LinLogScale> scale)
    : CommandDeviceEditor(session), group_(group), limits_(limits), labels_(std::move(rows)), scale_(std::move(scale))
{
    // The record is reached through Config(), so the configuration is chosen here, before a
    // subclass constructor or any caller can ask for it.
    SelectConfiguration(configuration);
    // The units are read once: the editor lives no longer than the page that shows them.
    if (auto translation = TranslationOf(&session)) {
        // Without a translation both texts stay empty, and getUnits then hands out an empty text
        // for the rows that use them.
        velocityUnits_ = QString::fromStdString(translation->getVelocityUnits());
        accelerationUnits_ = QString::fromStdString(translation->getAccelerationUnits());
    }
}

// Defined here and not in the header, because the header only forward-declares LinLogScale and the
// unique_ptr needs the complete type to delete it.
CommandLimiterEditor::~CommandLimiterEditor() = default;

void CommandLimiterEditor::SetRows(const std::vector<mfcext::mvc::TransferEditor::ParamRow>& rows)
{
    // SetParamTable gets a bare pointer and a length. The subclass constructors pass a temporary
    // list, so the rows are copied into the member first to outlive that call. Changing table_
    // later would need another pass through here.
    table_ = rows;
    SetParamTable(table_.data(), static_cast<int>(table_.size()));
}

bool CommandLimiterEditor::initialize()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr || Config() == nullptr)
        return false;
    // Both transfers have to be there before the cache is read. The working units are only
    // ensured; the read below covers the editor's own group alone.
    transfers->EnsureTransfer(group_);
    transfers->EnsureTransfer(groups::kWorkingUnitsGroup);
    transfers->TransferFromCache(group_, 1);
    return true;
}

bool CommandLimiterEditor::discardChanges()
{
    // The group is synced before the base class finishes the discard. Without a transfer set the
    // sync is skipped and the base class still runs.
    revertChanges();
    return CommandDeviceEditor::discardChanges();
}

void CommandLimiterEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(group_);
}

bool CommandLimiterEditor::HasRecord() const
{
    // Accepts a limiter of any kind. The subclasses narrow this to the type they cast to, so a
    // configuration holding another kind of limiter counts as having no record.
    return Config() != nullptr && Config()->GetLimiter() != nullptr;
}

bool CommandLimiterEditor::getLabel(int id, QString& text)
{
    // A row without a label, such as id 2 of the current editor, is reported as absent and text is
    // left untouched.
    if (id < 0 || id >= static_cast<int>(labels_.size()) || labels_[id].label == nullptr)
        return false;
    text = QString::fromLatin1(labels_[id].label);
    return true;
}

bool CommandLimiterEditor::getUnits(int id, QString& text)
{
    if (id < 0 || id >= static_cast<int>(labels_.size()))
        return false;
    // Null and the empty string are two different marks here: null picks the velocity unit, "" the
    // acceleration unit, and other text is taken literally, such as "A/s". The null test has to
    // come first, since the next one reads the first character.
    const char* units = labels_[id].units;
    if (units == nullptr)
        text = velocityUnits_;
    else if (units[0] == '\0')
        text = accelerationUnits_;
    else
        text = QString::fromLatin1(units);
    // A row with neither label nor unit is unused: text has been filled with the velocity unit by
    // then, but the result is false. A row of null and "ms" still counts, although getLabel
    // refuses it.
    return labels_[id].label != nullptr || units != nullptr;
}

bool CommandLimiterEditor::getDoubleParam(int id, double& value)
{
    value = 0.0;
    // Only ids below limits_ are real limits. Ids 2 and 3 of the current editor have table rows
    // but are refused here, as its limit count is 2.
    if (id < 0 || id >= limits_ || !HasRecord() || GetTransferSet() == nullptr)
        return false;
    // The display value of 1.0 serves as the conversion factor, so toDisplayUnits has to be a pure
    // scaling: an offset in it would give wrong values.
    value = GetTransferSet()->ConvertValue(group_, GetParamClassId(id), GetParamFieldId(id), toDisplayUnits(id, 1.0));
    // Without the board's ratings the drive's value has no scale: shown as no value.
    if (!std::isfinite(value)) {
        value = 0.0;
        return false;
    }
    return true;
}

// Sets the message and returns false in every case, so that a check can return its result
// directly.
bool CommandLimiterEditor::RefuseUndefinedRange(int id)
{
    QString label;
    getLabel(id, label);
    setMessage(QStringLiteral("Allowed range is not defined for parameter%1.")
                   .arg(label.isEmpty() ? QString() : QStringLiteral(" ") + label));
    return false;
}

bool CommandLimiterEditor::validateDoubleRange(int id, double value)
{
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    const bool defined = ValueInfo(id, step, min, max);
    // Tested before the general refusal below, because a range that exists but has infinite or NaN
    // bounds gets the more precise message about the power board.
    if (defined && (!std::isfinite(min) || !std::isfinite(max))) {
        // The drive's values are per switching period (and per peak current): without the power
        // board's ratings they have no scale.
        QString label;
        getLabel(id, label);
        // Labels such as "Max. Velocity:" end in a colon, which would collide with the one that
        // follows the label in this message.
        if (label.endsWith(QLatin1Char(':')))
            label.chop(1);
        setMessage(QStringLiteral("Allowed range is not defined for parameter %1: the drive's power board reports no "
                                  "ratings to scale it by.")
                       .arg(label));
        return false;
    }
    // NaN and infinity as the entered value end here too, so the base class compares finite
    // numbers only.
    if (!defined || !std::isfinite(value))
        return RefuseUndefinedRange(id);
    return CommandDeviceEditor::validateDoubleRange(id, value);
}

double CommandLimiterEditor::scaleValue(int position) const
{
    return scale_ != nullptr ? scale_->ValueAt(position) : 0.0;
}

bool CommandLimiterEditor::isValid()
{
    if (!HasRecord())
        return false;
    // Written as a negated "greater than" so that NaN fails as well as zero and negative limits.
    // ModelLimit casts the record without a test, which is why HasRecord is asked first.
    for (int id = 0; id < limits_; ++id)
        if (!(ModelLimit(id) > 0.0))
            return false;
    return true;
}

double CommandLimiterEditor::PositionAccelerationToDisplay(double value)
{
    // Two steps: from model units to the user's position unit, then through positionToUser and
    // accelerationFromUser to the display unit. Without a translation the result of the first step
    // is shown. PositionAccelerationFromDisplay undoes the steps in reverse order, so a change to
    // one has to be mirrored in the other.
    auto translation = TranslationOf(GetSession());
    const double user = ToUser(GetModel0(), rows::kPositionSet, value);
    return translation != nullptr ? translation->accelerationFromUser(translation->positionToUser(user)) : user;
}

double CommandLimiterEditor::PositionAccelerationFromDisplay(double value)
{
    auto translation = TranslationOf(GetSession());
    const double user =
        translation != nullptr ? translation->positionFromUser(translation->accelerationToUser(value)) : value;
    return FromUser(GetModel0(), rows::kPositionSet, user);
}

// --- CurrentFDRLEditor

CurrentFDRLEditor::CurrentFDRLEditor(mfcext::mvc::IFormSession& session, int configuration)
    : CommandLimiterEditor(session, configuration, groups::kCommandLimiterGroup, 2,
                           {{"Max. Positive Slope:", "A/s"},
                            {"Max. Negative Slope:", "A/s"},
                            {nullptr, nullptr},
                            {nullptr, nullptr},
                            {nullptr, "ms"}},
                           nullptr)
{
    // Each configuration owns a block of four fields: configuration 0 starts at 0, configuration 1
    // at 4. Rows 2 and 3 repeat the first two, giving 4, 5, 4, 5 for configuration 1.
    const int first = 4 * configuration;
    SetRows({LimiterRow(first), LimiterRow(first + 1), LimiterRow(first), LimiterRow(first + 1)});
}

bool CurrentFDRLEditor::HasRecord() const
{
    return Config() != nullptr && dynamic_cast<const CurrentFDLimiter*>(Config()->GetLimiter()) != nullptr;
}

double CurrentFDRLEditor::ModelLimit(int id) const
{
    // The cast relies on HasRecord having confirmed the type; call this only after it.
    const auto* limiter = static_cast<const CurrentFDLimiter*>(Config()->GetLimiter());
    return id == 0 ? limiter->GetPositiveTargetPositiveChange() : limiter->GetPositiveTargetNegativeChange();
}

bool CurrentFDRLEditor::acceptDoubleParam(int id, double value)
{
    // The value is checked and stored as entered, with no conversion in between. HasRecord stands
    // before the range check, so a missing limiter is refused without a range message.
    if ((id != 0 && id != 1) || !HasRecord() || !validateDoubleRange(id, value))
        return false;
    auto* limiter = static_cast<CurrentFDLimiter*>(Config()->GetLimiter());
    if (id == 0)
        limiter->SetPositiveTargetPositiveChange(value);
    else
        limiter->SetPositiveTargetNegativeChange(value);
    return true;
}

// --- VelocityFDRLEditor

VelocityFDRLEditor::VelocityFDRLEditor(mfcext::mvc::IFormSession& session, int configuration)
    : CommandLimiterEditor(session, configuration, groups::kCommandLimiterGroup, 4,
                           {{"Max. Acceleration", ""},
                            {"Max. Deceleration", ""},
                            {"Max. Acceleration", ""},
                            {"Max. Deceleration", ""},
                            {"Jerk", "ms"}},
                           nullptr)
{
    // The last two fields are swapped on purpose of the id order: configuration 1 gives 4, 5, 7,
    // 6. A row's position is its parameter id, so this order has to agree with the cases in
    // ModelLimit and acceptDoubleParam.
    const int first = 4 * configuration;
    SetRows({LimiterRow(first), LimiterRow(first + 1), LimiterRow(first + 3), LimiterRow(first + 2)});
}

bool VelocityFDRLEditor::HasRecord() const
{
    return Config() != nullptr && dynamic_cast<const VelocityFDLimiter*>(Config()->GetLimiter()) != nullptr;
}

double VelocityFDRLEditor::ModelLimit(int id) const
{
    const auto* limiter = static_cast<const VelocityFDLimiter*>(Config()->GetLimiter());
    switch (id) {
        case 0: return limiter->GetPositiveTargetPositiveChange();
        case 1: return limiter->GetPositiveTargetNegativeChange();
        case 2: return limiter->GetNegativeTargetPositiveChange();
        default: return limiter->GetNegativeTargetNegativeChange();
    }
}

double VelocityFDRLEditor::toDisplayUnits(int, double value)
{
    return ToUser(GetModel0(), rows::kVelocitySet, value);
}

double VelocityFDRLEditor::fromDisplayUnits(int, double value)
{
    return FromUser(GetModel0(), rows::kVelocitySet, value);
}

bool VelocityFDRLEditor::acceptDoubleParam(int id, double value)
{
    if (id < 0 || id > 3 || !HasRecord())
        return false;
    // Converted before the check, so that the range test and the setter see the same number.
    const double d = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, d))
        return false;
    auto* limiter = static_cast<VelocityFDLimiter*>(Config()->GetLimiter());
    switch (id) {
        case 0: limiter->SetPositiveTargetPositiveChange(d); break;
        case 1: limiter->SetPositiveTargetNegativeChange(d); break;
        case 2: limiter->SetNegativeTargetPositiveChange(d); break;
        default: limiter->SetNegativeTargetNegativeChange(d); break;
    }
    return true;
}

// --- PositionSCLEditor

PositionSCLEditor::PositionSCLEditor(mfcext::mvc::IFormSession& session, int configuration)
    : CommandLimiterEditor(session, configuration, groups::kCommandLimiterGroup, 3,
                           {{"Max. Velocity:", nullptr},
                            {"Max. Acceleration:", ""},
                            {"Max. Deceleration:", ""},
                            {nullptr, nullptr},
                            {"Jerk", "ms"}},
                           SmoothingScale())
{
    // The fields do not lie in equal blocks, so they are listed for each case: 8, 9, 10 and 14 for
    // configuration 0, and 11, 12, 13 and 15 otherwise.
    const bool first = configuration == 0;
    SetRows({LimiterRow(first ? 8 : 11), LimiterRow(first ? 9 : 12), LimiterRow(first ? 10 : 13),
             LimiterRow(first ? 14 : 15)});
}

bool PositionSCLEditor::HasRecord() const
{
    return Config() != nullptr && dynamic_cast<const PositionSCLimiter*>(Config()->GetLimiter()) != nullptr;
}

double PositionSCLEditor::ModelLimit(int id) const
{
    const auto* limiter = static_cast<const PositionSCLimiter*>(Config()->GetLimiter());
    return id == 0   ? limiter->GetMaxVelocity()
           : id == 1 ? limiter->GetMaxAcceleration()
                     : limiter->GetMaxDeceleration();
}

double PositionSCLEditor::toDisplayUnits(int, double value)
{
    // The id is ignored: velocity, acceleration and deceleration all take the same conversion.
    return PositionAccelerationToDisplay(value);
}

double PositionSCLEditor::fromDisplayUnits(int, double value)
{
    return PositionAccelerationFromDisplay(value);
}

bool PositionSCLEditor::acceptDoubleParam(int id, double value)
{
    if (id < 0 || id > 2 || !HasRecord())
        return false;
    // The range is tested on the converted number, and a refused value leaves the limiter as it
    // was.
    const double d = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, d))
        return false;
    auto* limiter = static_cast<PositionSCLimiter*>(Config()->GetLimiter());
    if (id == 0)
        limiter->SetMaxVelocity(d);
    else if (id == 1)
        limiter->SetMaxAcceleration(d);
    else
        limiter->SetMaxDeceleration(d);
    return true;
}

bool PositionSCLEditor::getIntParam(int id, int& value)
{
    if (id != Jerk || !HasRecord())
        return false;
    value = static_cast<const PositionSCLimiter*>(Config()->GetLimiter())->GetJerkSmoothing();
    return true;
}

bool PositionSCLEditor::acceptIntParam(int id, int value)
{
    if (id != Jerk || !HasRecord())
        return false;
    // The index is stored as given, with no range check and no use of the scale; isValid later
    // rejects zero.
    static_cast<PositionSCLimiter*>(Config()->GetLimiter())->SetJerkSmoothing(value);
    return true;
}

bool PositionSCLEditor::isValid()
{
    int smoothing = 0;
    // The base check comes first and covers the record and the three limits. The smoothing index
    // is an integer outside that loop, so it needs its own test.
    return CommandLimiterEditor::isValid() && getIntParam(Jerk, smoothing) && smoothing > 0;
}

// --- JerkLimitedVelocityEditor

JerkLimitedVelocityEditor::JerkLimitedVelocityEditor(mfcext::mvc::IFormSession& session, int configuration)
    : CommandLimiterEditor(session, configuration, groups::kJerkLimiterVelocityGroup, 3,
                           {{"Max. Velocity:", nullptr},
                            {"Max. Acceleration:", ""},
                            {"Max. Deceleration:", ""},
                            {nullptr, nullptr},
                            {"Jerk", "ms"},
                            {"Calculated Jerk", nullptr}},
                           JerkTimeScale())
{
    // The parameter order puts velocity first, while the field numbers put it after the two
    // accelerations: 3, 1, 2 for configuration 0 and 7, 5, 6 otherwise. Field 0 closes the table
    // in both cases.
    const bool first = configuration == 0;
    SetRows({ProfilerRow(first ? 3 : 7), ProfilerRow(first ? 1 : 5), ProfilerRow(first ? 2 : 6), ProfilerRow(0)});
}

JerkLimitVelProfiler* JerkLimitedVelocityEditor::Profiler() const
{
    // Looked up, never made: a configuration without a profile has nothing to edit.
    return Config() != nullptr && Config()->FindJerkProfiler() != nullptr ? &Config()->GetJerkProfiler() : nullptr;
}

bool JerkLimitedVelocityEditor::HasRecord() const
{
    return Profiler() != nullptr;
}

double JerkLimitedVelocityEditor::ModelLimit(int id) const
{
    // Used without a null test, so HasRecord has to be true before the call, as isValid ensures.
    const JerkLimitVelProfiler* profiler = Profiler();
    return id == 0   ? profiler->GetMaxVelocity()
           : id == 1 ? profiler->GetMaxPositiveAccel()
                     : profiler->GetMaxNegativeAccel();
}

QString JerkLimitedVelocityEditor::JerkUnits(const QString& velocityUnits)
{
    // Only an exact "rpm" or "rps" keeps its own name, so "rpm" gives "rpm/s^2". Any unit
    // containing "ct" counts as counts, and everything else, an empty unit included, falls to
    // radians.
    if (velocityUnits == QStringLiteral("rpm") || velocityUnits == QStringLiteral("rps"))
        return velocityUnits + QStringLiteral("/s^2");
    return velocityUnits.contains(QStringLiteral("ct")) ? QStringLiteral("cts/s^3") : QStringLiteral("rad/s^3");
}

bool JerkLimitedVelocityEditor::getUnits(int id, QString& text)
{
    // Caught before the base class, which would read the null unit of this row as the velocity
    // unit.
    if (id == Param::CalculatedJerk) {
        text = JerkUnits(VelocityUnits());
        return true;
    }
    return CommandLimiterEditor::getUnits(id, text);
}

double JerkLimitedVelocityEditor::toDisplayUnits(int, double value)
{
    return PositionAccelerationToDisplay(value);
}

double JerkLimitedVelocityEditor::fromDisplayUnits(int, double value)
{
    return PositionAccelerationFromDisplay(value);
}

bool JerkLimitedVelocityEditor::getDoubleParam(int id, double& value)
{
    // The id lies beyond the limit count, so the base class would refuse it. The result is true
    // even without a profile; the value is then 0.
    if (id == Param::CalculatedJerk) {
        value = CalculatedJerk();
        return true;
    }
    return CommandLimiterEditor::getDoubleParam(id, value);
}

double JerkLimitedVelocityEditor::CalculatedJerk()
{
    const JerkLimitVelProfiler* profiler = Profiler();
    // A jerk time of 0 would divide by zero below.
    if (profiler == nullptr || profiler->GetJerkTime() == 0)
        return 0.0;
    double velocity = 0.0;
    // The result can be ignored, because a failed read leaves velocity at 0 and the jerk then
    // comes out as 0.
    getDoubleParam(Limit0, velocity);
    const double minutes = profiler->GetJerkTime() / 60.0;
    // With a shown velocity of 100 and a jerk time of 120, the divisor is 2 squared and the jerk 4
    // * 100 / 4 = 100. Doubling the jerk time quarters the jerk.
    return 4.0 * velocity / (minutes * minutes);
}

bool JerkLimitedVelocityEditor::CheckProfileRange(int id, double value)
{
    double step = 0.0;
    double low = 0.0;
    double high = 0.0;
    GetTransferSet()->GetValueInfo(Group(), kProfilerClass, GetParamFieldId(id), step, low, high);
    // Three zeros mean that no range was delivered. A single zero bound is a normal limit and
    // passes.
    if ((low == 0.0 && high == 0.0 && step == 0.0) || !std::isfinite(low) || !std::isfinite(high))
        return RefuseUndefinedRange(id);
    // NaN fails both comparisons and so ends in the refusal below.
    if (value >= low && value <= high)
        return true;
    auto translation = TranslationOf(GetSession());
    const auto shown = [&](double bound) {
        return translation != nullptr ? translation->accelerationFromUser(translation->positionToUser(bound)) : bound;
    };
    const double lowShown = shown(low);
    const double highShown = shown(high);
    const QString lowText = QString::asprintf("%g", lowShown);
    const QString highText = QString::asprintf("%g", highShown);
    // "%g" keeps six significant digits, so the printed bound can lie outside the allowed range.
    // The sign turns strict when it does by more than a quarter step: an upper bound of 1234567
    // with step 1 prints as 1.23457e+06, which is 1234570, and gets "<". A bound of 5000 prints
    // exactly and keeps "<=".
    const char* lowOperator = lowText.toDouble() < lowShown - step / 4 ? "<" : "<=";
    const char* highOperator = highText.toDouble() > highShown + step / 4 ? "<" : "<=";
    QString label;
    getLabel(id, label);
    setMessage(QString::asprintf("Allowed range is %s %s %s %s %s.", lowText.toUtf8().constData(), lowOperator,
                                 (label.isEmpty() ? QStringLiteral("parameter") : label).toUtf8().constData(),
                                 highOperator, highText.toUtf8().constData()));
    return false;
}

bool JerkLimitedVelocityEditor::acceptDoubleParam(int id, double value)
{
    JerkLimitVelProfiler* profiler = Profiler();
    if (id < 0 || id > 2 || profiler == nullptr)
        return false;
    auto translation = TranslationOf(GetSession());
    // Stops one step short of the model value: the FromUser part is left out, matching the
    // conversion that CheckProfileRange uses to show its bounds. The value stored is converted in
    // full below.
    const double checked =
        translation != nullptr ? translation->positionFromUser(translation->accelerationToUser(value)) : value;
    if (!CheckProfileRange(id, checked))
        return false;
    const double d = fromDisplayUnits(id, value);
    if (id == 0)
        profiler->SetMaxVelocity(d);
    else if (id == 1)
        profiler->SetMaxPositiveAccel(d);
    else
        profiler->SetMaxNegativeAccel(d);
    return true;
}

bool JerkLimitedVelocityEditor::getIntParam(int id, int& value)
{
    if (id != Jerk || Profiler() == nullptr)
        return false;
    // Returns the jerk time itself, whereas acceptIntParam takes a trackbar position. The two are
    // not interchangeable: a value read here must not be passed back there.
    value = Profiler()->GetJerkTime();
    return true;
}

bool JerkLimitedVelocityEditor::acceptIntParam(int id, int value)
{
    if (id != Jerk || Profiler() == nullptr)
        return false;
    // The position is turned into a time by the scale and its fraction is cut off, not rounded.
    // The scale's upper end of 20000 fits the 16-bit type.
    Profiler()->SetJerkTime(static_cast<std::uint16_t>(std::trunc(scaleValue(value))));
    return true;
}

bool JerkLimitedVelocityEditor::isValid()
{
    // The order matters: the base check is false without a profile, so the pointer is only
    // followed when there is one.
    return CommandLimiterEditor::isValid() && Profiler()->GetJerkTime() > 0;
}

}  // namespace jov::setup::qor
