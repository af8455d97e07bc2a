// Manual commutation on a simulated drive with a motor that runs in real time: the controller's
// ranges, what marks the form modified and what the Hall record becomes; the "ManualComm" form with
// its readiness check, its configured Hall pattern and its position read-out.

#include "framework/ControlId.h"
#include "app/controls/CJOVNumEdit.h"
#include "gui/commutation/ManualComm2_0View.h"
#include "gui/commutation/ManualCommAbsView.h"
#include "gui/commutation/ManualCommutationController.h"
#include "gui/commutation/ManualCommutationView.h"
#include "gui/commutation/PhaseDetectionRerun.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "control/modes/BridgeControllers.h"
#include "app/frame/DriveCommands.h"
#include "app/session/SessionMonitors.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"
#include "model/status/Events.h"

#include "CommutationFormFixture.h"

#include <QProgressBar>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace drivesim = motion::drivesim;
using MCC = ManualCommutationController;
using ManualView = CManualCommutationView;

class ManualCommController : public guitest::MovingDriveForm {
protected:
    explicit ManualCommController(drivesim::SimulationSettings settings = {}, std::optional<int> protocol = {})
        : MovingDriveForm(std::move(settings), protocol)
    {}
    void SetUp() override
    {
        MovingDriveForm::SetUp();
        if (HasFatalFailure())
            return;
        EnterMotorData();
        controller = std::make_unique<MCC>(*formSession);
        ASSERT_TRUE(controller->initialize());
    }
    void TearDown() override
    {
        controller.reset();
        MovingDriveForm::TearDown();
    }
    QString Message()
    {
        QString text;
        controller->takeMessage(text);
        return text;
    }
    // The Hall angle of a state in whole degrees.
    double HallDegrees(int state)
    {
        return std::round(controller->FindHallCommutation()->GetHallAngle(state) * 180.0 / M_PI);
    }

    std::unique_ptr<MCC> controller;
};

TEST_F(ManualCommController, RefusesValuesOutsideTheirRangesAndMarksOnlyTheOffset)
{
    for (const int copy : {0, 1})
        Model(copy).GetElectrical().GetServoTiming().SetServoPeriod(50e-6);  // a 10 kHz velocity loop
    Model(0).GetStatus().currentIndication.peakLimit = 9.6;
    struct Case {
        const char* name;
        int id;
        double value;
        bool accepted;
    };
    // 360 / (32768 / 10000) / 10 rounds to 11 degrees a second.
    const Case cases[] = {
        {"a rate below the loop's minimum", MCC::kRate, 5, false},
        {"the slowest rate", MCC::kRate, 11, true},
        {"the fastest rate", MCC::kRate, 80, true},
        {"above it", MCC::kRate, 80.5, false},
        {"the peak current rounded up", MCC::kCurrent, 10, true},
        {"above it", MCC::kCurrent, 10.5, false},
        {"a negative current", MCC::kCurrent, -1, false},
        {"an offset beyond 59 degrees", MCC::kOffset, 60, false},
        {"below -59 degrees", MCC::kOffset, -59.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controller->setDoubleParam(c.id, c.value), c.accepted && c.id == MCC::kOffset);
        EXPECT_EQ(Message().startsWith(QStringLiteral("Allowed range is")), !c.accepted);
        EXPECT_FALSE(controller->isModified());
    }
    double rate = 0;
    ASSERT_TRUE(controller->getDoubleParam(MCC::kRate, rate));
    EXPECT_DOUBLE_EQ(rate, 80);
    EXPECT_NEAR(Model(1).GetStatus().trace.GetSamplePeriod(), 1.0 / 80, 1e-6) << "one sample a degree";
    double current = 0;
    ASSERT_TRUE(controller->getDoubleParam(MCC::kCurrent, current));
    EXPECT_DOUBLE_EQ(current, 10);

    EXPECT_TRUE(controller->setDoubleParam(MCC::kOffset, 12.6));
    EXPECT_TRUE(controller->isModified());
    double offset = 0;
    ASSERT_TRUE(controller->getDoubleParam(MCC::kOffset, offset));
    EXPECT_DOUBLE_EQ(offset, 13);
}

TEST_F(ManualCommController, AHallSequenceKeepsTheOffsetFound)
{
    ASSERT_NE(controller->FindHallCommutation(), nullptr) << "the drive commutates on Halls";
    model::Device_Simple_CommutationSensor& halls = *controller->FindHallCommutation();
    ASSERT_TRUE(controller->setDoubleParam(MCC::kOffset, -20));
    ASSERT_TRUE(controller->setEnumParam(MCC::kSequence, 3));
    EXPECT_EQ(halls.GetSequence(), 3);
    for (int state = 1; state <= 6; ++state) {
        SCOPED_TRACE(state);
        double expected =
            std::fmod(model::electrical::PolePhaseCommutation::TableAngle(halls.GetMethod(), 3, state) - 20, 360.0);
        if (expected < 0)
            expected += 360;
        EXPECT_DOUBLE_EQ(HallDegrees(state), std::round(expected));
    }
    double offset = 0;
    ASSERT_TRUE(controller->getDoubleParam(MCC::kOffset, offset));
    EXPECT_DOUBLE_EQ(offset, -20);

    MCC::EnumEntries entries;
    ASSERT_TRUE(controller->getEnumEntries(MCC::kSequence, entries));
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[3].text, QStringLiteral("Sequence3 (ABC)"));
    ASSERT_TRUE(controller->getEnumEntries(MCC::kDirection, entries));
    EXPECT_EQ(entries.front().text, QStringLiteral("Standard"));
    EXPECT_EQ(entries.front().value, 1);

    // A custom Hall table has no offset to show.
    halls.SetMethod(model::electrical::PolePhaseCommutation::kCustom);
    EXPECT_FALSE(controller->getDoubleParam(MCC::kOffset, offset));
}

