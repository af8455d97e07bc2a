// "Sequencing" running sequences on a simulated drive with a motor and a motion engine, in real
// time over UDP: the stored sequence runs when "Run" is pressed, pauses at a breakpoint, advances
// one step on "Single-Step", ends on "Stop", and the view follows the step the engine is at.
// Nothing moves before a button is pressed.
#include "control/TunedDrive.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/DigitalInputLevels.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "gui/FormDriveFixture.h"
#include "gui/motion/MotionTestSupport.h"
#include "gui/motion/SequenceFunctions.h"
#include "gui/motion/SequencingTick.h"

#include "WaitUntil.h"
#include "app/PaintProbe.h"
#include "comm/IDriveConnector.h"
#include "config/cache/ObjectIds.h"
#include "config/units/UnitCatalogue.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/modes/BridgeControllers.h"
#include "framework/RequestedItem.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MoveConfigViews.h"
#include "gui/motion/MovePanes.h"
#include "gui/motion/SeqConfigView.h"
#include "gui/motion/StepPanes.h"
#include "model/motion/Motion.h"
#include "programs/Actions.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "programs/ProgramPacker.h"
#include "storage/StorageAreaRegistry.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <numbers>

namespace jov::setup::qor::guitest {
namespace {

namespace programs = motion::drive::programs;
namespace index = motion::drive::programs::index;
namespace SequenceState = motion::drive::model::SequenceState;
using indexing::CSeqConfigView;
using mfcext::mvc::FindControl;

using namespace functions;

class SequenceRun : public DriveFixture {
protected:
    void SetUp() override
    {
        motion::drive::config::UnitCatalogue::Register();  // as the program does at its start
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        simulation.inputLevels = inputs;
        settings = motion::testing::TunedFor(simulation, 42);
        settings.memory.file = memory.Path();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        settings.identity.supportedAlgorithms = 0x800025FAu | (1u << 12);  // with the motion engine
        settings.identity.motionEngineVersion = 0x0101;
        StartDrive();
        ConnectSession();
        qor::drive::CreateMotionProgramSourceRegistry();
    }
    // The drive program starts (again) from its memory file, served on a port of its own.
    void StartDrive()
    {
        drive = std::make_unique<motion::drivesim::RestartingDrive>(
            settings, simulation, clock, log, std::nullopt, [](motion::drivesim::CatalogueDrive& catalogue) {
                // A motion-script area, and position over the velocity loop.
                catalogue.Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
                    std::uint16_t word = 0;
                    return editor.setValue<std::uint32_t>(35, 19, 4096) &&
                           editor.getValue<std::uint16_t>(motion::drive::config::kActiveModeState, 0, word) &&
                           editor.setValue<std::uint16_t>(motion::drive::config::kActiveModeState, 0,
                                                          static_cast<std::uint16_t>((word & ~0xEu) | 4u << 1));
                });
            });
        servedDrive = std::make_unique<motion::drivesim::RunningUdpDrive>(*drive, "127.0.0.1", 0);
        channel.SetAddress(0x7F000001);
        channel.SetPort(servedDrive->server.Port());
    }
    void TearDown() override
    {
        CloseView();
        qor::drive::DestroyMotionProgramSourceRegistry();
        programs::MotionCache::ReleaseAll();
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        Close();
        servedDrive.reset();
        drive.reset();
    }
    motion::fieldbus::Channel& DriveChannel() override { return channel; }

