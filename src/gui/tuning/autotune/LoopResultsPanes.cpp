/*
 * Shows and applies the results of tuning a drive's four control loops: current, velocity,
 * position around current and position around velocity. A common base loads the gains through an
 * editor, refuses a start that the drive's limits or loop mode rule out, and carries out the
 * apply; each pane adds its texts, its step sizes and the tuner for its loop. The loops build on
 * each other: an outer pane takes the closed-loop model from the stored record of the loop inside
 * it, so the inner loop has to be identified first. Gains found when a pane opens are kept and go
 * back to the drive if it closes without a successful apply. The limits in driveData_ feed the
 * refusals, the texts and the tuner settings alike, so the texts are rebuilt whenever that data is
 * reloaded.
 */
#include "gui/tuning/autotune/LoopResultsPanes.h"

#include "app/frame/DriveCommands.h"
#include "app/session/DriveSession.h"
#include "app/session/FormTransaction.h"
#include "config/units/UnitCatalogue.h"
#include "control/resources/HostResources.h"
#include "framework/BackgroundWork.h"
#include "framework/IFormSession.h"
#include "gui/tuning/LoopGainEditors.h"
#include "model/DriveModel.h"
#include "model/control/CommandConfiguration.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/Motor.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/AutoTuneGainsManager.h"
#include "procedures/autotune/CurrentLoopAutoTune.h"
#include "procedures/autotune/PositionLoopAutoTune.h"
#include "procedures/autotune/TuneDriveValues.h"
#include "procedures/autotune/VelocityLoopAutoTune.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace AT = motion::host::AutoTune;
namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;

// All four CreateTuner methods pass this count, so a narrow band is sampled more densely than a
// wide one.
constexpr int kSweepFrequencyCount = 50;
// Drive-level source 6 is the position feedback; source 3 scales it.
constexpr int kPositionFeedbackSource = 6;
constexpr int kPositionScaleSource = 3;

// InnerLoop throws one of these three when the record of the loop it needs holds no usable model.
// Each names the loop to run first.
const char* const kVelocityMissing = "Cannot Velocity Loop AutoTune without first running Current Loop AutoTune.";
const char* const kPositionAroundCurrentMissing =
    "Cannot Position Around Current Loop AutoTune without first running Current Loop AutoTune.";
const char* const kPositionAroundVelocityMissing =
    "Cannot Position Around Velocity Loop AutoTune without first running Velocity Loop AutoTune.";
// StoreGains always uses this text when there is no transfer set. For a write that did not go
// through, the pane picks between this text and the next one.
const char* const kApplyFailed = "Failed to apply changes.";
const char* const kApplyRefused = "Apply failed: The updated configuration was rejected by the Drive.\n"
                                  "See Drive error in the log.";

// The values go through C varargs, so a string has to be passed as a const char*, never as a
// QString or std::string. Qt reads %s as UTF-8, which is why callers convert unit names with
// toUtf8 and hold the QByteArray in a local while its constData is in use.
QString Format(const char* format, auto... values)
{
    return QString::asprintf(format, values...);
}

// An empty vector gives false just as {0, 0} does, so a polynomial that was never filled counts as
// missing; {0, 0.3} gives true.
bool HasNonZero(const std::vector<double>& values)
{
    return std::any_of(values.begin(), values.end(), [](double v) { return v != 0.0; });
}

// The groups the gains manager writes for the velocity and position loops.
const std::vector<int> kManagedGroups{transfer::kGainSet0Group, transfer::kDriveConfigurationGroup,
                                      transfer::kVelocityLoopGroup, transfer::kBiquadFilterGroup};

}  // namespace

// The texts are not built here: while this constructor runs, a virtual call would not reach the
// derived pane. Each derived constructor therefore calls BuildTexts itself, once driveData_ and
// editor_ are in place.
LoopResultsPane::LoopResultsPane(int loopKey, mfcext::mvc::IFormSession& session, double minimumFrequency,
                                 double maximumFrequency, std::unique_ptr<LoopGainEditor> editor, QWidget* parent)
    : AutoTuneResultsPaneBase(loopKey, session, minimumFrequency, maximumFrequency, parent), editor_(std::move(editor)),
      minFrequencyLimit_(minimumFrequency), maxFrequencyLimit_(maximumFrequency)
{
    // Has to be read before a derived constructor builds its texts, because those print the limits
    // held here.
    driveData_ = GetAutoTuneDriveData(session);
    // Loading comes before the loop below, so that foundGains_ records the gains as they stood
    // when the pane opened and not an unfilled editor. Its index is the editor's gain index, which
    // RestoreFoundGains relies on.
    editor_->load();
    for (int gain = 0; gain < editor_->gainCount(); ++gain)
        foundGains_.push_back(editor_->value(gain));
}

