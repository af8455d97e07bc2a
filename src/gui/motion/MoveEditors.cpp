/*
 * Converts the values of a move between what the user types and what the move's record holds, and
 * refuses values out of range with a message. For dynamics and positions, the accept methods
 * divide the typed value by the factors of Factors and Scale, quantise the raw result and store it
 * in base units; the get methods apply the same factors the other way. An editor handles its own
 * parameter ids and passes the rest to its base class. Bind comes first, since without a record
 * nothing is read or taken. The jog editor also moves its record to and from the drive model and
 * storage area 0.
 */
#include "gui/motion/MoveEditors.h"

#include "app/session/CUserUnitsTranslation.h"
#include "config/values/FixedPointFormat.h"
#include "control/controller/DriveController.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace jov::setup::qor::indexing {

namespace {

using motion::drive::model::DriveModel;
using Nf = mfcext::mvc::NumberFormatter;

const FixedPointFormat& VelocityFormat()
{
    return FixedPointFormat::Get(true, 64, 32);
}
const FixedPointFormat& DynamicsFormat()
{
    return FixedPointFormat::Get(true, 32, 27);
}
const FixedPointFormat& CountsFormat()
{
    return FixedPointFormat::Get(true, 32, 0);
}
const FixedPointFormat& DwellFormat()
{
    return FixedPointFormat::Get(false, 16, 0);
}
const FixedPointFormat& JogFormat()
{
    return FixedPointFormat::Get(true, 32, 16);
}

// A bound of a range message as the move fields show a value (to 0.001), rounded into the range
// (the lower bound up, the upper down) so that the value the message names is one the field
// takes; a bound of 10^10 or more to 3 significant digits in exponent form.
QString RangeBound(double value, bool upper)
{
    // Infinity and NaN have no place on the 0.001 grid, so they are shown as a plain 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // A hair of slack, so that a bound already on a step is not moved a whole step by rounding.
    const auto inward = [upper](double steps) { return upper ? std::floor(steps + 1e-6) : std::ceil(steps - 1e-6); };
    // The unit is the third significant digit. For 12345678901 it is 10^8, which makes 123.45
    // steps: as an upper bound that gives 123 steps, shown as 1.23e+10, and as a lower bound 124
    // steps, shown as 1.24e+10.
    if (std::fabs(value) >= 1e10) {
        const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 2.0);
        return QString::number(inward(value / unit) * unit, 'g', 3);
    }
    // A bound of 0.0014 is 1.4 steps of 0.001: as a lower bound it becomes 0.002, as an upper
    // bound 0.001.
    QString text = QString::number(inward(value * 1000.0) / 1000.0, 'f', 3);
    mfcext::mvc::FormatTrimZeros(text);
    return text;
}

// The raw value of a user's value, unless it lies beyond the format's range (by more than the half
// step that quantising would take away): quantising saturates, and a value the drive cannot hold
// would be taken silently as the format's end.
bool RawWithinFormat(const FixedPointFormat& format, double exact, double highest, double& raw)
{
    // Tests the upper side only: zero, negative and too small values pass, and the callers catch
    // them by comparing raw with the format's resolution. The finite test also catches a division
    // by a zero scale, such as an acceleration entered while the move's velocity is 0. On refusal
    // raw is left as it was.
    if (!std::isfinite(exact) || exact > highest + format.GetResolution() * 0.5)
        return false;
    raw = format.Quantize(exact);
    return true;
}

// The record and the user have the dwell in seconds, its format in whole milliseconds.
constexpr double kSecondsPerMillisecond = 0.001;
// Half the step of the move fields (0.001): a bound typed as shown is taken.
constexpr double kHalfFieldStep = 0.0005;
// Both limits count the UTF-8 bytes of the trimmed text, so a letter outside ASCII uses up two or
// more of them.
constexpr std::size_t kNameBytes = 50;
constexpr std::size_t kCommentBytes = 150;

// The plot time of the jog preview in the drive's storage area 0.
const jov::persist::storagearea::RecordKey kPlotTimeKey{2, 0, 0, 0x10000000};

}  // namespace

// --- MoveEditor

MoveEditor::MoveEditor(mfcext::mvc::IFormSession& session) : session_(&session)
{}

