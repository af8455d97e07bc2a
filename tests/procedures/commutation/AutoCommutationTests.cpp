// Automatic commutation end to end: the simulated drive with a motor runs in
// real time behind UDP, the procedure records the motion through the drive's
// scope and analyses it.

#include "control/ControlTestSupport.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "control/commanders/JogCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/motion/ClockFollower.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/Commutation.h"
#include "procedures/commutation/AutoCommutation.h"
#include "procedures/commutation/CommutationCommander.h"
#include "procedures/commutation/CommutationTestSupport.h"
#include "procedures/commutation/DriveCommutationSettings.h"
#include "procedures/commutation/ManualCommutation.h"
#include "daq/data/DataFile.h"
#include "daq/signals/SignalFactory.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace jov::motion::host::AutoComm {
namespace {

using drive::transfer::TransferSet;
using namespace std::chrono_literals;
namespace cfg = drive::config;

using jov::motion::drive::config::kActiveModeState;
constexpr int kCommutationModeCode = 15;

// What a view hears of a run.
class RecordingSubscriber : public IAutoCommSubscriber {
public:
    void OnProgress(int percent) override
    {
        {
            std::lock_guard guard(lock_);
            progress_ = percent;
            changed_.notify_all();
        }
        MaybeHold("progress " + std::to_string(percent));
    }
    void OnLog(const std::string& text) override
    {
        {
            std::lock_guard guard(lock_);
            log_ += text + "\n";
        }
        MaybeHold(text);
    }
    void OnError(int code, const std::string& message) override
    {
        std::lock_guard guard(lock_);
        error_ = {code, message};
        changed_.notify_all();
    }
    void OnResults(const CommutationSettings& settings) override
    {
        std::lock_guard guard(lock_);
        results_ = settings;
        changed_.notify_all();
    }
    void OnReady() override
    {
        std::lock_guard guard(lock_);
        ready_ = true;
    }

    // Waits until the run ended (results or an error) or the progress reached the value.
    bool WaitFor(std::function<bool()> condition, std::chrono::seconds limit = 180s)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, limit, condition);
    }
    bool Ended() const { return results_.has_value() || error_.has_value(); }

    // Holds the thread that reports the first matching line (a log text, or
    // "progress N") until release() is true, so the run stays in the state it
    // reported from until it is told to end.
    void HoldWhen(std::function<bool(const std::string&)> matches, std::function<bool()> release)
    {
        std::lock_guard guard(lock_);
        holdMatches_ = std::move(matches);
        holdRelease_ = std::move(release);
    }
    bool Held() const { return held_; }

    std::mutex lock_;
    std::condition_variable changed_;
    int progress_ = 0;
    std::string log_;
    std::optional<std::pair<int, std::string>> error_;
    std::optional<CommutationSettings> results_;
    bool ready_ = false;

private:
    void MaybeHold(const std::string& what)
    {
        std::function<bool()> release;
        {
            std::lock_guard guard(lock_);
            if (held_ || !holdMatches_ || !holdMatches_(what))
                return;
            held_ = true;
            release = holdRelease_;
            changed_.notify_all();
        }
        const auto limit = std::chrono::steady_clock::now() + 120s;
        while (!release() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(1ms);
    }

    std::atomic<bool> held_{false};
    std::function<bool(const std::string&)> holdMatches_;
    std::function<bool()> holdRelease_;
};

drivesim::CatalogueDriveSettings TunedFor(const drivesim::SimulationSettings& motion)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = cfg::kLastProtocolVersion;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

drivesim::SimulationSettings Wired(double offset, double hallAngle, int hallOrder, bool reversed = false)
{
    drivesim::SimulationSettings motion;
    motion.hardware.electricalOffset = offset;
    motion.hardware.hallAngle = hallAngle;
    motion.hardware.hallOrder = hallOrder;
    motion.hardware.phasesReversed = reversed;
    return motion;
}

