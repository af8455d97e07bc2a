/*
 * Sweeps the motor's field at a chosen current and rate and passes traced angles and Hall states
 * to subscribers, while offset, direction and sequence are edited in the working model. BeginMove
 * starts a thread that ramps the current, waits and launches the sweep, then posts its outcome to
 * the call queue. The acquisition delivers trace batches on its own thread, and these cross the
 * same queue to TakeSamples. A stop is a flag shared by the ramp, the sample loop and the end of
 * the start, and it leads to a single hold at the last angle.
 */
#include "gui/commutation/ManualCommutationController.h"

#include "control/commanders/commutation/ManualCommCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "gui/commutation/CommutationFormValues.h"
#include "gui/commutation/FormGroups.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/control/ControlSource.h"
#include "model/devices/DeviceSet.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "model/status/Trace.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/status/ScopeAcquisition.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
using MCC = ManualCommutationController;

// The settling pause after the current ramp before the sweep starts.
constexpr auto kAfterRamp = std::chrono::milliseconds(100);

const std::array<mfcext::mvc::JOVDataEditor::EnumEntry, 2> kDirections{
    {{1, QStringLiteral("Standard"), false}, {0, QStringLiteral("Inverted"), false}}};
// The number in each entry is the value that acceptEnumParam hands to SetSequence, so the numbers
// matter and the order is for display.
const std::array<mfcext::mvc::JOVDataEditor::EnumEntry, 6> kSequences{{{0, QStringLiteral("Sequence0 (CBA)"), false},
                                                                       {1, QStringLiteral("Sequence1 (CAB)"), false},
                                                                       {2, QStringLiteral("Sequence2 (ACB)"), false},
                                                                       {3, QStringLiteral("Sequence3 (ABC)"), false},
                                                                       {4, QStringLiteral("Sequence4 (BCA)"), false},
                                                                       {5, QStringLiteral("Sequence5 (BAC)"), false}}};

}  // namespace

ManualCommutationController::ManualCommutationController(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

ManualCommutationController::~ManualCommutationController()
{
    // The flag goes up before the join, because Energize was given a pointer to it and a ramp in
    // progress can then end early. The join has to come before the rest, as the thread uses the
    // commander and the acquisition released below.
    stopRequested_ = true;
    if (mover_.joinable())
        mover_.join();
    // The acquisition is shared with a scope that may be open beside the form: the form gives
    // back its own hold, and stops the drive's trace only when no other form still records it.
    if (acquisition_ != nullptr) {
        acquisition_->Unsubscribe(this);
        const bool released = GetTransferSet() == nullptr || GetTransferSet()->ReleaseScopeAcquisition();
        acquisition_ = nullptr;
        // SetTraceMode uses the transfer set and the working model without checks of its own, so
        // both are tested here. The first test alone would not do: released is also true when
        // there is no transfer set.
        if (released && GetTransferSet() != nullptr && GetModel1() != nullptr)
            SetTraceMode(kStopTraceMode);
    }
    // The drive leaves the commutation mode and goes back to the mode it had.
    if (GetDriveController() != nullptr)
        GetCommander().Restore();
}

bool ManualCommutationController::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    LoadMissingGroups(*GetSession(),
                      {transfer::kCommutationGroup, transfer::kCurrentStatusGroup, transfer::kFeedbackGroup,
                       transfer::kPolePhaseSourceGroup, transfer::kPositionIndicationGroup, transfer::kTraceGroup,
                       transfer::kSignalsGroup, transfer::kCaptureGroup, transfer::kServoTimingGroup,
                       transfer::kCurrentIndicationGroup, transfer::kMotorGroup, transfer::kDriveConfigurationGroup,
                       transfer::kEventsGroup, transfer::kEventActionsGroup});
    double offset = 0;
    // Called for its side effect: reading the offset stores the Hall sensor's angle in offset_,
    // which a later change of sequence needs. The local value itself is not used.
    getDoubleParam(kOffset, offset);
    return true;
}

// The feedback group is written only when the pole-phase group succeeded, so a failure in the
// first leaves the second unsent.
bool ManualCommutationController::apply()
{
    return ApplyGroup(transfer::kPolePhaseSourceGroup) && ApplyGroup(transfer::kFeedbackGroup);
}