// Must run before the translation has a part in Factors: until then the position and dynamics
// factors keep their defaults. The velocity indication group is requested here because
// DriveVelocityLimit reads its limits from that status.
bool MoveEditor::initialize()
{
    translation_ = TranslationOf(session_);
    if (session_->GetDriveController() == nullptr)
        return true;  // no drive: the factors stay 1
    if (auto* transfers = session_->GetTransferSet(); transfers != nullptr) {
        transfers->EnsureTransfer(motion::drive::transfer::kPowerBoardGroup);
        transfers->EnsureTransfer(motion::drive::transfer::kVelocityIndicationGroup);
    }
    return true;
}

// The accept methods have already written the record, so all that is left is to mark the cache of
// the session's drive as modified. Without a drive there is nothing to mark.
void MoveEditor::commitChange()
{
    if (auto* drive = session_->GetDriveController(); drive != nullptr)
        programs::MotionCache::ForDrive(drive).SetModified(true);
}

// The last step of the Bind chain. It clears the modified flag, so a caller that binds a record
// already changed has to set the flag after binding. Only the plain pointer is kept: the record
// must live as long as it is bound.
void MoveEditor::Bind(programs::index::Move* move)
{
    move_ = move;
    setModified(false);
}

// The session's model counts only while there is a drive controller. Callers hold the returned
// shared pointer in a local, so that references into the model stay valid while they use them.
std::shared_ptr<DriveModel> MoveEditor::Reference() const
{
    return session_->GetDriveController() != nullptr ? session_->GetDriveModel0() : nullptr;
}

