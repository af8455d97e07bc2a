// The commutation procedures' commander on a simulated drive with a motor,
// reached over UDP. The drive's clock is in the test's hand: every pause the
// commander takes moves it on by as much, and the drive lives through that
// time at once, as a real drive's cycles run while its host waits.

#include "control/ControlTestSupport.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModelRegistry.h"
#include "procedures/commutation/AnalysisPipeline.h"
#include "procedures/commutation/CommutationTestSupport.h"
#include "procedures/commutation/CommutationCommander.h"
#include "procedures/commutation/FeedbackAnalyzers.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <sstream>

namespace jov::motion::host::AutoComm {
namespace {

using drive::transfer::TransferSet;
using std::chrono::milliseconds;
namespace cfg = drive::config;

using jov::motion::drive::config::kActiveModeState;
constexpr int kCommanderObject = 133;
constexpr int kCommanderModeCode = 15;

// In front of the drive: refuses the writes a test names.
class RefusingStore : public drivesim::ObjectStoreDecorator {
public:
    RefusingStore(drivesim::IObjectStore& next, drivesim::CatalogueDictionary& dictionary)
        : ObjectStoreDecorator(next), dictionary_(dictionary)
    {}

    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        const drivesim::EntryTarget* target = drivesim::EntryTargetOf(dictionary_, address, true);
        std::function<bool(int, std::span<const std::uint8_t>)> refuse;
        {
            std::lock_guard lock(lock_);
            refuse = refuseWrite_;
        }
        if (target != nullptr && refuse && refuse(target->objectId, data))
            return {drivesim::StoreStatus::Refused, 5};
        return Next().Write(address, data);
    }

    // The commander's status word reads 0 (never active) while set.
    std::atomic<bool> commanderSilent{false};

    drivesim::StoreResult Read(drivesim::ObjectAddress address, std::vector<std::uint8_t>& value) override
    {
        drivesim::StoreResult result = Next().Read(address, value);
        if (commanderSilent && address.index == 0x20F0 && address.subIndex == 1)
            std::fill(value.begin(), value.end(), 0);
        return result;
    }

    void RefuseWrites(std::function<bool(int, std::span<const std::uint8_t>)> refuse)
    {
        std::lock_guard lock(lock_);
        refuseWrite_ = std::move(refuse);
    }

private:
    drivesim::CatalogueDictionary& dictionary_;
    std::mutex lock_;
    std::function<bool(int, std::span<const std::uint8_t>)> refuseWrite_;
};

drivesim::CatalogueDriveSettings TunedForNewest(const drivesim::SimulationSettings& motion)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = cfg::kLastProtocolVersion;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

drivesim::SimulationSettings MotorWithOffset()
{
    drivesim::SimulationSettings motion;
    motion.hardware.electricalOffset = 30;
    return motion;
}

// A drive with a motor, connected and uploaded, with its drive model read.
class ProcedureCommanderTest : public ::testing::Test {
protected:
    explicit ProcedureCommanderTest(drivesim::SimulationSettings settings = MotorWithOffset())
        : motion(std::move(settings))
    {
        TransferSet::SetEnvironment(&host, &factory);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        ready = connected.Connect() && connected.controller.UploadAll() == 1;
    }
    void SetUp() override
    {
        ASSERT_TRUE(ready);
        TransferSet* transfers = TransferSet::Get(&connected.controller);
        for (const int group : {18, 38, 14}) {
            transfers->EnsureTransfer(group);
            transfers->TransferFromCache(group, 0);
            transfers->SyncTransfer(group);
        }
    }
    void TearDown() override
    {
        // A real drive answers within its cycle however long its host was
        // silent: no request may have waited while the drive caught up with
        // more than a step of its time (a slow host then ran out of patience).
        EXPECT_LE(moving.Motion().TakeLongestCatchUp(), 2 * kTimeStep)
            << "the clock was moved on without the drive living through the time";
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }

    std::unique_ptr<Post1_0CommutationCommander> MakeCommander()
    {
        std::unique_ptr<ICommutationCommander> made =
            CreateCommutationCommander(&connected.controller.GetHostResources());
        auto* commander = dynamic_cast<Post1_0CommutationCommander*>(made.get());
        if (commander == nullptr)
            return nullptr;
        made.release();
        commander->SetPause([this](milliseconds time) { Pass(time); });
        return std::unique_ptr<Post1_0CommutationCommander>(commander);
    }