// A drive with a 4-pole-pair motor and a 16384-line encoder, as its engineer
// entered them, served in real time; its working model read from the cache.
class DriveWithMotor : public ::testing::Test {
protected:
    explicit DriveWithMotor(drivesim::SimulationSettings settings = Wired(30, 0, 0)) : motion(std::move(settings))
    {
        cycles.Start();
        TransferSet::SetEnvironment(&host, &factory);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        ready = connected.Connect() && connected.controller.UploadAll() == 1;
    }
    void SetUp() override
    {
        ASSERT_TRUE(ready);
        TransferSet* transfers = TransferSet::Get(&connected.controller);
        for (const int group : {18, 38, 14, 10, 20, 21, 23, 30, 34, 15, 36, 54}) {
            transfers->EnsureTransfer(group);
            transfers->TransferFromCache(group, drive::model::kReferenceModel);
            transfers->SyncTransfer(group);
            transfers->TransferFromCache(group, drive::model::kWorkingModel);
        }
        auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
        ASSERT_NE(model, nullptr);
        // The current the run turns the motor with.
        model->GetStatus().currentIndication.continuousLimit = 5.0;
        model->GetElectrical().GetMotor().poles = motion.motor.polePairs;
        drive::model::Device* feedback = model->GetDevice(6, drive::model::DriveModel::kDriveLevel);
        if (motion.hardware.serialEncoder != 0) {
            ASSERT_NE(dynamic_cast<drive::model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback), nullptr)
                << "the drive commutates from its serial encoder";
        } else {
            auto* encoder = dynamic_cast<drive::model::Device_Feedback_Encoder*>(feedback);
            ASSERT_NE(encoder, nullptr) << "the drive commutates from its incremental encoder";
            encoder->SetResolution(motion.hardware.encoderLines);
        }
        folder = std::filesystem::temp_directory_path() /
                 ("qor-autocomm-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        SetCommutationLogFolder(folder);
    }
    void TearDown() override
    {
        SetCommutationLogFolder({});
        if (!getenv("KEEP_TRACE"))
            std::filesystem::remove_all(folder);
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }

    std::uint16_t ModeCode()
    {
        std::uint16_t value = 0;
        catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(kActiveModeState, 1, value); });
        return value;
    }
    bool BridgeOn()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }
    HostResources* Drive() { return &connected.controller.GetHostResources(); }

    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::WallClock clock;
    drivesim::CatalogueDrive catalogue{TunedFor(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    // The drive's cycles run whether or not the host asks anything, as a real
    // drive's do: no request waits while the simulation catches up with a
    // long wait of the run, which a slow host would take for a silent drive.
    drivesim::ClockFollower cycles{moving.Motion(), std::chrono::microseconds(500)};
    drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    fieldbus::EthernetChannel channel;
    host::testing::ConnectedController connected{channel};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    std::filesystem::path folder;
    bool ready = false;
};

class AutoCommutationRun : public ::testing::WithParamInterface<drivesim::SimulationSettings>, public DriveWithMotor {
protected:
    AutoCommutationRun() : DriveWithMotor(GetParam()) {}
};

TEST_P(AutoCommutationRun, FindsTheMotorsWiringAndGivesTheDriveBack)
{
    const std::uint16_t modeBefore = ModeCode();
    RecordingSubscriber views;
    std::unique_ptr<AutoCommutation> run = CreateAutoCommutation(Drive(), &views);
    const CommutationSettings expected = run->GetSettings();
    ASSERT_TRUE(expected.encoderCommutation);
    EXPECT_EQ(expected.counts.evaluate().value, 4);
    EXPECT_EQ(AutoCommTravel(expected), 3240);

    const CheckResult readiness = run->CheckReadyToStart();
    ASSERT_TRUE(readiness.ok) << readiness.message;
    run->Reset();
    {
        std::lock_guard guard(views.lock_);
        ASSERT_TRUE(views.ready_) << views.log_;
    }
    EXPECT_EQ(ModeCode(), kCommutationModeCode);
    run->Start();
    ASSERT_TRUE(views.WaitFor([&] { return views.Ended(); }));
    run->Stop();
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(ModeCode(), modeBefore);

    std::lock_guard guard(views.lock_);
    ASSERT_FALSE(views.error_) << views.error_->second << "\n" << views.log_;
    ASSERT_TRUE(views.results_);
    const CommutationSettings& result = *views.results_;
    SCOPED_TRACE(views.log_);
    EXPECT_EQ(views.progress_, 100);
    EXPECT_EQ(result.directionFlag1, !motion.hardware.phasesReversed);
    if (motion.hardware.phasesReversed) {
        EXPECT_NE(views.log_.find("have the different polarity, therefore return inverted polarity."),
                  std::string::npos);
        return;
    }
    // The rotor rocks about the moving field and the Hall edges chatter more
    // at the scope's rate than in the sampled runs: centres within 20 degrees.
    ExpectWiringFound(result, motion.hardware, 20);

    // The trace and the report are in the log folder.
    EXPECT_TRUE(std::filesystem::exists(folder / "AutoCommTrace.txt"));
    std::ifstream report(folder / "autocommdata.txt");
    std::stringstream text;
    text << report.rdbuf();
    EXPECT_NE(text.str().find("Analyzing Motor Data..."), std::string::npos);
    std::ifstream trace(folder / "AutoCommTrace.txt");
    std::string first;
    std::getline(trace, first);
    EXPECT_EQ(first, "Number of Channels: 5");
}

// A motor with a serial absolute encoder instead: after the motion the run
// samples the latched encoder position with the field at zero, approached from
// both sides, and finds the electrical angle of the encoder's zero.
drivesim::SimulationSettings WithSerialEncoder(int interface, double offset)
{
    drivesim::SimulationSettings motion = Wired(offset, 0, 0);
    motion.hardware.serialEncoder = interface;
    motion.hardware.serialBits = 17;
    motion.motor.polePairs = 2;
    return motion;
}

class SerialEncoderRun : public ::testing::WithParamInterface<drivesim::SimulationSettings>, public DriveWithMotor {
protected:
    SerialEncoderRun() : DriveWithMotor(GetParam()) {}
};

TEST_P(SerialEncoderRun, FindsTheEncodersOffsetAndGivesTheDriveBack)
{
    constexpr double kCountsPerTurn = 1 << 17;
    const std::uint16_t modeBefore = ModeCode();
    RecordingSubscriber views;
    std::unique_ptr<AutoCommutation> run = CreateAutoCommutation(Drive(), &views);
    const CommutationSettings expected = run->GetSettings();
    ASSERT_TRUE(expected.absoluteEncoder);
    EXPECT_FALSE(expected.encoderCommutation);
    EXPECT_FALSE(expected.hallsPresent);
    EXPECT_EQ(expected.counts.numeratorMean, kCountsPerTurn);
    EXPECT_EQ(expected.counts.evaluate().value, motion.motor.polePairs);
    EXPECT_NEAR(expected.absoluteOffset.value, motion.hardware.electricalOffset, 0.01) << "as the drive holds it";

    const CheckResult readiness = run->CheckReadyToStart();
    ASSERT_TRUE(readiness.ok) << readiness.message;
    run->Reset();
    run->Start();
    ASSERT_TRUE(views.WaitFor([&] { return views.Ended(); }));
    run->Stop();
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(ModeCode(), modeBefore);

    std::lock_guard guard(views.lock_);
    ASSERT_FALSE(views.error_) << views.error_->second << "\n" << views.log_;
    ASSERT_TRUE(views.results_);
    SCOPED_TRACE(views.log_);
    EXPECT_NE(views.log_.find("Entering State_CollectNTAData"), std::string::npos);
    const CommutationSettings& result = *views.results_;
    EXPECT_TRUE(result.absoluteEncoder);
    EXPECT_TRUE(result.directionFlag1) << "counts rise with the field";
    EXPECT_EQ(result.counts.numeratorMean, kCountsPerTurn);
    EXPECT_EQ(result.counts.denominatorMean, kCountsPerTurn / motion.motor.polePairs);
    EXPECT_EQ(result.polePairs.value, motion.motor.polePairs);
    // The rotor rocks about the field while the samples are taken: the offset
    // lies within twice the samples' deviation (the analysis's own tolerance),
    // and within a few degrees.
    const double error = AngleDifference(result.absoluteOffset.value, motion.hardware.electricalOffset);
    EXPECT_LE(std::fabs(error), std::max(2 * result.absoluteOffset.deviation, 0.5));
    EXPECT_LE(std::fabs(error), 5.0);
}

INSTANTIATE_TEST_SUITE_P(Encoders, SerialEncoderRun,
                         ::testing::Values(WithSerialEncoder(1, 30), WithSerialEncoder(4, 200)),
                         [](const auto& info) { return info.index == 0 ? "BissOffset30" : "SsiOffset200"; });

// Where an abort meets a run, one row a state the machine can be in when a
// view aborts. The initialising state is none of them: its entry runs within
// Reset, on the thread that would abort, and leaves before Reset returns.
struct AbortCase {
    const char* name;
    drivesim::SimulationSettings motion;
    // The drive commutates from its Hall sensors alone: the commander switches
    // it to sinusoidal commutation for the run, and back.
    bool hallsOnly;
    enum class When { Ready, Held, Ended, AfterAnAbort } when;
    // Where the run is held for the abort (a log line, or "progress N").
    std::function<bool(const std::string&)> holdAt;
    // What the run reported by the end.
    const char* reported;
};

// The row's name in test listings.
void PrintTo(const AbortCase& row, std::ostream* out)
{
    *out << row.name;
}

bool Starts(const std::string& text, const std::string& with)
{
    return text.rfind(with, 0) == 0;
}

// A motor of one pole pair: three electrical turns each way, a few seconds.
drivesim::SimulationSettings OnePolePair(drivesim::SimulationSettings motion = Wired(30, 0, 0))
{
    motion.motor.polePairs = 1;
    return motion;
}

drivesim::SimulationSettings LockedRotor()
{
    drivesim::SimulationSettings motion = OnePolePair();
    motion.motor.rotorLocked = true;
    return motion;
}

const auto kFirstProgress = [](const std::string& line) { return Starts(line, "progress ") && line != "progress 0"; };

const AbortCase kAbortCases[] = {
    {"ReadyNotStarted", OnePolePair(), true, AbortCase::When::Ready, nullptr, "Entering State_CollectingAutoCommData"},
    {"FirstMove", OnePolePair(), true, AbortCase::When::Held, kFirstProgress, "Aborting AutoComm."},
    {"SecondMove", OnePolePair(), true, AbortCase::When::Held,
     [](const std::string& line) { return Starts(line, "Completed Clockwise move to"); }, "Aborting AutoComm."},
    {"LatchedPositions", OnePolePair(WithSerialEncoder(2, 120)), false, AbortCase::When::Held,
     [](const std::string& line) { return Starts(line, "Completed NTA evaluation move to"); },
     "Entering State_AutoCommAborted"},
    // The analysis polls nothing: it ends, and the abort ends the machine after it.
    {"Analysis", OnePolePair(), true, AbortCase::When::Held,
     [](const std::string& line) { return Starts(line, "Entering State_AnalyzingAutoCommData"); },
     "Entering State_AutoCommComplete"},
    {"Complete", OnePolePair(), true, AbortCase::When::Ended, nullptr, "Entering State_AutoCommComplete"},
    // A rotor that cannot turn shows no Hall order: the analysis fails.
    {"Error", LockedRotor(), false, AbortCase::When::Ended, nullptr, "Entering State_AutoCommError."},
    {"Aborted", OnePolePair(), true, AbortCase::When::AfterAnAbort, kFirstProgress, "Entering State_AutoCommAborted"},
};

class AutoCommutationAbort : public ::testing::WithParamInterface<AbortCase>, public DriveWithMotor {
protected:
    AutoCommutationAbort() : DriveWithMotor(GetParam().motion) {}

    // What an abort must leave as it was.
    struct Settings {
        std::uint16_t mode = 0;
        std::int32_t commutationType = -1;
        std::uint32_t cachedWord = 0;  // the commutation word the program holds
        std::uint32_t driveWord = 0;   // and the drive
        drivesim::LoopGains gains;
    };
    int FeedbackObject() const { return motion.hardware.serialEncoder != 0 ? 126 : 124; }
    std::uint32_t DriveWord()
    {
        std::uint32_t word = 0;
        catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint32_t>(FeedbackObject(), 0, word); });
        return word;
    }
    Settings Now()
    {
        Settings now;
        now.mode = ModeCode();
        auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
        now.commutationType = model->GetElectrical().GetCommutation()->GetType();
        Drive()->GetCacheEditor()->getValue<std::uint32_t>(FeedbackObject(), 0, now.cachedWord);
        now.driveWord = DriveWord();
        now.gains = moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Gains(); });
        return now;
    }
};

