/*
 * Loads and stores the command limiters and the jerk-limited velocity profilers of the drive's two
 * configurations. Cached words are raw, so each value passes through GetScale, which works on the
 * selected model copy; SelectModel must therefore come before any load, store or display. Storing
 * first refreshes the reference copy 0 from the cache, then writes only the values in which the
 * working copy 1 differs. The shared store steps read each written word back into both copies, so
 * these end up with what the cache really holds.
 */
#include "transfer/control/CommandLimiterTransfers.h"

#include "config/cache/ConfigVersion.h"
#include "model/DriveModel.h"

#include <cmath>
#include <limits>
#include <memory>

namespace jov::motion::drive::transfer::control {

namespace {

using model::control::CommandLimiter;
using model::control::CurrentFDLimiter;
using model::control::JerkLimitVelProfiler;
using model::control::PositionSCLimiter;
using model::control::VelocityFDLimiter;

// Object 55 by configuration: the rate-limit rows (positive target positive change, positive
// target negative change, negative target positive change, negative target negative change) and
// the S-curve rows (velocity, acceleration, deceleration, jerk smoothing).
constexpr std::array<std::array<int, 4>, 2> kRateRows{{{0, 1, 3, 2}, {4, 5, 7, 6}}};
// In both tables the outer index is the configuration and the inner index the meaning, so one
// piece of code serves both configurations. The last two rate rows are not ascending: negative
// target positive change is row 3 and negative target negative change row 2. ConfigurationOf and
// GetDisplayValue repeat this layout and have to change with it.
constexpr std::array<std::array<int, 4>, 2> kSCurveRows{{{8, 9, 10, 14}, {11, 12, 13, 15}}};
// Drive-level sources whose calibrations scale the limits: position and velocity feedback.
constexpr int kPositionSource = 3;
constexpr int kVelocitySource = 4;
constexpr std::int32_t kDriveLevel = model::DriveModel::kDriveLevel;

// Gives null for a kind that is not listed, and the caller has to cope with that.
std::unique_ptr<CommandLimiter> NewLimiterOfKind(std::int32_t kind)
{
    switch (kind) {
        case CommandLimiter::kCurrentFD: return std::make_unique<CurrentFDLimiter>();
        case CommandLimiter::kVelocityFD: return std::make_unique<VelocityFDLimiter>();
        case CommandLimiter::kPositionSC: return std::make_unique<PositionSCLimiter>();
        default: return nullptr;
    }
}

// A reference that differs from every value, so that each one is stored.
std::unique_ptr<CommandLimiter> UnknownLimiterOfKind(std::int32_t kind)
{
    // NaN compares unequal to every number, itself included, so the equality test in
    // StoreIfChangedValue can never skip a value held against it.
    constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<CommandLimiter> limiter = NewLimiterOfKind(kind);
    // For an unlisted kind the pointer is null, all the casts give null and null is returned.
    // StoreConfiguration then leaves through its default case without using the reference.
    if (auto* current = dynamic_cast<CurrentFDLimiter*>(limiter.get())) {
        current->SetPositiveTargetPositiveChange(kUnknown);
        current->SetPositiveTargetNegativeChange(kUnknown);
    } else if (auto* velocity = dynamic_cast<VelocityFDLimiter*>(limiter.get())) {
        velocity->SetPositiveTargetPositiveChange(kUnknown);
        velocity->SetPositiveTargetNegativeChange(kUnknown);
        velocity->SetNegativeTargetPositiveChange(kUnknown);
        velocity->SetNegativeTargetNegativeChange(kUnknown);
    } else if (auto* position = dynamic_cast<PositionSCLimiter*>(limiter.get())) {
        position->SetMaxVelocity(kUnknown);
        position->SetMaxAcceleration(kUnknown);
        position->SetMaxDeceleration(kUnknown);
        // An integer has no NaN. A loaded mode comes from an unsigned 16-bit word and is never
        // negative, so -1 differs from each of them.
        position->SetJerkSmoothing(-1);
    }
    return limiter;
}

}  // namespace

// ---- store steps ----

bool AccessorStoreTransfer::StoreIfChangedValue(double reference, double working,
                                                const std::function<void(double)>& setBoth, int objectId,
                                                int parameterId, Word word)
{
    // An exact comparison is enough here, because both copies get the same read-back value after a
    // store. A NaN reference always falls through to the write.
    if (working == reference)
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return true;
    const double scale = GetScale(objectId, parameterId);
    // Loading multiplies by the scale and storing divides by it. The scale is fetched once, so the
    // word written and the value read back use the same factor even if setBoth changes something
    // that GetScale depends on, such as the maximum velocity.
    double raw = working / scale;
    if (const config::FixedPointFormat* format = GetFormat(objectId, parameterId))
        raw = format->Quantize(raw);
    // The word type must match the one used for loading: the limiters read doubles, the profilers
    // unsigned 32-bit words.
    if (word == Word::Unsigned32) {
        // Truncated towards zero; a negative quotient has no unsigned form and is stored as 0.
        const auto value = raw > 0.0 ? static_cast<unsigned int>(std::min(raw, 4294967295.0)) : 0u;
        editor->setValue<unsigned int>(objectId, parameterId, value);
    } else {
        editor->setValue<double>(objectId, parameterId, raw);
    }
    const bool ok = !WriteEachParameter() || TransferParameter(objectId, parameterId, kDirectionWrite, WaitForDrive());
    // Reading back gives both copies the rounded value. With a scale of 0.5 and no format, a
    // working value of 10.3 becomes 20.6, is stored as 20 and returns as 10.0, so the next
    // comparison finds no change.
    if (word == Word::Unsigned32) {
        unsigned int stored = 0;
        if (editor->getValue<unsigned int>(objectId, parameterId, stored))
            setBoth(stored * scale);
    } else {
        double stored = 0.0;
        if (editor->getValue<double>(objectId, parameterId, stored))
            setBoth(stored * scale);
    }
    return ok;
}

// The counterpart for integers that have no scale. It follows the same steps: compare, write the
// word, send it if parameters are written one by one, and read it back into both copies.
bool AccessorStoreTransfer::StoreIfChanged16Value(std::int32_t reference, std::int32_t working,
                                                  const std::function<void(std::int32_t)>& setBoth, int objectId,
                                                  int parameterId)
{
    if (working == reference)
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return true;
    editor->setValue<unsigned short>(objectId, parameterId, static_cast<unsigned short>(working));
    const bool ok = !WriteEachParameter() || TransferParameter(objectId, parameterId, kDirectionWrite, WaitForDrive());
    unsigned short stored = 0;
    if (editor->getValue<unsigned short>(objectId, parameterId, stored))
        setBoth(stored);
    return ok;
}

bool AccessorStoreTransfer::StoreBothConfigurations(const std::function<bool(int)>& storeConfiguration, int objectId,
                                                    bool writeEachParameter, bool wait)
{
    // Both configurations are stored before the results are looked at, so a failure in
    // configuration 0 does not keep configuration 1 from being stored.
    const bool stored0 = storeConfiguration(0);
    const bool stored1 = storeConfiguration(1);
    if (!writeEachParameter)
        return stored0 && stored1;
    return TransferObject(objectId, kDirectionWrite, wait) && stored0 && stored1;
}

// ---- command limiters ----

CommandLimiterTransfer::CommandLimiterTransfer(DriveController* drive, ITransferHost* host)
    : AccessorStoreTransfer(drive, kCommandLimiterGroup, host)
{}

// Follows the row tables: 12 belongs to configuration 1 and 14 to configuration 0. A number that
// is in neither table also gives 0.
int CommandLimiterTransfer::ConfigurationOf(int parameter)
{
    return (parameter >= 4 && parameter <= 7) || (parameter >= 11 && parameter <= 13) || parameter == 15 ? 1 : 0;
}

CommandLimiter* CommandLimiterTransfer::Limiter(int copy, int configuration) const
{
    return GetModel(copy).GetControl().driveConfiguration.GetConfiguration(configuration).GetLimiter();
}

// Returns the factor that turns a raw word into a model value. It depends on the kind of limiter
// in the selected copy as well as on the parameter, and is 1.0 where nothing is to be scaled:
// another object, no limiter, or the jerk smoothing rows.
double CommandLimiterTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kProfilerObject)
        return 1.0;
    const CommandLimiter* limiter = Limiter(GetSelectedModelIndex(), ConfigurationOf(parameter));
    if (limiter == nullptr)
        return 1.0;
    const model::DriveModel& model = GetSelectedModel();
    // Half the default PWM frequency enters once per time derivative in the scales. At 16000 it is
    // 8000, so a current limiter with a rated peak of 10 has a scale of 2 * 10 * 8000 = 160000.
    const double x = model.GetElectrical().GetPowerBoard().GetDefaultPwmFrequency() * 0.5;
    switch (limiter->GetKind()) {
        case CommandLimiter::kCurrentFD: return 2.0 * model.GetElectrical().GetPowerBoard().ratedPeakCurrent * x;
        case CommandLimiter::kVelocityFD: return model.GetSourceScale(kVelocitySource, kDriveLevel) * x * x;
        case CommandLimiter::kPositionSC:
            switch (parameter) {
                case 8:
                case 11: return model.GetSourceScale(kPositionSource, kDriveLevel) * x;
                // Because of this dependence, the maximum velocity has to be set in the selected
                // copy before an acceleration or deceleration is loaded or stored.
                case 9:
                case 10:
                case 12:
                case 13:
                    // The S-curve accelerations are scaled by the limiter's own maximum velocity.
                    return static_cast<const PositionSCLimiter*>(limiter)->GetMaxVelocity() * x;
                default: return 1.0;
            }
        default: return 1.0;
    }
}