    std::uint16_t ModeCode()
    {
        std::uint16_t value = 0;
        catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(kActiveModeState, 1, value); });
        return value;
    }
    template <typename Access>
    auto Simulation(Access access)
    {
        return moving.Motion().With(access);
    }
    bool BridgeOn()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }
    // Moves the drive's clock on and lets the drive run through that time
    // now, a step at a time, so that the host's next request finds it up to
    // date instead of waiting for the drive to simulate all of it.
    void Pass(milliseconds time)
    {
        for (milliseconds left = time; left > milliseconds(0); left -= kTimeStep) {
            clock.Advance(std::min(left, kTimeStep));
            Simulation([](drivesim::MotionSimulation&) {});
        }
    }
    // Lets the drive's time pass until the commander's action is over.
    void WaitIdle(ICommutationCommander& commander)
    {
        for (int step = 0; step < 1000 && commander.IsBusy(); ++step)
            Pass(kTimeStep);
        ASSERT_FALSE(commander.IsBusy());
    }

    static constexpr milliseconds kTimeStep{10};

    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{TunedForNewest(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    RefusingStore refusing{moving.Store(), catalogue.Dictionary()};
    drivesim::RunningUdpDrive served{refusing, "127.0.0.1", 0};
    fieldbus::EthernetChannel channel;
    host::testing::ConnectedController connected{channel};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    bool ready = false;
};

TEST_F(ProcedureCommanderTest, InitializeMovesTheFieldAndShutdownGivesTheDriveBack)
{
    std::unique_ptr<Post1_0CommutationCommander> commander = MakeCommander();
    ASSERT_NE(commander, nullptr);
    const std::uint16_t modeBefore = ModeCode();
    ASSERT_NE(modeBefore, kCommanderModeCode);
    EXPECT_GT(commander->GetMaximumRampRate(), commander->GetMinimumRampRate());

    commander->Initialize();
    ASSERT_TRUE(commander->IsInitialized());
    EXPECT_EQ(ModeCode(), kCommanderModeCode);
    EXPECT_TRUE(BridgeOn());

    // The field moves by what was asked, forwards and back, and the rotor follows it.
    commander->SetCurrent(commander->GetMinimumRampRate() * 30, commander->GetMaximumRampRate());
    WaitIdle(*commander);
    const double start = commander->ReadRotorAngle();
    const std::int32_t countsBefore = commander->ReadCumulativeCommutationCounts();
    commander->MoveRelative(90, 360);
    WaitIdle(*commander);
    Pass(milliseconds(500));
    EXPECT_NEAR(AngleDifference(commander->ReadRotorAngle(), start), 90, 5);
    EXPECT_GT(commander->ReadCumulativeCommutationCounts(), countsBefore) << "counts rise with the angle";
    commander->MoveAbsolute(0, 720);
    WaitIdle(*commander);
    Pass(milliseconds(500));
    EXPECT_NEAR(AngleDifference(commander->ReadRotorAngle(), 0), 0, 5);

    // A steady run ends on End.
    commander->MoveVelocity(-360);
    Pass(milliseconds(50));
    EXPECT_TRUE(commander->IsBusy());
    commander->End();
    EXPECT_FALSE(commander->IsBusy());

    commander->Shutdown();
    EXPECT_FALSE(commander->IsInitialized());
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(ModeCode(), modeBefore);
}

TEST_F(ProcedureCommanderTest, FailedInitializeLeavesTheBridgeOffAndTheModeAsItWas)
{
    std::unique_ptr<Post1_0CommutationCommander> commander = MakeCommander();
    ASSERT_NE(commander, nullptr);
    const std::uint16_t modeBefore = ModeCode();
    // The drive refuses the commander's start, after the bridge came on.
    refusing.RefuseWrites([](int object, std::span<const std::uint8_t> data) {
        return object == kCommanderObject && data.size() == 2 && data[0] == 7 && data[1] == 0;
    });
    try {
        commander->Initialize();
        FAIL() << "the start was refused";
    } catch (const AutoCommException& failure) {
        EXPECT_EQ(failure.GetCode(), 5);
    }
    EXPECT_FALSE(commander->IsInitialized());
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(ModeCode(), modeBefore);

    // A commander that never becomes active: the drive is taken back likewise.
    refusing.RefuseWrites(nullptr);
    refusing.commanderSilent = true;
    commander->Initialize();
    EXPECT_FALSE(commander->IsInitialized());
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(ModeCode(), modeBefore);
    refusing.commanderSilent = false;

    // Once the drive accepts it again, the same commander starts.
    refusing.RefuseWrites(nullptr);
    commander->Initialize();
    EXPECT_TRUE(commander->IsInitialized());
    commander.reset();
    EXPECT_FALSE(BridgeOn()) << "the destructor shuts down";
    EXPECT_EQ(ModeCode(), modeBefore);
}

TEST_F(ProcedureCommanderTest, RefusesCallsOutOfStateAndOutOfRange)
{
    std::unique_ptr<Post1_0CommutationCommander> commander = MakeCommander();
    ASSERT_NE(commander, nullptr);
    auto codeOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const AutoCommException& failure) {
            return failure.GetCode();
        }
        return 0;
    };
    EXPECT_EQ(codeOf([&] { commander->SetCurrent(1, 1); }), 3);
    EXPECT_EQ(codeOf([&] { commander->MoveRelative(90, 360); }), 3);
    EXPECT_EQ(codeOf([&] { commander->End(); }), 3);
    commander->Initialize();
    EXPECT_EQ(codeOf([&] { commander->SetCurrent(1, commander->GetMinimumRampRate() / 2); }), 2);
    EXPECT_EQ(codeOf([&] { commander->MoveAbsolute(360, 360); }), 2);
    EXPECT_EQ(codeOf([&] { commander->MoveRelative(90, 5.5); }), 2);
    EXPECT_TRUE(commander->IsInitialized()) << "a refused call changes nothing";
    commander->Shutdown();

    // A power board that reports no full-scale current: the commander starts
    // without current, and a current asked for is refused rather than divided by zero.
    HostResources& drive = connected.controller.GetHostResources();
    Post1_0CommutationCommander unscaled(0.0, 5.0, 0.0, drive.GetLink(drive.SelectLink(0)), &drive);
    unscaled.SetPause([this](milliseconds time) { Pass(time); });
    unscaled.Initialize();
    ASSERT_TRUE(unscaled.IsInitialized());
    for (const double rampRate : {0.0, 1.0}) {
        try {
            unscaled.SetCurrent(2.0, rampRate);
            FAIL() << "no current without a full scale";
        } catch (const AutoCommException& failure) {
            EXPECT_EQ(failure.GetCode(), 2);
            EXPECT_NE(std::string(failure.what()).find("full-scale current"), std::string::npos) << failure.what();
        }
    }
}