// Puts the earlier gains back unless the last apply succeeded. Without an available editor or a
// connection there is nothing to write to, so the restore is skipped. The body runs before the
// members are destroyed, so editor_ and foundGains_ are still usable here.
LoopResultsPane::~LoopResultsPane()
{
    if (!applied_ && editor_->isAvailable() && session().IsConnected())
        RestoreFoundGains();
}

// Sets the editor's values first and stores them in one go afterwards. foundGains_ is either the
// set found on opening or, after a successful apply, the set applied then.
void LoopResultsPane::RestoreFoundGains()
{
    for (int gain = 0; gain < static_cast<int>(foundGains_.size()); ++gain)
        editor_->setValue(gain, foundGains_[static_cast<std::size_t>(gain)]);
    editor_->store(false);
}

int LoopResultsPane::protocolIndex() const
{
    return editor_->protocolIndex();
}

// The three maximum getters rest on the editor's gain order: 0 is Kp, 1 is Ki and 2 is Kd. An
// editor with another order would give the wrong limits here.
double LoopResultsPane::GetMaxKp() const
{
    return editor_->maximum(0);
}

double LoopResultsPane::GetMaxKi() const
{
    return editor_->maximum(1);
}

// An editor with only two gains has no index 2, so the maximum is 0 and the editor is not asked.
double LoopResultsPane::GetMaxKd() const
{
    return editor_->gainCount() > 2 ? editor_->maximum(2) : 0.0;
}

// The common path of every pane's ApplyResults. The caller's store function puts the new gains
// into the model, then each affected group is transferred to the drive. extraGroups names what
// store changes beyond the editor's own groups, and refusal is the text thrown when a transfer
// fails. On return the new gains are the ones a later restore would write.
void LoopResultsPane::StoreGains(const std::function<void()>& store, const std::vector<int>& extraGroups,
                                 const char* refusal)
{
    // Checked before store runs, so a missing transfer set throws while the model still holds its
    // old gains.
    transfer::TransferSet* transfers = session().GetTransferSet();
    if (transfers == nullptr)
        throw AT::AutoTuneException(kApplyFailed, 5);
    // Joins both lists without repeats: if extraGroups is {A, B} and the editor reports {B, C},
    // the result is A, B, C and B is written once. The extra groups keep their place at the front.
    std::vector<int> groups = extraGroups;
    for (const int group : editor_->groups())
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    // Every group gets its transfer here, before the background work starts to use them.
    for (const int group : groups)
        transfers->EnsureTransfer(group);
    // The gains go into the model and the writes wait for the drive's answers, off the
    // user-interface thread (which takes no input meanwhile); an exception comes back here.
    const bool stored = mfcext::mvc::BackgroundWork::Run(nullptr, [&store, transfers, groups] {
        // The model has to hold the new gains before the transfers below, or the old ones would be
        // sent. store is captured by reference, which holds because Run hands back the work's
        // result and so returns only after the work has ended.
        store();
        bool ok = true;
        // The transfer stands to the left of && so that it runs even after an earlier group
        // failed. With the operands swapped, the first failure would leave the remaining groups
        // unsent, and they would no longer match the model.
        for (const int group : groups)
            ok = transfers->TransferToCache(group, true, true) && ok;
        return ok;
    });
    // Set before the throw below, so a refused apply leaves it false and the destructor puts
    // foundGains_ back. That also holds when an earlier apply had succeeded: the later refusal
    // clears the flag again.
    applied_ = stored;
    if (!stored)
        throw AT::AutoTuneException(refusal, 5);
    // The session's bookkeeping of an applied form.
    mfcext::mvc::FormTransaction(session()).Apply(mfcext::mvc::FormTransaction::Plan{});
    // From here the applied gains are the new baseline. If foundGains_ kept the opening values, a
    // second apply that is refused would make the destructor undo the first, accepted one as well.
    editor_->takeSnapshot();
    foundGains_.clear();
    for (int gain = 0; gain < editor_->gainCount(); ++gain)
        foundGains_.push_back(editor_->value(gain));
}

// The texts hold numbers formatted when they were built, so they are rebuilt after the base has
// reloaded; in the other order they would still quote the former limits.
void LoopResultsPane::ReloadDriveData()
{
    AutoTuneResultsPaneBase::ReloadDriveData();
    BuildTexts();
}