// The result is positive and finite in all cases: a missing model and a scale that is zero,
// negative, infinite or NaN give 1. Factors divides by it without a further test.
double BaseUnitsPerCount(const DriveModel* model, int source)
{
    const double scale = model != nullptr ? model->GetSourceScale(source, DriveModel::kDriveLevel) : 1.0;
    return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

double BaseUnitsPerCount(mfcext::mvc::IFormSession* session, int source)
{
    const auto model =
        session != nullptr && session->GetDriveController() != nullptr ? session->GetDriveModel0() : nullptr;
    return BaseUnitsPerCount(model.get(), source);
}

// Takes the tighter of the two directions, as a size in the user's units: limits of 3000 and -2500
// give 2500. A limit that converts to zero or to a value that is not finite counts as none, so 0
// and -2500 also give 2500. Without a usable limit the result is empty and only the format bounds
// the velocity.
std::optional<double> MoveEditor::DriveVelocityLimit() const
{
    const auto model = Reference();
    if (model == nullptr)
        return std::nullopt;
    const motion::drive::model::VelocityLimits& limits = model->GetStatus().velocityIndication;
    std::optional<double> lowest;
    for (const double limit : {limits.positiveVelocityLimit, limits.negativeVelocityLimit}) {
        const double user = std::fabs(ToUser(model.get(), motion::drive::model::WorkingUnits::kVelocitySet, limit));
        if (user > 0.0 && std::isfinite(user))
            lowest = std::min(lowest.value_or(user), user);
    }
    return lowest;
}

// Worked out anew at each call, so a change of the units, the scales or the loop rate takes effect
// at the next read or entry of a value.
MoveFactors MoveEditor::Factors() const
{
    MoveFactors f;
    if (const auto model = Reference(); model != nullptr)
        f.loopRate = model->GetElectrical().GetServoTiming().GetPositionLoopRate();
    f.sourceScale = BaseUnitsPerCount(session_, kPositionFeedbackSource);
    if (translation_ != nullptr) {
        // Per base unit: the translation converts counts of the feedback it calibrates.
        f.dynamics = translation_->velocityToUser(1.0) / BaseUnitsPerCount(session_, kVelocityFeedbackSource);
        // Dividing by the source scale makes this a factor per base unit, and multiplying the two
        // gives the user's units per count again. With 0.5 base units and 2 user units a count,
        // the factor is 4: 10 counts are stored as 5 and shown as 5 * 4 = 20.
        f.position = translation_->positionToUser(1.0) / f.sourceScale;
    }
    return f;
}

void MoveEditor::SetRangeMessage(const char* what, double low, double high, bool period)
{
    // The move fields read a value to 3 decimals: a step finer than that is not what the user can
    // type, so the lowest value they can give is the field's own step.
    constexpr double kFieldStep = 0.001;
    low = std::max(low, kFieldStep);
    setMessage(QStringLiteral("%1 must be between %2 and %3%4")
                   .arg(QLatin1String(what), RangeBound(low, false), RangeBound(high, true),
                        period ? QStringLiteral(".") : QString()));
}

// --- DynMoveEditor

void DynMoveEditor::Bind(programs::index::DynMove* move)
{
    // Each class of the chain keeps the record under its own type before it calls its base. All
    // these pointers must name the same record, so a record is bound through the most derived
    // editor.
    dynMove_ = move;
    MoveEditor::Bind(move);
}

// Jerk is left out although it can be read and set like the other dynamics: a move is complete
// without it.
bool DynMoveEditor::requiresParameter(int id)
{
    return id == kVelocity || id == kAcceleration || id == kDeceleration;
}

// Null means that the parameter has no fixed-point format. getDoubleParam and acceptDoubleParam
// dereference the result, and may do so because they first limit the id to kVelocity to kJerk.
const FixedPointFormat* DynMoveEditor::getParamFormat(int id)
{
    if (id == kVelocity)
        return &VelocityFormat();
    if (id == kAcceleration || id == kDeceleration || id == kJerk)
        return &DynamicsFormat();
    return nullptr;
}

// The base units that one raw unit stands for. Raw velocity counts source steps per position loop
// period, while raw acceleration, deceleration and jerk are relative to the move's own velocity.
// Their ranges therefore move with the velocity, and at velocity 0 no value can be taken for them.
double DynMoveEditor::Scale(int id, const MoveFactors& f) const
{
    const double v = dynMove_ != nullptr ? dynMove_->Velocity() : 0.0;
    switch (id) {
        case kVelocity: return f.loopRate * f.sourceScale;
        // At a loop rate of 4000 and a velocity of 100, a raw value of 0.01 is 0.01 * 100 * 4000 =
        // 4000 base units. At a velocity of 200 the same raw value is 8000.
        case kAcceleration:
        case kDeceleration: return v * f.loopRate;
        case kJerk: return v * f.loopRate * f.loopRate;
        default: return 0.0;
    }
}

namespace {

// The dynamics of a move by parameter id, kVelocity to kJerk: the name its range message gives and
// the record's value.
struct DynamicField {
    const char* name;
    double (programs::index::DynMove::*value)() const;
    // False when the record refuses the value; the accept methods then give the range message, as
    // for a value beyond the format.
    bool (programs::index::DynMove::*take)(double);
};

const DynamicField& Dynamic(int id)
{
    using programs::index::DynMove;
    // The parameter id is the index, so the rows must stay in the order of the ids. The clamp
    // below keeps an id outside the table from reading past its ends.
    static constexpr std::array<DynamicField, 4> kDynamics{{
        {"Velocity", &DynMove::Velocity, &DynMove::SetVelocity},
        {"Acceleration", &DynMove::Acceleration, &DynMove::SetAcceleration},
        {"Deceleration", &DynMove::Deceleration, &DynMove::SetDeceleration},
        {"Jerk", &DynMove::Jerk, &DynMove::SetJerk},
    }};
    return kDynamics[static_cast<std::size_t>(std::clamp(id, int{kVelocity}, int{kJerk}))];
}

double DynamicValue(const programs::index::DynMove& move, int id)
{
    return (move.*Dynamic(id).value)();
}

bool SetDynamicValue(programs::index::DynMove& move, int id, double value)
{
    return (move.*Dynamic(id).take)(value);
}

}  // namespace

bool DynMoveEditor::getDoubleParam(int id, double& value)
{
    if (dynMove_ == nullptr)
        return false;
    if (id < kVelocity || id > kJerk)
        return MoveEditor::getDoubleParam(id, value);
    const MoveFactors f = Factors();
    value = getParamFormat(id)->RoundForDisplay(DynamicValue(*dynMove_, id), Scale(id, f), f.dynamics);
    return true;
}

// With a loop rate of 4000 and the other factors 1, a typed velocity of 1000 gives a raw value of
// 0.25, and 0.25 * 4000 = 1000 is stored. What is stored is the quantised value, not the typed
// one, so the record holds only what the drive can represent.
bool DynMoveEditor::acceptDoubleParam(int id, double x)
{
    if (dynMove_ == nullptr)
        return false;
    if (id < kVelocity || id > kJerk)
        return MoveEditor::acceptDoubleParam(id, x);
    const MoveFactors f = Factors();
    const FixedPointFormat& format = *getParamFormat(id);
    const double k = Scale(id, f);
    // The maximum itself is refused: the highest value taken is a step below it. A velocity is
    // bounded by the drive's velocity limits too: a move set faster could never run at its speed.
    double highest = (format.GetMaximum() - format.GetResolution()) * k * f.dynamics;
    if (const std::optional<double> limit = id == kVelocity ? DriveVelocityLimit() : std::nullopt)
        highest = std::min(highest, *limit);
    double raw = 0.0;
    // The setter stands last in the chain, so the record is touched only after all range tests
    // have passed. The lower test refuses zero and negative values. The half step helps where the
    // message rounds a bound: a highest value of 2999.9999999996 is shown as 3000, and a typed
    // 3000 is still taken.
    if (RawWithinFormat(format, x / (k * f.dynamics), format.GetMaximum(), raw) && raw >= format.GetResolution() &&
        raw < format.GetMaximum() && raw * k * f.dynamics <= highest + kHalfFieldStep &&
        SetDynamicValue(*dynMove_, id, raw * k))
        return true;
    SetRangeMessage(Dynamic(id).name, format.GetResolution() * k * f.dynamics, highest);
    return false;
}

// --- IndexEditor

void IndexEditor::Bind(programs::index::Index* index)
{
    index_ = index;
    DynMoveEditor::Bind(index);
}

bool IndexEditor::requiresParameter(int id)
{
    return id == kDwell || id == kName || id == kComment || DynMoveEditor::requiresParameter(id);
}

const FixedPointFormat* IndexEditor::getParamFormat(int id)
{
    return id == kDwell ? &DwellFormat() : DynMoveEditor::getParamFormat(id);
}

bool IndexEditor::getDoubleParam(int id, double& value)
{
    if (id != kDwell)
        return DynMoveEditor::getDoubleParam(id, value);
    if (index_ == nullptr)
        return false;
    value = index_->Dwell();
    return true;
}

bool IndexEditor::acceptDoubleParam(int id, double seconds)
{
    if (id != kDwell)
        return DynMoveEditor::acceptDoubleParam(id, seconds);
    if (index_ == nullptr)
        return false;
    const FixedPointFormat& format = DwellFormat();
    const double ms = seconds / kSecondsPerMillisecond;
    // The range is tested before quantising, which would saturate. NaN fails the comparisons and
    // is refused, while 0 is a valid dwell. An entry of 0.2504 s is 250.4 ms, quantised to 250 and
    // stored as 0.25 s.
    if (ms >= 0.0 && ms < format.GetMaximum() && index_->SetDwell(format.Quantize(ms) * kSecondsPerMillisecond))
        return true;
    setMessage(QString::asprintf("Dwell must be between 0 and %f s.", format.GetMaximum() * kSecondsPerMillisecond));
    return false;
}

bool IndexEditor::getStringParam(int id, QString& text)
{
    if (index_ == nullptr || (id != kName && id != kComment))
        return false;
    text = QString::fromStdString(id == kName ? index_->Name() : index_->Comment());
    return true;
}

bool IndexEditor::acceptStringParam(int id, const QString& text)
{
    if (index_ == nullptr || (id != kName && id != kComment))
        return false;
    // Trimmed before it is measured, so blanks around the text neither count against the limit nor
    // reach the record. An empty text is accepted here.
    std::string bytes = text.trimmed().toStdString();
    if (id == kName) {
        if (bytes.size() > kNameBytes) {
            setMessage(QStringLiteral("Name cannot exceed 50 characters."));
            return false;
        }
        index_->SetName(std::move(bytes));
    } else {
        if (bytes.size() > kCommentBytes) {
            setMessage(QStringLiteral("Comment cannot exceed 150 characters."));
            return false;
        }
        index_->SetComment(std::move(bytes));
    }
    return true;
}

// Turns a position or distance into whole counts, then into base units. With 0.5 base units and 2
// user units a count, 20.3 is 10.15 counts, quantised to 10 and stored as 5. Zero and negative
// values are valid, unlike in the dynamics. On refusal stored is left alone and the message is
// set.
bool IndexEditor::AcceptCounts(const char* what, double x, double& stored)
{
    const MoveFactors f = Factors();
    const FixedPointFormat& format = CountsFormat();
    const double raw = x / (f.position * f.sourceScale);
    if (raw > format.GetMinimum() && raw < format.GetMaximum()) {
        stored = format.Quantize(raw) * f.sourceScale;
        return true;
    }
    const double scale = f.position * f.sourceScale;
    setMessage(QString::asprintf("%s must be between %f and %f.", what, format.GetMinimum() * scale,
                                 format.GetMaximum() * scale));
    return false;
}

// Always true, so that the caller can join it to its null test with &&; the joined result then
// tells only whether a record is bound.
bool IndexEditor::ShowCounts(double stored, double& value)
{
    const MoveFactors f = Factors();
    value = CountsFormat().RoundForDisplay(stored, f.sourceScale, f.position);
    return true;
}

// --- IndexKindEditor

namespace {

using programs::index::AbsoluteIndex;
using programs::index::RegistrationIndex;
using programs::index::RelativeIndex;
using programs::index::RotaryIndex;

// A position or distance of an index kind, in the user's units; the record holds whole counts of the
// position feedback in base units.
template <class Record>
struct CountField {
    int id;
    double (Record::*value)() const;
    // A row gives either this or setChecked. With neither, acceptDoubleParam would call through a
    // null member pointer.
    void (Record::*set)(double) = nullptr;
    // In place of `set`, for a value the record may refuse (and then keeps the one in force): the
    // refusal's message.
    bool (Record::*setChecked)(double) = nullptr;
    // Belongs to setChecked: it is the only text the user gets when the record refuses the value.
    const char* refusal = nullptr;
    // The name the range message gives a value beyond the signed 32-bit counts; without one the
    // value is quantised into the range.
    const char* rangeName = nullptr;
};

// A choice of an index kind: its values are consecutive, from `first`, one a text.
template <class Record>
struct ChoiceField {
    int id;
    int (Record::*value)() const;
    void (Record::*set)(int);
    int first;
    std::vector<const char*> texts;
};

// Both lists default to empty, so a kind names only the sort of field it has.
template <class Record>
struct IndexFields {
    std::vector<CountField<Record>> counts = {};
    std::vector<ChoiceField<Record>> choices = {};
};

// The fields each kind of index adds, one row a field.
using IndexKindFields = std::tuple<IndexFields<AbsoluteIndex>, IndexFields<RelativeIndex>, IndexFields<RotaryIndex>,
                                   IndexFields<RegistrationIndex>>;

const IndexKindFields& KindFields()
{
    using R = RegistrationIndex;
    // Built once at the first call and not changed after that, so the row pointers handed out by
    // the lookups stay valid. The window state row reads an "off" value, which is why 0 is
    // "Enable" and 1 "Disable".
    static const IndexKindFields fields{
        IndexFields<AbsoluteIndex>{.counts = {{.id = kPosition,
                                               .value = &AbsoluteIndex::Target,
                                               .set = &AbsoluteIndex::SetTarget,
                                               .rangeName = "Position"}}},
        IndexFields<RelativeIndex>{.counts = {{.id = kDistance,
                                               .value = &RelativeIndex::Distance,
                                               .set = &RelativeIndex::SetDistance,
                                               .rangeName = "Distance"}}},
        IndexFields<RotaryIndex>{
            .counts = {{.id = kPosition, .value = &RotaryIndex::Position, .set = &RotaryIndex::SetPosition}},
            .choices = {{kDirection,
                         &RotaryIndex::RotaryMode,
                         &RotaryIndex::SetRotaryMode,
                         1,
                         {"Positive", "Shortest Way", "Negative", "Current"}}}},
        IndexFields<R>{.counts = {{.id = kDistance, .value = &R::SearchDistance, .set = &R::SetSearchDistance},
                                  {.id = kWindowStart,
                                   .value = &R::WindowStart,
                                   .setChecked = &R::SetWindowStart,
                                   .refusal = "Window start must be between zero and the window end."},
                                  {.id = kWindowEnd,
                                   .value = &R::WindowEnd,
                                   .setChecked = &R::SetWindowEnd,
                                   .refusal = "Window end must be between zero and the search distance."},
                                  {.id = kOffset, .value = &R::PostCaptureDistance, .set = &R::SetPostCaptureDistance}},
                       .choices = {{kCaptureSource,
                                    &R::CaptureSource,
                                    &R::SetCaptureSource,
                                    0,
                                    {"None", "Capture A", "Capture B", "Capture C"}},
                                   {kWindowState, &R::WindowOff, &R::SetWindowOff, 0, {"Enable", "Disable"}}}},
    };
    return fields;
}

// The row of the parameter among the rows; null for none.
template <class Row>
const Row* FieldRow(const std::vector<Row>& rows, int id)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [id](const Row& row) { return row.id == id; });
    return found != rows.end() ? &*found : nullptr;
}