TEST_P(AutoCommutationAbort, LeavesTheBridgeOffAndTheDriveAsItWas)
{
    const AbortCase& row = GetParam();
    namespace electrical = drive::model::electrical;
    if (row.hallsOnly) {
        auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
        const std::unique_ptr<electrical::Commutation> trapezoidal =
            electrical::CreateCommutation(electrical::CommutationType::Trapezoidal);
        model->GetElectrical().SetCommutation(trapezoidal.get());
        TransferSet* transfers = TransferSet::Get(&connected.controller);
        ASSERT_TRUE(transfers->TransferToCache(30, false, true));
        ASSERT_TRUE(transfers->TransferToCache(10, false, true));
    }
    const Settings before = Now();

    RecordingSubscriber views;
    std::unique_ptr<AutoCommutation> run = CreateAutoCommutation(Drive(), &views);
    const CheckResult readiness = run->CheckReadyToStart();
    ASSERT_TRUE(readiness.ok) << readiness.message;
    run->Reset();
    {
        std::lock_guard guard(views.lock_);
        ASSERT_TRUE(views.ready_) << views.log_;
    }
    if (row.hallsOnly) {
        EXPECT_EQ(Now().commutationType, electrical::CommutationType::IncrementalSinusoidal) << "for the run";
    }
    switch (row.when) {
        case AbortCase::When::Ready: break;
        case AbortCase::When::Held:
        case AbortCase::When::AfterAnAbort:
            views.HoldWhen(row.holdAt, [&] { return run->AbortRequested(); });
            run->Start();
            ASSERT_TRUE(views.WaitFor([&] { return views.Held() || views.Ended(); })) << views.log_;
            ASSERT_TRUE(views.Held()) << views.log_;
            break;
        case AbortCase::When::Ended:
            run->Start();
            ASSERT_TRUE(views.WaitFor([&] { return views.Ended(); })) << views.log_;
            break;
    }
    run->Abort();
    if (row.when == AbortCase::When::AfterAnAbort)
        run->Abort();
    EXPECT_TRUE(run->AbortRequested());

    EXPECT_FALSE(BridgeOn());
    const Settings after = Now();
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.commutationType, before.commutationType);
    EXPECT_EQ(after.gains.currentKp, before.gains.currentKp);
    EXPECT_EQ(after.gains.currentCutoff, before.gains.currentCutoff);
    EXPECT_EQ(after.gains.velocityKp, before.gains.velocityKp);
    EXPECT_EQ(after.gains.positionKp, before.gains.positionKp);
    EXPECT_EQ(after.gains.peakCurrent, before.gains.peakCurrent);

    // The configuration the run changed comes back, in the program and on the drive.
    run->RestoreDrive();
    EXPECT_TRUE(run->IsRestored());
    EXPECT_EQ(Now().commutationType, before.commutationType);
    EXPECT_EQ(Now().cachedWord, before.cachedWord);
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (DriveWord() != before.driveWord && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(DriveWord(), before.driveWord);

    std::lock_guard guard(views.lock_);
    EXPECT_NE(views.log_.find(row.reported), std::string::npos) << views.log_;
}

