// The "Home" and "Configure Command Source" forms on a simulated drive whose motor moves: an apply
// while the drive homes or jogs. The simulation's clock stands still, so a routine started runs
// until the test ends it.

#include "app/FormSession.h"
#include "app/session/CommandConfigMonitor.h"
#include "app/session/SessionTestSupport.h"
#include "channel/EthernetChannel.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "control/TunedDrive.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/JogCommander.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/resources/DriveTransferHost.h"
#include "daq/categories/SignalCategories.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/ControlledNumber.h"
#include "drivesim/motion/DigitalInputLevels.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/FormTestSupport.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"
#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/homing/CHomingParametersPage.h"
#include "gui/driveconfig/homing/HomeHardStopPane.h"
#include "gui/driveconfig/homing/HomingEditors.h"
#include "framework/LivePoll.h"
#include "gui/driveconfig/io/CaptureConfPane.h"
#include "gui/driveconfig/io/CaptureEditor.h"
#include "gui/driveconfig/io/DigitalIOViews.h"
#include "gui/driveconfig/limits/LimitPanes.h"
#include "gui/driveconfig/limits/LimitViews.h"
#include "gui/driveconfig/multimeter/CMMeterPane.h"
#include "gui/driveconfig/thermal/TemperatureViews.h"
#include "gui/driveconfig/thermal/ThermalRegulationView.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <numbers>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "WaitUntil.h"

namespace jov::setup::qor {
namespace {

namespace drivesim = motion::drivesim;
namespace transfer = motion::drive::transfer;
namespace cfg = motion::drive::config;
using mfcext::mvc::FindControl;

constexpr int kConfigurationObject = 47;
constexpr double kMotorTurn = 65536;         // counts
constexpr double kVelocityLoopRate = 10000;  // velocity-loop cycles a second
constexpr int kFirstCommandSourceCode = 9;
// A mechanical end stop a turn and a half forwards of where the rotor stands at power-up.
constexpr double kPositiveStop = 1.5 * kMotorTurn;

// The control board of a typical drive: 8 digital inputs and 4 outputs; a drive of the protocol
// version given.
drivesim::CatalogueDriveSettings WithInputsAndOutputs(drivesim::CatalogueDriveSettings settings, int protocolIndex)
{
    settings.identity.digitalInputs = 8;
    settings.identity.digitalOutputs = 4;
    settings.protocolIndex = protocolIndex;
    return settings;
}

class DriveInMotion : public ::testing::Test {
protected:
    explicit DriveInMotion(int protocolIndex = 42) : protocolIndex_(protocolIndex)
    {
        // Position over the velocity loop (mode 4 in bits 1 to 3 of the mode word): the drive
        // homes and jogs there.
        catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
            std::uint16_t word = 0;
            return editor.getValue<std::uint16_t>(cfg::kActiveModeState, 0, word) &&
                   editor.setValue<std::uint16_t>(cfg::kActiveModeState, 0,
                                                  static_cast<std::uint16_t>((word & ~0xEu) | 4u << 1));
        });
    }
    void SetUp() override
    {
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(channel, 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
    }
    void TearDown() override
    {
        delete frame;
        app.SetCurrentFormSession(nullptr);
        formSession.reset();
        if (session != nullptr) {
            transfer::TransferSet::Remove(session->GetDriveController());
            session->Disconnect();
        }
        transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }
    template <class Form>
    Form* Open()
    {
        frame = new QWidget;
        auto* form = new Form(formSession.get());
        (new QVBoxLayout(frame))->addWidget(form);
        form->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return form;
    }
    template <class Value>
    Value OnDrive(int object, int parameter)
    {
        Value value{};
        catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<Value>(object, parameter, value); });
        return value;
    }
    bool BridgeOn()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }
    motion::host::DriveController* Controller() { return session->GetDriveController(); }
    // The jog of speed selection 0: its acceleration and deceleration in counts a velocity-loop
    // cycle squared, its speed in turns a second.
    void SetJog(double acceleration, double deceleration, double turnsPerSecond)
    {
        constexpr int kJoggingObject = 115;
        catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
            return editor.setValue<double>(kJoggingObject, 0, acceleration) &&
                   editor.setValue<double>(kJoggingObject, 1, deceleration) &&
                   editor.setValue<double>(kJoggingObject, 2, turnsPerSecond * kMotorTurn / kVelocityLoopRate);
        });
    }
    // Homing to the index, searching forwards (method 34) at two turns a second.
    void HomeToTheIndex()
    {
        catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
            return editor.setValue<std::uint16_t>(cfg::kHomingConfig, 2, 34) &&
                   editor.setValue<double>(cfg::kHomingConfig, 1, 2 * kMotorTurn / kVelocityLoopRate);
        });
    }

    QApplication& qtApp = qortest::EnsureApplication();
    // What a test puts on the drive's digital inputs.
    std::shared_ptr<drivesim::DigitalInputLevels> inputs = std::make_shared<drivesim::DigitalInputLevels>();
    // The resistance of the motor's thermistor: a cold PTC sensor's.
    std::shared_ptr<drivesim::ControlledNumber> thermistor =
        std::make_shared<drivesim::ControlledNumber>(500, std::filesystem::path{}, "ohms");
    drivesim::SimulationSettings motion = [this] {
        drivesim::SimulationSettings settings;
        settings.hardware.indexCount = 20000;
        settings.hardware.positiveStop = kPositiveStop;
        settings.inputLevels = inputs;
        settings.thermistorOhms = thermistor;
        // A small power stage: it heats and cools within a second or two.
        settings.hardware.stageTimeConstant = 1.0;
        return settings;
    }();
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    const int protocolIndex_;
    drivesim::CatalogueDrive catalogue{WithInputsAndOutputs(motion::testing::TunedFor(motion), protocolIndex_), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    motion::fieldbus::EthernetChannel channel;
    motion::host::DriveTransferHost transferHost;
    transfer::DriveTransferFactory transferFactory;
    drive::testing::TemporaryFolder folder{"qor-gui-in-motion"};
    drive::testing::RecordedEnvironment recorded{folder.Path()};
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<FormSession> formSession;
    qortest::RecordingApp app;
    QWidget* frame = nullptr;
};

TEST_F(DriveInMotion, HomingIsNotChangedWhileTheDriveHomes)
{
    // To the index, searching at two turns a second: the drive homes until its clock moves.
    HomeToTheIndex();
    motion::host::control::HomeCommander home(Controller());
    ASSERT_TRUE(home.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(home.Start());
    ASSERT_TRUE(home.IsHoming());
    const auto offset = OnDrive<std::int32_t>(cfg::kHomeOffsetConfig, 0);

    auto* form = Open<CHomingParametersPage>();
    guitest::Type(FindControl<QLineEdit>(form, CHomingParametersPage::IdHomePosition), QStringLiteral("7"));
    app.boxes.clear();
    form->OnApplyChanges();
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.front().text.toStdString(), "Please wait for homing to complete...");
    EXPECT_FALSE(form->LastApplySucceeded());
    EXPECT_TRUE(form->IsMarkedModified());
    EXPECT_EQ(OnDrive<std::int32_t>(cfg::kHomeOffsetConfig, 0), offset) << "nothing written";
    EXPECT_TRUE(home.IsHoming());
    home.Stop();
}