TEST(ManualCommReadiness, LetsOnlyADisabledDriveAskToBeEnabled)
{
    const struct {
        std::vector<std::int32_t> events;
        ManualMoveReadiness readiness;
    } cases[] = {
        {{}, ManualMoveReadiness::Ready},
        {{1}, ManualMoveReadiness::Disabled},
        // Any other bridge-inhibiting event keeps the motor still, alone or with others.
        {{5}, ManualMoveReadiness::Inhibited},
        {{1, 5}, ManualMoveReadiness::Inhibited},
        {{3, 7}, ManualMoveReadiness::Inhibited},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadinessOf(c.events), c.readiness) << c.events.size();
}

TEST(ManualCommPosition, ShowsWholeCounts)
{
    const struct {
        double counts;
        const char* text;
    } cases[] = {{-1234.7, "-1235"}, {0, "0"}, {99.5, "100"}, {65536.2, "65536"}};
    for (const auto& c : cases)
        EXPECT_EQ(PositionText(c.counts), QString::fromLatin1(c.text)) << c.counts;
}

class ManualCommForm : public ManualCommController {
protected:
    using ManualCommController::ManualCommController;
    void SetUp() override
    {
        ManualCommController::SetUp();
        controller.reset();
    }
    void TearDown() override
    {
        view.reset();
        ManualCommController::TearDown();
    }
    void Open()
    {
        view = std::make_unique<CManualCommutationView>(formSession.get());
        view->OnInitialUpdate();
        qortest::ShowActive(*view);
    }
    template <class Widget>
    Widget* Find(int id)
    {
        return mfcext::mvc::FindControl<Widget>(view.get(), id);
    }
    // The drive reports these of its first 16 events active, each with an action that inhibits
    // the bridge.
    void DriveEvents(std::initializer_list<int> events)
    {
        std::uint16_t word = 0;
        for (const int event : events) {
            word = static_cast<std::uint16_t>(word | 1u << event);
            Model(0).GetStatus().eventActions.GetActions()[static_cast<std::size_t>(event)].SetAction(1);
        }
        catalogue.Dictionary().WithEditor([word](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::uint16_t>(kEventStatusObject, kFirstEventWord, word);
        });
    }
    static constexpr int kEventStatusObject = 13;
    static constexpr int kFirstEventWord = 3;

    std::unique_ptr<CManualCommutationView> view;
};

TEST_F(ManualCommForm, ASequenceRedrawsTheConfiguredPatternAndMarksTheForm)
{
    Open();
    ASSERT_NE(view->Controller(), nullptr);
    auto* sequence = Find<QComboBox>(ManualView::IdSequence);
    ASSERT_EQ(sequence->count(), 6);
    EXPECT_TRUE(sequence->isEnabled()) << "the drive commutates on Halls";
    EXPECT_FALSE(view->IsMarkedModified());
    guitest::Choose(sequence, QStringLiteral("Sequence3 (ABC)"));
    EXPECT_TRUE(view->IsMarkedModified());
    EXPECT_EQ(view->Controller()->FindHallCommutation()->GetSequence(), 3);
    // Sequence 3 draws Z, Y, X.
    const ManualView::Pattern expected = ManualView::PatternOf(3);
    EXPECT_EQ(expected.arcs[0], (ManualView::Arcs{{240, 180}}));
    EXPECT_EQ(expected.arcs[2], (ManualView::Arcs{{0, 180}}));
    const int offset = view->Dial()->AngleOffset();
    for (int signal = 0; signal < CPhaseHallsStateCtrl::kSignals; ++signal) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(view->Dial()->HallArcs(signal).size(), 1u);
        EXPECT_EQ(view->Dial()->HallArcs(signal).front().first,
                  (expected.arcs[static_cast<std::size_t>(signal)].front().first + offset + 360) % 360);
    }

    guitest::Type(Find<QLineEdit>(ManualView::IdOffset), QStringLiteral("75"));
    EXPECT_TRUE(view->Controls().LastBalloon().text.startsWith(QStringLiteral("Allowed range is")))
        << "an offset beyond 59 degrees is refused";
    guitest::Type(Find<QLineEdit>(ManualView::IdOffset), QStringLiteral("12.6"));
    EXPECT_EQ(Find<QLineEdit>(ManualView::IdOffset)->text(), QStringLiteral("13"));
    EXPECT_EQ(view->Dial()->AngleOffset(), 13);
    EXPECT_EQ(view->Dial()->HallArcs(0).front().first, 253);
}

TEST_F(ManualCommForm, TwoActiveEventsRefuseTheMoveWithTheBridgeMessage)
{
    DriveEvents({5, 9});
    Open();
    auto* positive = Find<QPushButton>(ManualView::IdMovePositive);
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return positive->isEnabled();
    })) << "the buttons follow the drive";
    QTest::mousePress(positive, Qt::LeftButton);
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().text.toStdString(),
              "The drive's bridge is disabled due to one or more bridge-inhibiting events.\nClear all "
              "bridge-inhibiting events before proceeding.");
    EXPECT_FALSE(positive->isDown());
    EXPECT_FALSE(view->IsMoving());
    EXPECT_FALSE(BridgeOn());
    QTest::mouseRelease(positive, Qt::LeftButton);
}

// Hall sensor A rises where the rotor's torque axis is at 120 electrical degrees: a field at 30.
class ManualCommMoving : public ManualCommForm {
protected:
    ManualCommMoving()
        : ManualCommForm([] {
              drivesim::SimulationSettings settings;
              settings.hardware.hallAngle = 120;
              return settings;
          }())
    {}
    double FieldDegrees()
    {
        return Simulation([](drivesim::MotionSimulation& drive) {
            return std::fmod(drive.Signals().commandedAngle * 180 / M_PI + 720, 360.0);
        });
    }
};