// Fills the selected copy's limiter from the cache. The limiter's kind comes from the model and
// decides which rows are read. A false result means there was no limiter or no editor; a single
// word that does not read just leaves its value alone.
bool CommandLimiterTransfer::LoadConfiguration(int configuration)
{
    CommandLimiter* limiter = Limiter(GetSelectedModelIndex(), configuration);
    config::CacheEditor* editor = GetCacheEditor();
    if (limiter == nullptr || editor == nullptr)
        return false;
    // The scale is evaluated anew at each call, not captured beforehand, so the accelerations see
    // the velocity that was loaded just before them.
    const auto load = [&](int parameter, const std::function<void(double)>& set) {
        double value = 0.0;
        if (editor->getValue<double>(kProfilerObject, parameter, value))
            set(value * GetScale(kProfilerObject, parameter));
    };
    const auto& rows = kRateRows[static_cast<std::size_t>(configuration)];
    if (auto* current = dynamic_cast<CurrentFDLimiter*>(limiter)) {
        load(rows[0], [&](double v) { current->SetPositiveTargetPositiveChange(v); });
        load(rows[1], [&](double v) { current->SetPositiveTargetNegativeChange(v); });
    } else if (auto* velocity = dynamic_cast<VelocityFDLimiter*>(limiter)) {
        load(rows[0], [&](double v) { velocity->SetPositiveTargetPositiveChange(v); });
        load(rows[1], [&](double v) { velocity->SetPositiveTargetNegativeChange(v); });
        load(rows[2], [&](double v) { velocity->SetNegativeTargetPositiveChange(v); });
        load(rows[3], [&](double v) { velocity->SetNegativeTargetNegativeChange(v); });
    } else if (auto* position = dynamic_cast<PositionSCLimiter*>(limiter)) {
        const auto& sCurve = kSCurveRows[static_cast<std::size_t>(configuration)];
        // The velocity first: it scales the accelerations.
        load(sCurve[0], [&](double v) { position->SetMaxVelocity(v); });
        load(sCurve[1], [&](double v) { position->SetMaxAcceleration(v); });
        load(sCurve[2], [&](double v) { position->SetMaxDeceleration(v); });
        unsigned short mode = 0;
        if (editor->getValue<unsigned short>(kProfilerObject, sCurve[3], mode))
            position->SetJerkSmoothing(mode);
    }
    return true;
}