void ManualCommutationController::revertChanges()
{
    if (GetTransferSet() == nullptr)
        return;
    GetTransferSet()->SyncTransfer(transfer::kPolePhaseSourceGroup);
    GetTransferSet()->SyncTransfer(transfer::kFeedbackGroup);
}

int ManualCommutationController::GetTransferIndex(int id)
{
    return id == kDirection ? transfer::kFeedbackGroup : transfer::kMotorGroup;
}

bool ManualCommutationController::getLabel(int id, QString& text)
{
    switch (id) {
        case kCurrent: text = QStringLiteral("Current"); return true;
        case kOffset: text = QStringLiteral("Offset"); return true;
        case kRate: text = QStringLiteral("Rate"); return true;
        default: return false;
    }
}

motion::host::control::ManualCommCommander& ManualCommutationController::GetCommander()
{
    if (commander_ == nullptr)
        commander_ = std::make_unique<motion::host::control::ManualCommCommander>(GetDriveController());
    return *commander_;
}

// The pointer is borrowed from the transfer set. Keeping it means one hold is taken however often
// this is called, matching the one release in the destructor.
motion::drive::transfer::status::ScopeAcquisition* ManualCommutationController::GetAcquisition()
{
    if (acquisition_ == nullptr && GetTransferSet() != nullptr)
        acquisition_ = GetTransferSet()->HoldScopeAcquisition();
    return acquisition_;
}

// Tries commutation sensor 0, then 1, and the first one present wins. Null is a normal answer for
// a motor without Halls, and callers then skip the sensor.
model::Device_Simple_CommutationSensor* ManualCommutationController::FindHallCommutation()
{
    model::DriveModel* working = GetModel1();
    if (working == nullptr)
        return nullptr;
    const model::DeviceSet& devices = working->GetElectrical().GetDeviceSet();
    for (const int number : {0, 1}) {
        const model::control::ControlSource source(model::control::SourceKind::CommutationSensor, number);
        if (auto* sensor = dynamic_cast<model::Device_Simple_CommutationSensor*>(
                devices.GetDevice(source, model::DeviceSet::kDriveLevel)))
            return sensor;
    }
    return nullptr;
}

model::Device_Feedback* ManualCommutationController::GetFeedbackDevice()
{
    model::DriveModel* working = GetModel1();
    return working != nullptr ? dynamic_cast<model::Device_Feedback*>(
                                    working->GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel))
                              : nullptr;
}

double ManualCommutationController::MinimumRate()
{
    const double loopRate = GetModel0()->GetElectrical().GetServoTiming().GetVelocityLoopRate();
    if (loopRate <= 0)
        return 0;
    // With a loop rate of 4000, 32768 / 4000 is 8.192, 360 / 8.192 is about 43.9, and a tenth of
    // that rounds to a minimum rate of 4. The test above keeps a rate of 0 out of the division.
    return std::floor(360.0 / (32768.0 / loopRate) / 10.0 + 0.5);
}

bool ManualCommutationController::getDoubleParam(int id, double& value)
{
    switch (id) {
        case kCurrent: value = GetCommander().GetCommutationCurrent(); return true;
        case kOffset: {
            const model::Device_Simple_CommutationSensor* halls = FindHallCommutation();
            if (halls == nullptr) {
                value = 0.0;
                return true;
            }
            std::int32_t degrees = 0;
            if (!halls->GetCommutationAngle(degrees))
                return false;
            // Remembered as well as returned, so that acceptEnumParam can compute the angles again
            // for another sequence. A sensor that cannot give its angle leaves the former offset_
            // in place.
            offset_ = degrees;
            value = degrees;
            return true;
        }
        // The commander keeps the time of one full turn, and the form shows degrees per second: a
        // period of 6 seconds reads as 60.
        case kRate: value = 360.0 / GetCommander().GetSweepPeriod(); return true;
        case kPosition: value = 0.0; return true;
        case kMeasuredAngle: value = measuredAngle_; return true;
        default: return false;
    }
}