TEST_F(ManualCommMoving, MovingPositiveDrawsTheHallEdgesAndStopsOnRelease)
{
    Open();
    auto* positive = Find<QPushButton>(ManualView::IdMovePositive);
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return positive->isEnabled();
    }));
    guitest::Type(Find<QLineEdit>(ManualView::IdCurrent), QStringLiteral("2"));
    guitest::Type(Find<QLineEdit>(ManualView::IdRate), QStringLiteral("80"));
    EXPECT_FALSE(view->IsMarkedModified()) << "run settings are no configuration";

    // The host disabled the drive (event 1): the first press offers to enable it, the next moves.
    QTest::mousePress(positive, Qt::LeftButton);
    QTest::mouseRelease(positive, Qt::LeftButton);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes.back().title, QStringLiteral("ManualComm:Required changes"));
    EXPECT_FALSE(view->IsMoving());
    ASSERT_TRUE(qortest::WaitUntil([&] { return BridgeOn(); }));
    QTest::mousePress(positive, Qt::LeftButton);
    ASSERT_TRUE(view->IsMoving()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    // Sensor A (the dial's third signal) goes high near 30 degrees; the sweep goes on past 80.
    const auto& arcsA = view->Dial()->LiveArcs(2);
    ASSERT_TRUE(qortest::WaitUntil(
        [&] {
            QApplication::processEvents();
            return view->Dial()->NeedleAngle() > 80 && view->Dial()->NeedleAngle() < 180;
        },
        std::chrono::seconds(20)))
        << view->Dial()->NeedleAngle();
    QTest::mouseRelease(positive, Qt::LeftButton);

    // The rotor holds where the release found it.
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return !view->IsMoving();
    }));
    const double held = FieldDegrees();
    QTest::qWait(300);
    EXPECT_NEAR(FieldDegrees(), held, 0.5) << "the field stays";

    // The field turns the rotor in the drive's commutation frame: sensor A rises where the rotor's
    // torque axis is at the Hall angle, a field of the Hall angle - 90 less that frame's lead.
    const double lead = Simulation([](drivesim::MotionSimulation& drive) {
        return (drive.Signals().electricalAngle - drive.Signals().commandedAngle) * 180 / M_PI;
    });
    const double rises = std::fmod(motion.hardware.hallAngle - 90 - lead + 720, 360.0);
    // Moving from 0 past 80 the dial's A arc starts where A rose.
    ASSERT_FALSE(arcsA.empty());
    EXPECT_NEAR(std::remainder(arcsA.front().first - rises, 360.0), 0, 5) << "lead " << lead;
}

// The shipped motor, whose bearings hold it once the field stops pulling harder than they do.
class ManualCommHolding : public ManualCommForm {
protected:
    ManualCommHolding() : ManualCommForm(drivesim::ShippedMotor()) {}
    std::int64_t Position()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.Signals().position; });
    }
};

// After a move the drive holds the rotor with the commutation current where the field stopped:
// the rotor settles there and stays.
TEST_F(ManualCommHolding, TheRotorStaysWhereTheMoveLeftIt)
{
    Open();
    auto* positive = Find<QPushButton>(ManualView::IdMovePositive);
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return positive->isEnabled();
    }));
    guitest::Type(Find<QLineEdit>(ManualView::IdCurrent), QStringLiteral("2"));
    guitest::Type(Find<QLineEdit>(ManualView::IdRate), QStringLiteral("24"));
    // The first press offers to enable the drive, the next moves.
    QTest::mousePress(positive, Qt::LeftButton);
    QTest::mouseRelease(positive, Qt::LeftButton);
    ASSERT_TRUE(qortest::WaitUntil([&] { return BridgeOn(); }));
    QTest::mousePress(positive, Qt::LeftButton);
    ASSERT_TRUE(view->IsMoving());
    QTest::qWait(2000);
    QTest::mouseRelease(positive, Qt::LeftButton);
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return !view->IsMoving();
    }));
    QTest::qWait(1000);
    const std::int64_t settled = Position();
    QTest::qWait(2000);
    EXPECT_LE(std::abs(Position() - settled), 1) << "the rotor crept from " << settled;
    EXPECT_TRUE(BridgeOn()) << "the drive holds it";
}

using Form2 = ManualComm2_0View;

TEST(ManualComm2HallEdges, MoveTheTableCentresByTheOffset)
{
    Form2::Settings settings;
    for (int state = 1; state <= 6; ++state)
        settings.hallAngles[state] = {0, 0.5};
    ASSERT_TRUE(Form2::ComputeHallEdges(settings, 0, 40));
    EXPECT_DOUBLE_EQ(settings.hallAngles[4].value, 370) << "no wrap above 360";
    EXPECT_DOUBLE_EQ(settings.hallAngles[4].deviation, 0.5);
    // Sequence 0: Hall 1 rises 30 degrees before state 4 and falls 30 after state 3.
    EXPECT_DOUBLE_EQ(settings.hallRegistrationAngles[0].value, 340);
    EXPECT_DOUBLE_EQ(settings.hallRegistrationAngles[1].value, 220);
    EXPECT_TRUE(settings.registrationInUse);
    EXPECT_FALSE(settings.indexInUse);
    ASSERT_TRUE(Form2::ComputeHallEdges(settings, 0, -60));
    EXPECT_DOUBLE_EQ(settings.hallAngles[5].value, 330);
    ASSERT_TRUE(Form2::ComputeHallEdges(settings, 3, 0));
    EXPECT_DOUBLE_EQ(settings.hallRegistrationAngles[0].value, 0) << "sequence 3 rises before state 3";
    EXPECT_DOUBLE_EQ(settings.hallRegistrationAngles[1].value, 240);
    EXPECT_EQ(Form2::SequenceOf(settings), (std::pair<int, double>{3, 0}));
    ASSERT_TRUE(Form2::ComputeHallEdges(settings, 4, -25));
    EXPECT_EQ(Form2::SequenceOf(settings), (std::pair<int, double>{4, -25}));

    settings.hallAngles.erase(3);
    EXPECT_FALSE(Form2::ComputeHallEdges(settings, 0, 0)) << "no edges without state 3";
    // "ABC" draws Z, Y, X as the classic form's sequence 3 does.
    EXPECT_EQ(Form2::PatternOf(0).arcs, CManualCommutationView::PatternOf(3).arcs);
    EXPECT_TRUE(Form2::PatternOf(6).arcs[0].empty());
}

class ManualComm2Form : public ManualCommForm {
protected:
    using ManualCommForm::ManualCommForm;
    void TearDown() override
    {
        form2.reset();
        ManualCommForm::TearDown();
    }
    void Open2()
    {
        form2 = std::make_unique<Form2>(formSession.get());
        form2->OnInitialUpdate();
        qortest::ShowActive(*form2);
    }
    template <class Widget>
    Widget* Find2(int id)
    {
        return mfcext::mvc::FindControl<Widget>(form2.get(), id);
    }

