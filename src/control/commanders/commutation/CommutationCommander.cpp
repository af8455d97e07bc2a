/*
 * Hands the motor's electrical angle and current from the drive's feedback to the host, then gives
 * them back. Run saves the drive's supervisor and commutation word, clears wave and current,
 * selects the commutation supervisor and enables the bridge last; Restore undoes this starting
 * with the bridge. Between the two, angle and current calls go through an engine picked once in
 * the constructor from the protocol index. Most steps edit the cached model or parameters first
 * and then transfer them. The stop flag follows Run, Energize and Restore, and trace setup runs
 * through a virtual signal list that automatic commutation extends.
 */
#include "control/commanders/commutation/CommutationCommander.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/IDriveReporter.h"
#include "config/commutation/CommutationConfigFactory.h"
#include "control/commanders/CommutationSources.h"
#include "control/controller/DriveController.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferSet.h"
#include "transfer/digital/ControlBoardTransfers.h"
#include "transfer/status/CurrentIndicationTransfer.h"
#include "transfer/status/SignalsTransfer.h"
#include "transfer/status/TraceTransfer.h"
#include "transfer/status/WaveformTransfer.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace jov::motion::host::control {

namespace {

namespace groups = drive::transfer;
namespace cfg = drive::config;

// Parameters 1, 5 and 8 of this object are read through ReadSensorState.
constexpr int kSensorStateObject = 129;
// The electrical angle the drive commutates with, in 1/65536 of a turn.
constexpr int kCommutationAngleParameter = 5;
constexpr const char* kReportSource = "Commutation Commander";

bool IsIncrementalFeedback(int object)
{
    return object == drive::transfer::kIncrementalFeedbackObject1 ||
           object == drive::transfer::kIncrementalFeedbackObject2;
}

// Asked by CanRun only. Run does not repeat the check, so a caller that skips CanRun can take the
// drive out of one of these modes.
bool IsSupervisorThatBlocks(int mode)
{
    switch (mode) {
        case supervisor::kTestMode:
        case supervisor::kPvt:
        case supervisor::kTestModeShaped:
        case supervisor::kHoming:
        case supervisor::kMotionEngine:
        case supervisor::kJog: return true;
        default: return false;
    }
}

}  // namespace

// The current level starts at the drive's continuous limit, or stays 0 when there is no model, and
// the engine gets the same value.
CommutationCommander::CommutationCommander(DriveController* controller) : DriveCommander(controller)
{
    GetTransferSet()->EnsureTransfer(groups::kWaveformGroup);
    GetTransferSet()->EnsureTransfer(groups::kCurrentIndicationGroup);
    if (const drive::model::DriveModel* model = GetDriveModel())
        currentLevel_ = model->GetStatus().currentIndication.continuousLimit;
    // Index 5 still gets CommutationEngine, index 6 and up AdvCommutationEngine. The choice is
    // fixed for the life of the object, and MoveToAngle, Energize and ReadSensorParameter1 depend
    // on it.
    advanced_ = GetProtocolIndex() > kLastClassicProtocol;
    if (advanced_)
        engine_ = std::make_shared<AdvCommutationEngine>(controller);
    else
        engine_ = std::make_shared<CommutationEngine>(controller);
    engine_->SetCurrentLevel(currentLevel_);
}

CommutationCommander::~CommutationCommander()
{
    // A commander that goes away leaves no motor under the host's angle.
    try {
        // Virtual dispatch inside a destructor stops at this class, so this is
        // CommutationCommander::Restore even for a derived object. The trace reset that
        // AutoCommCommander adds does not happen on this path.
        Restore();
    } catch (const std::exception&) {}
    if (drive::model::DriveModel* model = GetDriveModel()) {
        model->GetStatus().trace.RemoveSignal(kAngleSignal);
        if (HasSecondAngleSignal())
            model->GetStatus().trace.RemoveSignal(kSecondAngleSignal);
    }
}

int CommutationCommander::GetProtocolIndex() const
{
    return GetController()->GetHostResources().GetProtocolIndex();
}