TEST(ProcedureCommanderRules, AngleRampTimesAndTheirRefusals)
{
    EXPECT_EQ(Post1_0CommutationCommander::AngleRampTime(6), 60000);
    EXPECT_EQ(Post1_0CommutationCommander::AngleRampTime(360), 1000);
    EXPECT_EQ(Post1_0CommutationCommander::AngleRampTime(720), 500);
    try {
        Post1_0CommutationCommander::AngleRampTime(5.5);
        FAIL();
    } catch (const AutoCommException& failure) {
        EXPECT_EQ(std::string(failure.what()), "The valud of 5.5 is less than the minimum allowed NTA ramp rate of 6");
    }
    EXPECT_THROW(Post1_0CommutationCommander::AngleRampTime(-10), AutoCommException);
    EXPECT_TRUE(Post1_0CommutationCommander::IsBusyStatus(0b101));
    EXPECT_FALSE(Post1_0CommutationCommander::IsBusyStatus(1));
    EXPECT_FALSE(Post1_0CommutationCommander::IsBusyStatus(4));
}

// An automatic-commutation run on the simulated motor: the field turns
// (2 x pole pairs + 1) electrical turns forwards and back from 0 degrees, as
// a run starts it,
// one sample a millisecond, and the analysis finds the motor's feedback.
class AutoCommRunTest : public ProcedureCommanderTest {
public:
    using ProcedureCommanderTest::ProcedureCommanderTest;
    AutoCommRunTest() = default;

protected:
    static constexpr std::int64_t kCountsPerTurn = 65536;

    static std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
    {
        return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
    }