    std::unique_ptr<Form2> form2;
};

TEST_F(ManualComm2Form, ClampsTheOffsetAndRedrawsThePattern)
{
    Open2();
    ASSERT_NE(form2->Procedure(), nullptr) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    ASSERT_TRUE(app.boxes.empty()) << app.boxes.back().text.toStdString();
    auto* offset = Find2<CJOVNumEdit>(ManualView::IdOffset);
    EXPECT_TRUE(offset->isEnabled());
    // Typed and left with Tab, as the engineer does: the clamp is said in a balloon at the edit
    // that stays once the focus has come back to it.
    offset->setFocus();
    offset->selectAll();
    QTest::keyClicks(offset, QStringLiteral("-75"));
    QTest::keyClick(offset, Qt::Key_Tab);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_DOUBLE_EQ(offset->Value(), -60);
    EXPECT_EQ(offset->LastInvalidMessage().toStdString(), "Value must be at least -60.");
    EXPECT_TRUE(offset->hasFocus());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Value must be at least -60.")))
        << QToolTip::text().toStdString();
    EXPECT_EQ(offset->text(), QStringLiteral("-60.000")) << "the bound is written into the edit";
    EXPECT_EQ(form2->Dial()->AngleOffset(), -60);
    EXPECT_TRUE(form2->IsMarkedModified());
    const int sequence = Find2<QComboBox>(ManualView::IdSequence)->currentIndex();
    const auto expected = Form2::PatternOf(sequence).arcs[0].front().first - 60;
    EXPECT_EQ(form2->Dial()->HallArcs(0).front().first, (expected + 360) % 360);
    EXPECT_DOUBLE_EQ(form2->EditedSettings().hallAngles.at(1).value,
                     std::fmod(Form2::TableCentre(sequence, 1) - 60 + 360, 360.0));
}

// Before any move the needle stands where the rotor does, at the angle the form reads.
TEST_F(ManualComm2Form, TheNeedleShowsThePhaseAngleWhenTheFormOpens)
{
    Open2();
    ASSERT_NE(form2->Procedure(), nullptr);
    auto* angle = Find2<QLineEdit>(ManualView::IdPhaseAngle);
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return !angle->text().isEmpty();
    }));
    EXPECT_NE(angle->text().toInt(), 0) << "the simulated rotor stands off the dial's zero";
    EXPECT_DOUBLE_EQ(form2->Dial()->NeedleAngle(), angle->text().toDouble());
}

// Apply registers the commutation on the Hall edges: a drive that registered it on the encoder's
// index is asked first; No keeps everything, Yes applies and the index is no longer used.
TEST_F(ManualComm2Form, ApplyAsksBeforeTheIndexIsGivenUp)
{
    const auto encoderOf = [this](int copy) {
        return dynamic_cast<model::Device_Feedback_Encoder*>(Model(copy).GetDevice(6, model::DriveModel::kDriveLevel));
    };
    ASSERT_NE(encoderOf(1), nullptr);
    // The engineer's drive syncs on its index.
    encoderOf(1)->SetUseIndex(1);
    ASSERT_TRUE(formSession->GetTransferSet()->TransferToCache(motion::drive::transfer::kFeedbackGroup, false, true));
    Open2();
    ASSERT_NE(form2->Procedure(), nullptr) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    guitest::Type(Find2<CJOVNumEdit>(ManualView::IdOffset), QStringLiteral("10"));
    ASSERT_TRUE(form2->IsMarkedModified());
    app.boxes.clear();
    app.boxAnswer = QMessageBox::No;
    form2->OnApplyChanges();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("index is then no longer used")))
        << app.boxes[0].text.toStdString();
    EXPECT_TRUE(encoderOf(1)->UsesIndex()) << "No applies nothing";
    EXPECT_TRUE(form2->IsMarkedModified());
    app.boxAnswer = QMessageBox::Yes;
    form2->OnApplyChanges();
    EXPECT_EQ(app.boxes.size(), 2u);
    ASSERT_NE(encoderOf(1), nullptr);
    EXPECT_FALSE(encoderOf(1)->UsesIndex());
    EXPECT_FALSE(form2->IsMarkedModified());
}

// An offset typed back to what the form shows, or clamped back to it, leaves the form as it was;
// one that differs marks it until it is applied.
TEST_F(ManualComm2Form, AnOffsetThatEndsAsItWasLeavesTheFormUnmodified)
{
    Open2();
    ASSERT_NE(form2->Procedure(), nullptr) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    auto* offset = Find2<CJOVNumEdit>(ManualView::IdOffset);
    const auto commit = [&](const QString& text) {
        guitest::Type(offset, text);
        offset->clearFocus();
        QApplication::processEvents();
    };
    commit(offset->text());
    EXPECT_FALSE(form2->IsMarkedModified()) << "typed back to what it was";
    commit(QStringLiteral("-75"));
    ASSERT_DOUBLE_EQ(offset->Value(), -60);
    EXPECT_TRUE(form2->IsMarkedModified());
    // The drive leaves the factory registering on its index: the engineer lets it go.
    app.boxAnswer = QMessageBox::Yes;
    form2->Apply();
    ASSERT_FALSE(form2->IsMarkedModified());
    commit(QStringLiteral("-90"));
    EXPECT_EQ(offset->LastInvalidMessage().toStdString(), "Value must be at least -60.");
    EXPECT_DOUBLE_EQ(offset->Value(), -60);
    EXPECT_FALSE(form2->IsMarkedModified()) << "clamped back to the applied offset";
}