bool CommandLimiterTransfer::FromCache(int model)
{
    SelectModel(model);
    // Kept as two statements because joining the calls with || would skip configuration 1 as soon
    // as configuration 0 had loaded.
    const bool loaded0 = LoadConfiguration(0);
    const bool loaded1 = LoadConfiguration(1);
    if (!loaded0 && !loaded1)
        return false;
    // Compared by content: a load that changed nothing raises no change.
    for (int configuration : {0, 1}) {
        // The result is true when the copies differ. A limiter present in only one copy counts as
        // a difference; one missing from both does not.
        const CommandLimiter* a = Limiter(0, configuration);
        const CommandLimiter* b = Limiter(1, configuration);
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->Equals(*b)))
            return true;
    }
    return false;
}

// This limiter has only two values for four rows. They are stored to the positive-target rows and
// then copied to the negative-target rows.
bool CommandLimiterTransfer::StoreCurrentFD(int configuration, CommandLimiter& reference, CommandLimiter& working)
{
    auto& ref = static_cast<CurrentFDLimiter&>(reference);
    auto& work = static_cast<CurrentFDLimiter&>(working);
    const auto& rows = kRateRows[static_cast<std::size_t>(configuration)];
    const bool r0 = StoreIfChangedValue(
        ref.GetPositiveTargetPositiveChange(), work.GetPositiveTargetPositiveChange(),
        [&](double v) {
            ref.SetPositiveTargetPositiveChange(v);
            work.SetPositiveTargetPositiveChange(v);
        },
        kProfilerObject, rows[0]);
    const bool r1 = StoreIfChangedValue(
        ref.GetPositiveTargetNegativeChange(), work.GetPositiveTargetNegativeChange(),
        [&](double v) {
            ref.SetPositiveTargetNegativeChange(v);
            work.SetPositiveTargetNegativeChange(v);
        },
        kProfilerObject, rows[1]);
    // The drive applies the same limits to a negative target: mirror the raw words in the cache.
    config::CacheEditor& editor = *GetCacheEditor();
    // Runs after the two stores so that it copies the new words. In configuration 0 row 0 goes to
    // row 3 and row 1 to row 2; in configuration 1 row 4 goes to row 7 and row 5 to row 6. Raw
    // words are copied, so no scale is involved.
    for (auto [from, to] : {std::pair{rows[0], rows[2]}, std::pair{rows[1], rows[3]}}) {
        double source = 0.0;
        double mirror = 0.0;
        // A target row that already holds the same word is left alone, which avoids a needless
        // write and transfer. The check is made even when neither value changed, so a mirror row
        // that has drifted is brought back in line.
        if (!editor.getValue<double>(kProfilerObject, from, source) ||
            (editor.getValue<double>(kProfilerObject, to, mirror) && mirror == source))
            continue;
        if (editor.setValue<double>(kProfilerObject, to, source) && WriteEachParameter())
            TransferParameter(kProfilerObject, to, kDirectionWrite, WaitForDrive());
    }
    return r0 && r1;
}