bool CommutationCommander::StoreWaveform(bool writeEachParameter, bool wait)
{
    return GetTransferSet()->TransferToCache(groups::kWaveformGroup, writeEachParameter, wait);
}

// An empty result means the read failed, which keeps it apart from a supervisor whose number is 0.
std::optional<int> CommutationCommander::ReadSupervisor()
{
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    if (!ReadSupervisorStatus(configuration, mode, status))
        return std::nullopt;
    return mode;
}

bool CommutationCommander::IsCommutating()
{
    Release();
    // An empty optional compares unequal to a number, so a drive that cannot be read counts as not
    // commutating.
    return ReadSupervisor() == supervisor::kCommutation;
}

// An unreadable supervisor refuses as well. Commutation itself is not a blocking mode, so this can
// be true while Run is already in effect.
bool CommutationCommander::CanRun()
{
    if (!CanCommand() || IsStopActive())
        return false;
    const std::optional<int> mode = ReadSupervisor();
    return mode.has_value() && !IsSupervisorThatBlocks(*mode);
}

bool CommutationCommander::Run()
{
    Release();
    const std::optional<int> running = ReadSupervisor();
    // Returning before anything is saved matters: a second Run would otherwise record commutation
    // as the supervisor to go back to, and Restore could no longer leave it.
    if (running == supervisor::kCommutation)
        return true;
    stop_ = false;
    ModeController* modes = GetModeController();
    drive::model::DriveModel* model = GetDriveModel();
    if (modes == nullptr || model == nullptr)
        return false;
    savedConfig_ = kUnreadConfiguration;
    savedSupervisor_ = 0;
    std::uint16_t status = 0;
    modes->ReadSupervisorStatus(savedConfig_, savedSupervisor_, status);

    // No wave may drive the angle when the supervisor takes over.
    model->GetStatus().SetWaveform(nullptr);
    if (!StoreWaveform(false, true)) {
        AbandonRun(false);
        return false;
    }

    // Drops a word left from an earlier run, so AbandonRun writes one back only if
    // AdjustCommutationWord has replaced it this time.
    savedCommutationWord_.reset();
    try {
        const drive::transfer::FeedbackObjectRef feedback =
            drive::transfer::ResolveFeedbackObject(GetController(), 1, kCommutationFeedbackSource);
        if (!feedback.IsFeedback()) {
            AbandonRun(false);
            return false;
        }
        feedbackObject_ = feedback.objectId;
        std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
        cfg::CacheEditor* editor = commutation::EditorOf(GetController());
        // The chain stops at its first failure, so its order counts: the current register goes to
        // zero in the cache and then to the drive, before the supervisor that uses it is selected.
        // AdjustCommutationWord changes only the cache; the object transfer after it carries the
        // new word to the drive, and is skipped for a serial encoder.
        if (editor == nullptr ||
            !editor->setValue<double>(commutation::kRegisterControl, commutation::kRegisterCurrentParameter, 0.0) ||
            !requester->TransferParameter(commutation::kRegisterControl, commutation::kRegisterCurrentParameter, false,
                                          true) ||
            !AdjustCommutationWord(feedbackObject_) ||
            (feedbackObject_ != drive::transfer::kSerialEncoderObject &&
             !requester->TransferObject(feedbackObject_, false, true))) {
            AbandonRun(false);
            return false;
        }
    } catch (const std::exception& error) {
        const std::string what = error.what();
        if (drive::IDriveReporter* reporter = GetController()->GetReporter())
            reporter->Report(kReportSource,
                             "Caught invalid argument setting up commutation commander: " +
                                 (what.empty() ? std::string("Unknown exception") : what),
                             0);
        AbandonRun(false);
        return false;
    }

    // Failures up to and including this call pass false to AbandonRun, which then leaves the
    // supervisor alone; later ones pass true and have the saved one selected again.
    if (!modes->SelectSupervisor(kCommutationConfiguration, supervisor::kCommutation)) {
        AbandonRun(false);
        return false;
    }
    BridgeController* bridge = GetBridgeController();
    if (bridge == nullptr) {
        AbandonRun(true);
        return false;
    }
    // The limit flags are set while the bridge has not yet been enabled by this run.
    bridge->SetLimitFlags(true, true);
    if (!bridge->SetEnable(true)) {
        AbandonRun(true);
        return false;
    }
    return true;
}