// Works in two passes: the first switch picks the limits and turns unknown ids away, the second
// stores the value. Nothing is changed until the range check between them has passed.
bool ManualCommutationController::acceptDoubleParam(int id, double value)
{
    double maximum = 0;
    double minimum = 0;
    switch (id) {
        case kCurrent: maximum = std::floor(GetModel0()->GetStatus().currentIndication.peakLimit + 0.5); break;
        case kOffset:
            minimum = -kOffsetLimit;
            maximum = kOffsetLimit;
            break;
        case kRate:
            minimum = MinimumRate();
            maximum = kMaxRate;
            break;
        default: return false;
    }
    if (!checkRangeDouble(id, value, minimum, maximum, 0))
        return false;
    switch (id) {
        case kCurrent: GetCommander().SetCommutationCurrent(value); return true;
        case kOffset: {
            // Halves round upwards for either sign: 12.5 becomes 13 and -12.5 becomes -12.
            const double rounded = std::floor(value + 0.5);
            if (model::Device_Simple_CommutationSensor* halls = FindHallCommutation()) {
                // The custom method is replaced by the 120-degree Hall table before the angles are
                // computed; a sensor with another method keeps it.
                if (halls->GetMethod() == model::electrical::PolePhaseCommutation::kCustom)
                    halls->SetMethod(model::electrical::PolePhaseCommutation::kHalls120);
                halls->ComputeHallAngles(rounded);
            }
            offset_ = rounded;
            return true;
        }
        // Only kRate can arrive here, since the first switch has already returned for unknown ids.
        // A new parameter needs a case in both switches, or it would be taken for a rate.
        default: {
            // One trace sample a degree of the sweep.
            const double period = 360.0 / value;
            GetCommander().SetSweepPeriod(period);
            // At 60 degrees per second the period is 6 seconds and the sample period 6 / 360,
            // about 0.0167 seconds. Sweep and trace are set together because changing one alone
            // would break the one-degree spacing.
            GetModel1()->GetStatus().trace.SetSamplePeriod(period / 360.0);
            return true;
        }
    }
}

bool ManualCommutationController::getEnumParam(int id, int& value)
{
    if (id == kDirection) {
        if (const model::Device_Feedback* feedback = GetFeedbackDevice())
            value = feedback->GetFeedbackPolarity();
        return true;
    }
    if (id == kSequence) {
        if (const model::Device_Simple_CommutationSensor* halls = FindHallCommutation())
            value = halls->GetSequence();
        return true;
    }
    return false;
}

bool ManualCommutationController::acceptEnumParam(int id, int value)
{
    if (id == kDirection) {
        if (model::Device_Feedback* feedback = GetFeedbackDevice())
            feedback->SetFeedbackPolarity(value);
        return true;
    }
    if (id == kSequence) {
        if (model::Device_Simple_CommutationSensor* halls = FindHallCommutation()) {
            // A sequence only means something against a table.
            if (halls->GetMethod() == model::electrical::PolePhaseCommutation::kCustom)
                halls->SetMethod(model::electrical::PolePhaseCommutation::kHalls120);
            // The sequence is set before the angles are computed, so that they come out for the
            // new one.
            halls->SetSequence(value);
            // The offset the engineer found stays with the new sequence, whichever its sign.
            halls->ComputeHallAngles(offset_);
        }
        return true;
    }
    return false;
}

bool ManualCommutationController::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == kDirection)
        entries.assign(kDirections.begin(), kDirections.end());
    else if (id == kSequence)
        entries.assign(kSequences.begin(), kSequences.end());
    else
        return false;
    return true;
}

std::vector<std::int32_t> ManualCommutationController::ActiveEvents()
{
    std::vector<std::int32_t> events;
    // The events as the drive has them now (an enable a moment ago clears event 1); not while a
    // move's thread has the commander.
    if (!starting_ && GetDriveController() != nullptr)
        GetCommander().Release();
    if (GetModel0() != nullptr)
        GetModel0()->GetStatus().ListEnabledEvents(events);
    return events;
}