bool CommandLimiterTransfer::StoreVelocityFD(int configuration, CommandLimiter& reference, CommandLimiter& working)
{
    auto& ref = static_cast<VelocityFDLimiter&>(reference);
    auto& work = static_cast<VelocityFDLimiter&>(working);
    const auto& rows = kRateRows[static_cast<std::size_t>(configuration)];
    // The accessors stand in the column order of kRateRows, the same order LoadConfiguration uses.
    // Reordering one without the other would put limits into the wrong rows.
    const std::array<Accessor<VelocityFDLimiter>, 4> values{{
        {&VelocityFDLimiter::GetPositiveTargetPositiveChange, &VelocityFDLimiter::SetPositiveTargetPositiveChange},
        {&VelocityFDLimiter::GetPositiveTargetNegativeChange, &VelocityFDLimiter::SetPositiveTargetNegativeChange},
        {&VelocityFDLimiter::GetNegativeTargetPositiveChange, &VelocityFDLimiter::SetNegativeTargetPositiveChange},
        {&VelocityFDLimiter::GetNegativeTargetNegativeChange, &VelocityFDLimiter::SetNegativeTargetNegativeChange},
    }};
    return StoreAccessors(ref, work, values, kProfilerObject, rows);
}

bool CommandLimiterTransfer::StorePositionSC(int configuration, CommandLimiter& reference, CommandLimiter& working)
{
    auto& ref = static_cast<PositionSCLimiter&>(reference);
    auto& work = static_cast<PositionSCLimiter&>(working);
    const auto& rows = kSCurveRows[static_cast<std::size_t>(configuration)];
    // The accelerations are cached relative to the maximum velocity: a new velocity rescales the
    // reference accelerations before they are compared.
    const double ratio = ref.GetMaxVelocity() != 0.0 ? work.GetMaxVelocity() / ref.GetMaxVelocity() : 0.0;
    // Has to come before the accelerations: its callback sets the working maximum velocity to the
    // stored one, and GetScale builds their scale from it.
    const bool velocity = StoreIfChangedValue(
        ref.GetMaxVelocity(), work.GetMaxVelocity(),
        [&](double v) {
            ref.SetMaxVelocity(v);
            work.SetMaxVelocity(v);
        },
        kProfilerObject, rows[0]);
    // Suppose the velocity goes from 10 to 20 and the reference acceleration is 100. The cached
    // word now stands for 200, so the reference becomes 200; a working value still at 100 differs
    // from it and is written again with the new scale. With a reference velocity of 0 the ratio is
    // 0, and any acceleration other than 0 is stored. A NaN reference stays NaN.
    if (ratio != 1.0) {
        ref.SetMaxAcceleration(ref.GetMaxAcceleration() * ratio);
        ref.SetMaxDeceleration(ref.GetMaxDeceleration() * ratio);
    }
    const bool acceleration = StoreIfChangedValue(
        ref.GetMaxAcceleration(), work.GetMaxAcceleration(),
        [&](double v) {
            ref.SetMaxAcceleration(v);
            work.SetMaxAcceleration(v);
        },
        kProfilerObject, rows[1]);
    const bool deceleration = StoreIfChangedValue(
        ref.GetMaxDeceleration(), work.GetMaxDeceleration(),
        [&](double v) {
            ref.SetMaxDeceleration(v);
            work.SetMaxDeceleration(v);
        },
        kProfilerObject, rows[2]);
    const bool mode = StoreIfChanged16Value(
        ref.GetJerkSmoothing(), work.GetJerkSmoothing(),
        [&](std::int32_t v) {
            ref.SetJerkSmoothing(v);
            work.SetJerkSmoothing(v);
        },
        kProfilerObject, rows[3]);
    return velocity && acceleration && deceleration && mode;
}