TEST_F(ManualComm2Form, SixtyDegreeHallsLeaveTheFormDisabled)
{
    auto* halls = [&]() -> model::Device_Simple_CommutationSensor* {
        controller = std::make_unique<MCC>(*formSession);
        controller->initialize();
        return controller->FindHallCommutation();
    }();
    ASSERT_NE(halls, nullptr);
    halls->SetMethod(model::electrical::PolePhaseCommutation::kHalls60);
    controller.reset();
    Open2();
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().title, QStringLiteral("Initialization Failed"));
    EXPECT_EQ(app.boxes.back().text,
              QStringLiteral("Invalid Hall Phasing: Cannot use manual comm with 60 degree hall phasing."));
    for (const int id : {ManualView::IdOffset, ManualView::IdRate, ManualView::IdCurrent})
        EXPECT_FALSE(Find2<QLineEdit>(id)->isEnabled()) << id;
    EXPECT_FALSE(Find2<QComboBox>(ManualView::IdSequence)->isEnabled());
    EXPECT_FALSE(Find2<QPushButton>(ManualView::IdMovePositive)->isEnabled());
}

// ManualComm2.0 turning the motor on the moving drive as it ships, its Halls 120 degrees apart.
class ManualCommMoving2 : public ManualComm2Form {
protected:
    ManualCommMoving2() : ManualComm2Form(drivesim::ShippedMotor()) {}
    std::int64_t Position()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.Signals().position; });
    }
    double CommanderCurrent()
    {
        return Simulation([](drivesim::MotionSimulation& drive) {
            return drive.Commander().Current() * drive.Settings().hardware.currentScale;
        });
    }
    // Waits for the button's thread to give the procedure back; gives the smallest and largest
    // current (in % on the form's bar) the form showed meanwhile.
    std::pair<int, int> WaitWhileBusy()
    {
        auto* bar = Find2<QProgressBar>(ManualView::IdProgress);
        std::pair<int, int> shown{100, 0};
        EXPECT_TRUE(qortest::WaitUntil(
            [&] {
                const bool busy = form2->IsBusy();
                QApplication::processEvents();
                if (busy && form2->IsBusy())
                    shown = {std::min(shown.first, bar->value()), std::max(shown.second, bar->value())};
                return !form2->IsBusy();
            },
            std::chrono::seconds(30)));
        return shown;
    }
    // Holds the button while the field turns at `current`, then lets go the way the case says.
    // While the current ramps up and down the form shows it (the bar's 100 % is the motor's
    // commutation current).
    void Move(CManualCommButton* button, double current, const std::function<void()>& letGo)
    {
        const double held = 100 * current / form2->EditedSettings().commutationCurrent;
        QTest::mousePress(button, Qt::LeftButton);
        ASSERT_TRUE(form2->IsBusy()) << "the press starts the move";
        const auto rising = WaitWhileBusy();
        EXPECT_GE(rising.second, 0.8 * held) << "the current rising, from " << rising.first;
        ASSERT_TRUE(app.boxes.empty()) << app.boxes.back().text.toStdString();
        QTest::qWait(800);
        letGo();
        ASSERT_TRUE(form2->IsBusy()) << "letting go ramps the current down";
        const auto falling = WaitWhileBusy();
        EXPECT_LE(falling.first, 0.2 * held) << "the current falling, from " << falling.second;
    }
};

// The current is zero when the release's ramp is done, and the rotor stays where the field left it;
// the Phase Angle reads the angle the dial's needle shows.
TEST_F(ManualCommMoving2, LettingGoRampsTheCurrentToZeroAndTheRotorStays)
{
    Open2();
    ASSERT_NE(form2->Procedure(), nullptr) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    ASSERT_TRUE(drive_commands::Enable(*session));
    auto* positive = Find2<CManualCommButton>(ManualView::IdMovePositive);
    auto* negative = Find2<CManualCommButton>(ManualView::IdMoveNegative);
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return positive->isEnabled();
    })) << "an enabled drive lets the buttons move";
    constexpr double kCurrent = 2;
    guitest::Type(Find2<QLineEdit>(ManualView::IdCurrent), QString::number(kCurrent));
    guitest::Type(Find2<QLineEdit>(ManualView::IdRate), QStringLiteral("90"));
    const double countsPerCycle = 4.0 * motion.hardware.encoderLines / motion.motor.polePairs;

    const struct {
        const char* how;
        CManualCommButton* button;
        std::function<void()> letGo;
    } cases[] = {
        {"release", positive, [&] { QTest::mouseRelease(positive, Qt::LeftButton); }},
        {"focus lost", negative, [&] { Find2<QLineEdit>(ManualView::IdRate)->setFocus(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.button->setFocus();
        Move(c.button, kCurrent, c.letGo);
        EXPECT_EQ(CommanderCurrent(), 0) << "the current is down before anything else may happen";
        const std::int64_t left = Position();
        QTest::qWait(1500);
        EXPECT_LT(std::abs(Position() - left), countsPerCycle / 8) << "the rotor stays";
    }
    // The needle and the Phase Angle show one frame (the last sample may lag the read-out a little).
    QTest::qWait(2 * ManualComm2_0View::kTimerPeriodMs);
    QApplication::processEvents();
    const double shown = Find2<QLineEdit>(ManualView::IdPhaseAngle)->text().toDouble();
    EXPECT_NEAR(std::remainder(shown - form2->Dial()->NeedleAngle(), 360.0), 0, 10);
    EXPECT_TRUE(app.boxes.empty()) << app.boxes.back().text.toStdString();
}

// The drive disabled (F4) while the button holds the field: its bridge carries no current any
// more, and the bar says so.
TEST_F(ManualCommMoving2, TheBarFallsToZeroWhenTheDriveIsDisabled)
{
    Open2();
    ASSERT_NE(form2->Procedure(), nullptr) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    ASSERT_TRUE(drive_commands::Enable(*session));
    auto* positive = Find2<CManualCommButton>(ManualView::IdMovePositive);
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return positive->isEnabled();
    }));
    guitest::Type(Find2<QLineEdit>(ManualView::IdCurrent), QStringLiteral("2"));
    auto* bar = Find2<QProgressBar>(ManualView::IdProgress);
    positive->setFocus();
    QTest::mousePress(positive, Qt::LeftButton);
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return !form2->IsBusy() && bar->value() > 0;
    })) << "the current comes up on the bar";
    ASSERT_TRUE(drive_commands::Disable(*session));
    EXPECT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return bar->value() == 0;
    })) << "the bar still shows "
        << bar->value() << " %";
    QTest::mouseRelease(positive, Qt::LeftButton);
    qortest::WaitUntil([&] {
        QApplication::processEvents();
        return !form2->IsBusy();
    });
}