bool CommutationCommander::MoveToAngle(double degrees)
{
    auto* advanced = dynamic_cast<AdvCommutationEngine*>(engine_.get());
    if (advanced == nullptr)
        return SetAngle(degrees);
    // While the commander runs, the angle the drive commutates with is its field's.
    std::uint16_t field = 0;
    // The raw angle is 16 bits wide: a reading of 16384 becomes 16384 * 360 / 65536 = 90 degrees
    // as the start of the move.
    if (!ReadSensorState(kCommutationAngleParameter, field))
        return false;
    return advanced->MoveField(field * 360.0 / 65536, degrees);
}

// True also means that nothing had to change: the feedback is not incremental, or its word is
// neither sinusoidal nor trapezoidal. Needs a drive model, which Run has checked before calling.
bool CommutationCommander::AdjustCommutationWord(int feedbackObject)
{
    if (!IsIncrementalFeedback(feedbackObject))
        return true;
    cfg::CacheEditor* editor = commutation::EditorOf(GetController());
    std::uint32_t word = 0;
    if (editor == nullptr || !editor->getValue<std::uint32_t>(feedbackObject, 0, word))
        return false;
    // Decoding checks the word; an invalid one throws and is reported by Run.
    std::unique_ptr<cfg::CommutationConfigBase> config = cfg::CreateCommutationConfig(word, feedbackObject);
    if (config == nullptr || (config->GetType() != cfg::CommutationType::Sinusoidal &&
                              config->GetType() != cfg::CommutationType::Trapezoidal))
        return true;
    const bool hostAngle =
        GetDriveModel()->GetControl().driveConfiguration.GetControlSource(kAngleSourceSlot).GetKind() ==
        kHostAngleSourceKind;
    const std::uint32_t top = hostAngle ? kHostAngleSource : 0;
    // Only the top byte is replaced. With the host as angle source 0x01234567 becomes 0x7E234567
    // (126 is 0x7E), otherwise 0x00234567.
    const std::uint32_t adjusted = (word & 0x00FFFFFFu) | top << 24;
    // The adjusted word must still be one the drive takes.
    cfg::CreateCommutationConfig(adjusted, feedbackObject);
    if (!editor->setValue<std::uint32_t>(feedbackObject, 0, adjusted))
        return false;
    // Saved only after the cache took the new word, so a throw or a refusal above leaves nothing
    // to restore.
    savedCommutationWord_ = word;
    return true;
}

bool CommutationCommander::RestoreCommutationWord()
{
    if (!savedCommutationWord_)
        return true;
    cfg::CacheEditor* editor = commutation::EditorOf(GetController());
    bool restored = false;
    try {
        restored = editor != nullptr && editor->setValue<std::uint32_t>(feedbackObject_, 0, *savedCommutationWord_) &&
                   CreateRequester()->TransferObject(feedbackObject_, false, true);
    } catch (const std::exception&) {
        restored = false;
    }
    // The saved word is dropped only after both the cache and the transfer succeeded; after a
    // failure it stays available for another call.
    if (restored)
        savedCommutationWord_.reset();
    return restored;
}

// The bridge goes off before the word and the supervisor change, so neither changes under a
// powered motor. Results are not collected, since Run reports failure in any case.
void CommutationCommander::AbandonRun(bool supervisorSelected)
{
    // Whatever failed, the bridge is off afterwards: it may have been on before Run.
    if (BridgeController* bridge = GetBridgeController())
        bridge->SetEnable(false);
    RestoreCommutationWord();
    if (supervisorSelected) {
        if (ModeController* modes = GetModeController())
            modes->SelectSupervisor(savedConfig_, savedSupervisor_);
    }
}