bool CommandLimiterTransfer::StoreConfiguration(int configuration)
{
    // A configuration that has no limiter in either copy has nothing to store and counts as
    // success.
    if (Limiter(0, configuration) == nullptr)
        return true;
    // Copy 0 is brought to what the cache holds before it is compared.
    SelectModel(0);
    LoadConfiguration(configuration);
    // Back to the working copy, since the store steps take their scale from the selected model and
    // the values to be written are the working ones.
    SelectModel(1);
    CommandLimiter* working = Limiter(1, configuration);
    if (working == nullptr)
        return true;
    // A working limiter of another kind than the stored one has all its values stored.
    CommandLimiter* reference = Limiter(0, configuration);
    // Declared outside the branch because the raw pointer in reference must stay valid until the
    // store below has finished.
    std::unique_ptr<CommandLimiter> unknown;
    if (reference->GetKind() != working->GetKind()) {
        unknown = UnknownLimiterOfKind(working->GetKind());
        reference = unknown.get();
    }
    switch (working->GetKind()) {
        case CommandLimiter::kCurrentFD: return StoreCurrentFD(configuration, *reference, *working);
        case CommandLimiter::kVelocityFD: return StoreVelocityFD(configuration, *reference, *working);
        case CommandLimiter::kPositionSC: return StorePositionSC(configuration, *reference, *working);
        default: return false;
    }
}