template <class Record>
const CountField<Record>* CountFieldOf(int id)
{
    // Selects by type, which compiles only while each record type occurs once in the tuple.
    return FieldRow(std::get<IndexFields<Record>>(KindFields()).counts, id);
}

template <class Record>
const ChoiceField<Record>* ChoiceFieldOf(int id)
{
    return FieldRow(std::get<IndexFields<Record>>(KindFields()).choices, id);
}

}  // namespace

template <class Record>
void IndexKindEditor<Record>::Bind(Record* index)
{
    record_ = index;
    IndexEditor::Bind(index);
}

template <class Record>
bool IndexKindEditor<Record>::requiresParameter(int id)
{
    // Every field a kind adds is required, choices included, on top of what an index needs.
    return CountFieldOf<Record>(id) != nullptr || ChoiceFieldOf<Record>(id) != nullptr ||
           IndexEditor::requiresParameter(id);
}

template <class Record>
const FixedPointFormat* IndexKindEditor<Record>::getParamFormat(int id)
{
    // A choice has no row among the counts and falls through to the base classes.
    return CountFieldOf<Record>(id) != nullptr ? &CountsFormat() : IndexEditor::getParamFormat(id);
}

template <class Record>
bool IndexKindEditor<Record>::getDoubleParam(int id, double& value)
{
    const auto* field = CountFieldOf<Record>(id);
    if (field == nullptr)
        return IndexEditor::getDoubleParam(id, value);
    return record_ != nullptr && ShowCounts((record_->*field->value)(), value);
}