INSTANTIATE_TEST_SUITE_P(States, AutoCommutationAbort, ::testing::ValuesIn(kAbortCases),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Wirings, AutoCommutationRun,
                         ::testing::Values(Wired(30, 0, 0), Wired(200, 45, 3), Wired(30, 0, 0, true)));

// A motor with two phases swapped on the drive's terminals: a positive current turns it against its
// encoder's count.
class PhasesReversedRun : public DriveWithMotor {
protected:
    PhasesReversedRun() : DriveWithMotor(Wired(30, 0, 0, true)) {}
    // The gain sets' bits of a loop's direction word as the drive holds it (set: standard).
    std::uint16_t DirectionWord(int object, int parameter)
    {
        std::uint16_t word = 0;
        catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(object, parameter, word); });
        return word & 0x3;
    }
    drivesim::DriveSignals Signals()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Signals(); });
    }
};

// The inverted polarity the run finds is applied with the loops' feedback directions that follow
// from it (both loops run on the motor's encoder): a jog forwards then runs at its speed. (Only the encoder's commutation word was written, and the
// velocity loop ran the motor away backwards to the velocity limit.)
TEST_F(PhasesReversedRun, TheAppliedResultInvertsTheLoopsDirectionsAndAJogRunsAtItsSpeed)
{
    ASSERT_EQ(DirectionWord(cfg::kVelocityLimitsConfig2, 0), 0x3) << "standard from the factory";
    ASSERT_EQ(DirectionWord(cfg::kPositionLoopConfig2, 5), 0x3);
    RecordingSubscriber views;
    std::unique_ptr<AutoCommutation> run = CreateAutoCommutation(Drive(), &views);
    ASSERT_TRUE(run->CheckReadyToStart().ok);
    run->Reset();
    run->Start();
    ASSERT_TRUE(views.WaitFor([&] { return views.Ended(); }));
    run->Stop();
    std::optional<CommutationSettings> result;
    {
        std::lock_guard guard(views.lock_);
        ASSERT_FALSE(views.error_) << views.error_->second << "\n" << views.log_;
        ASSERT_TRUE(views.results_);
        result = *views.results_;
    }
    ASSERT_FALSE(result->directionFlag1) << "inverted";

    run->ApplyResults(*result);
    EXPECT_EQ(DirectionWord(cfg::kVelocityLimitsConfig2, 0), 0) << "both gain sets inverted";
    EXPECT_EQ(DirectionWord(cfg::kPositionLoopConfig2, 5), 0);

    control::JogCommander jog(&connected.controller);
    // Jog 0 at a turn a second, as the engineer set it up (counts a velocity-loop cycle).
    ASSERT_TRUE(catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
        return editor.setValue<double>(cfg::kJoggingConfig, 0, 0.05) &&
               editor.setValue<double>(cfg::kJoggingConfig, 1, 0.05) &&
               editor.setValue<double>(cfg::kJoggingConfig, 2, 4.0 * motion.hardware.encoderLines / 10000);
    }));
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(jog.Start(0, true));
    std::this_thread::sleep_for(500ms);
    const drivesim::DriveSignals jogging = Signals();
    jog.Stop();
    jog.GetBridgeController()->SetEnable(false);
    ASSERT_GT(jogging.velocityTarget, 0) << "forwards";
    EXPECT_NEAR(jogging.velocity, jogging.velocityTarget, 0.1 * jogging.velocityTarget);
}