using AbsForm = CManualCommutationAbsEncView;
using AbsEditor = ManualCommutationAbsEncEditor;

TEST_F(ManualCommController, AbsoluteHoldingTimeIsOneToSixtySeconds)
{
    controller.reset();
    AbsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    for (const auto& [seconds, accepted] :
         {std::pair{0, false}, std::pair{61, false}, std::pair{60, true}, std::pair{1, true}}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(editor.setIntParam(AbsEditor::kHoldingTime, seconds)) << "a run setting marks nothing";
        QString message;
        editor.takeMessage(message);
        EXPECT_EQ(message.startsWith(QStringLiteral("Allowed range is")), !accepted);
        int stored = 0;
        ASSERT_TRUE(editor.getIntParam(AbsEditor::kHoldingTime, stored));
        EXPECT_EQ(stored == seconds, accepted);
    }
    EXPECT_FALSE(editor.isModified());
    EXPECT_FALSE(editor.setDoubleParam(AbsEditor::kPhaseAngle, 361));
}

class ManualCommAbsOnSerialEncoder : public ManualCommForm {
protected:
    explicit ManualCommAbsOnSerialEncoder(std::optional<int> protocol = {})
        : ManualCommForm(guitest::Wiring(30, 0, 1), protocol)
    {}
    void ApplyWritesTheAngleFoundToTheDrive();
};

// The same drive speaking an older protocol version.
class ManualCommAbsOnSerialEncoder16 : public ManualCommAbsOnSerialEncoder {
protected:
    ManualCommAbsOnSerialEncoder16() : ManualCommAbsOnSerialEncoder(16) {}
};

TEST_F(ManualCommAbsOnSerialEncoder, FindsTheNullTorqueAngle)
{
    AbsForm form(formSession.get());
    form.OnInitialUpdate();
    qortest::ShowActive(form);
    ASSERT_NE(form.Editor(), nullptr);
    auto* start = mfcext::mvc::FindControl<QPushButton>(&form, AbsForm::IdStart);
    ASSERT_TRUE(start->isEnabled()) << "the motor commutates on its absolute encoder";
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdHoldingCurrent), QStringLiteral("3"));
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdHoldingTime), QStringLiteral("2"));
    EXPECT_FALSE(form.IsMarkedModified());
    start->click();
    ASSERT_TRUE(form.IsRunning()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(start->text(), QStringLiteral("Stop"));
    ASSERT_TRUE(qortest::WaitUntil(
        [&] {
            QApplication::processEvents();
            return !form.IsRunning();
        },
        std::chrono::seconds(60)));
    // The host disabled the drive: OK lets the run go on.
    ASSERT_EQ(app.boxes.size(), 1u) << app.boxes.back().text.toStdString();
    EXPECT_EQ(app.boxes.front().title, QStringLiteral("ManualComm:Required changes"));
    double angle = 0;
    ASSERT_TRUE(form.Editor()->getDoubleParam(AbsEditor::kNullTorqueAngle, angle));
    EXPECT_NEAR(std::remainder(angle - motion.hardware.electricalOffset, 360.0), 0, 1);
    EXPECT_TRUE(form.IsMarkedModified()) << "the result waits for Apply";
    EXPECT_FALSE(BridgeOn());
}

// The angle found replaces the one the drive was set up with: Apply writes it to the drive, which
// a fresh session then reads back. The session read the old angle on connecting, with the motor
// feedback as well as with the commutation.
void ManualCommAbsOnSerialEncoder::ApplyWritesTheAngleFoundToTheDrive()
{
    // The drive set up 11.5 degrees off, as an engineer may have typed it on Advanced Commutation.
    auto* configured =
        dynamic_cast<model::electrical::AbsoluteMotorFrameCommutation*>(Model(1).GetElectrical().GetCommutation());
    ASSERT_NE(configured, nullptr);
    configured->SetOffset((motion.hardware.electricalOffset + 11.5) * M_PI / 180);
    ASSERT_TRUE(
        formSession->GetTransferSet()->TransferToCache(motion::drive::transfer::kCommutationGroup, false, true));
    Reconnect();
    AbsForm form(formSession.get());
    form.OnInitialUpdate();
    qortest::ShowActive(form);
    ASSERT_NE(form.Editor(), nullptr);
    double before = 0;
    ASSERT_TRUE(form.Editor()->getDoubleParam(AbsEditor::kNullTorqueAngle, before));
    ASSERT_NEAR(before, motion.hardware.electricalOffset + 11.5, 0.01) << "the drive's angle, read on connecting";
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdHoldingCurrent), QStringLiteral("3"));
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdHoldingTime), QStringLiteral("1"));
    mfcext::mvc::FindControl<QPushButton>(&form, AbsForm::IdStart)->click();
    ASSERT_TRUE(form.IsRunning());
    ASSERT_TRUE(qortest::WaitUntil(
        [&] {
            QApplication::processEvents();
            return !form.IsRunning();
        },
        std::chrono::seconds(60)));
    double found = 0;
    ASSERT_TRUE(form.Editor()->getDoubleParam(AbsEditor::kNullTorqueAngle, found));
    ASSERT_NEAR(std::remainder(found - motion.hardware.electricalOffset, 360.0), 0, 3);
    ASSERT_TRUE(form.IsMarkedModified());
    app.boxes.clear();
    form.OnApplyChanges();
    EXPECT_TRUE(form.LastApplySucceeded());
    EXPECT_FALSE(form.IsMarkedModified());
    EXPECT_TRUE(app.boxes.empty()) << app.boxes.front().text.toStdString();
    ASSERT_TRUE(form.close());
    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kCommutationGroup);
    formSession->GetTransferSet()->TransferFromCache(motion::drive::transfer::kCommutationGroup, 0);
    const auto* read = dynamic_cast<const model::electrical::AbsoluteMotorFrameCommutation*>(
        Model(0).GetElectrical().GetCommutation());
    ASSERT_NE(read, nullptr);
    EXPECT_NEAR(read->GetOffset() * 180 / M_PI, found, 0.01) << "the drive holds the angle found";
}