template <class Record>
bool IndexKindEditor<Record>::acceptDoubleParam(int id, double x)
{
    const auto* field = CountFieldOf<Record>(id);
    if (field == nullptr)
        return IndexEditor::acceptDoubleParam(id, x);
    if (record_ == nullptr)
        return false;
    double stored = 0.0;
    // The range name decides how an entry beyond the counts is treated: with a name it is refused
    // with a message, without one it ends at the nearest end of the range.
    if (field->rangeName != nullptr) {
        if (!AcceptCounts(field->rangeName, x, stored))
            return false;
    } else {
        // The quantisation keeps the value within the format: such a field has no range message.
        const MoveFactors f = Factors();
        stored = CountsFormat().Quantize(x / (f.sourceScale * f.position)) * f.sourceScale;
    }
    if (field->set != nullptr) {
        (record_->*field->set)(stored);
        return true;
    }
    // Read before the attempt, so that a refused value can be replaced by the one in force. By the
    // refusal texts the window fields limit each other, so the order of entries matters: to move a
    // window of 0 to 10 to 20 to 30, the end has to be raised before the start.
    const double before = (record_->*field->value)();
    if ((record_->*field->setChecked)(stored))
        return true;
    (record_->*field->setChecked)(before);
    setMessage(QString::fromLatin1(field->refusal));
    return false;
}