// Returns the reason why a run may not start, or an empty string when nothing stands against it.
// The first failed check wins, so the user corrects one setting at a time. The tests are written
// as !(x > 0) so that a NaN is refused along with zero and negative values.
QString LoopResultsPane::LimitsRefusal() const
{
    const AutoTuneDriveData& data = driveData_;
    const char* const start = "AutoTune cannot start: ";
    if (!(data.currentAmplitude > 0))
        return Format("%sthe drive's Continuous Current limit is %.2f A, and AutoTune excites the motor with that "
                      "current. Set the Continuous Current under Limits > Current, then start again.",
                      start, data.currentAmplitude);
    if (!(data.peakCurrent > 0))
        return Format("%sthe drive's Peak Current limit is %.2f A, and AutoTune refuses every record whose current "
                      "exceeds it. Set the Peak Current under Limits > Current, then start again.",
                      start, data.peakCurrent);
    // Equal limits pass. With 6 A continuous and 5 A peak the run is refused, since exciting at
    // the continuous current would by itself exceed the peak.
    if (data.currentAmplitude > data.peakCurrent)
        return Format("%sthe drive's Continuous Current limit (%.2f A) is above its Peak Current limit (%.2f A). "
                      "Correct them under Limits > Current, then start again.",
                      start, data.currentAmplitude, data.peakCurrent);
    if (!(data.busVoltage > 0))
        return Format("%sthe drive reports a bus voltage of %.2f V, and AutoTune scales its excitation by it. "
                      "Check the bridge's supply, then start again.",
                      start, data.busVoltage);
    // The negative limit is kept as a magnitude or as a negative number, by protocol version.
    if (UsesVelocityLimits() && (!(data.velocityLimitA > 0) || data.velocityLimitB == 0)) {
        // The limits are compared in the drive's units but shown in the user's, so the factor is
        // applied only for the message. The negative limit is shown as a magnitude, since its sign
        // depends on the protocol version.
        const double factor = UnitFactor(model::WorkingUnits::kVelocitySet);
        const QByteArray units = UnitName(model::WorkingUnits::kVelocitySet).toUtf8();
        return Format("%sthe drive's Positive Velocity Limit is %.2f %s and its Negative Velocity Limit %.2f %s. "
                      "AutoTune steps the velocity by a tenth of the positive limit and stops when either limit is "
                      "exceeded, so neither may be 0. Set them under Limits > Velocity, then start again.",
                      start, factor * data.velocityLimitA, units.constData(), std::abs(factor * data.velocityLimitB),
                      units.constData());
    }
    // Comes last because it asks the drive for its running configuration, while the checks above
    // need only the data already held.
    return LoopModeRefusal();
}

// Compares the loop of the configuration the drive is running with the one this pane needs. An
// empty result means either that they match or that it cannot be told, so a drive that gives no
// answer does not block the run here.
QString LoopResultsPane::LoopModeRefusal() const
{
    // Zero means that the pane asks for no particular loop and the check is skipped. The two
    // position panes return a mode of their own.
    const std::int32_t required = RequiredLoopMode();
    mfcext::mvc::DriveSession* drive = driveSession();
    const auto reference = session().GetDriveModel0();
    if (required == 0 || drive == nullptr || reference == nullptr)
        return {};
    // The configuration the drive runs, as it reports it; one it does not report cannot be told.
    const drive_commands::SupervisorReading reading = drive_commands::ReadSupervisor(*drive);
    // Only configurations 0 and 1 are looked up. A failed read or another number ends the check
    // here, before it is used as an index into the model.
    const int active = reading.configuration.f0;
    if (!reading.read || (active != 0 && active != 1))
        return {};
    const std::int32_t mode = reference->GetControl().driveConfiguration.GetConfiguration(active).GetMode();
    if (mode == required)
        return {};
    const auto name = [](std::int32_t loop) {
        switch (loop) {
            case model::OperatingMode::Current: return "Current";
            case model::OperatingMode::Velocity: return "Velocity";
            case model::OperatingMode::PositionOverCurrent: return "Position Around Current";
            case model::OperatingMode::PositionOverVelocity: return "Position Around Velocity";
            default: return "no loop";
        }
    };
    // With configuration 1 running the velocity loop and the position around current pane open,
    // the text names Configuration 1, the loop "Velocity" as found and "Position Around Current"
    // as the one to choose.
    return Format("AutoTune cannot start: the drive runs Configuration %d with the loop \"%s\", and the drive "
                  "steps its position loop on the loop the configuration runs. Choose the loop \"%s\" on the "
                  "Configuration %d form, apply it, then start again.",
                  active, name(mode), name(required), active);
}

// Copies the limits from driveData_ as they stand, in the drive's units and not the user's. value6
// takes the positive position limit and value7 the negative one; swapping them would exchange the
// two bounds of the test.
AT::AutoTuneTestSettings LoopResultsPane::TestSettings() const
{
    AT::AutoTuneTestSettings settings;
    settings.busVoltage = driveData_.busVoltage;
    settings.maxAmplitude = driveData_.currentAmplitude;
    settings.peakCurrentLimit = driveData_.peakCurrent;
    settings.velocity1 = driveData_.velocityLimitA;
    settings.velocity2 = driveData_.velocityLimitB;
    settings.value6 = driveData_.positivePositionLimit;
    settings.value7 = driveData_.negativePositionLimit;
    return settings;
}