// False means that a commutation is running and the bridge was left alone. True says that nothing
// stood in the way, not that the bridge is on: without a link to the drive no request is sent.
bool ManualCommutationController::EnableBridge()
{
    if (GetCommander().IsCommutating())
        return false;
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    if (auto* link = resources != nullptr ? resources->GetLink(0) : nullptr)
        link->GetBridgeController().SetEnable(true);
    return true;
}

bool ManualCommutationController::BeginMove(bool positive, std::function<void(bool)> done)
{
    // The exchange tests and claims the flag in one step, so of two calls just one goes on. The
    // call that is refused never has its done function run.
    if (starting_.exchange(true))
        return false;
    // Assigning to a std::thread that is still joinable ends the program, so the previous thread
    // is joined first. Posting its outcome was that thread's last act, and starting_ was cleared
    // by that post, so the wait is short.
    if (mover_.joinable())
        mover_.join();
    stopRequested_ = false;
    held_ = false;
    // The trace is set up here, on this thread, while the acquisition cannot read it.
    if (firstMove_ && GetAcquisition() != nullptr)
        GetAcquisition()->Pause();
    mover_ = std::thread([this, positive, done = std::move(done)] {
        const bool moved = StartMove(positive);
        // The outcome goes through the queue so that the flags, the hold and done are handled
        // where the queue runs and not on the move's thread.
        calls_.Post([this, moved, done] {
            // Cleared first, because RequestStop and TakeSamples leave the hold to this call for
            // as long as the flag is up.
            starting_ = false;
            // A release during the ramp: the sweep that started after it stops at once.
            if (moved && stopRequested_)
                HoldAtLastAngle();
            // Runs after a failed start too, with false, so the caller can put its controls back.
            if (done)
                done(moved);
        });
    });
    return true;
}

// Runs on the move's thread and may sleep. The first move also has to enter the commutation mode,
// zero the angle and capture the trace; later moves just bring the current up again.
bool ManualCommutationController::StartMove(bool positive)
{
    motion::host::control::ManualCommCommander& commander = GetCommander();
    if (firstMove_) {
        if (commander.IsCommutating() || !commander.Run() || !commander.ZeroAngle())
            return false;
        if (!commander.Energize(&stopRequested_))
            return false;
        std::this_thread::sleep_for(kAfterRamp);
        commander.CaptureTrace();
        // Cleared after every step above has succeeded, so a first move that failed goes through
        // the full preparation again next time.
        firstMove_ = false;
    } else {
        if (!commander.Energize(&stopRequested_))
            return false;
        std::this_thread::sleep_for(kAfterRamp);
    }
    if (auto* acquisition = GetAcquisition()) {
        // Undoes the pause that BeginMove made for the first move, and does so before the sweep
        // starts so that its first degrees can be traced.
        acquisition->SetRunning(true);
        acquisition->Resume();
    }
    // The commander's sweep "down" runs the field forwards, to rising angles.
    return positive ? commander.SweepAngleDown() : commander.SweepAngleUp();
}

void ManualCommutationController::RequestStop()
{
    // Raised before the test below, so a move that is still starting finds it when its outcome is
    // handled. Before a first successful start there is no angle to hold, and the flag alone is
    // set.
    stopRequested_ = true;
    // The field stops at once rather than a trace batch later; a move still starting stops when
    // its thread is done.
    if (!starting_ && !firstMove_)
        HoldAtLastAngle();
}

void ManualCommutationController::ResetPosition()
{
    std::lock_guard guard(positionLock_);
    GetCommander().PresetPosition(0);
}

// Changes the trigger mode in the working model and then transfers the trace group. The caller
// makes sure that the model and the transfer set exist.
void ManualCommutationController::SetTraceMode(int mode)
{
    GetModel1()->GetStatus().trace.SetTriggerMode(mode);
    GetTransferSet()->TransferToCache(transfer::kTraceGroup, false, false);
}

void ManualCommutationController::Attach(ITraceSubscriber* subscriber)
{
    // A subscriber attached twice is kept once, so it gets each measurement once. The pointer is
    // not owned, and a subscriber has to detach before it is destroyed.
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
    if (auto* acquisition = GetAcquisition()) {
        acquisition->Subscribe(this);
        acquisition->Start();
    }
}