template <class Record>
bool IndexKindEditor<Record>::getEnumParam(int id, int& value)
{
    const auto* field = ChoiceFieldOf<Record>(id);
    if (field == nullptr)
        return IndexEditor::getEnumParam(id, value);
    if (record_ == nullptr)
        return false;
    // Handed out as the record holds it, without a check against the listed choices.
    value = (record_->*field->value)();
    return true;
}

template <class Record>
bool IndexKindEditor<Record>::acceptEnumParam(int id, int value)
{
    const auto* field = ChoiceFieldOf<Record>(id);
    if (field == nullptr)
        return IndexEditor::acceptEnumParam(id, value);
    // The direction starts at 1 and has four texts, so 1 to 4 are taken and 0 and 5 refused. No
    // message is set for a refusal.
    if (record_ == nullptr || value < field->first || value >= field->first + static_cast<int>(field->texts.size()))
        return false;
    (record_->*field->set)(value);
    return true;
}

template <class Record>
bool IndexKindEditor<Record>::getEnumEntries(int id, EnumEntries& entries)
{
    // Cleared before the lookup, so entries of an earlier parameter do not remain. The entries
    // come from the table alone and need no bound record.
    entries.clear();
    const auto* field = ChoiceFieldOf<Record>(id);
    if (field == nullptr)
        return IndexEditor::getEnumEntries(id, entries);
    for (std::size_t i = 0; i < field->texts.size(); ++i)
        entries.push_back({field->first + static_cast<int>(i), QString::fromLatin1(field->texts[i])});
    return true;
}