// Gives the user's value of one drive unit in the given set, for use as a multiplier. If one
// count/s is 0.01 user units, a limit of 5000 shows as 50. Without a model or units the factor is
// 1, which agrees with the "counts" names that UnitName falls back to.
double LoopResultsPane::UnitFactor(int set) const
{
    const auto model = session().GetDriveModel1();
    const model::WorkingUnits* units =
        model != nullptr ? model->GetApplication().workingUnits.GetWorkingUnits() : nullptr;
    return units != nullptr ? units->ToUserUnits(set, 1.0) : 1.0;
}

// Looks for the name in three steps: the label of the user's own ratio if scaling is on and covers
// this set, then the catalogue name of the display unit, then plain counts. It must describe the
// same unit that UnitFactor converts to, since the texts print the two side by side.
QString LoopResultsPane::UnitName(int set) const
{
    const auto model = session().GetDriveModel1();
    const model::WorkingUnits* units =
        model != nullptr ? model->GetApplication().workingUnits.GetWorkingUnits() : nullptr;
    if (units == nullptr)
        return set == model::WorkingUnits::kVelocitySet ? QStringLiteral("counts/s") : QStringLiteral("counts");
    if (units->GetUserScalingOn() && units->UserRatioApplies(set)) {
        std::string label;
        double display = 0;
        double user = 0;
        units->GetUserRatio(set, label, display, user);
        return QString::fromStdString(label);
    }
    std::int32_t id = -1;
    const auto* unit = units->GetUnit(model::WorkingUnits::kDisplaySlot, set);
    const auto& catalogue = motion::drive::config::UnitCatalogue::Instance();
    if (unit != nullptr && catalogue.FindUnitId(*unit, id))
        return QString::fromStdString(catalogue.GetUnitName(id));
    return set == model::WorkingUnits::kVelocitySet ? QStringLiteral("counts/s") : QStringLiteral("counts");
}

// A tenth of the positive velocity limit, in user units: a limit of 20000 counts/s with a factor
// of 0.01 is 200, so the step is 20.
double LoopResultsPane::VelocityStep() const
{
    return driveData_.velocityLimitA * UnitFactor(model::WorkingUnits::kVelocitySet) / 10.0;
}

// Size of the closed-loop position step, in user units. With 4000 counts per unit, 4 pole pairs
// and both scales at 1, it is 0.5 * 4000 / 4 = 500. Without a model it is 0.
double LoopResultsPane::HalfElectricalCycle() const
{
    const auto model = session().GetDriveModel1();
    if (model == nullptr)
        return 0.0;
    // The cast gives null when no device is present and also when the device is of another kind;
    // both take the one-count fallback below.
    const auto* feedback = dynamic_cast<const model::Device_Feedback*>(
        model->GetDevice(kPositionFeedbackSource, model::DriveModel::kDriveLevel));
    // The motor's poles value is used as the number of pole pairs, as the division below shows.
    // Zero has to be caught before that division.
    const double polePairs = model->GetElectrical().GetMotor().poles;
    // Without a feedback device or pole pairs there is no electrical cycle: one count instead.
    if (feedback == nullptr || !(polePairs > 0))
        return UnitFactor(model::WorkingUnits::kPositionSet);
    return 0.5 * feedback->GetPositionCountsPerUnit() / polePairs *
           model->GetSourceScale(kPositionScaleSource, model::DriveModel::kDriveLevel) *
           UnitFactor(model::WorkingUnits::kPositionSet);
}

// Fetches the closed-loop model of an inner loop from its stored record. A numerator or
// denominator that is empty or all zeros means the inner loop has not been identified, and the
// caller's message is thrown. The model is returned by value, so it does not depend on the record
// afterwards.
AT::TransferFunctionData LoopResultsPane::InnerLoop(int key, const char* missing) const
{
    const ResultsPtr inner = StoredRecord(key);
    const AT::TransferFunctionData& loop = inner->closedLoopModel;
    if (!HasNonZero(loop.numerator) || !HasNonZero(loop.denominator))
        throw AT::AutoTuneException(missing, 1);
    return loop;
}

// ------------------------------------------------------------------ current loop

AutoTuneCurResultsPane::AutoTuneCurResultsPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : LoopResultsPane(CurrentLoop, session, 5.0, 1000.0, CreateCurrentLoopEditor(session), parent)
{
    BuildTexts();
}