    void OpenView(int sequence)
    {
        mfcext::mvc::SetRequestedSequence(sequence);
        frame = new QWidget;
        view = new CSeqConfigView(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        TickAndLand(*view);
    }
    void CloseView()
    {
        if (view != nullptr)
            view->close();
        delete frame;
        frame = nullptr;
        view = nullptr;
    }
    programs::MotionCache& Cache() { return programs::MotionCache::ForDrive(session->GetDriveController()); }
    // A new connection to the drive, with the motion programs' registries made afresh: what the
    // drive holds, read again.
    void ConnectAfresh()
    {
        qor::drive::DestroyMotionProgramSourceRegistry();
        programs::MotionCache::ReleaseAll();
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        Reconnect();
        qor::drive::CreateMotionProgramSourceRegistry();
    }
    motion::host::control::MotionEngineCommander& Engine() { return *session->GetMotionEngineCommander(); }
    // The engine on, with the bridge, as the motion panel leaves it; the drive's own mode holds the
    // motor where the engine leaves it.
    void SwitchEngineOn()
    {
        ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
        ASSERT_TRUE(Engine().Enable(true));
        drive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            moving->Motion().With([](motion::drivesim::MotionSimulation& simulation) {
                simulation.SetMode(motion::drivesim::CommandMode::Position);
            });
            return true;
        });
    }
    // A short move of index 0 of the index table, so that the "Index" step has a valid index.
    void StoreIndexZero()
    {
        auto made = index::MakeIndex(1, index::Index::kRelative, 0);
        auto* relative = static_cast<index::RelativeIndex*>(made.get());
        // 2000 counts at 20000 counts a second of the encoder's 65536 a revolution: an index holds radians.
        const double radiansPerCount = 2 * std::numbers::pi / 65536;
        relative->SetDistance(2000 * radiansPerCount);
        ASSERT_TRUE(relative->SetVelocity(20000 * radiansPerCount));
        ASSERT_TRUE(relative->SetAcceleration(200000 * radiansPerCount));
        ASSERT_TRUE(relative->SetDeceleration(200000 * radiansPerCount));
        auto owner = std::make_unique<programs::MoveStep>();
        owner->AdoptIndex(std::move(made));
        Cache().GetStep(0, 0)->Append(std::move(owner));
    }
    void Press(int id) { FindControl<QPushButton>(view, id)->click(); }
    bool Enabled(int id) { return FindControl<QPushButton>(view, id)->isEnabled(); }
    void Apply()
    {
        app.boxAnswer = QMessageBox::Ok;
        view->OnApplyChanges();
        std::string notices;
        for (const auto& text : recorded.Texts())
            notices += text + "|";
        ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString() << notices;
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : app.boxes)
            texts << box.text;
        return texts;
    }
    // Ticks the view as its timer does until the condition holds.
    template <class Condition>
    bool TickUntil(Condition condition)
    {
        return qortest::WaitUntil([&] {
            view->Tick();
            QApplication::processEvents();
            return condition();
        });
    }
    int EngineState() { return Engine().GetMotionEngineState().state; }
    std::uint16_t Outputs()
    {
        return drive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Engine().Outputs();
        });
    }
    std::uint16_t LogicBits()
    {
        return drive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Engine().LogicBits();
        });
    }
    double Position()
    {
        return drive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With(
                [](motion::drivesim::MotionSimulation& simulation) { return double(simulation.Signals().position); });
        });
    }
    int ImageOf(int row) { return view->StepListWidget()->topLevelItem(row)->data(0, Qt::UserRole).toInt(); }

    // What is put on the drive's digital inputs (the control file's levels).
    std::shared_ptr<motion::drivesim::DigitalInputLevels> inputs =
        std::make_shared<motion::drivesim::DigitalInputLevels>();
    motion::drivesim::SimulationSettings simulation;
    motion::drivesim::WallClock clock;
    motion::drivesim::SimulatorLog log;
    std::unique_ptr<motion::drivesim::RestartingDrive> drive;
    std::unique_ptr<motion::drivesim::RunningUdpDrive> servedDrive;
    motion::fieldbus::EthernetChannel channel;
    QWidget* frame = nullptr;
    CSeqConfigView* view = nullptr;
};