// The member templates are defined in this source file, so other sources can link only to the
// kinds instantiated here. A new kind needs a line here as well as its rows in KindFields.
template class IndexKindEditor<AbsoluteIndex>;
template class IndexKindEditor<RelativeIndex>;
template class IndexKindEditor<RotaryIndex>;
template class IndexKindEditor<RegistrationIndex>;

// --- JogEditor

void JogEditor::Bind(programs::Jog* jog)
{
    jog_ = jog;
    DynMoveEditor::Bind(jog);
}

bool JogEditor::requiresParameter(int id)
{
    // Only the speeds in use are required: with a speed count of 2 these are speeds 0 and 1.
    // Without a jog none is.
    if (id >= kJogSpeed0 && id < kJogSpeed0 + 4)
        return jog_ != nullptr && id - kJogSpeed0 < jog_->SpeedCount();
    return DynMoveEditor::requiresParameter(id);
}

const FixedPointFormat* JogEditor::getParamFormat(int id)
{
    return id >= kVelocity && id < kJogSpeed0 + 4 ? &JogFormat() : nullptr;
}

// Unlike the scale of other moves, this does not depend on the jog's velocity: each further
// derivative adds one factor of the loop rate. At a rate of 4000 and a source scale of 1, a raw 1
// is 4000 as a velocity and 16000000 as an acceleration.
double JogEditor::Scale(int id, const MoveFactors& f) const
{
    const double r = f.loopRate;
    switch (id) {
        case kAcceleration:
        case kDeceleration: return r * r * f.sourceScale;
        case kJerk: return r * r * r * f.sourceScale;
        default: return r * f.sourceScale;  // the velocity and the jog speeds
    }
}

bool JogEditor::getDoubleParam(int id, double& value)
{
    // The velocity is left to the base class, and so is an unbound jog, for which the base returns
    // false.
    if (id < kAcceleration || id >= kJogSpeed0 + 4 || jog_ == nullptr)
        return DynMoveEditor::getDoubleParam(id, value);
    const MoveFactors f = Factors();
    const double stored =
        id >= kJogSpeed0 ? jog_->GetValue(static_cast<unsigned>(id - kJogSpeed0)) : DynamicValue(*jog_, id);
    value = JogFormat().RoundForDisplay(stored, Scale(id, f), f.dynamics);
    return true;
}

bool JogEditor::acceptDoubleParam(int id, double x)
{
    // The velocity goes through the base class and is also held to the drive's velocity limits
    // there. The parameters handled below are bounded by the format alone.
    if (id < kAcceleration || id >= kJogSpeed0 + 4)
        return DynMoveEditor::acceptDoubleParam(id, x);
    if (jog_ == nullptr)
        return false;
    // Speeds 1 to 3 of 0 are jogs the Jog page does not offer: the fields show them, so they take
    // them (the first speed is the jog's own).
    if (id > kJogSpeed0 && x == 0.0)
        return jog_->SetValue(static_cast<unsigned>(id - kJogSpeed0), 0.0);
    const MoveFactors f = Factors();
    const FixedPointFormat& format = JogFormat();
    const double k = Scale(id, f);
    // The drive takes a jerk up to half the format's range only; the message names that limit.
    const double highest = id == kJerk ? format.GetMaximum() * 0.5 : format.GetMaximum();
    double raw = 0.0;
    // Here the highest value itself is taken. RawWithinFormat lets an entry up to half a step
    // above it pass, so the comparison after quantising is still needed. A first speed of 0 ends
    // here too and is refused, being below the resolution.
    if (RawWithinFormat(format, x / (k * f.dynamics), highest, raw) && raw >= format.GetResolution() &&
        raw <= highest) {
        const bool set = id >= kJogSpeed0 ? jog_->SetValue(static_cast<unsigned>(id - kJogSpeed0), raw * k)
                                          : SetDynamicValue(*jog_, id, raw * k);
        if (set)
            return true;
    }
    const char* what = id >= kJogSpeed0 ? "Velocity" : Dynamic(id).name;
    SetRangeMessage(what, format.GetResolution() * k * f.dynamics, highest * k * f.dynamics, false);
    return false;
}