// True when the drive was not commutating, or when every step of the way back succeeded. A failed
// step does not keep the later ones from running.
bool CommutationCommander::Restore()
{
    stop_ = true;
    Release();
    const std::optional<int> running = ReadSupervisor();
    if (!running) {
        // The drive could not be read: it may still be commutating, so the
        // bridge goes off all the same.
        if (BridgeController* bridge = GetBridgeController())
            bridge->SetEnable(false);
        return false;
    }
    // Under another supervisor there is nothing of Run's to undo, and the bridge is left as it is
    // because that mode may be using it.
    if (*running != supervisor::kCommutation)
        return true;
    BridgeController* bridge = GetBridgeController();
    bool ok = bridge != nullptr && bridge->SetEnable(false);
    if (drive::model::DriveModel* model = GetDriveModel())
        model->GetStatus().SetWaveform(nullptr);
    // The call stands left of && so that the cleared wave is stored even when disabling the bridge
    // failed.
    ok = StoreWaveform(false, true) && ok;
    // From here the flag holds the outcome of Halt, replacing the true set on entry.
    stop_ = Halt();
    const bool wordRestored = RestoreCommutationWord();
    ModeController* modes = GetModeController();
    const bool selected = modes != nullptr && modes->SelectSupervisor(savedConfig_, savedSupervisor_);
    return ok && wordRestored && selected;
}

// The engines get different arguments: the advanced one a fixed time in seconds, the classic one
// the current level. A failed attempt marks the commander as stopped, a successful one clears the
// mark.
bool CommutationCommander::Energize(std::atomic<bool>* abort)
{
    bool energized = false;
    if (advanced_)
        energized = engine_->Energize(abort, AdvCommutationEngine::kEnergizeAngleSeconds, 2);
    else
        energized = engine_->Energize(abort, currentLevel_, 0);
    stop_ = !energized;
    return energized;
}

// Keeps the engine's level and the local copy equal; the copy is what Energize hands to the
// classic engine and what GetCommutationCurrent returns.
void CommutationCommander::SetCommutationCurrent(double amperes)
{
    engine_->SetCurrentLevel(amperes);
    currentLevel_ = amperes;
}

// Replaces the commutation wave with a constant one at offset 0. The engine's own angle is reset
// only once the store has succeeded, so after a failure it keeps its previous value.
bool CommutationCommander::ZeroAngle()
{
    drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(groups::kWaveformGroup);
    drive::model::status::DCWave wave;
    wave.SetTarget(drive::model::status::Waveform::kCommutation);
    wave.SetOffset(0);
    model->GetStatus().SetWaveform(&wave);
    if (!StoreWaveform(false, false))
        return false;
    engine_->ResetAngle();
    return true;
}

bool CommutationCommander::ResetTrace()
{
    drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return false;
    model->GetStatus().trace.SetTriggerMode(drive::model::status::Trace::kUntriggered);
    model->GetStatus().trace.ClearSignals();
    return GetTransferSet()->TransferToCache(groups::kTraceGroup, false, true);
}

bool CommutationCommander::HasSecondAngleSignal() const
{
    const drive::model::DriveModel* model = GetDriveModel();
    return model != nullptr && model->GetDigital().GetSignalSet().FindSignal(3, 0) != nullptr;
}

// The order sets each signal's place in the list. An automatic commutation trace lists 42, 63, 64,
// 65 on a drive with the second angle signal and 42, 64, 65 without it, so look signals up by
// number, not by position.
void CommutationCommander::AddTraceSignals()
{
    traceSignals_.push_back(kAngleSignal);
    if (HasSecondAngleSignal())
        traceSignals_.push_back(kSecondAngleSignal);
}