// The Home form set up as an engineer does: to the index, no switch, in the positive direction
// (method 34), searching at two turns a second; applied, the drive homes onto its index.
TEST_F(DriveInMotion, HomingOnTheIndexEndsAtTheIndexAndReportsHomeDone)
{
    auto* form = Open<CHomingParametersPage>();
    auto* index = FindControl<QCheckBox>(form, CHomingParametersPage::IdIndex);
    ASSERT_TRUE(index->isEnabled()) << "the factory drive's encoder has an index";
    if (!index->isChecked())
        index->click();
    guitest::Choose(FindControl<QComboBox>(form, CHomingParametersPage::IdHomeSwitch), QStringLiteral("None"));
    guitest::Choose(FindControl<QComboBox>(form, CHomingParametersPage::IdLimitSwitch), QStringLiteral("None"));
    guitest::Choose(FindControl<QComboBox>(form, CHomingParametersPage::IdDirection), QStringLiteral("Positive"));
    for (const int field : {CHomingParametersPage::IdFastVelocity, CHomingParametersPage::IdSlowVelocity})
        guitest::Type(FindControl<QLineEdit>(form, field), QStringLiteral("2"));  // rps
    guitest::Type(FindControl<QLineEdit>(form, CHomingParametersPage::IdAcceleration), QStringLiteral("100"));
    app.boxes.clear();
    form->OnApplyChanges();
    ASSERT_TRUE(form->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.front().text.toStdString());
    // The apply's download reaches the drive as the program's event loop runs it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnDrive<std::uint16_t>(cfg::kHomingConfig, 2) == 34; }, 5000));
    EXPECT_EQ(OnDrive<std::uint16_t>(cfg::kHomingConfig, 2), 34);
    EXPECT_NEAR(OnDrive<double>(cfg::kHomingConfig, 1), 2 * kMotorTurn / kVelocityLoopRate, 1e-3)
        << "two turns a second, in counts a velocity-loop cycle";

    motion::host::control::HomeCommander home(Controller());
    ASSERT_TRUE(home.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(home.Start());
    ASSERT_TRUE(home.IsHoming());
    // A turn is half a second away at most; the host asks as the drive's clock moves on.
    for (int step = 0; step < 200 && home.IsHoming(); ++step)
        clock.Advance(std::chrono::milliseconds(10));
    ASSERT_FALSE(home.IsHoming()) << "homing ended";

    ASSERT_TRUE(formSession->GetTransferSet()->ExchangeTransfer(transfer::kEventsGroup, true));
    ASSERT_TRUE(formSession->GetTransferSet()->TransferFromCache(transfer::kEventsGroup, 0));
    formSession->GetTransferSet()->SyncTransfer(transfer::kEventsGroup);
    EXPECT_TRUE(home.GetHomedFlag()) << "Home Done, as the drive status poll reads it";
    const auto [count, position] = moving.Motion().With([](drivesim::MotionSimulation& drive) {
        return std::pair{drive.Encoder().Count(drive.Motor().State().motorAngle), drive.Signals().position};
    });
    const auto turn = static_cast<std::int64_t>(kMotorTurn);
    EXPECT_NEAR(static_cast<double>((count % turn + turn) % turn), 20000, 2) << "the motor stands at the index";
    EXPECT_NEAR(static_cast<double>(position), OnDrive<std::int32_t>(cfg::kHomeOffsetConfig, 0), 2)
        << "where the position reads the home position";
    home.Stop();
    home.DeactivateIfIdle();
}

// Homing to a hard stop set up in the "Home" form as an engineer does (tick "Home to Hard Stop", the
// direction, how the stop is detected, the back-off distance) and applied: the drive runs onto the
// stop and home lies the back-off distance back from it.
TEST_F(DriveInMotion, HardStopHomingSetUpInTheHomeFormEndsTheBackOffDistanceBeforeTheStop)
{
    catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<double>(cfg::kHomingConfig, 1, 2 * kMotorTurn / kVelocityLoopRate);
    });
    auto* form = Open<CHomingParametersPage>();
    FindControl<QCheckBox>(form, CHomingParametersPage::IdHardStop)->click();
    guitest::Choose(FindControl<QComboBox>(form, CHomingParametersPage::IdDirection), QStringLiteral("Positive"));
    HomeHardStopPane* pane = form->HardStopPane();
    ASSERT_NE(pane, nullptr);
    pane->Criterion(HomeHardStopPane::IdFollowingError)->click();
    // A sixteenth of a turn, in the drive's working units (rev).
    QString units;
    form->Editor()->getUnits(HomingEditor::HomePosition, units);
    ASSERT_EQ(units.toStdString(), "rev");
    guitest::Type(FindControl<QLineEdit>(pane, HomeHardStopPane::IdBackoff), QStringLiteral("0.0625"));
    guitest::Type(FindControl<QLineEdit>(form, CHomingParametersPage::IdHomePosition), QStringLiteral("0"));
    QApplication::processEvents();
    form->OnApplyChanges();
    ASSERT_TRUE(form->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.front().text.toStdString());
    // The link answers in order: once this read is answered the drive has the writes.
    ASSERT_TRUE(formSession->GetTransferSet()->ExchangeTransfer(transfer::kHomingGroup, true));
    EXPECT_EQ(OnDrive<std::uint16_t>(cfg::kHomingConfig, 2), 255);

    motion::host::control::HomeCommander home(Controller());
    ASSERT_TRUE(home.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(home.Start());
    for (int step = 0; step < 300 && home.IsHoming(); ++step)
        clock.Advance(std::chrono::milliseconds(10));
    ASSERT_FALSE(home.IsHoming()) << "homing ended";
    const auto [count, position] = moving.Motion().With([](drivesim::MotionSimulation& drive) {
        return std::pair{drive.Encoder().Count(drive.Motor().State().motorAngle), drive.Signals().position};
    });
    EXPECT_NEAR(static_cast<double>(count), kPositiveStop - kMotorTurn / 16, 20)
        << "the back-off distance before the stop";
    EXPECT_NEAR(static_cast<double>(position), 0, 20) << "where the position reads the home position";
    home.Stop();
    home.DeactivateIfIdle();
}