bool CommandLimiterTransfer::ToCache(bool writeEachParameter, bool wait)
{
    // The flags have to be recorded before any store step, as StoreIfChangedValue and
    // StoreIfChanged16Value ask WriteEachParameter() and WaitForDrive() instead of taking
    // parameters. The editor is checked here once, and StoreCurrentFD relies on that when it
    // dereferences it.
    RecordWriteFlags(writeEachParameter, wait);
    if (GetCacheEditor() == nullptr)
        return false;
    return StoreBothConfigurations([this](int configuration) { return StoreConfiguration(configuration); },
                                   kProfilerObject, writeEachParameter, wait);
}

bool CommandLimiterTransfer::Exchange(bool wait)
{
    return TransferObject(kProfilerObject, kDirectionRead, wait);
}

void CommandLimiterTransfer::Sync()
{
    for (int configuration : {0, 1}) {
        CommandLimiter* working = Limiter(1, configuration);
        const CommandLimiter* reference = Limiter(0, configuration);
        // Assigns the contents and leaves the limiter objects in place. A configuration with a
        // limiter in only one copy is passed over.
        if (working != nullptr && reference != nullptr)
            working->Assign(*reference);
    }
}

void CommandLimiterTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    // The smallest value offered is one step, so a limit of 0 cannot be entered.
    min = step;
}

double CommandLimiterTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    // GetScale reads the selected copy, so the working copy has to be selected for the scale to
    // fit the value taken from it below.
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    const CommandLimiter* limiter = Limiter(1, ConfigurationOf(parameter));
    if (format == nullptr || limiter == nullptr)
        return 0.0;
    double value = 0.0;
    if (const auto* current = dynamic_cast<const CurrentFDLimiter*>(limiter)) {
        // The mirrored rows show the value they were copied from: rows 3 and 7 that of rows 0 and
        // 4, rows 2 and 6 that of rows 1 and 5.
        switch (parameter) {
            case 0:
            case 3:
            case 4:
            case 7: value = current->GetPositiveTargetPositiveChange(); break;
            case 1:
            case 2:
            case 5:
            case 6: value = current->GetPositiveTargetNegativeChange(); break;
            default: return 0.0;
        }
    } else if (const auto* velocity = dynamic_cast<const VelocityFDLimiter*>(limiter)) {
        // Rows 3 and 7 are the positive change and rows 2 and 6 the negative change of a negative
        // target, in keeping with kRateRows. A row that belongs to another kind of limiter, such
        // as 8, shows 0.
        switch (parameter) {
            case 0:
            case 4: value = velocity->GetPositiveTargetPositiveChange(); break;
            case 1:
            case 5: value = velocity->GetPositiveTargetNegativeChange(); break;
            case 3:
            case 7: value = velocity->GetNegativeTargetPositiveChange(); break;
            case 2:
            case 6: value = velocity->GetNegativeTargetNegativeChange(); break;
            default: return 0.0;
        }
    } else if (const auto* position = dynamic_cast<const PositionSCLimiter*>(limiter)) {
        switch (parameter) {
            case 8:
            case 11: value = position->GetMaxVelocity(); break;
            case 9:
            case 12: value = position->GetMaxAcceleration(); break;
            case 10:
            case 13: value = position->GetMaxDeceleration(); break;
            default: return 0.0;
        }
    } else {
        return 0.0;
    }
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

// ---- jerk-limited velocity profilers ----

JerkLimiterVelocityTransfer::JerkLimiterVelocityTransfer(DriveController* drive, ITransferHost* host)
    : AccessorStoreTransfer(drive, kJerkLimiterVelocityGroup, host)
{}

// Tells whether the drive's configuration version has the profiler object; an unknown version
// counts as not having it. FromCache and ToCache ask this before they touch any profiler.
bool JerkLimiterVelocityTransfer::HasProfilerObject() const
{
    const config::ConfigVersion* version = GetConfigVersion();
    return version != nullptr && version->FindObjectVersion(kProfilerObject) != nullptr;
}