TEST_F(ManualCommAbsOnSerialEncoder, ApplyWritesTheAngleFoundToTheDrive)
{
    ApplyWritesTheAngleFoundToTheDrive();
}

TEST_F(ManualCommAbsOnSerialEncoder16, ApplyWritesTheAngleFoundToTheDrive)
{
    ApplyWritesTheAngleFoundToTheDrive();
}

// The pole pairs the drive is set up for come with its absolute encoder, as they do with an
// incremental one: the determination divides the encoder's turn into electrical cycles with them.
// They are read from the motor feedback's object whichever group a session loads first.
TEST_F(ManualCommAbsOnSerialEncoder, TheDriveReportsTheMotorsPolePairs)
{
    formSession->GetTransferSet()->TransferFromCache(motion::drive::transfer::kMotorGroup, 0);
    EXPECT_DOUBLE_EQ(Model(0).GetElectrical().GetMotor().poles, motion.motor.polePairs);
    // A fresh session that loads the motor group before any other, as the drive status's event
    // list does on connecting (it shows the commutation events only for a commutated motor).
    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kMotorGroup);
    AbsForm form(formSession.get());
    form.OnInitialUpdate();
    ASSERT_NE(form.Editor(), nullptr);
    for (const int copy : {0, 1})
        EXPECT_DOUBLE_EQ(Model(copy).GetElectrical().GetMotor().poles, motion.motor.polePairs) << copy;
}

// The drive's continuous limit is far above what the motor is rated for: the holding current the
// form offers is the motor's, and one above the motor's peak is refused with its range.
TEST_F(ManualCommAbsOnSerialEncoder, TheHoldingCurrentFitsTheMotor)
{
    // A 2 A motor entered and applied as the motor form does.
    auto& entered = Model(1).GetElectrical().GetMotor();
    entered.continuousCurrent = 2;
    entered.peakCurrent = 4;
    auto* transfers = formSession->GetTransferSet();
    ASSERT_TRUE(transfers->TransferToCache(motion::drive::transfer::kMotorGroup, false, true));
    transfers->TransferFromCache(motion::drive::transfer::kMotorGroup, 0);
    const auto& motor = Model(0).GetElectrical().GetMotor();
    ASSERT_DOUBLE_EQ(motor.continuousCurrent, 2);
    ASSERT_GT(Model(0).GetStatus().currentIndication.continuousLimit, motor.continuousCurrent);
    AbsForm form(formSession.get());
    form.OnInitialUpdate();
    qortest::ShowActive(form);
    ASSERT_NE(form.Editor(), nullptr);
    auto* holding = mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdHoldingCurrent);
    EXPECT_NEAR(holding->text().toDouble(), motor.continuousCurrent, 0.01);
    const QString peak = QString::number(motor.peakCurrent);
    guitest::Type(holding, QString::number(motor.peakCurrent + 1));
    const QString refusal = form.Controls().LastBalloon().text;
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Allowed range is 0 <= Holding current <= ") + peak))
        << refusal.toStdString();
    double kept = 0;
    ASSERT_TRUE(form.Editor()->getDoubleParam(AbsEditor::kHoldingCurrent, kept));
    EXPECT_NEAR(kept, motor.continuousCurrent, 0.01);
    guitest::Type(holding, peak);
    ASSERT_TRUE(form.Editor()->getDoubleParam(AbsEditor::kHoldingCurrent, kept));
    EXPECT_DOUBLE_EQ(kept, motor.peakCurrent);
}

// The shipped motor with a 17-bit BiSS encoder whose null torque angle is 25 degrees: holds at any
// angle find it, with the standard polarity, and the rotor stays within an electrical cycle.
class ManualCommAbsOnShippedMotor : public ManualCommForm {
protected:
    ManualCommAbsOnShippedMotor()
        : ManualCommForm([] {
              drivesim::SimulationSettings settings = guitest::Wiring(25, 0, 1);
              settings.motor.coulombFriction = drivesim::ShippedMotor().motor.coulombFriction;
              return settings;
          }())
    {}
};

TEST_F(ManualCommAbsOnShippedMotor, HoldsAtAnyAngleFindTheSameNullTorqueAngle)
{
    // With the program's monitors, whose drive-configuration check would turn the bridge off "to
    // apply changes": the form says itself why the bridge goes off.
    drive::testing::RecordingShell shell;
    SessionMonitors monitors(*session, shell);
    ASSERT_TRUE(drive_commands::Enable(*session));
    AbsForm form(formSession.get());
    form.OnInitialUpdate();
    qortest::ShowActive(form);
    ASSERT_NE(form.Editor(), nullptr);
    auto* start = mfcext::mvc::FindControl<QPushButton>(&form, AbsForm::IdStart);
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdHoldingCurrent), QStringLiteral("1"));
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdHoldingTime), QStringLiteral("1"));
    const double countsPerCycle = double(1 << motion.hardware.serialBits) / motion.motor.polePairs;
    for (const char* angle : {"90", "0"}) {
        SCOPED_TRACE(angle);
        guitest::Type(mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdPhaseAngle), QString::fromLatin1(angle));
        const std::int64_t before =
            Simulation([](drivesim::MotionSimulation& drive) { return drive.Signals().position; });
        start->click();
        ASSERT_TRUE(form.IsRunning()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
        // The Current field shows the current the drive measures while it holds the rotor.
        auto* current = mfcext::mvc::FindControl<QLineEdit>(&form, AbsForm::IdCurrent);
        double shownCurrent = 0;
        ASSERT_TRUE(qortest::WaitUntil(
            [&] {
                QApplication::processEvents();
                shownCurrent = std::max(shownCurrent, std::abs(current->text().toDouble()));
                return !form.IsRunning();
            },
            std::chrono::seconds(60)));
        EXPECT_NEAR(shownCurrent, 1, 0.2);
        EXPECT_EQ(current->text().toDouble(), 0) << "no current once the run is over";
        double found = 0;
        ASSERT_TRUE(form.Editor()->getDoubleParam(AbsEditor::kNullTorqueAngle, found));
        // Within 3 electrical degrees (a wrong angle is tens of degrees off): under the whole suite's
        // load it has been found up to 2.03 degrees off.
        EXPECT_NEAR(std::remainder(found - motion.hardware.electricalOffset, 360.0), 0, 3);
        EXPECT_EQ(mfcext::mvc::FindControl<QComboBox>(&form, AbsForm::IdPolarity)->currentText(),
                  QStringLiteral("Standard"));
        const std::int64_t after =
            Simulation([](drivesim::MotionSimulation& drive) { return drive.Signals().position; });
        // The encoder counts within a turn.
        EXPECT_LT(
            std::abs(std::remainder(static_cast<double>(after - before), double(1 << motion.hardware.serialBits))),
            countsPerCycle)
            << "within an electrical cycle";
    }
    // The first start turns the bridge off; the run leaves the drive disabled, so the second start
    // asks to enable it.
    EXPECT_TRUE(shell.boxes.empty()) << shell.boxes[0];
    ASSERT_EQ(app.boxes.size(), 2u) << app.boxes.back().text.toStdString();
    EXPECT_EQ(app.boxes[0].title, QStringLiteral("Disable Bridge Confirmation"));
    EXPECT_EQ(app.boxes[1].title, QStringLiteral("ManualComm:Required changes"));
}