void ManualCommutationController::Detach(ITraceSubscriber* subscriber)
{
    // An unknown subscriber is ignored, and the acquisition goes on running until the destructor
    // releases it. Subscribers must not detach from inside a callback, because the loops that call
    // them are walking this vector.
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
}

bool ManualCommutationController::ReadSignals()
{
    return GetTransferSet() != nullptr && GetTransferSet()->ExchangeTransfer(transfer::kSignalsGroup, true);
}

// OnTraceData reports a Hall state of 0 when the signal is not traced; this tells such a 0 from a
// real one.
bool ManualCommutationController::TracesHalls()
{
    return GetModel0() != nullptr && GetModel0()->GetStatus().trace.HasSignal(kHallSignal);
}

void ManualCommutationController::OnTraceData(int)
{
    // Acquisition thread: copy the batch and hand it over; nothing here touches a widget or the drive.
    const model::status::Trace& trace = GetModel0()->GetStatus().trace;
    const auto& signals = trace.GetSignals();
    // The samples lie row by row in one flat array, so a signal's place in the list is its offset
    // in each row. The result is -1 for a signal that is not traced.
    const auto column = [&](int signal) {
        const auto found = std::find_if(signals.begin(), signals.end(),
                                        [signal](const auto& traced) { return traced.number == signal; });
        return found != signals.end() ? static_cast<int>(found - signals.begin()) : -1;
    };
    const int angleColumn = column(kAngleSignal);
    const int hallColumn = column(kHallSignal);
    const std::size_t width = signals.size();
    // A batch without the angle is of no use and is dropped, while a missing Hall signal is
    // tolerated below. The width is tested too, because it is used as a divisor.
    if (angleColumn < 0 || width == 0)
        return;
    const std::vector<double> values = trace.CopySamples();
    std::vector<Sample> batch;
    batch.reserve(values.size() / width);
    // Takes complete rows only: with two signals and 7 values, the rows start at 0, 2 and 4 and
    // the last value is left out.
    for (std::size_t row = 0; row + width <= values.size(); row += width) {
        const double angle = values[row + static_cast<std::size_t>(angleColumn)];
        const int hall = hallColumn >= 0 ? static_cast<int>(values[row + static_cast<std::size_t>(hallColumn)]) : 0;
        batch.emplace_back(angle, hall);
    }
    if (!batch.empty())
        calls_.Post([this, batch = std::move(batch)] { TakeSamples(batch); });
}

void ManualCommutationController::OnTraceFault()
{
    calls_.Post([this] {
        for (ITraceSubscriber* subscriber : subscribers_)
            subscriber->OnAcquisitionWaiting();
    });
}

void ManualCommutationController::TakeSamples(const std::vector<Sample>& batch)
{
    for (const auto& [angle, state] : batch) {
        // The bits are unpacked from the highest down, so a state of 5 (binary 101) gives true,
        // false, true.
        hall_ = {(state & 4) != 0, (state & 2) != 0, (state & 1) != 0};
        // Angle and Hall state are stored before the subscribers are called, because OnMeasurement
        // does not carry them.
        measuredAngle_ = angle;
        // Tested for each sample because a subscriber may ask for a stop from inside its callback;
        // the samples after it are then not reported.
        if (stopRequested_)
            break;
        for (ITraceSubscriber* subscriber : subscribers_)
            subscriber->OnMeasurement(0);
    }
    if (!stopRequested_ || batch.empty())
        return;
    // The loop may have ended early, so the newest angle is taken from the end of the batch: after
    // a break at 10 in a batch of 10, 11 and 12, the angle kept is 12.
    measuredAngle_ = batch.back().first;
    // While the move is still starting its end holds the rotor.
    if (!starting_)
        HoldAtLastAngle();
}

void ManualCommutationController::HoldAtLastAngle()
{
    // A stop can arrive from RequestStop, from a batch and from the end of a start. The first to
    // get here holds the rotor and tells the subscribers; the others return, until BeginMove
    // clears the flag for the next move.
    if (held_)
        return;
    held_ = true;
    GetCommander().HoldAtAngle(measuredAngle_);
    for (ITraceSubscriber* subscriber : subscribers_)
        subscriber->OnMoveStopped();
}

}  // namespace jov::setup::qor