TEST_F(SequenceRun, RunStopsAtABreakpointSingleStepAdvancesOneAndStopEndsIt)
{
    OpenView(3);
    StoreIndexZero();
    ASSERT_TRUE(view->InsertFunction(kIndex, -1));
    ASSERT_TRUE(view->InsertFunction(kWaitTime, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1149), QStringLiteral("200"));
    ASSERT_TRUE(view->InsertFunction(kOutput, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 1402), QStringLiteral("Output 2"));
    ASSERT_TRUE(view->InsertFunction(kLogicBit, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 3978), QStringLiteral("Logic Bit 3"));
    view->ToggleBreakpoint(2);
    SwitchEngineOn();
    view->Tick();
    EXPECT_FALSE(Enabled(CSeqConfigView::IdRun)) << "the changes are not in the drive yet";
    Apply();
    ASSERT_TRUE(TickUntil([&] { return Enabled(CSeqConfigView::IdRun); }));

    const double before = Position();
    Press(CSeqConfigView::IdRun);
    EXPECT_EQ(view->GetViewState(), CSeqConfigView::kRunRequested);
    ASSERT_TRUE(TickUntil([&] { return view->GetViewState() == CSeqConfigView::kPaused; }));
    EXPECT_EQ(EngineState(), SequenceState::BreakPoint);
    EXPECT_NEAR(Position() - before, 2000, 20) << "the index moved";
    EXPECT_EQ(Outputs(), 0) << "paused before the output's step";
    ASSERT_TRUE(TickUntil([&] { return ImageOf(2) == CSeqConfigView::kCurrentImage; }));
    EXPECT_FALSE(FindControl<QPushButton>(view, CSeqConfigView::IdDelete)->isEnabled());
    EXPECT_FALSE(view->CanDragFunctions()) << "no drags while the engine is paused";

    Press(CSeqConfigView::IdSingleStep);
    ASSERT_TRUE(TickUntil([&] { return EngineState() == SequenceState::SingleStep; }));
    EXPECT_EQ(Outputs(), 1u << 1);
    EXPECT_EQ(LogicBits(), 0) << "one step only";
    ASSERT_TRUE(TickUntil([&] { return ImageOf(3) == CSeqConfigView::kCurrentImage; }));

    Press(CSeqConfigView::IdStop);
    EXPECT_EQ(view->GetViewState(), CSeqConfigView::kStopRequested);
    ASSERT_TRUE(TickUntil([&] { return view->GetViewState() == CSeqConfigView::kIdle; }));
    EXPECT_EQ(EngineState(), SequenceState::Ready);
    EXPECT_EQ(LogicBits(), 0) << "the stopped sequence did not go on";
    EXPECT_EQ(ImageOf(2), CSeqConfigView::kBreakpointImage);
}

// "Wait For Input" holds the sequence until its input is set on the drive; "If/Then Input" jumps
// over a step while its input is set, and the sequence goes through it while it is clear.
TEST_F(SequenceRun, ASequenceWaitsForAnInputAndBranchesOnAnother)
{
    OpenView(0);
    ASSERT_TRUE(view->InsertFunction(kWaitInput, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 1390), QStringLiteral("Input 3"));
    FindControl<QRadioButton>(view->StepPane(), 1382)->click();  // set
    ASSERT_TRUE(view->InsertFunction(kOutput, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 1402), QStringLiteral("Output 1"));
    ASSERT_TRUE(view->InsertFunction(kLabel, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1410), QStringLiteral("Skip"));
    ASSERT_TRUE(view->InsertFunction(kLogicBit, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 3978), QStringLiteral("Logic Bit 0"));
    ASSERT_TRUE(view->InsertFunction(kIfInput, 1));  // before the output
    Choose(FindControl<QComboBox>(view->StepPane(), 1390), QStringLiteral("Input 4"));
    FindControl<QRadioButton>(view->StepPane(), 1382)->click();  // set
    Choose(FindControl<QComboBox>(view->StepPane(), 3560), QStringLiteral("Jump to"));
    Choose(FindControl<QComboBox>(view->StepPane(), 1411), QStringLiteral("Skip"));
    SwitchEngineOn();
    Apply();
    ASSERT_TRUE(TickUntil([&] { return Enabled(CSeqConfigView::IdRun); }));

    Press(CSeqConfigView::IdRun);
    ASSERT_TRUE(TickUntil([&] { return view->GetViewState() == CSeqConfigView::kExecuting; }));
    const unsigned polls = view->EnginePolls();
    ASSERT_TRUE(TickUntil([&] { return view->EnginePolls() >= polls + 5; }));
    EXPECT_EQ(EngineState(), SequenceState::Executing) << "waiting for input 3";
    EXPECT_EQ(LogicBits(), 0);
    inputs->Set(0x0C);  // inputs 3 and 4
    ASSERT_TRUE(TickUntil([&] { return LogicBits() == 1 && view->GetViewState() == CSeqConfigView::kIdle; }));
    EXPECT_EQ(Outputs(), 0) << "input 4 set: the output's step was jumped over";

    inputs->Set(0x04);  // input 3 alone
    ASSERT_TRUE(TickUntil([&] { return Enabled(CSeqConfigView::IdRun); }));
    Press(CSeqConfigView::IdRun);
    ASSERT_TRUE(TickUntil([&] { return Outputs() == 1 && view->GetViewState() == CSeqConfigView::kIdle; }));
    EXPECT_EQ(EngineState(), SequenceState::Ready);
}