// A level put on an input reaches the "Digital Inputs" form's lamp within its poll.
TEST_F(DriveInMotion, ASetDigitalInputIsSeenLiveByTheDigitalInputsForm)
{
    auto* form = Open<CIO_DigitalInputsView>();
    ASSERT_TRUE(form->IsTimerRunning());
    const auto stateOf = [this](int input) {
        const motion::drive::model::digital::ControlSignal key(motion::drive::model::digital::SignalKind::DigitalInput,
                                                               input);
        const auto* pin = dynamic_cast<const motion::drive::model::Device_PDIO*>(
            formSession->GetDriveModel0()->GetElectrical().GetDeviceSet().FindDeviceBySignal(&key, 2));
        return pin != nullptr ? static_cast<int>(pin->GetState()) : -1;
    };
    EXPECT_EQ(stateOf(2), 0);
    inputs->Set(1u << 2);  // input 3 high
    EXPECT_TRUE(QTest::qWaitFor([&] { return stateOf(2) == 1; }, 5000)) << "the form's poll read it";
    EXPECT_EQ(stateOf(1), 0);
    inputs->Set(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stateOf(2) == 0; }, 5000));
}

// A multimeter's poll, and the value it read once it has landed.
double PolledValue(CMMeterPane& pane)
{
    const unsigned landed = pane.LandedReads();
    pane.Poll();
    EXPECT_TRUE(qortest::WaitUntil([&] {
        QCoreApplication::processEvents();
        return pane.LandedReads() > landed;
    }));
    return pane.ValueText().toDouble();
}

// The events the drive reports now, as the drive status pane's poll reads them.
motion::drive::model::Events DriveEvents(FormSession& forms)
{
    auto* transfers = forms.GetTransferSet();
    EXPECT_TRUE(transfers->ExchangeTransfer(transfer::kEventsGroup, true));
    EXPECT_TRUE(transfers->TransferFromCache(transfer::kEventsGroup, 0));
    EXPECT_TRUE(transfers->ExchangeTransfer(transfer::kEventCountersGroup, true));
    EXPECT_TRUE(transfers->TransferFromCache(transfer::kEventCountersGroup, 0));
    return transfers->CopyEvents(0);
}

TEST_F(DriveInMotion, AtRestTheFactoryDriveReportsItsStateButNoWarning)
{
    const motion::drive::model::Events events = DriveEvents(*formSession);
    std::vector<int> active;
    for (int event = 0; event < 128; ++event)
        if (events.At(static_cast<std::size_t>(event)).active)
            active.push_back(event);
    // "Software Disable" (the drive powers up disabled), "Zero Velocity" (the motor stands), "In
    // Home Position" (it powers up at position 0, the factory's home position) and "Absolute
    // Position Valid" (it counts from power-up); no "PVT Buffer Empty" outside a PVT stream, no
    // fault.
    EXPECT_EQ(active, (std::vector<int>{1, 16, 22, 96}));
}

// "In Home Position" as the drive status shows it: the motor jogged a turn away from home leaves it,
// an In-Home Position Window of two turns applied in the "Position Limits" form brings it back, and
// a homing onto the index ends in it with the factory's window again.
TEST_F(DriveInMotion, InHomePositionFollowsTheMotorAndTheInHomeWindowOfThePositionLimitsForm)
{
    constexpr std::size_t kInHomePosition = 22;
    constexpr int kPositionLimits = 60;
    constexpr int kInHomeWindow = 4;
    clock.Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(DriveEvents(*formSession).At(kInHomePosition).active) << "at home from power-up";

    SetJog(0.05, 0.05, 1);
    motion::host::control::JogCommander jog(Controller());
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(jog.Start(0, true));
    for (int step = 0; step < 10; ++step)
        clock.Advance(std::chrono::milliseconds(100));
    jog.Stop();
    clock.Advance(std::chrono::milliseconds(200));
    const double turns = moving.Motion().With(
        [](drivesim::MotionSimulation& drive) { return static_cast<double>(drive.Signals().position) / kMotorTurn; });
    ASSERT_GT(turns, 0.9);
    ASSERT_LT(turns, 1.5);
    EXPECT_FALSE(DriveEvents(*formSession).At(kInHomePosition).active) << "a turn from home";

    const auto applyWindow = [&](const QString& turnsWide) {
        using PV = CDriveConfPositionLimitsView;
        auto* limits = Open<PV>();
        guitest::Type(FindControl<QLineEdit>(limits, PV::IdInHome), turnsWide);
        app.boxes.clear();
        limits->OnApplyChanges();
        EXPECT_TRUE(limits->LastApplySucceeded());
        EXPECT_TRUE(app.boxes.empty()) << app.boxes.front().text.toStdString();
        delete frame;
        frame = nullptr;
        EXPECT_TRUE(qortest::WaitUntil([&] {
            return OnDrive<std::int32_t>(kPositionLimits, kInHomeWindow) ==
                   std::lround(turnsWide.toDouble() * kMotorTurn);
        })) << "the window, in counts";
        clock.Advance(std::chrono::milliseconds(1));
    };
    applyWindow(QStringLiteral("2"));
    motion::drive::model::EventEntry entry = DriveEvents(*formSession).At(kInHomePosition);
    EXPECT_TRUE(entry.active) << "within two turns of home";
    EXPECT_EQ(entry.count, 2);

    applyWindow(QStringLiteral("0.01"));
    EXPECT_FALSE(DriveEvents(*formSession).At(kInHomePosition).active);
    HomeToTheIndex();
    motion::host::control::HomeCommander home(Controller());
    ASSERT_TRUE(home.Start());
    for (int step = 0; step < 200 && home.IsHoming(); ++step)
        clock.Advance(std::chrono::milliseconds(10));
    ASSERT_FALSE(home.IsHoming()) << "homing ended";
    clock.Advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(DriveEvents(*formSession).At(kInHomePosition).active) << "homed: the position reads the home position";
    home.Stop();
    home.DeactivateIfIdle();
}