// Parameters 0 and 4 are the jerk times of the two configurations and stay unscaled; all the
// others use the position calibration of the selected copy.
double JerkLimiterVelocityTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kProfilerObject || parameter == 0 || parameter == 4)
        return 1.0;
    return GetSelectedModel().GetSourceScale(kPositionSource, kDriveLevel);
}

// Two missing profilers count as equal, a single missing one as a difference.
bool JerkLimiterVelocityTransfer::ProfilersDiffer(int configuration) const
{
    const JerkLimitVelProfiler* a =
        GetModel(0).GetControl().driveConfiguration.GetConfiguration(configuration).FindJerkProfiler();
    const JerkLimitVelProfiler* b =
        GetModel(1).GetControl().driveConfiguration.GetConfiguration(configuration).FindJerkProfiler();
    if (a == nullptr || b == nullptr)
        return (a == nullptr) != (b == nullptr);
    return !a->Equals(*b);
}

// Fills the selected copy's profiler and reports whether the two copies differ afterwards. Without
// an editor only the comparison is made, and a word that does not read leaves its value as it was.
bool JerkLimiterVelocityTransfer::LoadProfiler(int configuration)
{
    config::CacheEditor* editor = GetCacheEditor();
    JerkLimitVelProfiler& profiler =
        GetSelectedModel().GetControl().driveConfiguration.GetConfiguration(configuration).GetJerkProfiler();
    if (editor != nullptr) {
        // Each configuration takes four consecutive parameters in the order jerk time, positive
        // acceleration, negative acceleration, velocity. Configuration 1 therefore uses 4 to 7.
        const int first = 4 * configuration;
        unsigned short jerkTime = 0;
        if (editor->getValue<unsigned short>(kProfilerObject, first, jerkTime))
            profiler.SetJerkTime(jerkTime);
        const auto load = [&](int parameter, void (JerkLimitVelProfiler::*set)(double)) {
            unsigned int value = 0;
            if (editor->getValue<unsigned int>(kProfilerObject, parameter, value))
                (profiler.*set)(value * GetScale(kProfilerObject, parameter));
        };
        load(first + 1, &JerkLimitVelProfiler::SetMaxPositiveAccel);
        load(first + 2, &JerkLimitVelProfiler::SetMaxNegativeAccel);
        load(first + 3, &JerkLimitVelProfiler::SetMaxVelocity);
    }
    return ProfilersDiffer(configuration);
}

bool JerkLimiterVelocityTransfer::FromCache(int model)
{
    SelectModel(model);
    if (!HasProfilerObject())
        return true;
    // Both profilers are loaded before the results are joined, so a difference in the first does
    // not leave the second unread.
    const bool differ0 = LoadProfiler(0);
    const bool differ1 = LoadProfiler(1);
    return differ0 || differ1;
}

bool JerkLimiterVelocityTransfer::StoreProfiler(int configuration)
{
    model::CommandConfiguration& referenceConfiguration =
        GetModel(0).GetControl().driveConfiguration.GetConfiguration(configuration);
    if (referenceConfiguration.FindJerkProfiler() == nullptr)
        return true;
    // The reference is refreshed from the cache first, and LoadProfiler then says whether the
    // working copy differs from it. If not, no value has to be stored.
    SelectModel(0);
    if (!LoadProfiler(configuration))
        return true;
    // The store steps scale by the selected model, so the working copy is selected again after the
    // reference was loaded.
    SelectModel(1);
    JerkLimitVelProfiler& ref = referenceConfiguration.GetJerkProfiler();
    JerkLimitVelProfiler& work =
        GetModel(1).GetControl().driveConfiguration.GetConfiguration(configuration).GetJerkProfiler();
    const int first = 4 * configuration;
    // The jerk time is an integer number of drive periods: never scaled.
    bool ok = StoreIfChanged16Value(
        ref.GetJerkTime(), work.GetJerkTime(),
        [&](std::int32_t v) {
            ref.SetJerkTime(static_cast<std::uint16_t>(v));
            work.SetJerkTime(static_cast<std::uint16_t>(v));
        },
        kProfilerObject, first);
    const std::array<Accessor<JerkLimitVelProfiler>, 3> values{{
        {&JerkLimitVelProfiler::GetMaxPositiveAccel, &JerkLimitVelProfiler::SetMaxPositiveAccel},
        {&JerkLimitVelProfiler::GetMaxNegativeAccel, &JerkLimitVelProfiler::SetMaxNegativeAccel},
        {&JerkLimitVelProfiler::GetMaxVelocity, &JerkLimitVelProfiler::SetMaxVelocity},
    }};
    // These follow the order of the accessors above and match the offsets in LoadProfiler, which
    // also reads them as unsigned 32-bit words.
    const std::array<int, 3> parameters{first + 1, first + 2, first + 3};
    // The call stands before ok, so the three scaled values are stored even if the jerk time
    // failed.
    return StoreAccessors(ref, work, values, kProfilerObject, parameters, Word::Unsigned32) && ok;
}