TEST_F(SequenceRun, AJumpRunsTheSequenceAgainUntilStopAndNothingRunsWithoutAButton)
{
    OpenView(0);
    ASSERT_TRUE(view->InsertFunction(kLabel, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1410), QStringLiteral("Loop"));
    ASSERT_TRUE(view->InsertFunction(kWaitTime, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1149), QStringLiteral("50"));
    ASSERT_TRUE(view->InsertFunction(kLogicBit, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 3978), QStringLiteral("Logic Bit 0"));
    ASSERT_TRUE(view->InsertFunction(kJump, -1));
    SwitchEngineOn();
    Apply();

    // The view follows the engine but never commands it: ten of its reads land (a tick while a
    // read is out, as on a loaded machine, reads nothing).
    const double before = Position();
    const unsigned landed = view->EnginePolls();
    ASSERT_TRUE(TickUntil([&] { return view->EnginePolls() >= landed + 10; }));
    EXPECT_EQ(EngineState(), SequenceState::Ready);
    EXPECT_EQ(LogicBits(), 0);
    EXPECT_NEAR(Position(), before, 20);

    ASSERT_TRUE(TickUntil([&] { return Enabled(CSeqConfigView::IdRun); }));
    Press(CSeqConfigView::IdRun);
    ASSERT_TRUE(TickUntil([&] { return LogicBits() == 1 && view->GetViewState() == CSeqConfigView::kExecuting; }));
    // Still running after several rounds of the loop.
    ASSERT_TRUE(TickUntil([&] { return ImageOf(1) == CSeqConfigView::kCurrentImage; }));
    EXPECT_EQ(EngineState(), SequenceState::Executing);
    Press(CSeqConfigView::IdStop);
    ASSERT_TRUE(TickUntil([&] { return view->GetViewState() == CSeqConfigView::kIdle; }));
    EXPECT_EQ(EngineState(), SequenceState::Ready);
}

// The drive is reset while "Sequencing" and "Indexing" stand open: the session connects again,
// reads the drive anew and replaces its drive objects (transfer set, motion programs, engine). The
// forms go on with the new ones: "Indexing" edits the index the drive holds and greys its editing
// while the engine runs; "Sequencing" lists the stored loop, opens a step in its editor and runs it.
class SequenceRunReset : public SequenceRun {
protected:
    // Sequence 0, a loop of a 50 ms wait, and index 0, applied in "Sequencing" (left open).
    void ApplyLoop()
    {
        OpenView(0);
        StoreIndexZero();
        ASSERT_TRUE(view->InsertFunction(kLabel, -1));
        Type(FindControl<QLineEdit>(view->StepPane(), 1410), QStringLiteral("Loop"));
        ASSERT_TRUE(view->InsertFunction(kWaitTime, -1));
        Type(FindControl<QLineEdit>(view->StepPane(), 1149), QStringLiteral("50"));
        ASSERT_TRUE(view->InsertFunction(kJump, -1));
        Apply();
        app.boxes.clear();  // the apply's store question
    }
    // "Indexing" open on index 0.
    void OpenIndexing()
    {
        indexingView = new indexing::CIndexOnlyConfigView(formSession.get());
        (new QVBoxLayout(&indexingFrame))->addWidget(indexingView);
        indexingView->OnInitialUpdate();
        indexingFrame.show();
        Choose(FindControl<QComboBox>(indexingView, indexing::CIndexEditDlg::IdMotion), QStringLiteral("Index00"));
    }
    bool IndexingEditsTheStoredIndex()
    {
        return dynamic_cast<index::RelativeIndex*>(indexingView->IndexDialog()->EditedIndex()) != nullptr;
    }
    bool IndexingUntil(const std::function<bool()>& condition)
    {
        return qortest::WaitUntil([&] {
            indexingView->PollEngine();
            QApplication::processEvents();
            return condition();
        });
    }
    void ResetDrive()
    {
        session->SetRebootWait(2500);
        ASSERT_TRUE(session->RebootDrive());
        ASSERT_TRUE(session->IsConnected());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (indexingView != nullptr)
            indexingView->close();
        SequenceRun::TearDown();
    }