// The velocity events as the drive status shows them: "Zero Velocity" while the motor stands,
// "At Command" once a jog runs at its speed; a jog faster than the motor's over-speed limit raises
// "Motor Over Speed", whose configured action ("Disable Power Bridge") switches the bridge off.
TEST_F(DriveInMotion, TheDriveReportsZeroVelocityAtCommandAndMotorOverSpeedAsTheMotorMoves)
{
    constexpr std::size_t kZeroVelocity = 16, kAtCommand = 17, kMotorOverSpeed = 55;
    constexpr int kOverSpeedAction = 14;  // of the event actions (object 40)
    catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(cfg::kFaultActionConfig, kOverSpeedAction, 1);
    });
    using VV = CDriveConfVelocityLimitsView;
    auto* limits = Open<VV>();
    guitest::Type(FindControl<QLineEdit>(limits, VV::IdOverSpeed), QStringLiteral("3"));  // rps
    app.boxes.clear();
    limits->OnApplyChanges();
    ASSERT_TRUE(limits->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.front().text.toStdString());
    ASSERT_TRUE(qortest::WaitUntil([this] {
        return OnDrive<std::uint32_t>(cfg::kVelocityLimitsConfig2, 3) == static_cast<std::uint32_t>(3 * kMotorTurn);
    })) << "three turns a second, in counts";
    SetJog(0.05, 0.05, 2);
    motion::host::control::JogCommander jog(Controller());
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    clock.Advance(std::chrono::milliseconds(10));
    motion::drive::model::Events events = DriveEvents(*formSession);
    EXPECT_TRUE(events.At(kZeroVelocity).active) << "held where it stands";
    EXPECT_TRUE(events.At(kAtCommand).active);

    ASSERT_TRUE(jog.Start(0, true));
    clock.Advance(std::chrono::milliseconds(100));
    events = DriveEvents(*formSession);
    EXPECT_FALSE(events.At(kZeroVelocity).active) << "jogging at 2 turns a second";
    EXPECT_TRUE(events.At(kAtCommand).active) << "at its speed";
    EXPECT_FALSE(events.At(kMotorOverSpeed).active);
    jog.Stop();
    clock.Advance(std::chrono::milliseconds(200));

    // Back, at 4 turns a second: beyond the over-speed limit of 3.
    SetJog(0.05, 0.05, 4);
    ASSERT_TRUE(jog.Start(0, false));
    for (int step = 0; step < 20; ++step)
        clock.Advance(std::chrono::milliseconds(10));
    events = DriveEvents(*formSession);
    EXPECT_TRUE(events.At(kMotorOverSpeed).inHistory);
    EXPECT_EQ(events.At(kMotorOverSpeed).count, 1);
    EXPECT_FALSE(BridgeOn()) << "the event's action";
    jog.Stop();
}

// A drive whose capture units the "Digital Inputs" form sets up (protocol index 16): its board
// offers "High Speed Capture" on inputs 6 to 8; dropped on input 6, set to latch the measured
// position on a rising edge and applied, the drive latches where the shaft stands when the input
// rises and reports "Capture A Complete".
class CapturingDrive : public DriveInMotion {
protected:
    CapturingDrive() : DriveInMotion(16) {}
    void SetUp() override
    {
        DriveInMotion::SetUp();
        // The signal catalogue follows the drive's units, as the program has it follow its session.
        SignalCategories::Instance().refresh(Controller());
        SignalCategories::Instance().subscribeToProject(Controller());
    }
    void TearDown() override
    {
        SignalCategories::Instance().unsubscribe();
        DriveInMotion::TearDown();
    }
    // The program closed and connected again to the running drive, as an engineer does.
    void Reconnect()
    {
        TearDown();
        frame = nullptr;
        SetUp();
    }
};

TEST_F(CapturingDrive, TheDigitalInputsFormSetsUpACaptureThatLatchesThePositionOnItsInput)
{
    constexpr int kCaptureA = 5;          // the row of input 6
    constexpr int kPositionMeasured = 9;  // the signal's id
    constexpr std::uint32_t kInput6 = 1u << 5;
    auto* form = Open<CIO_DigitalInputsView>();
    ASSERT_GT(form->Rows().size(), static_cast<std::size_t>(kCaptureA));
    EXPECT_EQ(form->List()->topLevelItem(kCaptureA)->text(1), QStringLiteral("HSC:A"));
    EXPECT_EQ(form->List()->topLevelItem(0)->text(1), QStringLiteral("GP"));
    ASSERT_TRUE(form->Drop(EventCategories::getCaptureEvent(), kCaptureA));
    form->SelectRow(kCaptureA);
    ASSERT_NE(form->CapturePane(), nullptr);
    CaptureEditor& editor = *form->CapturePane()->Editor();
    form->CapturePane()->ChooseSignal(kPositionMeasured);
    ASSERT_TRUE(editor.setEnumParam(CaptureEditor::Edge, CaptureEditor::Rising));
    ASSERT_TRUE(editor.setEnumParam(CaptureEditor::Mode, CaptureEditor::Continuous));
    QApplication::sendPostedEvents();
    app.boxes.clear();
    form->OnApplyChanges();
    ASSERT_TRUE(form->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.front().text.toStdString());
    // The set-up reaches the drive a parameter at a time: each is waited for.
    ASSERT_TRUE(qortest::WaitUntil([this] { return OnDrive<std::uint16_t>(cfg::kCaptureConfig, 0) == 1; }))
        << "the rising edge, on the drive";
    EXPECT_TRUE(qortest::WaitUntil([this] { return OnDrive<std::uint16_t>(cfg::kCaptureConfig, 1) == 1; }))
        << "continuous";

    // The shaft turned by hand a quarter turn and a half, then input 6 rising.
    moving.Motion().With([](drivesim::MotionSimulation& drive) {
        drivesim::MotorState state = drive.Motor().State();
        state.motorAngle += 1.25 * 2 * std::numbers::pi;
        drive.Motor().SetState(state);
    });
    clock.Advance(std::chrono::milliseconds(5));
    const auto position =
        moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Signals().position; });
    inputs->Set(kInput6);
    DriveEvents(*formSession);  // the drive takes its inputs' levels at an access
    clock.Advance(std::chrono::milliseconds(5));
    EXPECT_TRUE(DriveEvents(*formSession).At(40).active) << "Capture A Complete";
    EXPECT_EQ(OnDrive<std::int32_t>(cfg::kCaptureState, 0), position) << "where the shaft stood";
    EXPECT_NEAR(static_cast<double>(position), 1.25 * kMotorTurn, 2);
    inputs->Set(0);

    // The open pane shows the new capture at its next poll, in turns as the user's units say.
    CIO_ConfCapturePane* pane = form->CapturePane();
    ASSERT_NE(pane, nullptr) << "the applied capture's row stays selected";
    ASSERT_TRUE(pane->IsRefreshing());
    const unsigned landed = pane->LiveValuesPoll().Landed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->LiveValuesPoll().Landed() > landed; }, 5000));
    auto text = [pane](int id) { return pane->Controls().Control(id)->property("text").toString().toStdString(); };
    EXPECT_EQ(text(CIO_ConfCapturePane::IdValue),
              QString::asprintf("x%08x", static_cast<unsigned>(position)).toStdString());
    EXPECT_EQ(text(CIO_ConfCapturePane::IdScaledUnits), "rev");
    EXPECT_NEAR(std::stod(text(CIO_ConfCapturePane::IdScaled)), static_cast<double>(position) / kMotorTurn, 1e-3);

    // The drive keeps capture A switched on: a new session finds it on input 6, as applied.
    EXPECT_EQ(OnDrive<std::uint16_t>(cfg::kConfigObject_Control, 0) & 0x7u, 1u) << "capture A in the option word";
    Reconnect();
    form = Open<CIO_DigitalInputsView>();
    ASSERT_GT(form->Rows().size(), static_cast<std::size_t>(kCaptureA));
    EXPECT_EQ(form->Rows()[kCaptureA].function, EventCategories::getCaptureEvent()) << "input 6 after a reconnect";
    form->SelectRow(kCaptureA);
    ASSERT_NE(form->CapturePane(), nullptr);
    int edge = -1;
    ASSERT_TRUE(form->CapturePane()->Editor()->getEnumParam(CaptureEditor::Edge, edge));
    EXPECT_EQ(edge, CaptureEditor::Rising);
}