void JogEditor::collectGroups(std::vector<int>& groups)
{
    // Appends, so groups already in the list are kept.
    groups.insert(groups.end(), {2, 6, 10});
}

void JogEditor::markSessionPending()
{
    GetSession()->RefreshGroupState(0);
    GetSession()->RefreshGroupState(2);
}

namespace {

// Null without a session or a drive; the load and the store then leave out the plot time.
motion::drive::IDataRequester* StorageFace(mfcext::mvc::IFormSession* session)
{
    return session != nullptr ? session->GetDriveController() : nullptr;
}

// The jog preview's plot time the drive's records hold; 0 without one.
double StoredPlotTime(const jov::persist::storagearea::RecordStore& records)
{
    auto key = kPlotTimeKey;
    double plotTime = 0.0;
    // An item of any other size is ignored and reads as 0. The bytes are copied because the item's
    // buffer need not be aligned for a double.
    if (const auto item = records.GetSingleItem(key); item && item->size() == sizeof(double))
        std::memcpy(&plotTime, item->data(), sizeof(double));
    return plotTime;
}

}  // namespace

// Fills the bound jog straight through its setters, without the range tests and messages of the
// accept methods: values from the model are taken as they are.
void JogEditor::LoadFromModel(const DriveModel& model)
{
    if (jog_ == nullptr)
        return;
    const auto& settings = model.GetMotion().jogging;
    jog_->SetSpeedCount(settings.speedCount);
    // All four speeds are loaded whatever the count, so the unused ones show what the model holds.
    for (unsigned i = 0; i < 4; ++i)
        jog_->SetValue(i, settings.speeds[i]);
    jog_->SetAcceleration(settings.maxAcceleration);
    jog_->SetDeceleration(settings.maxDeceleration);
    double plotTime = 0.0;
    if (auto* drive = StorageFace(GetSession()); drive != nullptr) {
        jov::persist::storagearea::StorageAreaRegistry::GetReader(drive);
        plotTime = StoredPlotTime(jov::persist::storagearea::StorageAreaRegistry::GetArea(drive).Records());
    }
    // Set in every case: without a drive or a stored item the duration becomes 0 and does not keep
    // an earlier value.
    jog_->SetDuration(plotTime);
}

// The counterpart of LoadFromModel, except that the speed count is not written back. Without a
// drive the model still gets the speeds and the two rates, and only the plot time is left out.
void JogEditor::StoreToModel(DriveModel& model)
{
    if (jog_ == nullptr)
        return;
    auto& settings = model.GetMotion().jogging;
    for (unsigned i = 0; i < 4; ++i)
        settings.speeds[i] = jog_->GetValue(i);
    settings.maxAcceleration = jog_->Acceleration();
    settings.maxDeceleration = jog_->Deceleration();
    auto* drive = StorageFace(GetSession());
    if (drive == nullptr)
        return;
    auto& records = jov::persist::storagearea::StorageAreaRegistry::GetArea(drive).Records();
    const double plotTime = jog_->Duration();
    // An unchanged plot time neither sets the modified flag nor rewrites the item. The exact
    // comparison works because the double is stored bit for bit. With no item stored, a duration
    // of 0 counts as unchanged and creates none.
    if (plotTime == StoredPlotTime(records))
        return;
    setModified(true);
    // Exactly the size of a double, which StoredPlotTime demands when it reads the item back.
    std::array<std::uint8_t, sizeof(double)> bytes{};
    std::memcpy(bytes.data(), &plotTime, sizeof(double));
    records.SetSingleItem(kPlotTimeKey, bytes);
}

}  // namespace jov::setup::qor::indexing