    QWidget indexingFrame;
    indexing::CIndexOnlyConfigView* indexingView = nullptr;
};

TEST_F(SequenceRunReset, SequencingAndIndexingGoOnWithTheDriveAfterAResetWithBothOpen)
{
    ApplyLoop();
    OpenIndexing();
    ASSERT_TRUE(IndexingEditsTheStoredIndex());

    ResetDrive();

    ASSERT_TRUE(TickAndLand(*view));
    EXPECT_TRUE(IndexingEditsTheStoredIndex()) << "Indexing shows the index table the drive holds";
    ASSERT_EQ(view->StepListWidget()->topLevelItemCount(), 3);
    view->SelectRow(1);
    ASSERT_NE(view->StepPane(), nullptr);
    EXPECT_EQ(FindControl<QLineEdit>(view->StepPane(), 1149)->text(), QStringLiteral("50"));
    SwitchEngineOn();
    ASSERT_TRUE(TickUntil([&] { return Enabled(CSeqConfigView::IdRun); })) << view->RunBlockedText().toStdString();
    Press(CSeqConfigView::IdRun);
    ASSERT_TRUE(TickUntil([&] { return view->GetViewState() == CSeqConfigView::kExecuting; }));
    EXPECT_TRUE(IndexingUntil([&] { return !indexingView->IsEditable(); }));
    Press(CSeqConfigView::IdStop);
    ASSERT_TRUE(TickUntil([&] { return view->GetViewState() == CSeqConfigView::kIdle; }));
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
}

// The link is lost while a looping sequence runs: the view says once that the motor may still be
// moving, and leaves its running state.
TEST_F(SequenceRun, ALinkLostWhileASequenceRunsIsWarnedOfOnce)
{
    OpenView(0);
    ASSERT_TRUE(view->InsertFunction(kLabel, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1410), QStringLiteral("Loop"));
    ASSERT_TRUE(view->InsertFunction(kWaitTime, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1149), QStringLiteral("50"));
    ASSERT_TRUE(view->InsertFunction(kJump, -1));
    SwitchEngineOn();
    Apply();
    ASSERT_TRUE(TickUntil([&] { return Enabled(CSeqConfigView::IdRun); }));
    Press(CSeqConfigView::IdRun);
    ASSERT_TRUE(TickUntil([&] { return view->GetViewState() == CSeqConfigView::kExecuting; }));
    app.boxes.clear();

    motion::drive::IDriveConnector* connector = session->GetDriveController()->GetActiveConnector(1);
    ASSERT_NE(connector, nullptr);
    connector->Disconnect();
    ASSERT_TRUE(TickUntil([&] { return !app.boxes.empty(); }));
    for (int i = 0; i < 5; ++i) {
        view->Tick();
        QApplication::processEvents();
    }
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("The connection to the drive was lost while the motion engine ran "
                                                     "a sequence.\nThe motor may still be moving: stop it at the "
                                                     "machine.")});
    EXPECT_NE(view->GetViewState(), CSeqConfigView::kExecuting);
}