// The motor's thermistor set up in the "Temperature" form as an engineer does; a motor that gets hot
// raises "Motor Over Temp" in the drive status and its event counter, until it has cooled to the
// inactive level.
class HotMotor : public DriveInMotion {
protected:
    HotMotor()
    {
        // A board with the thermistor input, as a typical drive's.
        catalogue.Dictionary().WithEditor(
            [](cfg::CacheEditor& editor) { return editor.setField<unsigned int>(cfg::kSignalConfig, 192, 30, 1); });
    }
    // The thermistor set up in the "Temperature" form: active from 4000 ohms, inactive again at 1500.
    void SetUpTheThermistor();
};

TEST_F(HotMotor, AHotThermistorRaisesMotorOverTempUntilItHasCooled)
{
    constexpr std::size_t kMotorOverTemp = 52;
    SetUpTheThermistor();
    EXPECT_FALSE(DriveEvents(*formSession).At(kMotorOverTemp).active) << "a cold motor";
    EXPECT_EQ(OnDrive<std::uint16_t>(cfg::kTemperatureState, 1), 500) << "the reading";

    struct Step {
        std::uint32_t ohms;
        bool active;
        int count;
    };
    // Up to the active level, back between the levels (still hot), down to the inactive level,
    // and hot again: counted each time it comes.
    for (const Step step :
         {Step{3999, false, 0}, Step{4000, true, 1}, Step{2500, true, 1}, Step{1500, false, 1}, Step{6000, true, 2}}) {
        thermistor->Set(step.ohms);
        const motion::drive::model::EventEntry entry = DriveEvents(*formSession).At(kMotorOverTemp);
        EXPECT_EQ(entry.active, step.active) << step.ohms << " ohms";
        EXPECT_TRUE(entry.inHistory || step.count == 0) << step.ohms << " ohms";
        EXPECT_EQ(entry.count, step.count) << step.ohms << " ohms";
    }
}

// "Motor Over Temp" given "Disable Power Bridge" in the drive's event configuration: the hot motor
// takes the bridge off, an enable while it is hot does not bring it back, and once it has cooled
// the host's enable does.
TEST_F(HotMotor, MotorOverTempDisablesTheBridgeUntilItHasCooled)
{
    constexpr int kMotorOverTempAction = 4;  // of the event actions (object 40)
    SetUpTheThermistor();
    catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(cfg::kFaultActionConfig, kMotorOverTempAction, 1);
    });
    motion::host::control::JogCommander commander(Controller());
    auto& bridge = *commander.GetBridgeController();
    ASSERT_TRUE(bridge.SetEnable(true));
    clock.Advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(BridgeOn());

    thermistor->Set(6000);
    EXPECT_TRUE(DriveEvents(*formSession).At(52).active);  // "Motor Over Temp"
    clock.Advance(std::chrono::milliseconds(10));
    EXPECT_FALSE(BridgeOn()) << "the event's action";
    bridge.SetEnable(true);
    clock.Advance(std::chrono::milliseconds(10));
    EXPECT_TRUE(DriveEvents(*formSession).At(52).active);
    EXPECT_FALSE(BridgeOn()) << "still hot: the bridge stays off";

    thermistor->Set(1000);
    EXPECT_FALSE(DriveEvents(*formSession).At(52).active);
    clock.Advance(std::chrono::milliseconds(10));
    EXPECT_FALSE(BridgeOn()) << "cooled, the bridge waits for the host";
    ASSERT_TRUE(bridge.SetEnable(true));
    clock.Advance(std::chrono::milliseconds(10));
    EXPECT_TRUE(BridgeOn());
}

// The thermal regulation set up in the "Thermal Regulation" form as an engineer does: the drive's
// own regulation with the lesser of the user's and the board's levels, limiting from 35 degrees,
// cutting off at 50 and re-enabling at 45. A jog pushing the motor against its end stop holds the
// current at the limit: the power stage heats (the multimeter's "Drive Temp."), the regulation
// lowers the current ("Thermal Regulator Active" in the drive status) and holds the stage below its
// cutoff; once the jog ends the stage cools and the regulation lets the whole limit through again.
TEST_F(DriveInMotion, AJogAgainstTheEndStopHeatsThePowerStageUntilTheThermalRegulationLimitsTheCurrent)
{
    constexpr std::size_t kThermalRegulatorActive = 42;
    constexpr int kDriveTemperature = 72;  // of the multimeter's signals
    auto* form = Open<ConfThermalView>();
    guitest::Choose(FindControl<QComboBox>(form, ConfThermalView::IdOption),
                    QStringLiteral("Drive Thermal Reg. Lesser User/Board Params"));
    // The cutoff first: the start-limiting temperature lies below it.
    for (const auto& [control, text] : {std::pair<int, const char*>{ConfThermalView::IdActive, "50"},
                                        std::pair<int, const char*>{ConfThermalView::IdStartLimit, "35"},
                                        std::pair<int, const char*>{ConfThermalView::IdInactive, "45"}}) {
        guitest::Type(FindControl<QLineEdit>(form, control), QString::fromLatin1(text));
        EXPECT_TRUE(form->Controls().LastBalloon().text.isEmpty())
            << text << ": " << form->Controls().LastBalloon().text.toStdString();
    }
    app.boxes.clear();
    form->OnApplyChanges();
    ASSERT_TRUE(form->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.front().text.toStdString());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return OnDrive<std::uint16_t>(cfg::kThermalRegulatorConfig, 0) >> 8 == 3; }, 5000))
        << "the option in the regulator word's high byte";
    EXPECT_NEAR(OnDrive<double>(cfg::kThermalRegulatorConfig, 5), 35, 0.01);
    EXPECT_NEAR(OnDrive<double>(cfg::kThermalRegulatorConfig, 4), 50, 0.01);

    CMMeterPane meter(session.get());
    ASSERT_TRUE(meter.selectSignal(kDriveTemperature));
    meter.Poll();
    meter.Poll();  // the first two polls after the choice read nothing
    EXPECT_NEAR(PolledValue(meter), 25, 0.5) << "a cold stage";

    const auto torqueCurrent = [this] {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Signals().iq; });
    };
    SetJog(0.05, 0.05, 2);
    motion::host::control::JogCommander jog(Controller());
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(jog.Start(0, true));  // forwards, onto the stop a turn and a half away
    double least = 100;
    for (int step = 0; step < 400; ++step) {
        clock.Advance(std::chrono::milliseconds(10));
        if (step >= 300)
            least = std::min(least, torqueCurrent());
    }
    const double hot = PolledValue(meter);
    EXPECT_GT(hot, 35) << "the stage heated beyond where the regulation starts";
    EXPECT_LT(hot, 50) << "and the regulation kept it below its cutoff";
    // The whole limit, 20 A, would heat the stage to 115 degrees; the regulation settles where the
    // current it lets through heats the stage no further (9 A at 43 degrees).
    EXPECT_LT(torqueCurrent(), 12) << "the current limited well below the 20 A limit";
    EXPECT_GT(least, 6) << "but not cut off";
    EXPECT_TRUE(DriveEvents(*formSession).At(kThermalRegulatorActive).active);

    jog.Stop();
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(false));
    for (int step = 0; step < 50; ++step)
        clock.Advance(std::chrono::milliseconds(100));
    EXPECT_LT(PolledValue(meter), 30) << "cooled";
    const motion::drive::model::EventEntry entry = DriveEvents(*formSession).At(kThermalRegulatorActive);
    EXPECT_FALSE(entry.active);
    EXPECT_TRUE(entry.inHistory);
}