void AutoTuneCurResultsPane::BuildTexts()
{
    // The order is fixed: five unit names, then five signal names, read by index elsewhere
    // (OpenInputUnits, OpenOutputUnits). OuterLoopTexts fills the same order for the other panes.
    signalTexts_ = {QStringLiteral("Volts"),
                    QStringLiteral("Amps"),
                    QStringLiteral("Amps"),
                    QStringLiteral("Amps"),
                    QStringLiteral("Amps"),
                    QStringLiteral("Voltage Output (Step Input)"),
                    QStringLiteral("Current Measured (OL Model)"),
                    QStringLiteral("Current Target (Step Input)"),
                    QStringLiteral("Current Measured (CL Model)"),
                    QStringLiteral("Current Measured (Actual)")};
    const double amplitude = driveData_.currentAmplitude;
    // Type 0 is a brushed motor (a voice coil when linear), 1 a voice coil: nothing is aligned, and
    // the held current makes torque.
    const auto model = session().GetDriveModel1();
    // Without a model the type is taken as 2, which leads to the wording for a motor that is
    // aligned first.
    const int type = model != nullptr ? model->GetElectrical().GetMotor().GetMotorType() : 2;
    if (type == 0 || type == 1) {
        const char* const moves = " The motor has no commutation and is not aligned first: the current makes "
                                  "torque, so the motor may move.";
        identifyText_ = Format("AutoTune will enable the bridge and command a voltage excitation to generate up to "
                               "%.2f Amps of current.%s",
                               amplitude, moves);
        autoTuneText_ = Format("AutoTune will enable the bridge and command a voltage excitation to generate up to "
                               "%.2f Amps of current. Upon completion of identification the closed loop current step "
                               "response of %.2f Amps will be collected.%s",
                               amplitude, GetStepAmplitude(1), moves);
        stepText_ = Format("AutoTune will enable the bridge and command a closed loop current step input of %.2f "
                           "Amps.%s",
                           GetStepAmplitude(1), moves);
        sweepText_ = Format("AutoTune will enable the bridge and command a closed loop frequency sweep of up to "
                            "%.2f Amps.%s",
                            amplitude, moves);
        // Leaves before the texts below, which would otherwise overwrite these and promise a move
        // to 0 electrical degrees that such a motor does not make.
        return;
    }
    identifyText_ = Format("AutoTune will enable the bridge, move the motor to 0 electrical degrees, and command a "
                           "voltage excitation to generate up to %.2f Amps of current. After the move to 0 electrical "
                           "degrees the motor should not move.",
                           amplitude);
    autoTuneText_ = Format("AutoTune will enable the bridge, move the motor to 0 electrical degrees, and command a "
                           "voltage excitation to generate up to %.2f Amps of current. Upon completion of "
                           "identification the closed loop current step response of %.2f Amps will be collected. "
                           "After the move to 0 electrical degrees the motor should not move.",
                           amplitude, GetStepAmplitude(1));
    stepText_ = Format("AutoTune will enable the bridge, move the motor to 0 electrical degrees, and command a close "
                       "loop current step input of %.2f Amps. After the move to 0 electrical degrees the motor should "
                       "not move.",
                       GetStepAmplitude(1));
    sweepText_ = Format("AutoTune will enable the bridge, move the motor to 0 electrical degrees, and command a close "
                        "loop frequency sweep  of up to %.2f Amps. After the move to 0 electrical degrees the motor "
                        "should not move.",
                        amplitude);
}

AutoTuneCurResultsPane::~AutoTuneCurResultsPane() = default;

void AutoTuneCurResultsPane::InitControls()
{
    LoopResultsPane::InitControls();
    // The current loop always sweeps its whole band.
    for (const int id : {IdMaxFreqLabel, IdMaxFreqUnits, IdMinFreqLabel, IdMinFreqUnits, IdMinFreq, IdMaxFreq})
        Control(id)->hide();
}

void AutoTuneCurResultsPane::ApplyResults()
{
    // Both gains go through the editor, so its own groups cover the change and no extra ones are
    // passed. The lambda runs off the user-interface thread, inside StoreGains.
    StoreGains(
        [this] {
            editor_->setValue(CurrentLoopEditor::Kp, record()->gains.values[0]);
            editor_->setValue(CurrentLoopEditor::Ki, record()->gains.values[1]);
        },
        {}, kApplyFailed);
}

std::unique_ptr<AutoTuneResultsPaneBase::Tuner> AutoTuneCurResultsPane::CreateTuner(double minimumFrequency,
                                                                                    double maximumFrequency)
{
    mfcext::mvc::DriveSession* drive = driveSession();
    return std::make_unique<AT::CurrentLoopAutoTune>(
        this, TestSettings(),
        AT::FrequencySweepFrequenciesConfig(minimumFrequency, maximumFrequency, kSweepFrequencyCount),
        drive != nullptr ? drive->GetHostResources() : nullptr, *record());
}