// A greyed Run says why in its tooltip, each reason as the user meets it and removes it: the
// changes not applied, the drive disabled (as an exit from the engine for a configuration change
// leaves it), the engine off; then Run is offered and says nothing.
TEST_F(SequenceRun, AGreyedRunSaysWhy)
{
    OpenView(0);
    ASSERT_TRUE(view->InsertFunction(kWaitTime, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1149), QStringLiteral("50"));
    const auto tip = [&] { return FindControl<QPushButton>(view, CSeqConfigView::IdRun)->toolTip(); };
    struct Case {
        const char* what;
        std::function<void()> reach;
        QString said;
    };
    const Case cases[] = {
        {"not applied", [] {}, QStringLiteral("Apply the changes first")},
        {"applied, the drive disabled", [&] { Apply(); }, QStringLiteral("The drive is disabled")},
        {"enabled, the engine off", [&] { ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true)); },
         QStringLiteral("The Motion Engine is off")},
        {"the engine on", [&] { ASSERT_TRUE(Engine().Enable(true)); }, QString()},
        {"disabled again", [&] { ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(false)); },
         QStringLiteral("The drive is disabled")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.reach();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(TickUntil([&] { return Enabled(CSeqConfigView::IdRun); })) << tip().toStdString();
            EXPECT_TRUE(tip().isEmpty()) << tip().toStdString();
        } else {
            EXPECT_TRUE(TickUntil([&] { return tip().contains(c.said); })) << tip().toStdString();
            EXPECT_FALSE(Enabled(CSeqConfigView::IdRun));
            EXPECT_EQ(view->RunBlockedText(), tip());
        }
    }
    // Only the apply's own question about storing came up.
    for (const QString& text : BoxTexts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Applying these changes requires"))) << text.toStdString();
}

// The view follows the engine on its timer while the drive answers nothing at all: the reads run
// off the user-interface thread, and the window goes on painting.
TEST_F(SequenceRun, ASilentDriveLeavesTheViewPainting)
{
    OpenView(0);
    ASSERT_TRUE(TickAndLand(*view));
    const qortest::PaintProbe<QWidget> probe(frame);
    servedDrive->server.Stop();
    QElapsedTimer silence;
    silence.start();
    while (silence.elapsed() < 2000) {
        QTest::qWait(20);
        view->Tick();  // as its timer does, while a read may still be out
    }
    EXPECT_LT(probe.LongestGapMs(), qortest::kLongestUnpaintedMs);
    servedDrive.reset();  // the port closed: what is still out fails at once
}

// A drive whose host left its motion engine switched on with the bridge (drivesim
// --motion-engine-on) runs an applied sequence: the program switches nothing on itself.
TEST_F(SequenceRun, ADriveLeftWithItsEngineOnRunsTheAppliedSequence)
{
    drive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
        moving->LeaveMotionEngineOn();
        return true;
    });
    ConnectAfresh();  // the program meets the drive as it was left
    OpenView(1);
    ASSERT_TRUE(view->InsertFunction(kLogicBit, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 3978), QStringLiteral("Logic Bit 1"));
    view->Tick();
    EXPECT_FALSE(Enabled(CSeqConfigView::IdRun)) << "not applied yet";
    const double before = Position();
    Apply();
    ASSERT_TRUE(TickUntil([&] { return Enabled(CSeqConfigView::IdRun); })) << EngineState();
    EXPECT_EQ(EngineState(), SequenceState::Ready);
    Press(CSeqConfigView::IdRun);
    EXPECT_TRUE(TickUntil([&] { return LogicBits() == 1u << 1 && view->GetViewState() == CSeqConfigView::kIdle; }));
    EXPECT_NEAR(Position(), before, 20) << "the bridge holds the motor";
}

TEST_F(SequenceRun, ApplyStoresTheSequencesAndANewConnectionReadsThemBack)
{
    OpenView(2);
    ASSERT_TRUE(view->InsertFunction(kLabel, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1410), QStringLiteral("Top"));
    ASSERT_TRUE(view->InsertFunction(kOutput, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 1402), QStringLiteral("Output 2"));
    Type(FindControl<QLineEdit>(view->StepPane(), 1146), QStringLiteral("lamp"));
    ASSERT_TRUE(view->InsertFunction(kJump, -1));
    Type(FindControl<QLineEdit>(view, CSeqConfigView::IdName), QStringLiteral("Blink"));
    QStringList texts;
    for (int i = 0; i < view->StepListWidget()->topLevelItemCount(); ++i)
        texts << view->StepListWidget()->topLevelItem(i)->text(CSeqConfigView::kStepColumn);
    Apply();
    EXPECT_FALSE(Cache().IsModified());

    CloseView();
    ConnectAfresh();
    OpenView(2);
    QStringList read;
    for (int i = 0; i < view->StepListWidget()->topLevelItemCount(); ++i)
        read << view->StepListWidget()->topLevelItem(i)->text(CSeqConfigView::kStepColumn);
    EXPECT_EQ(read, texts);
    EXPECT_EQ(view->StepListWidget()->topLevelItem(1)->text(CSeqConfigView::kCommentColumn), QStringLiteral("lamp"));
    EXPECT_EQ(Cache().GetStep(1, 2)->Comment(), "Blink");
    EXPECT_FALSE(view->IsMarkedModified());
}