// What the manual-commutation view hears.
class HallRecorder : public IManualCommSubscriber {
public:
    void OnHallSamples(const std::vector<HallSample>& arrived) override
    {
        std::lock_guard guard(lock);
        samples.insert(samples.end(), arrived.begin(), arrived.end());
        changed.notify_all();
    }
    bool WaitForSamples(std::size_t count)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 60s, [&] { return samples.size() >= count; });
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<HallSample> samples;
};

using ManualCommutationRun = DriveWithMotor;

// The user turns the motor forwards and back by hand: the view gets the Hall
// state the motor shows at each electrical angle (a quarter turn on), and the
// drive is given back when the procedure goes.
TEST_F(ManualCommutationRun, RecordsTheHallStatesAgainstTheAngleAndGivesTheDriveBack)
{
    const std::uint16_t modeBefore = ModeCode();
    HallRecorder view;
    std::unique_ptr<ManualCommutation> manual = CreateManualCommutation(Drive(), &view);
    EXPECT_THROW(CreateManualCommutation(Drive(), &view), AutoCommException) << "the scope is taken";
    EXPECT_DOUBLE_EQ(manual->GetRampRate(), std::max(50.0 / 60, 5.0 / 5));

    manual->StartCommutation(5.0);
    EXPECT_TRUE(BridgeOn());
    EXPECT_EQ(ModeCode(), kCommutationModeCode);
    manual->MovePositive(360, 5.0);
    ASSERT_TRUE(view.WaitForSamples(1000));
    manual->MoveNegative(360, 5.0);
    {
        std::lock_guard guard(view.lock);
        view.samples.clear();
    }
    ASSERT_TRUE(view.WaitForSamples(1000));
    manual->ZeroCurrent();
    manual->Shutdown();
    EXPECT_TRUE(BridgeOn()) << "the commander stays on until the procedure goes";

    // The rotor follows the field, so the Hall state at an angle is the one
    // the wiring gives there; near the state edges the rotor's lag may show
    // the neighbour.
    std::size_t agreeing = 0;
    std::lock_guard guard(view.lock);
    for (const auto& [at, hall] : view.samples) {
        ASSERT_GE(at, 0);
        ASSERT_LT(at, 360);
        agreeing += hall == HallStateAt(at - 90 + 0.5, motion.hardware.hallAngle, motion.hardware.hallOrder) ? 1 : 0;
    }
    EXPECT_GT(agreeing, view.samples.size() * 8 / 10);

    manual.reset();
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(ModeCode(), modeBefore);
}

