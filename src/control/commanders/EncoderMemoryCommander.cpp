/*
 * Writes a fixed series of commands to the encoder-memory object through the parameter cache and a
 * request handle of the selected link. Run works through the steps synchronously, so the
 * subscriber's callbacks arrive on the calling thread. The status word read in step 2 is kept in a
 * member, and steps 3 and 5 both derive their values from it, so the read must come before them.
 * Each step reports success as a bool, and the first failure ends the run.
 */
#include "control/commanders/EncoderMemoryCommander.h"

#include "config/cache/CacheEditor.h"
#include "config/support/DebugLog.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferSet.h"

#include <array>
#include <cstdio>
#include <exception>

namespace jov::motion::host::control {

namespace {

constexpr int kMultiTurnFeedbackSource = 3;
constexpr unsigned kStatusReadMilliseconds = 100;
constexpr unsigned kRestartMilliseconds = 20;

// Status word 3 of the encoder: bit 11 enables the multi-turn reset, bit 12 locks it.
constexpr std::uint16_t kResetEnable = 0x0800;
constexpr std::uint16_t kResetLock = 0x1000;

// The position in this table is the step number that ExecuteStep switches on, so reordering
// entries changes which values are written. Of entry 2 only the name is used, because that step is
// a read.
constexpr std::array<EncoderMemoryCommander::SequenceEntry, EncoderMemoryCommander::kStepCount> kSequence{{
    {191, 0, "Stop Position Transfers"},
    {191, 1, "Read Memory Location"},
    {138, 3, "Read StatusWord 3"},
    {191, 2, "Turn On MT Reset Enable"},
    {191, 3, "MT Reset"},
    {191, 2, "Turn Off MT Reset Enable"},
    {191, 4, "Restart Position Transfers"},
}};

}  // namespace

// An index outside 0 to 6, including kIdle, throws std::out_of_range.
const EncoderMemoryCommander::SequenceEntry& EncoderMemoryCommander::Step(int step)
{
    return kSequence.at(static_cast<std::size_t>(step));
}

// The feedback is tested first, then the bridge, then the sensor event, so only the first obstacle
// is reported. Run does not repeat these tests.
int EncoderMemoryCommander::CheckReady() const
{
    const drive::transfer::FeedbackObjectRef feedback =
        drive::transfer::ResolveFeedbackObject(GetController(), 1, kMultiTurnFeedbackSource);
    if (feedback.instance != kEndatInstance)
        return kWrongFeedback;
    if (CanCommand())
        return kBridgeEnabled;
    if (GetDriveModel() != nullptr) {
        const drive::model::EventEntry event = GetTransferSet()->CopyEvents(1).At(kEventFeedbackSensorError);
        // An error that has passed but is still latched in the history blocks the reset too.
        if (event.active || event.inHistory)
            return kSensorError;
    }
    return kReady;
}

void EncoderMemoryCommander::Progress(const std::string& text, bool toDebugger)
{
    if (toDebugger)
        drive::config::debugLog(text);
    if (subscriber_ != nullptr)
        subscriber_->OnProgress(text);
}

void EncoderMemoryCommander::Error(const std::string& text)
{
    drive::config::debugLog(text);
    if (subscriber_ != nullptr)
        subscriber_->OnError(text);
}

// The subscriber may be null; otherwise it must stay alive until Run returns, since only the
// pointer is kept.
bool EncoderMemoryCommander::Run(std::uint8_t high, std::uint8_t low, IEncoderMemoryResetSubscriber* subscriber)
{
    // A sequence left at a failed step starts again from the beginning.
    subscriber_ = subscriber;
    // For example, high 0x12 and low 0x34 give location 0x1234.
    location_ = static_cast<std::uint16_t>(high << 8 | low);
    for (step_ = 0; step_ < kStepCount; ++step_) {
        std::string failure;
        try {
            // ExecuteStep catches what its transfers throw; the handler below gets the rest, such
            // as an exception from a progress callback.
            if (!ExecuteStep(step_))
                failure = std::string("Error executing ") + Step(step_).name + ".\n";
        } catch (const std::exception& error) {
            failure = "Exception Error when executing action " + std::to_string(step_) + "->" + error.what() + ".\n";
        }
        if (!failure.empty()) {
            Error(failure);
            // The drive must not be left without positions from its encoder.
            if (step_ > 0 && step_ < kRestartPositionTransfers) {
                // The outcome of this restart is ignored: Run returns false either way, and step_
                // stays at the step that failed.
                try {
                    ExecuteStep(kRestartPositionTransfers);
                } catch (const std::exception&) {}
            }
            return false;
        }
    }
    // The loop leaves step_ at 7, which equals kIdle, so IsBusy already answers false inside
    // OnFinished.
    if (subscriber_ != nullptr)
        subscriber_->OnFinished();
    step_ = kIdle;
    return true;
}

// Parameters 0, 1 and 2 take the command, location and value in the cache, then the object is
// transferred as a whole. If one cannot be set, nothing is sent.
bool EncoderMemoryCommander::WriteCommand(const SequenceEntry& entry, std::uint16_t location, std::uint16_t value)
{
    drive::config::CacheEditor* editor = GetController()->GetHostResources().GetCacheEditor();
    if (editor == nullptr)
        return false;
    if (!editor->setValue<std::uint16_t>(entry.object, 0, static_cast<std::uint16_t>(entry.command)) ||
        !editor->setValue<std::uint16_t>(entry.object, 1, location) ||
        !editor->setValue<std::uint16_t>(entry.object, 2, value))
        return false;
    return CreateRequester()->TransferObject(entry.object, false, true);
}

bool EncoderMemoryCommander::ReadStatusWord3()
{
    WaitMilliseconds(kStatusReadMilliseconds);
    try {
        drive::config::CacheEditor* editor = GetController()->GetHostResources().GetCacheEditor();
        std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
        if (editor == nullptr || !requester->TransferParameter(kEncoderStateObject, kStatusWord3Parameter, true, true))
            return false;
        // Cleared so that a failed cache read cannot leave the word of an earlier run.
        statusWord3_ = 0;
        if (!editor->getValue<std::uint16_t>(kEncoderStateObject, kStatusWord3Parameter, statusWord3_))
            return false;
    } catch (const std::exception& error) {
        Error(std::string("Exception Error when executing Read encoder StatusWord3: ") + error.what() + ".\n");
        return false;
    }
    Progress(std::string("Execute ") + Step(2).name + ".\n", false);
    return true;
}

bool EncoderMemoryCommander::ExecuteStep(int step)
{
    if (GetController()->GetHostResources().GetCacheEditor() == nullptr)
        return false;
    if (step == 2)
        return ReadStatusWord3();
    const SequenceEntry& entry = Step(step);
    std::uint16_t location = location_;
    std::uint16_t value = 0;
    switch (step) {
        case 0: location = 0; break;
        case 3: {
            // The other bits are kept as read: 0x1003 becomes 0x0803.
            value = static_cast<std::uint16_t>((statusWord3_ & ~kResetLock) | kResetEnable);
            char text[96];
            std::snprintf(text, sizeof text,
                          "!! SequenceID::TurnOnMTResetEnable: m_statusWord3 value After is 0x%04x.\n", value);
            drive::config::debugLog(text);
            break;
        }
        // Starts from the word read in step 2, not from step 3's value: 0x1003 gives 0x1003 again,
        // with the lock set and the enable cleared.
        case 5: value = static_cast<std::uint16_t>((statusWord3_ & ~kResetEnable) | kResetLock); break;
        case kRestartPositionTransfers: WaitMilliseconds(kRestartMilliseconds); break;
        default: break;
    }
    try {
        if (!WriteCommand(entry, location, value))
            return false;
    } catch (const std::exception& error) {
        // The subscriber hears this reason first, then Run's general message for the same step.
        Error(std::string("Exception Error when executing ") + entry.name + ".\nreason : " + error.what() + ".\n");
        return false;
    }
    Progress(std::string("Execute ") + entry.name + ".\n", true);
    return true;
}

}  // namespace jov::motion::host::control