// Another form, or the program's own check, refuses a change of the drive's configuration.
class DriveConfigurationVeto : public motion::drive::transfer::ITransferSubscriber {
public:
    bool OnTransferChanged(int group) override
    {
        asked.push_back(group);
        return false;
    }
    bool OnTransferredToCache(int) override { return true; }
    bool OnTransferredFromCache(int) override { return true; }
    std::vector<int> asked;
};

// The hold changes the drive's configuration, and so does Apply: a refusal of the change starts
// nothing and writes nothing.
TEST_F(ManualCommAbsOnSerialEncoder, ARefusedConfigurationChangeStartsAndAppliesNothing)
{
    AbsForm form(formSession.get());
    form.OnInitialUpdate();
    qortest::ShowActive(form);
    ASSERT_NE(form.Editor(), nullptr);
    DriveConfigurationVeto veto;
    const int configuration[] = {motion::drive::transfer::kDriveConfigurationGroup};
    formSession->GetTransferSet()->Subscribe(&veto, configuration);
    mfcext::mvc::FindControl<QPushButton>(&form, AbsForm::IdStart)->click();
    EXPECT_FALSE(form.IsRunning());
    EXPECT_EQ(veto.asked, std::vector<int>{motion::drive::transfer::kDriveConfigurationGroup});
    EXPECT_FALSE(BridgeOn());
    EXPECT_FALSE(form.Editor()->GetNtzCommander().IsCommutating());
    EXPECT_FALSE(form.Validate()) << "Apply is refused";
    EXPECT_EQ(veto.asked.size(), 2u);
    formSession->GetTransferSet()->Unsubscribe(&veto);
}

// Closing the form runs the drive's phase detection again; the drive with an absolute encoder
// answers at once, without a box.
TEST_F(ManualCommAbsOnSerialEncoder, ClosingRunsPhaseDetectionAgain)
{
    AbsForm form(formSession.get());
    form.OnInitialUpdate();
    qortest::ShowActive(form);
    ASSERT_NE(form.Editor(), nullptr);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(form.Editor(), nullptr);
    EXPECT_TRUE(app.boxes.empty()) << app.boxes.front().text.toStdString();
    motion::host::control::PhaseDetectCommander drive(session->GetDriveController());
    drive.Release();
    EXPECT_TRUE(drive.IsFinished());
    EXPECT_FALSE(drive.HasFailed());
    EXPECT_FALSE(drive.ReadRequest()) << "the request is taken back";
}

// The phase detection a closing form runs on a motor whose routine moves it.
class ManualCommAbsOnIncrementalEncoder : public ManualCommForm {};

// The wait gives up at its time-out and takes the request back; a routine that fails is said so,
// one that ends is seen done.
TEST_F(ManualCommAbsOnIncrementalEncoder, PhaseDetectionAgainEndsAtItsTimeOutOrOnTheFailure)
{
    motion::host::control::PhaseDetectCommander drive(session->GetDriveController());
    PhaseDetectionRerun rerun(drive);
    // Without the bridge the drive's routine fails at once.
    EXPECT_EQ(rerun.RunHere({}), PhaseDetectionRerun::Outcome::Failed);
    EXPECT_FALSE(drive.ReadRequest());
    PhaseDetectionRerun::ShowOutcome(PhaseDetectionRerun::Outcome::Failed);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes.front().text.startsWith(QStringLiteral("Phase Detect did not complete successfully.")));
    // With the bridge the routine settles for half a second: a shorter wait gives up. Its first
    // look at the drive may already take longer than this wait (a slow host), so it need not
    // report progress.
    ASSERT_NE(drive.GetBridgeController(), nullptr);
    ASSERT_TRUE(drive.GetBridgeController()->SetEnable(true));
    const auto inRange = [](const std::vector<int>& progress) {
        return std::all_of(progress.begin(), progress.end(), [](int p) { return p >= 0 && p < 100; });
    };
    rerun.SetTimeout(std::chrono::milliseconds(50));
    std::vector<int> progress;
    EXPECT_EQ(rerun.RunHere([&](int percent) { progress.push_back(percent); }), PhaseDetectionRerun::Outcome::TimedOut);
    EXPECT_FALSE(drive.ReadRequest());
    EXPECT_TRUE(inRange(progress));
    // A wait as long as a form's sees the routine done and reports its progress while it settles.
    rerun.SetTimeout(PhaseDetectionRerun::kDefaultTimeout);
    progress.clear();
    EXPECT_EQ(rerun.RunHere([&](int percent) { progress.push_back(percent); }), PhaseDetectionRerun::Outcome::Done);
    EXPECT_FALSE(drive.ReadRequest());
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(inRange(progress));
    drive.GetBridgeController()->SetEnable(false);
}

}  // namespace
}  // namespace jov::setup::qor