    std::vector<AutoCommDataPoint> RunAndRecord(double travel)
    {
        std::unique_ptr<Post1_0CommutationCommander> commander = MakeCommander();
        EXPECT_NE(commander, nullptr);
        if (commander == nullptr)
            return {};
        commander->Reinitialize(5.0, 0);
        Pass(milliseconds(2500));  // the rotor settles on the field
        std::vector<AutoCommDataPoint> points;
        std::int32_t captured = 0;
        std::int64_t previousTurn = 0;
        bool havePrevious = false;
        const int moveMs = static_cast<int>(travel / 360 * 1000) + 300;
        for (const double distance : {travel, -travel}) {
            commander->MoveRelative(distance, 360);
            for (int ms = 0; ms < moveMs; ++ms) {
                clock.Advance(milliseconds(1));
                const auto [signals, field] = Simulation([](drivesim::MotionSimulation& drive) {
                    return std::pair(drive.Signals(), drive.Commander().FieldTurns());
                });
                // The drive latches the count at the index pulse, which is
                // narrower than a sample: the crossing of a whole turn.
                const std::int64_t turn = FloorDiv(signals.position, kCountsPerTurn);
                if (havePrevious && turn != previousTurn)
                    captured = static_cast<std::int32_t>(std::max(turn, previousTurn) * kCountsPerTurn);
                previousTurn = turn;
                havePrevious = true;
                AutoCommDataPoint point;
                point.CommandedRotorAngle = std::fmod(std::fmod(field * 360, 360) + 360, 360);
                point.CommutationPosition = static_cast<std::int32_t>(signals.position);
                point.HallState = signals.hall;
                point.CapturedCommutationPosition = captured;
                point.PositionMeasured = static_cast<std::int32_t>(signals.position);
                points.push_back(point);
            }
            EXPECT_FALSE(commander->IsBusy());
        }
        commander->Shutdown();
        EXPECT_FALSE(BridgeOn());
        return points;
    }

    static CommutationSettings Expected(bool halls)
    {
        CommutationSettings expected;
        expected.hallsPresent = halls;
        expected.encoderCommutation = true;
        expected.polePairs = {4, 0};
        expected.counts = {65536, 0, 16384, 0, false};
        return expected;
    }
};

TEST_F(AutoCommRunTest, FindsTheEncoderIndexAndHallsOfTheMotor)
{
    std::vector<AutoCommDataPoint> points = RunAndRecord((2 * 4 + 1) * 360);
    ASSERT_GT(points.size(), 1000u);
    std::ostringstream report;
    const CommutationSettings result = AnalyzeAutoCommPoints(points, 1.0, Expected(true), {}, {}, report);
    SCOPED_TRACE(report.str());
    ExpectWiringFound(result, motion.hardware);

    // Expecting 5 pole pairs of this 4-pole-pair motor.
    CommutationSettings wrong = Expected(true);
    wrong.polePairs = {5, 0};
    wrong.counts = {65536, 0, 13107, 0, false};
    std::ostringstream wrongReport;
    const CommutationSettings measured = AnalyzeAutoCommPoints(points, 1.0, wrong, {}, {}, wrongReport);
    SCOPED_TRACE(wrongReport.str());
    EXPECT_NEAR(measured.counts.denominatorMean, 16384, 20) << "the counts per electrical cycle of 4 pole pairs";
    EXPECT_NEAR(measured.counts.numeratorMean, 65536, 40) << "the index gives the counts per revolution";
    EXPECT_EQ(measured.counts.evaluate().value, 4);
    // The pole pairs follow the counts the index gave, not the expected 5.
    EXPECT_EQ(measured.polePairs.value, 4);
    EXPECT_NE(wrongReport.str().find("Measured pole pairs of 4 differ from user value of 5."), std::string::npos);
}

// The same motor with its Hall wires in each order, at another encoder and
// Hall offset each: the run names the order the wires are connected in.
struct HallWiring {
    int order;
    double hallAngle;
    double electricalOffset;
};

class AutoCommRewiredTest : public ::testing::WithParamInterface<HallWiring>, public AutoCommRunTest {
protected:
    AutoCommRewiredTest() : AutoCommRunTest(Rewired(GetParam())) {}
    static drivesim::SimulationSettings Rewired(const HallWiring& wiring)
    {
        drivesim::SimulationSettings settings;
        settings.hardware.electricalOffset = wiring.electricalOffset;
        settings.hardware.hallAngle = wiring.hallAngle;
        settings.hardware.hallOrder = wiring.order;
        return settings;
    }
};