// In each pane, mode 0 is the open-loop amplitude in the loop's input unit and any other mode the
// closed-loop step in its output unit. Here that is 1 V, or the continuous current in amps.
double AutoTuneCurResultsPane::GetStepAmplitude(int mode) const
{
    return mode == 0 ? 1.0 : driveData_.currentAmplitude;
}

// ------------------------------------------------------------------ velocity loop

namespace {

// The velocity and position-around-current loops' texts share their wording. The check step is at
// most `closedStep`: the velocity loop's is smaller where the peak current would not let the loop
// follow it.
void FormatExcitationTexts(QString& identify, QString& autoTune, QString& step, QString& sweep, double amplitude,
                           double closedStep, const QString& units, double limit)
{
    // Holds the UTF-8 bytes that every constData below points into, so it has to outlive all four
    // Format calls.
    const QByteArray name = units.toUtf8();
    identify = Format("AutoTune will enable the bridge, and command an excitation wave of %.2f Amps. AutoTune will "
                      "abort if velocity limits of %.2f %s are exceeded.\n\nNOTE: This uses the fault notification "
                      "system so if you have an active velocity limit fault AutoTune will fail. Clearing these "
                      "faults is recommended.",
                      amplitude, limit, name.constData());
    autoTune = Format("AutoTune will enable the bridge, and command an excitation wave of %.2f Amps. After "
                      "identification a closed loop step response of up to %.2f %s will be captured to evaluate gains. "
                      "AutoTune will abort if velocity limits of %.2f %s are exceeded.\n\nNOTE: This uses the fault "
                      "notification system so if you have an active velocity limit fault AutoTune will fail. "
                      "Clearing these faults is recommended.",
                      amplitude, closedStep, name.constData(), limit, name.constData());
    step = Format("AutoTune will enable the bridge and command a closed loop step input of up to %.2f %s to evaluate "
                  "the gains.",
                  closedStep, name.constData());
    sweep = Format("AutoTune will enable the bridge an command a closed loop frequency sweep with an amplitude of "
                   "%.2f %s to evaluate the gains.",
                   closedStep, name.constData());
}

// The input unit applies to the first entry only; the four that follow are measured or modelled
// outputs and share the output unit. With "Current" and "Velocity" the names run from "Current
// Output (Step Input)" to "Velocity Measured (Actual)".
AutoTuneResultsPaneBase::SignalTexts OuterLoopTexts(const QString& inputUnits, const QString& outputUnits,
                                                    const char* input, const char* output)
{
    return {inputUnits,
            outputUnits,
            outputUnits,
            outputUnits,
            outputUnits,
            QString::fromLatin1(input) + QStringLiteral(" Output (Step Input)"),
            QString::fromLatin1(output) + QStringLiteral(" Measured (OL Model)"),
            QString::fromLatin1(output) + QStringLiteral(" Target (Step Input)"),
            QString::fromLatin1(output) + QStringLiteral(" Measured (CL Model)"),
            QString::fromLatin1(output) + QStringLiteral(" Measured (Actual)")};
}

// Picks the limit that is reached first, whatever sign the negative one is kept with: 50 and -40
// give 40, and so do 50 and 40.
double SmallerMagnitude(double a, double b)
{
    return std::min(std::abs(a), std::abs(b));
}

}  // namespace

AutoTuneVelResultsPane::AutoTuneVelResultsPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : LoopResultsPane(VelocityLoop, session, 10.0, 1000.0, CreateVelocityLoopEditor(session, 0), parent)
{
    BuildTexts();
}

void AutoTuneVelResultsPane::BuildTexts()
{
    // Filled first, because the call below takes its unit name from signalTexts_.
    signalTexts_ =
        OuterLoopTexts(QStringLiteral("Amps"), UnitName(model::WorkingUnits::kVelocitySet), "Current", "Velocity");
    const double factor = UnitFactor(model::WorkingUnits::kVelocitySet);
    FormatExcitationTexts(identifyText_, autoTuneText_, stepText_, sweepText_, driveData_.currentAmplitude,
                          GetStepAmplitude(1), signalTexts_[OpenOutputUnits],
                          SmallerMagnitude(factor * driveData_.velocityLimitA, factor * driveData_.velocityLimitB));
}

AutoTuneVelResultsPane::~AutoTuneVelResultsPane() = default;

// The cast is unchecked and rests on the constructor, which passes in the result of
// CreateVelocityLoopEditor. Giving this pane another kind of editor would make it undefined
// behaviour.
VelocityLoopEditor& AutoTuneVelResultsPane::velocityEditor() const
{
    return static_cast<VelocityLoopEditor&>(*editor_);
}

// For protocols below kIntegralAsFrequency, the integral gain (index 1) arrives in velocity units
// and is converted before the base sets it. Other gains and later protocols pass through
// unchanged.
void AutoTuneVelResultsPane::SetGain(int index, double value)
{
    if (index == 1 && protocolIndex() < AT::kIntegralAsFrequency)
        value = velocityEditor().fromVelocityUnits(value);
    LoopResultsPane::SetGain(index, value);
}

