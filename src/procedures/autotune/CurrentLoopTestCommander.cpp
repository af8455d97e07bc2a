/*
 * Runs a drive's current-loop test from saving its state to putting that state back. The expected
 * order is Initialize, the setters, Start, Stop, RestoreInitialState; the setters store values in
 * members, and Start sends them through the virtual Configure, so each kind of test adds its own
 * messages to the common ones. Messages pass through Exchange, which turns an error into an
 * AutoTuneException, while bridge and mode are handled by the controllers of the link. The flags
 * initialised_ and running_ decide which calls are accepted and whether there is anything to
 * restore. If a restore fails on a closed link, the saved state is handed on for the next
 * connection.
 */
#include "procedures/autotune/CurrentLoopTestCommander.h"

#include "comm/ErrorMessage.h"
#include "comm/FixedPointField.h"
#include "comm/TestGeneratorMessages.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/InterruptedTests.h"
#include "procedures/autotune/AutoTuneException.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace jov::motion::host::AutoTune {

namespace msg = Messages;
using TestControl = msg::RW_TestControl;

namespace {

// Shared by the zeroing of the gains in Initialize and by WriteSavedGains, so the text alone does
// not tell which of the two writes failed.
constexpr const char* kGainRewriteFailed = "Failed Reading rewriting intial Gain Value.";
constexpr const char* kModeReadFailed = "Cannot read drive mode.";

// Never returns: callers rely on the throw to skip the rest of their method, and so have no return
// after it.
void Refuse(const char* text, std::int32_t code)
{
    throw AutoTuneException(text, code);
}

// The modes from which the drive cannot go to the open-loop test, with the reason.
const char* RefusalFor(std::int32_t mode)
{
    // A null result means the mode is no obstacle. Mode 3 gives the PVT text, which
    // EnterOpenLoopTestMode throws with code 3; mode 5, the test mode itself, falls to the default
    // and passes.
    switch (mode) {
        case 1: return "Cannot transition to Open Loop Test mode when Waveform Generator Mode.";
        case 3: return "Cannot transition to Open Loop Test mode when in PVT Mode.";
        case 6: return "Cannot transition to Open Loop Test mode when in Flux Tuning Mode.";
        case 7: return "Cannot transition to Open Loop Test mode when in AutoComm Mode.";
        case 8: return "Cannot transition to Open Loop Test mode when in Homing Mode.";
        case 9: return "Cannot transition to Open Loop Test mode when in Motion Engine Mode.";
        case 10: return "Cannot transition to Open Loop Test mode when in Jogging Mode.";
        default: return nullptr;
    }
}

// The end of a test another commander could not end, run on the link of a new connection.
class KeptTestEnd final : public CurrentLoopTestCommander {
public:
    // The base constructor is protected, so this class is what makes a plain commander
    // constructible here; the using line below opens Resume in the same way.
    KeptTestEnd(double busVoltage, std::int32_t testType, ChannelResources* link)
        : CurrentLoopTestCommander(busVoltage, testType, link)
    {}
    using CurrentLoopTestCommander::Resume;
};

}  // namespace

// The link is dereferenced here and used again in the destructor, so it must not be null and must
// outlive the commander. requester_ is built from the parameter because link_ is declared after it
// and is not yet set at that point.
CurrentLoopTestCommander::CurrentLoopTestCommander(double busVoltage, std::int32_t testType, ChannelResources* link)
    : busVoltage_(busVoltage), testType_(testType), requester_(link->CreateRequester()), link_(link)
{}

CurrentLoopTestCommander::~CurrentLoopTestCommander()
{
    // Stop is called on its own because RestoreInitialState returns at once when initialised_ is
    // false. Each call has its own try block, so a failed stop does not skip the restore.
    try {
        Stop();
    } catch (const std::exception&) {
        // RestoreInitialState below still disables the bridge
    }
    try {
        RestoreInitialState();
    } catch (const std::exception&) {
        // a destructor cannot report; the drive keeps what could not be restored
    }
}