// One pair each time the commanded angle enters a new whole degree, at that
// angle a quarter turn on; a file of one record gives none.
TEST(ManualCommutationSamples, PairsOfAngleAndHallState)
{
    const DataAcquisition::SignalScaling scaling;
    auto fileOf = [&](std::vector<std::pair<double, int>> records) {
        auto file = std::make_shared<DataAcquisition::DataFile>(0, static_cast<std::int32_t>(records.size()),
                                                                std::vector<std::int32_t>{5, 9});
        for (const auto& [angle, hall] : records) {
            DataAcquisition::DataRecord record;
            record.signals.push_back(DataAcquisition::CreateSignal(5, scaling));
            record.signals.back()->SetValue(hall);
            record.signals.push_back(DataAcquisition::CreateSignal(9, scaling));
            record.signals.back()->SetValue(angle);
            file->AppendRecord(std::move(record));
        }
        return file;
    };
    struct Case {
        std::vector<std::pair<double, int>> records;
        std::vector<HallSample> pairs;
    };
    const Case cases[] = {
        {{{10.4, 1}, {10.9, 1}, {11.2, 3}}, {{101, 3}}},
        {{{299.6, 5}, {300.5, 4}}, {{30, 4}}},
        {{{120.0, 2}}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<HallSample> pairs = HallSamplesOf(*fileOf(c.records));
        ASSERT_EQ(pairs.size(), c.pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].first, c.pairs[i].first);
            EXPECT_EQ(pairs[i].second, c.pairs[i].second);
        }
    }
}

using CommutationModel = DriveWithMotor;