void AutoTuneVelResultsPane::ApplyResults()
{
    mfcext::mvc::DriveSession* drive = driveSession();
    StoreGains(
        [this, drive] {
            AT::AutoTuneGainsManager manager(drive != nullptr ? drive->GetHostResources() : nullptr,
                                             drive != nullptr ? drive->GetLink(1) : nullptr);
            manager.StoreVelocityGains(record()->gains);
            // The manager writes past the editor, so the editor is loaded again. StoreGains then
            // takes its snapshot and foundGains_ from the editor; without this load they would
            // hold the gains from before the apply.
            editor_->load();
        },
        kManagedGroups, kApplyRefused);
}

std::unique_ptr<AutoTuneResultsPaneBase::Tuner> AutoTuneVelResultsPane::CreateTuner(double minimumFrequency,
                                                                                    double maximumFrequency)
{
    // Comes first, so a missing current loop model throws before any tuner is built.
    const AT::TransferFunctionData inner = InnerLoop(CurrentLoop, kVelocityMissing);
    mfcext::mvc::DriveSession* drive = driveSession();
    const AT::FrequencySweepFrequenciesConfig frequencies(minimumFrequency, maximumFrequency, kSweepFrequencyCount);
    return std::make_unique<AT::VelocityLoopAutoTune>(this, TestSettings(), frequencies, frequencies,
                                                      drive != nullptr ? drive->GetHostResources() : nullptr, inner,
                                                      *record());
}

// The open-loop amplitude is at most 1 A and never above the continuous current: a limit of 0.5 A
// gives 0.5, a limit of 6 A gives 1.
double AutoTuneVelResultsPane::GetStepAmplitude(int mode) const
{
    return mode == 0 ? std::min(driveData_.currentAmplitude, 1.0) : VelocityStep();
}

// Keeps this loop well below the one it runs on: a current loop bandwidth of 1000 allows 250 here.
double AutoTuneVelResultsPane::GetMaxBandwidthLimit() const
{
    return StoredRecord(CurrentLoop)->bandwidth * 0.25;
}

// ------------------------------------------------------------------ position around current

AutoTunePosCurResultsPane::AutoTunePosCurResultsPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : LoopResultsPane(PositionAroundCurrent, session, 10.0, 250.0, CreatePositionLoopEditor(session, 0), parent)
{
    BuildTexts();
}

void AutoTunePosCurResultsPane::BuildTexts()
{
    signalTexts_ =
        OuterLoopTexts(QStringLiteral("Amps"), UnitName(model::WorkingUnits::kPositionSet), "Current", "Position");
    const double factor = UnitFactor(model::WorkingUnits::kPositionSet);
    FormatExcitationTexts(
        identifyText_, autoTuneText_, stepText_, sweepText_, driveData_.currentAmplitude, GetStepAmplitude(1),
        signalTexts_[OpenOutputUnits],
        SmallerMagnitude(factor * driveData_.positivePositionLimit, factor * driveData_.negativePositionLimit));
}

AutoTunePosCurResultsPane::~AutoTunePosCurResultsPane() = default;

// Makes LoopModeRefusal reject a start unless the running configuration closes position directly
// around current.
std::int32_t AutoTunePosCurResultsPane::RequiredLoopMode() const
{
    return model::OperatingMode::PositionOverCurrent;
}

void AutoTunePosCurResultsPane::ApplyResults()
{
    mfcext::mvc::DriveSession* drive = driveSession();
    StoreGains(
        [this, drive] {
            AT::AutoTuneGainsManager manager(drive != nullptr ? drive->GetHostResources() : nullptr,
                                             drive != nullptr ? drive->GetLink(1) : nullptr);
            manager.StorePositionGains(record()->gains);
            // As in the velocity pane, the editor has to pick up what the manager stored before
            // StoreGains reads the gains back from it.
            editor_->load();
        },
        kManagedGroups, kApplyRefused);
}

std::unique_ptr<AutoTuneResultsPaneBase::Tuner> AutoTunePosCurResultsPane::CreateTuner(double minimumFrequency,
                                                                                       double maximumFrequency)
{
    const AT::TransferFunctionData inner = InnerLoop(CurrentLoop, kPositionAroundCurrentMissing);
    mfcext::mvc::DriveSession* drive = driveSession();
    const AT::FrequencySweepFrequenciesConfig frequencies(minimumFrequency, maximumFrequency, kSweepFrequencyCount);
    return std::make_unique<AT::PositionAroundCurrentAutoTune>(this, TestSettings(), frequencies, frequencies,
                                                               drive != nullptr ? drive->GetHostResources() : nullptr,
                                                               inner, *record());
}