// The index table and the sequences live in the drive's motion-script area, which the drive keeps
// beside its memory file: the drive program started again from that file holds them.
TEST_F(SequenceRun, TheIndexTableAndSequencesAreTheSameAfterTheDriveProgramStartsAgain)
{
    OpenView(2);
    StoreIndexZero();
    ASSERT_TRUE(view->InsertFunction(kLabel, -1));
    Type(FindControl<QLineEdit>(view->StepPane(), 1410), QStringLiteral("Top"));
    ASSERT_TRUE(view->InsertFunction(kJump, -1));
    Type(FindControl<QLineEdit>(view, CSeqConfigView::IdName), QStringLiteral("Loop"));
    Apply();
    CloseView();

    qor::drive::DestroyMotionProgramSourceRegistry();
    programs::MotionCache::ReleaseAll();
    jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
    Close();
    servedDrive.reset();
    drive.reset();
    StartDrive();
    transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
    ConnectSession();
    qor::drive::CreateMotionProgramSourceRegistry();

    OpenView(2);
    EXPECT_EQ(Cache().GetStep(1, 2)->Comment(), "Loop");
    ASSERT_EQ(view->StepListWidget()->topLevelItemCount(), 2);
    ASSERT_TRUE(programs::ProgramPacker::Reload(session->GetDriveController()));
    auto* index = Cache().GetStep(0, 0);
    ASSERT_NE(index, nullptr);
    ASSERT_FALSE(index->Items().empty());
    const auto* move = dynamic_cast<const programs::MoveStep*>(index->Items().front().get());
    ASSERT_NE(move, nullptr);
    const auto* relative = dynamic_cast<const index::RelativeIndex*>(move->GetIndex());
    ASSERT_NE(relative, nullptr);
    // The 2000 counts StoreIndexZero gave, in the radians an index holds.
    EXPECT_NEAR(relative->Distance(), 2000 * 2 * std::numbers::pi / 65536, 1e-6);
}

// "Execute Sequence on First Enable": stored with the sequencer as the default mode, the drive runs
// the sequence it names the first time its bridge comes on after it started again, and not before.
TEST_F(SequenceRun, TheStartUpSequenceRunsOnTheFirstEnableAfterARestart)
{
    OpenView(2);
    ASSERT_TRUE(view->InsertFunction(kLogicBit, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 3978), QStringLiteral("Logic Bit 2"));
    Apply();
    CloseView();
    // The engine's start-up settings (object 108, parameter 0: field 0 the default mode, 1 the
    // sequencer; field 2 the sequence; field 3 execute on the first enable), stored with the rest.
    ASSERT_TRUE(drive->With([](motion::drivesim::CatalogueDrive& catalogue, motion::drivesim::MovingDrive*) {
        return catalogue.Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setField<unsigned short>(108, 0, 0, 1) && editor.setField<unsigned short>(108, 0, 2, 2) &&
                   editor.setField<unsigned short>(108, 0, 3, 1);
        });
    }));
    ASSERT_TRUE(session->GetDriveController()->StoreConfiguration());

    qor::drive::DestroyMotionProgramSourceRegistry();
    programs::MotionCache::ReleaseAll();
    jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
    Close();
    servedDrive.reset();
    drive.reset();
    StartDrive();
    transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
    ConnectSession();
    qor::drive::CreateMotionProgramSourceRegistry();

    EXPECT_EQ(LogicBits(), 0) << "nothing runs before the bridge is on";
    ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
    EXPECT_TRUE(qortest::WaitUntil([&] {
        Engine().GetBridgeController()->SetEnable(true);  // an access, as the program's polls make
        return LogicBits() == 1u << 2;
    }));
}

}  // namespace
}  // namespace jov::setup::qor::guitest