TEST_P(AutoCommRewiredTest, FindsTheOtherOffsetAndHallOrder)
{
    std::vector<AutoCommDataPoint> points = RunAndRecord((2 * 4 + 1) * 360);
    ASSERT_GT(points.size(), 1000u);
    std::ostringstream report;
    const CommutationSettings result = AnalyzeAutoCommPoints(points, 1.0, Expected(true), {}, {}, report);
    SCOPED_TRACE(report.str());
    ExpectWiringFound(result, motion.hardware);
}

constexpr HallWiring kHallWirings[] = {
    {0, -40, 100}, {1, 25, 330}, {2, 0, 30}, {3, 45, 200}, {4, -15, 270}, {5, 35, 0},
};
INSTANTIATE_TEST_SUITE_P(Orders, AutoCommRewiredTest, ::testing::ValuesIn(kHallWirings),
                         [](const auto& info) { return "Order" + std::to_string(info.param.order); });

TEST(AutoCommAnalysis, PreparesTimeAnglesAndTheSplit)
{
    EXPECT_NEAR(SamplePeriodMs(214748.0, 0.36475), 0.7295, 1e-9) << "the drive's time base wrapped";
    EXPECT_DOUBLE_EQ(SamplePeriodMs(10.0, 11.0), 1.0);

    std::vector<AutoCommDataPoint> points(3);
    const double up[] = {359, 1, 3};
    for (int i = 0; i < 3; ++i)
        points[i].CommandedRotorAngle = up[i];
    UnwrapAngles(points);
    EXPECT_EQ(points[1].AbsRotorAngle, 361);
    EXPECT_EQ(points[2].AbsRotorAngle, 363);
    points.resize(2);
    points[0].CommandedRotorAngle = 1;
    points[1].CommandedRotorAngle = 359;
    UnwrapAngles(points);
    EXPECT_EQ(points[1].AbsRotorAngle, -1);

    // Forwards 50 points, back 50: the split falls at the reversal; a constant angle splits at b - a.
    std::vector<AutoCommDataPoint> run(100);
    for (int i = 0; i < 100; ++i)
        run[i].AbsRotorAngle = i < 50 ? i : 100 - i;
    DeriveVelocity(run, 1.0);
    EXPECT_EQ(SplitIndex(run), 50u);
    std::vector<AutoCommDataPoint> still(100);
    DeriveVelocity(still, 1.0);
    EXPECT_EQ(SplitIndex(still), 40u);

    std::ostringstream report;
    EXPECT_THROW(AnalyzeAutoCommPoints(run, 1.0, CommutationSettings{}, {}, {}, report), AutoCommException);
}

TEST(AutoCommAnalysis, HallOrderSectorsAndOffsets)
{
    struct Case {
        std::map<int, MeasuredValue> angles;
        int sector;
        double offset;
    };
    const Case cases[] = {
        {{{3, {100, 0}}, {2, {160, 0}}, {6, {220, 0}}}, 0, -50},  // 70 brought into range, sector 3 -> 0
        {{{1, {10, 0}}, {5, {70, 0}}, {4, {130, 0}}}, 5, 40},
        {{{2, {10, 0}}, {3, {70, 0}}, {1, {130, 0}}}, 2, -20},    // c1 + 30 = 100, sector 1 -> 2
        {{{6, {-100, 0}}, {4, {-40, 0}}, {5, {20, 0}}}, 0, -10},  // -130 + 120, sector 4 -> 0
    };
    for (const Case& c : cases) {
        std::ostringstream report;
        const HallAlignment alignment = DetermineHallOrder(c.angles, true, report);
        EXPECT_EQ(alignment.sector, c.sector) << report.str();
        EXPECT_DOUBLE_EQ(alignment.offset, c.offset) << report.str();
    }
    std::ostringstream report;
    EXPECT_THROW(DetermineHallOrder({{1, {0, 0}}, {2, {60, 0}}}, true, report), AutoCommException);
    try {
        DetermineHallOrder({{0, {0, 0}}, {1, {60, 0}}, {2, {120, 0}}}, true, report);
        FAIL();
    } catch (const AutoCommException& failure) {
        EXPECT_EQ(failure.GetCode(), 102);
        EXPECT_NE(report.str().find("Found invalid hall order."), std::string::npos);
    }
}