void CurrentLoopTestCommander::Exchange(msg::IMessage& message, const char* failureText)
{
    // Execute reports success with a null pointer. After a successful read the same message object
    // holds the reply, which is why callers take their values from it afterwards.
    const std::unique_ptr<msg::ErrorMessage> error = requester_.Execute(&message);
    if (error == nullptr)
        return;
    // A message that refused its own values says why; a refused exchange gets the step's text.
    if (error->GetKind() == msg::ErrorMessage::EncodingFailed)
        throw AutoTuneException(error->GetText(), 5);
    Refuse(failureText, 5);
}

void CurrentLoopTestCommander::Initialize()
{
    // A second call does nothing; otherwise it would read the zeros written below and save them as
    // the drive's own gains.
    if (initialised_)
        return;
    control::BridgeController& bridge = link_->GetBridgeController();
    // The bridge goes off before the gains and the mode are touched, and comes back on once the
    // test mode has been entered.
    bridge.SetEnable(false);
    // These two flags tell RollBack which saved values are real. Without them a failure in the
    // first read would write default values to the drive.
    bool gainsRead = false;
    bool modeRead = false;
    try {
        for (int type = 0; type < 3; ++type) {
            msg::RW_CurrentLoopGain read(type);
            Exchange(read, "Failed Reading initial Gain Value.");
            savedGains_[static_cast<std::size_t>(type)] = read.GetGain();
        }
        // Set before the first zero is written, not after the last: if the write for type 1 fails,
        // type 0 is already zero and must be restored too.
        gainsRead = true;
        for (int type = 0; type < 3; ++type) {
            msg::RW_CurrentLoopGain open(type, 0.0);
            Exchange(open, kGainRewriteFailed);
        }
        std::uint16_t status = 0;
        if (!link_->GetModeController().ReadSupervisorStatus(savedConfig_, savedMode_, status))
            Refuse(kModeReadFailed, 5);
        // Set before the mode change, so that a change that fails halfway is undone as well. If
        // the mode never changed, RestoreMode sees that at its first read and writes nothing.
        modeRead = true;
        EnterOpenLoopTestMode();
        // Both the request and the state read afterwards must agree, since a bridge that does not
        // stay on makes the test impossible.
        if (!bridge.SetEnable(true) || !bridge.IsEnabled())
            Refuse("Failed to Enable Bridge. Clear any active faults and try again.", 3);
        // Makes sure that no test is running when Initialize completes. It stays inside the try
        // block, so a refused stop also rolls everything back.
        Stop();
    } catch (...) {
        // RollBack is noexcept and swallows its own failures, so the rethrow below passes on the
        // original exception.
        RollBack(gainsRead, modeRead);
        throw;
    }
    initialised_ = true;
}

void CurrentLoopTestCommander::RollBack(bool gainsRead, bool modeRead) noexcept
{
    // Runs while the failure that started it is on its way to the caller: each step is tried and a
    // step's own failure must not replace that one.
    try {
        // Same order as in RestoreInitialState: bridge off first, then mode, then gains, so the
        // bridge is not powered while the loop is being changed back.
        link_->GetBridgeController().SetEnable(false);
    } catch (...) {}
    if (modeRead) {
        try {
            RestoreMode();
        } catch (...) {}
    }
    if (gainsRead) {
        try {
            WriteSavedGains();
        } catch (...) {}
    }
    running_ = false;
}