// Sets up a rolling trace in the model; unlike ResetTrace it makes no TransferToCache call.
// Without a model the signal list of the previous capture stays.
void CommutationCommander::CaptureTrace()
{
    drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return;
    GetTransferSet()->EnsureTransfer(drive::transfer::kControlBoardGroup);
    GetTransferSet()->EnsureTransfer(groups::kSignalsGroup);
    GetTransferSet()->EnsureTransfer(groups::kTraceGroup);
    drive::model::status::Trace& trace = model->GetStatus().trace;
    trace.SetTriggerMode(drive::model::status::Trace::kRoll);
    trace.ClearSignals();
    traceSignals_.clear();
    AddTraceSignals();
    for (const std::int32_t signal : traceSignals_) {
        // A number beyond the drive's signal table is left out of the trace but stays in
        // traceSignals_. With a table of 64 entries, 63 is traced and 64 is not.
        if (signal >= 0 && static_cast<std::size_t>(signal) < model->GetStatus().signalTable.Size())
            trace.AddSignal(model->GetStatus().signalTable.At(static_cast<std::size_t>(signal)));
    }
    trace.SetTriggerSignal(nullptr);
    // Virtual: 1.0 by default, 0.01 for automatic commutation.
    trace.SetSamplePeriod(GetTracePeriod());
}

template <typename T>
bool CommutationCommander::ReadSensorState(int parameter, T& value)
{
    try {
        std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
        cfg::CacheEditor* editor = commutation::EditorOf(GetController());
        // The transfer comes first because getValue reads the cache, which would otherwise give an
        // older reading. T has to suit the parameter: 16 bits unsigned for the angle, 32 bits
        // signed for 1 and 8.
        return editor != nullptr && requester->TransferParameter(kSensorStateObject, parameter, true, true) &&
               editor->getValue<T>(kSensorStateObject, parameter, value);
    } catch (const std::exception&) {
        return false;
    }
}

// A failed read and a true reading of 0 look the same to the caller.
double CommutationCommander::ReadSensorParameter8()
{
    std::int32_t value = 0;
    return ReadSensorState(8, value) ? value : 0.0;
}

bool CommutationCommander::ReadSensorParameter1(double& value)
{
    // Index 8 still reads directly, 9 and up latch first. If the latch or the read fails, the
    // caller's value is left untouched.
    if (GetProtocolIndex() > kLastUnlatchedSensorProtocol) {
        auto* engine = dynamic_cast<AdvCommutationEngine*>(engine_.get());
        if (engine == nullptr || !engine->SendAction(AdvCommutationEngine::kLatch))
            return false;
    }
    std::int32_t raw = 0;
    if (!ReadSensorState(1, raw))
        return false;
    value = raw;
    return true;
}

// --- automatic commutation

AutoCommCommander::~AutoCommCommander()
{
    // Runs before the base destructor, which restores the drive and removes the angle signals.
    if (drive::model::DriveModel* model = GetDriveModel()) {
        model->GetStatus().trace.RemoveSignal(kFirstFeedbackSignal);
        model->GetStatus().trace.RemoveSignal(kSecondFeedbackSignal);
    }
}

bool AutoCommCommander::Restore()
{
    const bool restored = CommutationCommander::Restore();
    // Evaluated separately from the line above, so the trace is reset even when the drive could
    // not be restored.
    const bool reset = ResetTrace();
    return restored && reset;
}

double AutoCommCommander::GetSweepPeriod() const
{
    const drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr || model->GetElectrical().GetMotor().GetMotorType() != kStepperMotor)
        return kSweepSeconds;
    // A stepper's pole count sets how fast its electrical turns go by.
    const double value = model->GetElectrical().GetMotor().poles;
    // More poles give a shorter sweep: 2 poles give 3.6 / (5 / 5 * 0.5) = 7.2 s, 50 poles 3.6 /
    // (101 / 5 * 0.5), about 0.36 s. The count is held as a double, so 101 / 5 keeps its fraction.
    return kSweepSeconds / (((2 * value + 1) / 5) * 0.5);
}

void AutoCommCommander::AddTraceSignals()
{
    CommutationCommander::AddTraceSignals();
    AppendTraceSignal(kFirstFeedbackSignal);
    AppendTraceSignal(kSecondFeedbackSignal);
}

// --- absolute encoder zero angle

void AbsNTZCommander::SetCommutationCurrent(double amperes)
{
    CommutationCommander::SetCommutationCurrent(amperes);
    // The new level is kept for later use, while the current commanded now goes to zero;
    // GetCommutationCurrent still returns the level.
    ZeroCurrent();
}

}  // namespace jov::motion::host::control