void HotMotor::SetUpTheThermistor()
{
    // The "Temperature" form of a drive with a thermal regulator holds the thermistor's settings.
    auto* form = Open<ConfThermalView>();
    ThermistorConfPane* pane = form->Thermistor();
    ASSERT_NE(pane, nullptr) << "the board has a thermistor input";
    EXPECT_TRUE(FindControl<QComboBox>(pane, CConfThermistorView::IdSensorType)->isEnabled())
        << "whatever the regulation option (the factory's: none)";
    guitest::Choose(FindControl<QComboBox>(pane, CConfThermistorView::IdSensorType), QStringLiteral("Thermistor"));
    guitest::Type(FindControl<QLineEdit>(pane, CConfThermistorView::IdActiveLevel), QStringLiteral("4000"));
    guitest::Type(FindControl<QLineEdit>(pane, CConfThermistorView::IdInactiveLevel), QStringLiteral("1500"));
    app.boxes.clear();
    form->OnApplyChanges();
    ASSERT_TRUE(form->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.front().text.toStdString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnDrive<std::uint16_t>(cfg::kThermalRegulatorConfig, 1) == 4000; }, 5000));
}

// The shunt regulator as the "Voltage Limits" form shows it from the factory (the board's internal
// shunt in use from 55.2 V), and what it does while the motor brakes from a fast jog: the bus rises
// to the turn-on voltage, the shunt switches on (Drive Status keeps it in its history, the event
// counter counts it) and holds the bus there. With the shunt unticked and applied the bus rises
// beyond it, to the power stage's trip: the drive faults "Over Voltage".
TEST_F(DriveInMotion, TheShuntSwitchesOnWhileTheMotorBrakesAndHoldsTheBusNearItsTurnOnVoltage)
{
    constexpr std::size_t kShuntRegulatorActive = 14;
    constexpr double kTurnOn = 55.2;  // V
    // 35 turns a second, reached and left at about 5000 rad/s^2: braking at some 5 A, the motor
    // feeds the bus.
    SetJog(0.52, 0.52, 35);
    auto* form = Open<CDriveConfVoltageLimitsView>();
    CDriveConfShuntPane* pane = form->ShuntPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_NEAR(FindControl<QLineEdit>(pane, CDriveConfShuntPane::IdTurnOn)->text().toDouble(), kTurnOn, 0.05);
    auto* internal = FindControl<QCheckBox>(pane, CDriveConfShuntPane::IdUseInternal);
    ASSERT_TRUE(internal->isEnabled()) << "the board has an internal shunt";
    EXPECT_TRUE(internal->isChecked());
    const auto bus = [this] {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Signals().busVoltage; });
    };

    constexpr std::size_t kOverVoltage = 69;
    struct Case {
        bool shunt;
        int count;  // of the shunt's event, after the stop
    };
    for (const Case c : {Case{true, 1}, Case{false, 1}}) {
        if (internal->isChecked() != c.shunt) {
            internal->click();
            app.boxes.clear();
            form->OnApplyChanges();
            ASSERT_TRUE(form->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.front().text.toStdString());
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return OnDrive<std::uint16_t>(cfg::kVoltageProtectionConfig, 3) == (c.shunt ? 1 : 0); }, 5000));
        }
        motion::host::control::JogCommander jog(Controller());
        ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
        ASSERT_TRUE(jog.Start(0, false));  // away from the end stop
        for (int step = 0; step < 30; ++step)
            clock.Advance(std::chrono::milliseconds(10));
        jog.Stop();
        double highest = 0;
        for (int step = 0; step < 100; ++step) {
            clock.Advance(std::chrono::milliseconds(1));
            highest = std::max(highest, bus());
        }
        const motion::drive::model::Events events = DriveEvents(*formSession);
        const motion::drive::model::EventEntry entry = events.At(kShuntRegulatorActive);
        EXPECT_EQ(entry.count, c.count) << (c.shunt ? "with" : "without") << " the shunt";
        EXPECT_FALSE(entry.active) << "off again once the motor stands";
        EXPECT_EQ(events.At(kOverVoltage).active, !c.shunt);
        EXPECT_EQ(BridgeOn(), c.shunt) << "an over-voltage trip switches the bridge off";
        if (c.shunt) {
            EXPECT_TRUE(entry.inHistory);
            EXPECT_GT(highest, kTurnOn - 0.1) << "the bus rose to the turn-on voltage";
            EXPECT_LT(highest, kTurnOn + 1) << "and the shunt held it there";
        } else {
            EXPECT_GT(highest, 60) << "nothing held the bus below the trip";
        }
        jog.Stop();
        EXPECT_TRUE(jog.GetBridgeController()->SetEnable(false));
    }
}

// The drive latches the position each time the encoder's index passes; the multimeter's "Position
// Capture Value" shows it: nothing before the motor has turned, the index's position (count 20000
// of the turn) once it has passed it.
TEST_F(DriveInMotion, TheMultimeterShowsThePositionCapturedAtTheIndex)
{
    constexpr int kPositionCapture = 12;
    SetJog(0.05, 0.05, 1);
    CMMeterPane pane(session.get());
    ASSERT_TRUE(pane.selectSignal(kPositionCapture));
    EXPECT_TRUE(pane.TitleText().startsWith(QStringLiteral("Position Capture Value (")))
        << pane.TitleText().toStdString();
    const auto poll = [&pane] { return PolledValue(pane); };
    pane.Poll();
    pane.Poll();  // the first two polls after the choice read nothing
    EXPECT_EQ(poll(), 0) << "no index has passed";
    motion::host::control::JogCommander jog(Controller());
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    // A turn a second, forwards from where the rotor stood: half a second passes one index.
    ASSERT_TRUE(jog.Start(0, true));
    for (int step = 0; step < 50; ++step)
        clock.Advance(std::chrono::milliseconds(10));
    jog.Stop();
    // In counts: the test's program has no units translation.
    EXPECT_EQ(poll(), 20000) << "the index of the first turn";
    EXPECT_TRUE(jog.GetBridgeController()->SetEnable(false));
}