bool JerkLimiterVelocityTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    // One test covers two outcomes: without an editor the result is false, while a drive that
    // merely lacks the profiler object has nothing to store and gives true.
    if (GetCacheEditor() == nullptr || !HasProfilerObject())
        return GetCacheEditor() != nullptr;
    return StoreBothConfigurations([this](int configuration) { return StoreProfiler(configuration); }, kProfilerObject,
                                   writeEachParameter, wait);
}

bool JerkLimiterVelocityTransfer::Exchange(bool wait)
{
    return TransferObject(kProfilerObject, kDirectionRead, wait);
}

void JerkLimiterVelocityTransfer::Sync()
{
    for (int configuration : {0, 1}) {
        model::CommandConfiguration& working =
            GetModel(1).GetControl().driveConfiguration.GetConfiguration(configuration);
        const JerkLimitVelProfiler* reference =
            GetModel(0).GetControl().driveConfiguration.GetConfiguration(configuration).FindJerkProfiler();
        // FindJerkProfiler can return null and is asked first; GetJerkProfiler yields a reference
        // and is used only once a profiler is known to exist.
        if (working.FindJerkProfiler() != nullptr && reference != nullptr)
            working.GetJerkProfiler().Assign(*reference);
    }
}

void JerkLimiterVelocityTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    // Fixed ranges take the place of those from the base class. The step stays as derived there,
    // and a parameter without a case keeps its range too.
    switch (parameter) {
        case 0:
        case 4:
            min = 0.0;
            max = 20000.0;
            break;
        case 1:
            min = 0.0;
            max = 8000000.0;
            break;
        case 2:
            min = 0.0;
            max = 5000000.0;
            break;
        case 3:
        case 7:
            min = 0.0;
            max = 268435456.0;
            break;
        case 5: max = 60000.0; break;
        case 6:
            min = 0.0;
            max = 40000.0;
            break;
        default: break;
    }
}

double JerkLimiterVelocityTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    // Parameters 4 to 7 belong to configuration 1. Subtracting 4 maps them onto 0 to 3, so 6 shows
    // the negative acceleration of configuration 1. A number above 7 stays with configuration 0
    // and ends in the default case as 0.
    const int configuration = parameter >= 4 && parameter <= 7 ? 1 : 0;
    const JerkLimitVelProfiler* profiler =
        GetModel(1).GetControl().driveConfiguration.GetConfiguration(configuration).FindJerkProfiler();
    if (profiler == nullptr)
        return 0.0;
    double value = 0.0;
    switch (parameter - 4 * configuration) {
        // Returned as it is, without scale, format or the display factor, because it is a plain
        // count.
        case 0: return profiler->GetJerkTime();
        case 1: value = profiler->GetMaxPositiveAccel(); break;
        case 2: value = profiler->GetMaxNegativeAccel(); break;
        case 3: value = profiler->GetMaxVelocity(); break;
        default: return 0.0;
    }
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    return format != nullptr ? format->RoundForDisplay(value, GetScale(objectId, parameter), factor) : 0.0;
}

}  // namespace jov::motion::drive::transfer::control