// The settings a run starts from are the drive model's, and a record the user
// accepts goes back into the model and the drive's cache.
TEST_F(CommutationModel, SettingsGoIntoTheModelAndComeBackOut)
{
    const CommutationSettings built = BuildSettings(Drive());
    EXPECT_TRUE(built.encoderCommutation);
    EXPECT_FALSE(built.absoluteEncoder);
    EXPECT_EQ(built.counts.numeratorMean, 65536);
    EXPECT_EQ(built.counts.denominatorMean, 16384);
    EXPECT_EQ(built.polePairs.value, 4);
    EXPECT_EQ(built.commutationCurrent, 5.0);

    CommutationSettings changed = built;
    changed.polePairs = {5, 0};
    changed.counts = {4 * 10000, 0, 8000, 0, false};
    changed.directionFlag1 = !built.directionFlag1;
    changed.indexInUse = true;
    changed.registrationInUse = true;
    changed.indexRegistrationAngles[0] = {123, 0};
    changed.indexRegistrationAngles[1] = {124, 0};
    changed.hallsPresent = false;
    EXPECT_TRUE(ApplySettings(Drive(), changed));

    const CommutationSettings read = BuildSettings(Drive());
    EXPECT_EQ(read.polePairs.value, 5);
    EXPECT_EQ(read.counts.numeratorMean, 40000);
    EXPECT_EQ(read.directionFlag1, changed.directionFlag1);
    EXPECT_TRUE(read.indexInUse);
    EXPECT_TRUE(read.registrationInUse);
    EXPECT_NEAR(read.indexRegistrationAngles[0].value, 123, 1e-9);
    EXPECT_NEAR(read.indexRegistrationAngles[1].value, 124, 1e-9);
}

// A run saves the drive's configuration and gives it back; restoring twice
// does nothing more.
TEST_F(CommutationModel, ConfigureAndRestoreGiveTheConfigurationBack)
{
    RecordingSubscriber views;
    std::unique_ptr<AutoCommutation> run = CreateAutoCommutation(Drive(), &views);
    auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
    auto* encoder = dynamic_cast<drive::model::Device_Feedback_Encoder*>(
        model->GetDevice(6, drive::model::DriveModel::kDriveLevel));
    ASSERT_NE(encoder, nullptr);
    encoder->SetUseIndex(0);
    model->GetElectrical().GetMotor().poles = 7;

    run->ConfigureDrive();
    EXPECT_FALSE(run->IsRestored());
    EXPECT_TRUE(encoder->UsesIndex()) << "the run needs the index";
    run->RestoreDrive();
    EXPECT_TRUE(run->IsRestored());
    encoder = dynamic_cast<drive::model::Device_Feedback_Encoder*>(
        model->GetDevice(6, drive::model::DriveModel::kDriveLevel));
    ASSERT_NE(encoder, nullptr);
    EXPECT_FALSE(encoder->UsesIndex());
    EXPECT_EQ(model->GetElectrical().GetMotor().poles, 7);
    model->GetElectrical().GetMotor().poles = 9;
    run->RestoreDrive();
    EXPECT_EQ(model->GetElectrical().GetMotor().poles, 9) << "a second restore does nothing";
    EXPECT_TRUE(run->CheckReadyToStart().ok);
}

// A drive commutated by its Hall sensors alone runs sinusoidal for the
// commander, and its commutation comes back when the commander shuts down.
TEST_F(CommutationModel, TheCommanderSwitchesAHallOnlyDriveForTheRunAndBack)
{
    namespace electrical = drive::model::electrical;
    auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
    const std::unique_ptr<electrical::Commutation> trapezoidal =
        electrical::CreateCommutation(electrical::CommutationType::Trapezoidal);
    model->GetElectrical().SetCommutation(trapezoidal.get());
    const CommutationSettings hallsOnly = BuildSettings(Drive());
    EXPECT_FALSE(hallsOnly.encoderCommutation);

    std::unique_ptr<ICommutationCommander> commander = CreateCommutationCommander(Drive());
    commander->Initialize();
    ASSERT_TRUE(commander->IsInitialized());
    EXPECT_EQ(model->GetElectrical().GetCommutation()->GetType(), electrical::CommutationType::IncrementalSinusoidal);
    commander->Shutdown();
    EXPECT_EQ(model->GetElectrical().GetCommutation()->GetType(), electrical::CommutationType::Trapezoidal);
    EXPECT_FALSE(BridgeOn());
}

}  // namespace
}  // namespace jov::motion::host::AutoComm