// A current held as the commutation forms hold it (the field at electrical angle 0), read on the
// multimeter: the phase currents are those of the held vector (3 A in phase A, half of it back
// through B), the torque axis's measured current the held one; once the bridge is off, no current.
TEST_F(DriveInMotion, TheMultimeterShowsThePhaseCurrentsOfAHeldCurrentAndNoneOnceTheBridgeIsOff)
{
    constexpr int kPhaseA = 40, kPhaseB = 41, kMeasuredIq = 29;  // of the multimeter's signals
    CMMeterPane phaseA(session.get()), phaseB(session.get()), measured(session.get());
    ASSERT_TRUE(phaseA.selectSignal(kPhaseA));
    ASSERT_TRUE(phaseB.selectSignal(kPhaseB));
    ASSERT_TRUE(measured.selectSignal(kMeasuredIq));
    for (CMMeterPane* pane : {&phaseA, &phaseB, &measured}) {
        pane->Poll();
        pane->Poll();  // the first two polls after the choice read nothing
    }
    motion::host::control::CommutationCommander commander(Controller());
    ASSERT_TRUE(commander.Run());
    commander.SetCommutationCurrent(3.0);
    std::atomic<bool> abort{false};
    ASSERT_TRUE(commander.Energize(&abort));
    for (int step = 0; step < 30; ++step)  // the commander's current ramp
        clock.Advance(std::chrono::milliseconds(100));
    EXPECT_NEAR(PolledValue(phaseA), 3.0, 0.1);
    EXPECT_NEAR(PolledValue(phaseB), -1.5, 0.1);
    EXPECT_NEAR(PolledValue(measured), 3.0, 0.1);

    ASSERT_TRUE(commander.Restore());
    EXPECT_FALSE(BridgeOn());
    clock.Advance(std::chrono::milliseconds(10));
    EXPECT_NEAR(PolledValue(measured), 0, 0.05) << "the bridge off, no current flows";
    EXPECT_NEAR(PolledValue(phaseA), 0, 0.05);
}

// The multimeter's "Raw Value Inc. Encoder 1" is the encoder's own count: it follows the motor
// from where the rotor stood at power-up, whatever the position reads.
TEST_F(DriveInMotion, TheMultimeterShowsTheIncrementalEncodersRawCount)
{
    constexpr int kRawIncrementalEncoder = 118;
    SetJog(0.05, 0.05, 1);
    CMMeterPane pane(session.get());
    ASSERT_TRUE(pane.selectSignal(kRawIncrementalEncoder));
    pane.Poll();
    pane.Poll();  // the first two polls after the choice read nothing
    EXPECT_EQ(PolledValue(pane), 0) << "where the rotor stood at power-up";
    motion::host::control::JogCommander jog(Controller());
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(jog.Start(0, true));
    for (int step = 0; step < 25; ++step)
        clock.Advance(std::chrono::milliseconds(10));
    jog.Stop();
    for (int step = 0; step < 10; ++step)
        clock.Advance(std::chrono::milliseconds(10));
    const auto count = moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.EncoderCount(); });
    EXPECT_GT(count, kMotorTurn / 8) << "a quarter turn forwards, less the ramps";
    EXPECT_EQ(PolledValue(pane), static_cast<double>(count));
    EXPECT_TRUE(jog.GetBridgeController()->SetEnable(false));
}

class JoggingDrive : public DriveInMotion {
protected:
    void SetUp() override
    {
        DriveInMotion::SetUp();
        monitor = std::make_unique<CommandConfigMonitor>(*session, shell);
        monitor->Subscribe();
        jog = std::make_unique<motion::host::control::JogCommander>(Controller());
        ASSERT_TRUE(jog->GetBridgeController()->SetEnable(true));
        ASSERT_TRUE(jog->Start(0, true));
        ASSERT_TRUE(jog->IsJogging());
        before = OnDrive<std::uint16_t>(kConfigurationObject, kFirstCommandSourceCode);
        referenceKind = ReferenceSourceKind();
        form = Open<CCommandSource0View>();
        auto* sources = FindControl<QComboBox>(form, CCommandSourceView::IdCommandSource);
        guitest::Choose(sources, QStringLiteral("Communication Channel"));
        ASSERT_TRUE(form->IsSourceValid());
    }
    void TearDown() override
    {
        if (jog != nullptr && jog->IsJogging())
            jog->Stop();
        jog.reset();
        monitor.reset();
        DriveInMotion::TearDown();
    }

    drive::testing::RecordingShell shell;
    std::unique_ptr<CommandConfigMonitor> monitor;
    std::unique_ptr<motion::host::control::JogCommander> jog;
    int ReferenceSourceKind()
    {
        return formSession->GetDriveModel0()
            ->GetControl()
            .driveConfiguration.GetConfiguration(0)
            .GetSource(0)
            .GetKind();
    }

    std::uint16_t before = 0;
    int referenceKind = 0;
    CCommandSourceView* form = nullptr;
};

TEST_F(JoggingDrive, NoLeavesTheDriveJoggingAndItsConfigurationAsItWas)
{
    shell.answers = {mfcext::mvc::ISessionShell::kNo};
    form->OnApplyChanges();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0], "QOR must exit Jogging to change the configuration.\nDo you wish to disable Jogging?");
    EXPECT_FALSE(form->LastApplySucceeded());
    EXPECT_TRUE(jog->IsJogging());
    EXPECT_TRUE(BridgeOn());
    EXPECT_EQ(OnDrive<std::uint16_t>(kConfigurationObject, kFirstCommandSourceCode), before);
    EXPECT_EQ(ReferenceSourceKind(), referenceKind) << "the reference copy keeps the drive's source";
}

TEST_F(JoggingDrive, YesLeavesJoggingAndDisablesTheBridgeBeforeTheConfigurationIsWritten)
{
    shell.answers = {mfcext::mvc::ISessionShell::kYes};
    form->OnApplyChanges();
    ASSERT_FALSE(shell.boxes.empty());
    EXPECT_FALSE(jog->IsJogging());
    EXPECT_FALSE(BridgeOn());
    EXPECT_TRUE(form->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes[0].text.toStdString());
    EXPECT_TRUE(qortest::WaitUntil(
        [this] { return OnDrive<std::uint16_t>(kConfigurationObject, kFirstCommandSourceCode) != before; }));
}