void CurrentLoopTestCommander::EnterOpenLoopTestMode()
{
    // Overwritten by the read below; only the mode is used from it. The configuration to return to
    // is already in savedConfig_.
    ModeConfiguration present{2, 5, 1, 0, 4};
    std::int32_t mode = 0;
    std::uint16_t status = 0;
    control::ModeController& modes = link_->GetModeController();
    if (!modes.ReadSupervisorStatus(present, mode, status))
        Refuse(kModeReadFailed, 5);
    if (const char* refusal = RefusalFor(mode))
        Refuse(refusal, 3);
    // f3 is carried over from the saved configuration, so Initialize has to read savedConfig_
    // before it calls this method.
    const ModeConfiguration test{0, 1, 1, savedConfig_.f3, 1};
    if (!modes.SelectSupervisor(test, kOpenLoopTestMode))
        Refuse("Failed to transition to Open Loop Test mode.", 5);
}

void CurrentLoopTestCommander::RestoreInitialState()
{
    // Also makes a repeated call harmless: after a restore that wrote the gains, the destructor's
    // call ends here.
    if (!initialised_)
        return;
    // Every step is tried; the first failure is reported once all have run,
    // so a test that cannot be stopped still leaves the bridge off.
    std::exception_ptr failure;
    // Keeps the exception of the first failing step and lets the following steps run. If both the
    // stop and the mode change fail, the caller hears about the stop.
    const auto attempt = [&failure](auto step) {
        try {
            step();
        } catch (...) {
            if (failure == nullptr)
                failure = std::current_exception();
        }
    };
    attempt([this] { Stop(); });
    attempt([this] {
        if (!link_->GetBridgeController().SetEnable(false))
            Refuse("Failed to Disable Bridge.", 5);
    });
    attempt([this] { RestoreMode(); });
    bool gainsRestored = false;
    attempt([&] {
        WriteSavedGains();
        gainsRestored = true;
    });
    running_ = false;
    // The gains decide whether the commander still has something to restore. While they could not
    // be written, initialised_ stays true and a later call, the destructor's included, tries all
    // steps again.
    if (gainsRestored)
        initialised_ = false;
    if (failure != nullptr) {
        // Only a lost link defers the restore. On an open link the failure just goes to the
        // caller, who can call again.
        if (!link_->IsOpen())
            KeepEndForReconnect();
        std::rethrow_exception(failure);
    }
}

void CurrentLoopTestCommander::Resume(const std::array<double, 4>& gains, const ModeConfiguration& config,
                                      std::int32_t mode)
{
    // Fills the same members Initialize would have filled, without touching the drive, so that
    // RestoreInitialState finds a state to return to.
    savedGains_ = gains;
    savedConfig_ = config;
    savedMode_ = mode;
    initialised_ = true;
    // Kept again, should this connection lose the drive too.
    endKept_ = false;
}

void CurrentLoopTestCommander::KeepEndForReconnect()
{
    // The destructor may run the restore a second time after a failed one; this flag prevents a
    // second entry for the same test.
    if (endKept_)
        return;
    endKept_ = true;
    // The values are captured by copy and the link comes in as a parameter, because this commander
    // and its link may be gone when the function runs.
    interrupted_tests::Keep(*link_, "the current-loop test",
                            [busVoltage = busVoltage_, testType = testType_, gains = savedGains_, config = savedConfig_,
                             mode = savedMode_](ChannelResources& link) {
                                KeptTestEnd end(busVoltage, testType, &link);
                                end.Resume(gains, config, mode);
                                end.RestoreInitialState();
                            });
}