double AutoTunePosCurResultsPane::GetStepAmplitude(int mode) const
{
    return mode == 0 ? std::min(driveData_.currentAmplitude, 1.0) : HalfElectricalCycle();
}

// Half the share the velocity loop gets from the same current loop: a bandwidth of 1000 allows 125
// here.
double AutoTunePosCurResultsPane::GetMaxBandwidthLimit() const
{
    return StoredRecord(CurrentLoop)->bandwidth * 0.125;
}

// ------------------------------------------------------------------ position around velocity

AutoTunePosVelResultsPane::AutoTunePosVelResultsPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : LoopResultsPane(PositionAroundVelocity, session, 4.0, 250.0, CreatePositionLoopEditor(session, 0), parent)
{
    BuildTexts();
}

void AutoTunePosVelResultsPane::BuildTexts()
{
    const QString position = UnitName(model::WorkingUnits::kPositionSet);
    // Has to come before the input unit is read from signalTexts_ below. The input is a velocity
    // here, since this loop commands the velocity loop and not the current.
    signalTexts_ = OuterLoopTexts(UnitName(model::WorkingUnits::kVelocitySet), position, "Velocity", "Position");
    const double factor = UnitFactor(model::WorkingUnits::kPositionSet);
    const QByteArray input = signalTexts_[OpenInputUnits].toUtf8();
    const QByteArray output = position.toUtf8();
    // Both position limits are printed as they are kept, the negative one with its sign; the other
    // outer panes show only the smaller magnitude.
    identifyText_ = Format("AutoTune will enable the bridge, and command an excitation wave of %.2f %s. AutoTune will "
                           "abort if positive (%.2f %s) or negative limit (%.2f %s) are exceeded.\n\nNOTE: This uses "
                           "the fault notification system so if you have an active position limit fault AutoTune "
                           "will fail. Clearing these faults is recommended.",
                           GetStepAmplitude(0), input.constData(), factor * driveData_.positivePositionLimit,
                           output.constData(), factor * driveData_.negativePositionLimit, output.constData());
    autoTuneText_ = identifyText_;
    stepText_ =
        Format("AutoTune will enable the bridge and command a closed loop step input of up to %.2f %s to evaluate "
               "the gains provided.",
               GetStepAmplitude(1), output.constData());
    sweepText_ = Format("AutoTune will enable the bridge and command a closed loop frequency sweep of up to %.2f %s.",
                        GetStepAmplitude(1), output.constData());
}

AutoTunePosVelResultsPane::~AutoTunePosVelResultsPane() = default;

std::int32_t AutoTunePosVelResultsPane::RequiredLoopMode() const
{
    return model::OperatingMode::PositionOverVelocity;
}

void AutoTunePosVelResultsPane::ApplyResults()
{
    // All three gains are set through the editor, so neither the gains manager, its groups nor a
    // reload of the editor is needed here.
    StoreGains(
        [this] {
            for (int gain = 0; gain < 3; ++gain)
                editor_->setValue(gain, record()->gains.values[static_cast<std::size_t>(gain)]);
        },
        {}, kApplyFailed);
}

std::unique_ptr<AutoTuneResultsPaneBase::Tuner> AutoTunePosVelResultsPane::CreateTuner(double minimumFrequency,
                                                                                       double maximumFrequency)
{
    const AT::TransferFunctionData inner = InnerLoop(VelocityLoop, kPositionAroundVelocityMissing);
    // InnerLoop returns only the model, so the record is fetched again for the two identified
    // values that the tuner also takes. This comes after InnerLoop, which has by then thrown if
    // the velocity loop was not identified.
    const ResultsPtr velocity = StoredRecord(VelocityLoop);
    mfcext::mvc::DriveSession* drive = driveSession();
    const AT::FrequencySweepFrequenciesConfig frequencies(minimumFrequency, maximumFrequency, kSweepFrequencyCount);
    return std::make_unique<AT::PositionAroundVelocityAutoTune>(
        this, TestSettings(), frequencies, frequencies, drive != nullptr ? drive->GetHostResources() : nullptr, inner,
        1.0, velocity->identifiedValue1, velocity->identifiedValue2, *record());
}

double AutoTunePosVelResultsPane::GetStepAmplitude(int mode) const
{
    // The open-loop amplitude is a velocity here, a tenth of the positive limit, because this loop
    // drives the velocity loop.
    return mode == 0 ? VelocityStep() : HalfElectricalCycle();
}

// Measured against the velocity loop, the loop directly inside this one: a velocity bandwidth of
// 200 allows 50.
double AutoTunePosVelResultsPane::GetMaxBandwidthLimit() const
{
    return StoredRecord(VelocityLoop)->bandwidth * 0.25;
}

}  // namespace jov::setup::qor