// Limits > Velocity and Limits > Position as an engineer sets them, applied to the drive: a jog
// faster than the positive velocity limit runs at the limit, and with the position limits on it
// stops at the maximum measured position limit, the bridge still on.
// An apply's writes go out behind it: the drive's simulated time moves on only once they have
// landed, as a real drive's would go on meanwhile.
TEST_F(DriveInMotion, AJogRunsAtTheVelocityLimitAndStopsAtThePositionLimit)
{
    constexpr int kJoggingObject = 115;
    const auto apply = [this](auto* form) {
        app.boxes.clear();
        form->OnApplyChanges();
        EXPECT_TRUE(form->LastApplySucceeded());
        EXPECT_TRUE(app.boxes.empty()) << app.boxes.front().text.toStdString();
        delete frame;
        frame = nullptr;
    };
    using VV = CDriveConfVelocityLimitsView;
    auto* velocity = Open<VV>();
    guitest::Type(FindControl<QLineEdit>(velocity, VV::IdPositive), QStringLiteral("1"));  // rps
    apply(velocity);
    constexpr int kVelocityLimits = 180;
    constexpr int kPositiveVelocityLimit = 5;
    ASSERT_TRUE(qortest::WaitUntil([this] {
        return OnDrive<std::uint32_t>(kVelocityLimits, kPositiveVelocityLimit) ==
               static_cast<std::uint32_t>(kMotorTurn);
    })) << "a turn a second, in counts";

    // Jog speed 0 at two turns a second, reached within a few cycles.
    catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<double>(kJoggingObject, 0, 0.05) && editor.setValue<double>(kJoggingObject, 1, 0.05) &&
               editor.setValue<double>(kJoggingObject, 2, 2 * kMotorTurn / kVelocityLoopRate);
    });
    motion::host::control::JogCommander jog(Controller());
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(jog.Start(0, true));
    const auto position = [this] {
        return moving.Motion().With(
            [](drivesim::MotionSimulation& drive) { return static_cast<double>(drive.Signals().position); });
    };
    clock.Advance(std::chrono::milliseconds(200));
    const double start = position();
    clock.Advance(std::chrono::milliseconds(200));
    EXPECT_NEAR((position() - start) / 0.2, kMotorTurn, 0.05 * kMotorTurn) << "a turn a second, not two";

    // The limits on, the motor a quarter turn short of the measured one (in rev).
    using PV = CDriveConfPositionLimitsView;
    auto* limits = Open<PV>();
    const double stop = position() / kMotorTurn + 0.25;
    FindControl<QCheckBox>(limits, PV::IdDisable)->click();
    ASSERT_FALSE(FindControl<QCheckBox>(limits, PV::IdDisable)->isChecked());
    guitest::Type(FindControl<QLineEdit>(limits, PV::IdMaxMeasured), QString::number(stop, 'f', 4));
    apply(limits);
    constexpr int kPositionLimits = 60;
    constexpr int kMaxMeasured = 2;
    ASSERT_TRUE(qortest::WaitUntil([&] {
        return std::abs(OnDrive<std::int32_t>(kPositionLimits, kMaxMeasured) - stop * kMotorTurn) < 1.0;
    })) << "the maximum measured position, in counts";
    clock.Advance(std::chrono::milliseconds(600));
    const double stoppedAt = position();
    EXPECT_NEAR(stoppedAt / kMotorTurn, stop, 0.01);
    clock.Advance(std::chrono::milliseconds(200));
    EXPECT_NEAR(position(), stoppedAt, 0.002 * kMotorTurn) << "standing at the limit";
    EXPECT_TRUE(BridgeOn());
    EXPECT_TRUE(jog.IsJogging());
    jog.Stop();
}

// The Following Error Window the Position Limits form sets is the drive's own: holding the axis in
// its position mode, the drive faults once a blow on the shaft throws it further than a twentieth of
// a turn, where the factory's window of a turn let the loop pull it back.
TEST_F(DriveInMotion, TheFollowingErrorWindowOfThePositionLimitsFormFaultsTheDrive)
{
    using PV = CDriveConfPositionLimitsView;
    auto* limits = Open<PV>();
    guitest::Type(FindControl<QLineEdit>(limits, PV::IdFollowing), QStringLiteral("0.05"));  // rev
    app.boxes.clear();
    limits->OnApplyChanges();
    EXPECT_TRUE(limits->LastApplySucceeded());
    EXPECT_TRUE(app.boxes.empty()) << app.boxes.front().text.toStdString();
    constexpr int kPositionLimits = 60;
    constexpr int kFollowingErrorWindow = 6;
    ASSERT_TRUE(qortest::WaitUntil([&] {
        return OnDrive<std::int32_t>(kPositionLimits, kFollowingErrorWindow) == std::lround(0.05 * kMotorTurn);
    })) << "the window, in counts";

    // The drive holding the axis in its position mode.
    moving.Motion().With([](drivesim::MotionSimulation& drive) { drive.SetMode(drivesim::CommandMode::Position); });
    motion::host::control::JOVBridgeController bridge(Controller());
    ASSERT_TRUE(bridge.SetEnable(true));
    clock.Advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(BridgeOn());
    moving.Motion().With([](drivesim::MotionSimulation& drive) {
        drivesim::MotorState state = drive.Motor().State();
        state.motorAngle += 0.1 * 2 * std::numbers::pi;  // a tenth of a turn
        state.loadAngle += 0.1 * 2 * std::numbers::pi;
        drive.Motor().SetState(state);
    });
    clock.Advance(std::chrono::milliseconds(5));
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.PowerState().ErrorCode(); }),
              drivesim::MotionSimulation::kFollowingError);
}

TEST_F(DriveInMotion, TheMultimeterFollowsTheMeasuredPositionWhileTheMotorJogs)
{
    constexpr int kPositionMeasured = 9;
    // A turn a second, reached within a few cycles.
    SetJog(0.05, 0.05, 1);
    motion::host::control::JogCommander jog(Controller());
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(jog.Start(0, true));
    CMMeterPane pane(session.get());
    ASSERT_TRUE(pane.selectSignal(kPositionMeasured));
    EXPECT_TRUE(pane.TitleText().startsWith(QStringLiteral("Position Measured ("))) << pane.TitleText().toStdString();
    const auto poll = [&pane] { return PolledValue(pane); };
    // The first two polls after the choice read nothing.
    pane.Poll();
    pane.Poll();
    EXPECT_EQ(pane.LandedReads(), 0u);
    EXPECT_TRUE(pane.ValueText().isEmpty());
    std::vector<double> shown{poll()};
    EXPECT_EQ(pane.MaximumText(), pane.ValueText()) << "the first value starts both extremes";
    EXPECT_EQ(pane.MinimumText(), pane.ValueText());
    for (int step = 0; step < 3; ++step) {
        clock.Advance(std::chrono::milliseconds(200));
        shown.push_back(poll());
        EXPECT_NE(shown.back(), shown[shown.size() - 2]) << "the motor moved";
    }
    const bool rising = shown.back() > shown.front();
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i] > shown[i - 1], rising) << "one direction while jogging";
    EXPECT_EQ(pane.MaximumText().toDouble(), rising ? shown.back() : shown.front());
    EXPECT_EQ(pane.MinimumText().toDouble(), rising ? shown.front() : shown.back());

    // A reset maximum takes the next value even when it is smaller.
    jog.Stop();
    QTest::mouseClick(mfcext::mvc::FindControl<QPushButton>(&pane, CMMeterPane::IdResetMaximum), Qt::LeftButton);
    const double still = poll();
    EXPECT_EQ(pane.MaximumText().toDouble(), still);
}

}  // namespace
}  // namespace jov::setup::qor