TEST(AutoCommAnalysis, SerialEncoderCountsAndOffsetAtEncoderZero)
{
    const MeasuredValue aroundZero = WrappedMeanOf({359, 1, 358, 2}, 360);
    EXPECT_NEAR(AngleDifference(aroundZero.value, 0), 0, 1e-9);
    EXPECT_NEAR(aroundZero.deviation, std::sqrt(2.5), 1e-9);
    EXPECT_NEAR(WrappedMeanOf({170, 190}, 360).value, 180, 1e-9);

    // Nine electrical turns forwards and back at 16384 counts a turn (4 pole pairs).
    AutoCommAnalysisData data;
    for (int i = 0; i <= 3240; ++i) {
        AutoCommDataPoint point;
        point.MeasuredAbsRotorAngle = i;
        point.CommutationPosition = static_cast<std::int32_t>(std::lround(i / 360.0 * 16384));
        data.firstSegment.push_back(point);
    }
    data.secondSegment.assign(data.firstSegment.rbegin(), data.firstSegment.rend());
    // The latched positions lie a quarter of an electrical turn past whole turns.
    data.positiveSamples.assign(10, 3 * 16384 + 4096 + 2);
    data.negativeSamples.assign(10, 3 * 16384 + 4096 - 2);
    CommutationSettings expected;
    expected.absoluteEncoder = true;
    expected.counts = {65536, 0, 16384, 0, false};
    CommutationSettings result;
    result.counts = expected.counts;
    result.directionFlag1 = true;
    std::ostringstream report;
    SerialEncAnalyzer().Analyze(data, expected, result, report);
    SCOPED_TRACE(report.str());
    EXPECT_TRUE(result.absoluteEncoder);
    EXPECT_EQ(result.counts.numeratorMean, 65536);
    EXPECT_EQ(result.counts.denominatorMean, 16384);
    EXPECT_NEAR(result.absoluteOffset.value, 270, 0.1);
}

// The index registers where its edges lie within the electrical turn, also when they lie on
// both sides of the 0/360 seam or the rotor turned below 0: an index at 0 (or at 330) is not taken
// for one at 180 (a half-turn error in the commutation the drive would be given).
TEST(AutoCommAnalysis, IndexEdgesRegisterWithinTheTurnAcrossItsSeam)
{
    for (const double index : {0.0, 330.0, 10.0}) {
        SCOPED_TRACE(index);
        // From -400 to 400 electrical degrees and back, one sample a degree; the drive latches the
        // count each time the rotor passes the index.
        AutoCommAnalysisData data;
        for (int angle = -400; angle <= 400; ++angle) {
            AutoCommDataPoint point;
            point.MeasuredAbsRotorAngle = angle;
            point.CommutationPosition = static_cast<std::int32_t>(std::lround(angle / 360.0 * 16384));
            point.CapturedCommutationPosition = static_cast<std::int32_t>(std::floor((angle - index) / 360.0));
            data.firstSegment.push_back(point);
        }
        data.secondSegment.assign(data.firstSegment.rbegin(), data.firstSegment.rend());
        CommutationSettings result;
        std::ostringstream report;
        IncEncAnalyzer().Analyze(data, CommutationSettings{}, result, report);
        SCOPED_TRACE(report.str());
        ASSERT_TRUE(result.indexInUse);
        for (const MeasuredValue& registration : result.indexRegistrationAngles) {
            EXPECT_NEAR(AngleDifference(registration.value, index - 0.5), 0, 0.01);
            EXPECT_GE(registration.value, 0);
            EXPECT_LT(registration.value, 360);
            EXPECT_LT(registration.deviation, 0.01);
        }
    }
}

TEST(AutoCommAnalysis, RatioEvaluation)
{
    EXPECT_EQ((MeasuredRatio{65536, 0, 16384, 0, false}.evaluate().value), 4);
    EXPECT_EQ((MeasuredRatio{65536, 0, 16800, 0, false}.evaluate().value), 4) << "rounded";
    EXPECT_NEAR((MeasuredRatio{65536, 0, 16800, 0, true}.evaluate().value), 3.9, 0.01);
    EXPECT_EQ((MeasuredRatio{65536, 5, 0, 0, false}.evaluate().value), 0);
    EXPECT_NEAR((MeasuredRatio{100, 3, 50, 4, false}.evaluate().deviation), std::sqrt(0.0009 + 0.0064), 1e-12);
}

}  // namespace
}  // namespace jov::motion::host::AutoComm