void CurrentLoopTestCommander::RestoreMode()
{
    // kNoMode is not a mode to go back to, so nothing is requested from the drive.
    if (savedMode_ == kNoMode)
        return;
    control::ModeController& modes = link_->GetModeController();
    ModeConfiguration scratch{2, 5, 1, 0, 4};
    // An accepted request does not count as success; the mode read at the start of a following
    // round does. The 100 ms pause gives the drive time to change over between the request and
    // that read.
    for (int round = 0; round < 5; ++round) {
        std::int32_t mode = 0;
        std::uint16_t status = 0;
        if (!modes.ReadSupervisorStatus(scratch, mode, status))
            Refuse(kModeReadFailed, 5);
        if (mode == savedMode_)
            return;
        if (!modes.SelectSupervisor(savedConfig_, savedMode_))
            Refuse("Transition back to initial mode Failed.", 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Refuse("Failed after 5 attempts to transition back to initial mode.", 5);
}

void CurrentLoopTestCommander::WriteSavedGains()
{
    // Only types 0 to 2 are written, although the array has four entries. The first failure throws
    // and leaves the remaining types unwritten.
    for (int type = 0; type < 3; ++type) {
        msg::RW_CurrentLoopGain write(type, savedGains_[static_cast<std::size_t>(type)]);
        Exchange(write, kGainRewriteFailed);
    }
}

void CurrentLoopTestCommander::SetFrequencies(double start, double end)
{
    // Both limits are inclusive: 0.1 and 5000 pass. The members change only when both values have
    // passed.
    if (start > 5000 || end > 5000)
        Refuse("Frequencies must be less than or equal to 5,000 Hz", 2);
    if (start < 0.1 || end < 0.1)
        Refuse("Frequencies must be greater than or equal to 0.1 Hz", 2);
    startFrequency_ = start;
    endFrequency_ = end;
}

void CurrentLoopTestCommander::SetOffsetConfig(double offset, double offsetBias, std::int64_t transitionTime)
{
    // The limits apply to fractions of the bus voltage. At 48 V, an offset of 12 V with a bias of
    // -6 V gives 0.25 and -0.125, a sum of 0.375, and is accepted.
    const double o = offset / busVoltage_;
    const double b = offsetBias / busVoltage_;
    // Written as a negated range so that NaN is refused too, for example from 0 V divided by a bus
    // voltage of 0.
    if (!(o >= 0 && o <= 0.5))
        Refuse("Offset must be between 0 and 50% of Nominal Bus Voltage", 2);
    if (!(b >= -0.5 && b <= 0.5))
        Refuse("Offset Bias must be between -50% and 50% of Nominal Bus Voltage", 2);
    // Each value can be within its own limit while the pair is not: at 48 V, 18 V and -12 V give
    // 0.375 + 0.25 = 0.625 and are refused.
    if (!(o + std::abs(b) >= 0 && o + std::abs(b) <= 0.5))
        Refuse("Offset + abs(Offset Bias) must be between 0 and 50% of Nominal Bus Voltage", 2);
    if (transitionTime > 60000)
        Refuse("Transition Time must be less than 60,000 milliseconds.", 2);
    offset_ = offset;
    offsetBias_ = offsetBias;
    transitionTime_ = transitionTime;
}

void CurrentLoopTestCommander::Start(bool flag)
{
    if (running_)
        Refuse("Cannot start new test while a test is currently running", 3);
    // Virtual call: the settings of the actual test kind are written anew before each start. It
    // must come before running_ is set, since Configure refuses to write during a test.
    Configure();
    TestControl start(TestControl::E_ControlAction::Start,
                      flag ? TestControl::E_OffsetInsertion::Off : TestControl::E_OffsetInsertion::On);
    Exchange(start, "Failed to Start Current Loop Test Commander.");
    // Remembered because Stop has to send the same offset insertion as the start did. Both members
    // change only after the drive has accepted the start.
    startFlag_ = flag;
    running_ = true;
}

void CurrentLoopTestCommander::Stop()
{
    // Sent whether or not running_ is set, which lets Initialize and the restore use it on a drive
    // whose test state they do not know. A failed stop leaves running_ as it was.
    TestControl stop(TestControl::E_ControlAction::Stop,
                     startFlag_ ? TestControl::E_OffsetInsertion::Off : TestControl::E_OffsetInsertion::On);
    Exchange(stop, "Failed to Stop Current Loop Test Commander.");
    running_ = false;
}

void CurrentLoopTestCommander::Configure()
{
    if (running_)
        Refuse("Cannot write configuration while under test.", 3);
    // Volts are kept in the members and fractions go to the drive: 12 V at 48 V is sent as 0.25.
    // ReadConfiguration multiplies by the same bus voltage to get volts back.
    msg::RW_OffsetConfiguration offsets(offset_ / busVoltage_, offsetBias_ / busVoltage_, transitionTime_);
    Exchange(offsets, "Failed to Set Wave Config.");
    msg::RW_TestFrequencies frequencies(startFrequency_, endFrequency_);
    Exchange(frequencies, "Failed to Set Start/Stop Frequency.");
}

void CurrentLoopTestCommander::WriteTestTiming(bool chirp, std::uint16_t repeatCount, std::int64_t startDelay,
                                               std::int64_t testLength)
{
    using Mode = msg::RW_TestConfiguration::E_Mode;
    msg::RW_TestConfiguration configuration(chirp ? Mode::Chirp : Mode::ConstantFrequency, repeatCount);
    Exchange(configuration, "Failed to Set Configuration.");
    msg::RW_DwellPeriod dwell(startDelay);
    Exchange(dwell, "Failed to Set Start Delay.");
    msg::RW_TestPeriod period(testLength);
    Exchange(period, "Failed to Set Test Length.");
}

void CurrentLoopTestCommander::ReadConfiguration()
{
    // Messages built without values are reads. Members are replaced group by group, so if the
    // frequencies cannot be read, the offsets are already the drive's.
    msg::RW_OffsetConfiguration offsets;
    Exchange(offsets, "Failed to Get Wave Config.");
    offset_ = offsets.GetOffset() * busVoltage_;
    offsetBias_ = offsets.GetOffsetBias() * busVoltage_;
    transitionTime_ = offsets.GetTransitionTime();
    msg::RW_TestFrequencies frequencies;
    Exchange(frequencies, "Failed to Get Start/Stop Frequency.");
    startFrequency_ = frequencies.GetFirstFrequency();
    endFrequency_ = frequencies.GetSecondFrequency();
}

ConstFreqCurrentLoopTestCommander::ConstFreqCurrentLoopTestCommander(double busVoltage, ChannelResources* link)
    : CurrentLoopTestCommander(busVoltage, 0, link)
{}

void ConstFreqCurrentLoopTestCommander::Configure()
{
    // The base call comes first because it holds the check for a running test; nothing is written
    // if that check throws.
    CurrentLoopTestCommander::Configure();
    WriteTestTiming(false, 1, 0, 1);
}

ChirpCurrentLoopTestCommander::ChirpCurrentLoopTestCommander(double busVoltage, ChannelResources* link)
    : CurrentLoopTestCommander(busVoltage, 1, link)
{}

void ChirpCurrentLoopTestCommander::SetRepeatCount(std::uint16_t count)
{
    // The type is unsigned, so only the upper limit needs a test; 0 and 100 are both accepted.
    if (count > 100)
        Refuse("Repeat Count cannot be less than 0 or greater than 100.", 2);
    repeatCount_ = count;
}

void ChirpCurrentLoopTestCommander::SetStartDelay(std::int64_t milliseconds)
{
    if (milliseconds > 60001)
        Refuse("Start Delay must be less than 60,0001 milliseconds.", 2);
    startDelay_ = milliseconds;
}

void ChirpCurrentLoopTestCommander::SetTestLength(std::int64_t milliseconds)
{
    if (milliseconds < 1 || milliseconds > 60000)
        Refuse("Test Length must be between 1 and 60,000 milliseconds.", 2);
    testLength_ = milliseconds;
}

void ChirpCurrentLoopTestCommander::Configure()
{
    CurrentLoopTestCommander::Configure();
    WriteTestTiming(true, repeatCount_, startDelay_, testLength_);
}

void ChirpCurrentLoopTestCommander::ReadConfiguration()
{
    // Reads back what Configure wrote, in addition to the offsets and frequencies of the base. A
    // failure partway leaves the later members at their earlier values.
    CurrentLoopTestCommander::ReadConfiguration();
    msg::RW_DwellPeriod dwell;
    Exchange(dwell, "Failed to Get Start Delay.");
    startDelay_ = dwell.GetValue();
    msg::RW_TestConfiguration configuration;
    Exchange(configuration, "Failed to Get Configuration.");
    repeatCount_ = configuration.GetRepeatCount();
    msg::RW_TestPeriod period;
    Exchange(period, "Failed to Get Test Length.");
    testLength_ = period.GetValue();
}

ClosedLoopCurrentLoopTestCommander::ClosedLoopCurrentLoopTestCommander(double fullScaleCurrent, double busVoltage,
                                                                       ChannelResources* link)
    : CurrentLoopTestCommander(busVoltage, 2, link), fullScaleCurrent_(fullScaleCurrent)
{}

void ClosedLoopCurrentLoopTestCommander::Initialize()
{
    CurrentLoopTestCommander::Initialize();
    try {
        // The base has just set the gains to zero. This test needs a working current loop, so the
        // saved gains go back while the drive stays in the test mode with its bridge on.
        WriteSavedGains();
    } catch (...) {
        // The gains' failure is the one to report; a failing restore after it must not replace it.
        try {
            // Initialised_ is already true here, so the full restore runs, which RollBack would
            // have done for a failure inside the base Initialize.
            RestoreInitialState();
        } catch (...) {}
        throw;
    }
}

void ClosedLoopCurrentLoopTestCommander::Configure()
{
    CurrentLoopTestCommander::Configure();
    // Type 0 is written before the other waveform settings and the wanted type last, so the chosen
    // shape is not selected while amplitude, offset and period are still partly old.
    msg::RW_WaveformGeneratorType off(0);
    Exchange(off, "Failed to Set Waveform Type.");
    WriteTestTiming(false, 1, 0, 1);
    // Fractions of the full-scale current in 16.16 fixed point.
    const auto raw = [this](double amps) {
        // For example 2.5 A at a full scale of 10 A is 0.25, which becomes 0.25 * 65536 = 16384.
        return static_cast<std::int32_t>(msg::FixedPoint16_16(amps / fullScaleCurrent_).GetBits());
    };
    msg::RW_WaveformGeneratorAmplitude waveAmplitude(raw(amplitude));
    Exchange(waveAmplitude, "Failed to Set Waveform Amplitude.");
    msg::RW_WaveformGeneratorOffset waveOffset(raw(offset));
    Exchange(waveOffset, "Failed to Set Waveform Offset.");
    // The period is counted in steps of 0.0001 s: 50 Hz gives 0.02 / 0.0001 = 200. The upper limit
    // of 1000000 steps corresponds to 0.01 Hz.
    const double periodCount = (1.0 / frequency) / 0.0001;
    // The default frequency of 0 gives an infinite period and is refused here, so a frequency has
    // to be set before Start.
    if (!(periodCount >= 0 && periodCount <= 1000000))
        Refuse("Invalid Closed Loop Frequency.", 2);
    msg::RW_WaveformGeneratorPeriod wavePeriod(static_cast<std::int32_t>(std::lround(periodCount)));
    Exchange(wavePeriod, "Failed to Set Waveform Period.");
    msg::RW_WaveformGeneratorSymmetry symmetry(0.5);
    Exchange(symmetry, "Failed to Set Waveform Symmetry.");
    // Shapes 0, 2 and 3 map to types 0, 1 and 2; any other value, including the default 1, maps to
    // type 3.
    const std::int32_t type = waveformShape == 0 ? 0 : waveformShape == 2 ? 1 : waveformShape == 3 ? 2 : 3;
    msg::RW_WaveformGeneratorType shape(type);
    Exchange(shape, "Failed to Set Waveform Type.");
}

}  // namespace jov::motion::host::AutoTune
