// The "Advanced Commutation" form on a simulated drive with a brushless motor, its Hall sensors and
// an incremental encoder with index (or a serial encoder): the choices each pane offers and
// enables, the values it refuses, and what it applies read back from the drive in a fresh session.
// Nothing moves the motor.

#include "gui/commutation/AdvCommEditors.h"
#include "gui/commutation/AdvCommView.h"
#include "model/control/ControlSource.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"
#include "transfer/TransferGroups.h"

#include "CommutationFormFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <numbers>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
namespace transfer = motion::drive::transfer;
using Coupling = CAdvCommCouplingPane;
using Registration = CAdvCommRegistrationPane;
using Synchronization = CAdvCommSynchronizationPane;
using TorqueAngles = CAdvCommTorqueAnglePane;

// The texts in list order, so one comparison checks both which choices are offered and their
// sequence.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

constexpr int kHallSlot = 7;
constexpr int kMotorFeedbackSlot = 6;

// Looks up panes, controls and model objects anew on each call. The sub-panes of the registration
// pane come and go with the commutation type, so a pointer kept across a change of type may no
// longer belong to the view.
class AdvCommForm : public guitest::MovingDriveView<CAdvCommView> {
protected:
    explicit AdvCommForm(motion::drivesim::SimulationSettings wiring) : MovingDriveView(std::move(wiring)) {}
    QComboBox* Combo(QWidget* pane, int id) { return FindControl<QComboBox>(pane, id); }
    QLineEdit* Edit(QWidget* pane, int id) { return FindControl<QLineEdit>(pane, id); }
    QComboBox* Type() { return Combo(view->RegistrationPane(), Registration::IdType); }
    Synchronization* SyncPane() { return view->RegistrationPane()->SynchronizationPane(); }
    TorqueAngles* AnglePane() { return view->RegistrationPane()->TorqueAnglePane(); }
    // Copy 1 is the working copy the form edits; copy 0 changes only when the edits are applied.
    // Tests compare the two to tell a pending change from an applied one.
    electrical::Commutation* Commutation(int copy = 1) { return Model(copy).GetElectrical().GetCommutation(); }
    // Null when the slot has no source or holds a device of another kind, since dynamic_cast
    // passes a null on.
    model::Device_Feedback* Feedback(int copy = 1)
    {
        return dynamic_cast<model::Device_Feedback*>(
            Model(copy).GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel));
    }
    // Changes the working copy only, and has to run before Open for the form to build its choices
    // without the Hall sensors.
    void RemoveHallSource()
    {
        Model(1).GetControl().driveConfiguration.SetControlSource(kHallSlot, model::control::ControlSource::NoSource());
    }
};

class AdvCommOnIncremental : public AdvCommForm {
protected:
    AdvCommOnIncremental() : AdvCommForm(guitest::Wiring(30, 2)) {}
    // Checks the starting point the tests of this class rely on: an encoder with an index and
    // incremental sinusoidal commutation. A wiring that gave anything else would fail here and not
    // in the middle of a test.
    void SetUp() override
    {
        AdvCommForm::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before the model is used.
        if (HasFatalFailure())
            return;
        auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(Feedback());
        ASSERT_NE(encoder, nullptr);
        ASSERT_NE(encoder->GetUseIndex(), 0) << "the simulated encoder has an index";
        ASSERT_EQ(Commutation()->GetType(), electrical::CommutationType::IncrementalSinusoidal);
    }
};

TEST_F(AdvCommOnIncremental, TheTypesOfferedFollowTheHallSensors)
{
    struct Case {
        bool halls;
        QStringList types;
    };
    // The row with Hall sensors comes first, because removing their source is not undone within
    // the test.
    for (const Case& row : {Case{true, {"Trapezoidal", "Sinusoidal"}}, Case{false, {"Sinusoidal"}}}) {
        SCOPED_TRACE(row.halls);
        if (!row.halls)
            RemoveHallSource();
        Open();
        EXPECT_EQ(Items(Type()), row.types);
        EXPECT_EQ(Type()->currentText(), QStringLiteral("Sinusoidal"));
        // A single entry leaves nothing to choose, so the box is disabled.
        EXPECT_EQ(Type()->isEnabled(), row.types.size() > 1);
        // Without Hall sensors serving the commutation there are no phase centres to show.
        EXPECT_EQ(view->HallsPane() != nullptr, row.halls);
        // The Hall pane holds second place among the tracked panes; without it the registration
        // pane is found there. The casts give both arms of the conditional one type.
        EXPECT_EQ(view->TrackedPanes().at(1).data(), row.halls ? static_cast<QWidget*>(view->HallsPane())
                                                               : static_cast<QWidget*>(view->RegistrationPane()));
        EXPECT_FALSE(view->IsMarkedModified()) << "opening marks nothing";
    }
}

TEST_F(AdvCommOnIncremental, SinusoidalCommutationHasTheSynchronisationPanesOtherTypesNot)
{
    Open();
    ASSERT_NE(SyncPane(), nullptr);
    ASSERT_NE(AnglePane(), nullptr);
    // isVisibleTo tells whether the pane would show along with the view, whatever the state of the
    // windows above it.
    EXPECT_TRUE(SyncPane()->isVisibleTo(view.get()));
    guitest::Choose(Type(), QStringLiteral("Trapezoidal"));
    // The working copy follows the choice at once, before anything is applied.
    EXPECT_EQ(Commutation()->GetType(), electrical::CommutationType::Trapezoidal);
    EXPECT_EQ(SyncPane(), nullptr);
    EXPECT_EQ(AnglePane(), nullptr);
    EXPECT_EQ(view->TrackedPanes().size(), 3u) << "the sub-panes left the view";
    EXPECT_TRUE(view->IsMarkedModified());
    guitest::Choose(Type(), QStringLiteral("Sinusoidal"));
    EXPECT_EQ(Commutation()->GetType(), electrical::CommutationType::IncrementalSinusoidal);
    // Asked for again, since the panes found before the change of type have gone.
    ASSERT_NE(SyncPane(), nullptr);
    EXPECT_NE(AnglePane(), nullptr);
    // A new sinusoidal commutation is synchronised at once, on the index the encoder has.
    EXPECT_EQ(Combo(SyncPane(), Synchronization::IdMethod)->currentText(), QStringLiteral("Enabled"));
    EXPECT_EQ(Combo(SyncPane(), Synchronization::IdSource)->currentText(), QStringLiteral("Index"));
}

TEST_F(AdvCommOnIncremental, DiscardedChangesLeaveTheWorkingCopyAsTheDriveHoldsIt)
{
    Open();
    guitest::Choose(Type(), QStringLiteral("Trapezoidal"));
    // One change goes to the commutation and the other to the feedback device, so discarding has
    // to restore both.
    guitest::Choose(Combo(view->CouplingPane(), Coupling::IdFeedbackPolarity), QStringLiteral("Inverted"));
    // The device holds Inverted as 0 and Standard as 1, the reverse of their order in the box.
    // Checking it here proves there is a change to discard.
    ASSERT_EQ(Feedback()->GetFeedbackPolarity(), 0);
    view->DiscardChanges();
    EXPECT_EQ(Commutation()->GetType(), electrical::CommutationType::IncrementalSinusoidal);
    EXPECT_EQ(Feedback()->GetFeedbackPolarity(), 1);
}

TEST_F(AdvCommOnIncremental, SynchronisationTakesTheIndexOrWithoutOneTheHalls)
{
    struct Case {
        bool index;
        const char* source;
        int registrationSource;
    };
    // Registration source 2 is the index and 1 the Halls. The same number picks the channel whose
    // angles are compared below.
    for (const Case& row : {Case{true, "Index", 2}, Case{false, "Halls", 1}}) {
        SCOPED_TRACE(row.source);
        // Set before Open, so the form finds the encoder with or without its index when it fills
        // the lists. SetUp has already checked that this cast succeeds.
        dynamic_cast<model::Device_Feedback_Encoder*>(Feedback())->SetUseIndex(row.index ? 1 : 0);
        Open();
        ASSERT_NE(SyncPane(), nullptr);
        QComboBox* method = Combo(SyncPane(), Synchronization::IdMethod);
        EXPECT_EQ(Items(method), (QStringList{"Enabled", "Disabled"}));
        // Passing through Disabled makes Enabled a real change of method, which has to set the
        // source and not merely keep the one uploaded.
        guitest::Choose(method, QStringLiteral("Disabled"));
        EXPECT_EQ(Items(Combo(SyncPane(), Synchronization::IdSource)), QStringList{row.source});
        guitest::Choose(method, QStringLiteral("Enabled"));
        EXPECT_EQ(Combo(SyncPane(), Synchronization::IdSource)->currentText(), QString::fromLatin1(row.source));
        auto* incremental = dynamic_cast<electrical::IncrementalCommutation*>(Commutation());
        ASSERT_NE(incremental, nullptr);
        EXPECT_EQ(incremental->GetRegistrationSource(), row.registrationSource);
        EXPECT_EQ(incremental->GetIndexUsed(), row.index);
        // The angles shown are those of the source chosen.
        const electrical::CommutationChannel* channel = incremental->GetChannel(row.registrationSource);
        // The model holds radians and the form shows degrees as text, hence the conversion and the
        // tolerance for rounding.
        EXPECT_NEAR(Edit(AnglePane(), TorqueAngles::IdFirstEdge)->text().toDouble(),
                    channel->GetAngle(0) * 180 / std::numbers::pi, 0.01);
        // The view goes before the next row changes the encoder it shows.
        view.reset();
    }
}

TEST_F(AdvCommOnIncremental, AnEdgeAngleBeyondAFullTurnIsRefusedAndPutBack)
{
    Open();
    ASSERT_NE(AnglePane(), nullptr);
    QLineEdit* first = Edit(AnglePane(), TorqueAngles::IdFirstEdge);
    // The uploaded angle is kept as text, so the test need not know its value to see it put back.
    const QString before = first->text();
    guitest::Type(first, QStringLiteral("400"));
    // A refused value never stays in the field: the former text returns and a balloon states the
    // range.
    EXPECT_EQ(first->text(), before);
    EXPECT_TRUE(
        AnglePane()->Controls().LastBalloon().text.startsWith(QStringLiteral("Allowed range is 0 <= First Edge")))
        << AnglePane()->Controls().LastBalloon().text.toStdString();
    // A value within the range is still taken after a refusal.
    guitest::Type(first, QStringLiteral("45"));
    EXPECT_NEAR(Edit(AnglePane(), TorqueAngles::IdFirstEdge)->text().toDouble(), 45, 0.01);
    EXPECT_TRUE(view->IsMarkedModified());
}

TEST_F(AdvCommOnIncremental, TheCouplingOfAnIncrementalEncoder)
{
    Open();
    QWidget* pane = view->CouplingPane();
    EXPECT_EQ(Items(Combo(pane, Coupling::IdFeedbackPolarity)), (QStringList{"Standard", "Inverted"}));
    EXPECT_TRUE(Combo(pane, Coupling::IdCommutationPolarity)->isEnabled());
    EXPECT_FALSE(Combo(pane, Coupling::IdWiringPolarity)->isVisibleTo(view.get())) << "protocol index above 32";
    // (4 counts a line) x lines / pole pairs.
    EXPECT_DOUBLE_EQ(Edit(pane, Coupling::IdCountsPerCycle)->text().toDouble(),
                     4.0 * motion.hardware.encoderLines / motion.motor.polePairs);
    EXPECT_FALSE(Edit(pane, Coupling::IdNullTorqueAngle)->isEnabled()) << "no absolute encoder";
    // Empty and not 0, because 0 is itself an angle the field allows.
    EXPECT_TRUE(Edit(pane, Coupling::IdNullTorqueAngle)->text().isEmpty());
}

TEST_F(AdvCommOnIncremental, NoFeedbackDeviceLeavesThePolaritiesStandardAndUntouched)
{
    // The source is removed from both copies, so the form finds the device in neither.
    for (const int copy : {0, 1})
        Model(copy).GetControl().driveConfiguration.SetControlSource(kMotorFeedbackSlot,
                                                                     model::control::ControlSource::NoSource());
    ASSERT_EQ(Feedback(), nullptr);
    Open();
    QWidget* pane = view->CouplingPane();
    for (const int id : {Coupling::IdFeedbackPolarity, Coupling::IdCommutationPolarity})
        EXPECT_EQ(Combo(pane, id)->currentText(), QStringLiteral("Standard")) << id;
    EXPECT_FALSE(Combo(pane, Coupling::IdCommutationPolarity)->isEnabled());
    EXPECT_FALSE(Combo(pane, Coupling::IdWiringPolarity)->isEnabled());
    // With no device to take the value, setting the polarity still reports success and the box
    // stays as it was.
    EXPECT_TRUE(view->CouplingPane()->Editor()->setEnumParam(AdvCommCouplingEditor::kFeedbackPolarity, 0));
    EXPECT_EQ(Combo(pane, Coupling::IdFeedbackPolarity)->currentText(), QStringLiteral("Standard"));
    // Nothing to count over: no division by the missing device or by 0 pole pairs.
    EXPECT_EQ(Edit(pane, Coupling::IdCountsPerCycle)->text(), QStringLiteral("0"));
    // The Hall sensors keep their source here, yet without the encoder not even Trapezoidal is
    // offered.
    EXPECT_TRUE(Items(Type()).isEmpty());
    EXPECT_FALSE(Type()->isEnabled());
}

TEST_F(AdvCommOnIncremental, NoPolePairsGiveNoCountsPerCycle)
{
    // With 0 pole pairs the quotient of counts and pole pairs has no value; the field shows 0 in
    // its place.
    Model(0).GetElectrical().GetMotor().poles = 0;
    Open();
    EXPECT_EQ(Edit(view->CouplingPane(), Coupling::IdCountsPerCycle)->text(), QStringLiteral("0"));
}

TEST_F(AdvCommOnIncremental, TheHallPaneShowsTheEnabledStatesCentres)
{
    auto* sensor =
        dynamic_cast<model::Device_Simple_CommutationSensor*>(Model(1).GetElectrical().GetDeviceSet().GetDevice(
            model::control::ControlSource(model::control::SourceKind::CommutationSensor, 0),
            model::DriveModel::kDriveLevel));
    ASSERT_NE(sensor, nullptr);
    // Six states of 120-degree Halls, each centred 60 degrees after the one before.
    sensor->SetHallMask(0x7E);
    // The mask has one bit for each state: 0x7E sets bits 1 to 6 and leaves 0 and 7 clear. The
    // angles go in as radians, 30 degrees for state 1 up to 330 for state 6.
    for (int state = 1; state <= 6; ++state)
        sensor->SetHallAngle(state, (state * 60 - 30) * std::numbers::pi / 180);
    Open();
    for (int state = 0; state < 8; ++state) {
        QLineEdit* edit = Edit(view->HallsPane(), CAdvCommHallsPane::kHallEdits[state]);
        // The fields only display, so they are disabled for the enabled states too.
        EXPECT_FALSE(edit->isEnabled());
        if (state >= 1 && state <= 6)
            EXPECT_EQ(edit->text(), QString::number(state * 60 - 30)) << state;
        else
            EXPECT_TRUE(edit->text().isEmpty()) << state;
    }
    // Every state enabled is no sensor pattern: nothing shows.
    sensor->SetHallMask(0xFF);
    // The mask was changed directly in the model, so the pane has to be refreshed before its
    // fields are read.
    view->HallsPane()->UpdateControls();
    for (const int id : CAdvCommHallsPane::kHallEdits)
        EXPECT_TRUE(Edit(view->HallsPane(), id)->text().isEmpty()) << id;
}

TEST_F(AdvCommOnIncremental, AnActivePhaseDetectErrorAsksBeforeApplying)
{
    constexpr int kPhaseDetectError = 53;
    // The event is raised in copy 0, and before the form opens.
    Model(0).GetStatus().events.At(kPhaseDetectError).active = true;
    Open();
    guitest::Choose(Type(), QStringLiteral("Trapezoidal"));
    // The recorded box is answered inside OnApplyChanges, so the answer has to be set before the
    // call.
    app.boxAnswer = QMessageBox::No;
    view->OnApplyChanges();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, QString::fromLatin1(CAdvCommView::kPhaseDetectErrorQuestion));
    EXPECT_EQ(Commutation(0)->GetType(), electrical::CommutationType::IncrementalSinusoidal) << "nothing applied";
    // Answering No keeps the edit pending, so the same change can be applied below without being
    // made again.
    EXPECT_TRUE(view->IsMarkedModified());
    // The event is still active, so the second attempt depends on a Yes.
    app.boxAnswer = QMessageBox::Yes;
    view->OnApplyChanges();
    EXPECT_EQ(Commutation(0)->GetType(), electrical::CommutationType::Trapezoidal);
    EXPECT_FALSE(view->IsMarkedModified());
}

TEST_F(AdvCommOnIncremental, WhatIsAppliedIsWhatTheDriveHoldsAfterwards)
{
    Open();
    guitest::Choose(Combo(view->CouplingPane(), Coupling::IdFeedbackPolarity), QStringLiteral("Inverted"));
    guitest::Type(Edit(AnglePane(), TorqueAngles::IdFirstEdge), QStringLiteral("40"));
    guitest::Type(Edit(AnglePane(), TorqueAngles::IdSecondEdge), QStringLiteral("220"));
    view->OnApplyChanges();
    EXPECT_FALSE(view->IsMarkedModified());
    // The message after << is evaluated only when the check fails, so boxes[0] is read only if
    // there is a box.
    EXPECT_TRUE(app.boxes.empty()) << app.boxes[0].text.toStdString();
    // Reconnect destroys the form session this view was opened on, so the view has to go first.
    view.reset();

    // A fresh session reads what the drive holds.
    ASSERT_TRUE(qortest::WaitUntil([&] {
        // An upload is a snapshot, so waiting on one session would show the same values for ever.
        // Each try connects anew and loads the motor groups again for the new models.
        Reconnect();
        LoadMotorGroups();
        // Null for as long as the drive reports another kind of commutation; the check below then
        // simply asks for another try.
        const auto* incremental = dynamic_cast<const electrical::IncrementalCommutation*>(Commutation());
        // Channel 2 is that of the index and angle 1 its second edge, the last value typed. Once
        // it reads 220 degrees, the form is opened and the other values are checked.
        return incremental != nullptr &&
               std::fabs(incremental->GetChannel(2)->GetAngle(1) * 180 / std::numbers::pi - 220) < 0.01;
    }));
    // This view is built on the new session, so it shows uploaded values and not what was typed.
    Open();
    EXPECT_EQ(Combo(view->CouplingPane(), Coupling::IdFeedbackPolarity)->currentText(), QStringLiteral("Inverted"));
    ASSERT_NE(AnglePane(), nullptr);
    EXPECT_EQ(Combo(SyncPane(), Synchronization::IdSource)->currentText(), QStringLiteral("Index"));
    EXPECT_NEAR(Edit(AnglePane(), TorqueAngles::IdFirstEdge)->text().toDouble(), 40, 0.01);
    EXPECT_NEAR(Edit(AnglePane(), TorqueAngles::IdSecondEdge)->text().toDouble(), 220, 0.01);
}

TEST_F(AdvCommOnIncremental, TrapezoidalAppliedKeepsTheHallSensorsOfTheDrive)
{
    const auto* sensor =
        dynamic_cast<model::Device_Simple_CommutationSensor*>(Model(0).GetElectrical().GetDeviceSet().GetDevice(
            model::control::ControlSource(model::control::SourceKind::CommutationSensor, 0),
            model::DriveModel::kDriveLevel));
    ASSERT_NE(sensor, nullptr);
    // Copied by value, because the sensor belongs to a model that Reconnect replaces.
    const std::uint8_t mask = sensor->GetHallMask();
    Open();
    guitest::Choose(Type(), QStringLiteral("Trapezoidal"));
    view->OnApplyChanges();
    EXPECT_TRUE(app.boxes.empty()) << app.boxes[0].text.toStdString();
    view.reset();

    // Waits for the type only; the Hall states are then compared with the mask taken before the
    // change.
    ASSERT_TRUE(qortest::WaitUntil([&] {
        Reconnect();
        LoadMotorGroups();
        return Commutation() != nullptr && Commutation()->GetType() == electrical::CommutationType::Trapezoidal;
    }));
    Open();
    EXPECT_EQ(Type()->currentText(), QStringLiteral("Trapezoidal"));
    ASSERT_NE(view->HallsPane(), nullptr);
    int shown = 0;
    for (const int id : CAdvCommHallsPane::kHallEdits)
        shown += Edit(view->HallsPane(), id)->text().isEmpty() ? 0 : 1;
    // One filled field is expected for each bit set in the mask: 0x7E, for example, would give 6.
    // The number of states is compared, not which ones they are.
    EXPECT_EQ(shown, std::popcount(mask)) << "the drive kept its Hall states";
}

class AdvCommOnSerial : public AdvCommForm {
protected:
    AdvCommOnSerial() : AdvCommForm(guitest::Wiring(30, 0, 1)) {}
};

TEST_F(AdvCommOnSerial, TheNullTorqueAngleOfAnAbsoluteSinusoidalCommutation)
{
    // This class has no SetUp of its own, so the test checks its starting point itself.
    ASSERT_EQ(Commutation()->GetType(), electrical::CommutationType::AbsoluteSinusoidal);
    Open();
    EXPECT_EQ(Items(Type()), QStringList{"Sinusoidal"});
    EXPECT_EQ(SyncPane(), nullptr) << "no synchronisation of an absolute encoder";
    QLineEdit* angle = Edit(view->CouplingPane(), Coupling::IdNullTorqueAngle);
    EXPECT_TRUE(angle->isEnabled());
    const auto* absolute = dynamic_cast<const electrical::AbsoluteMotorFrameCommutation*>(Commutation());
    ASSERT_NE(absolute, nullptr);
    // Both sides are compared in degrees: the model's offset is in radians and the field's text is
    // rounded.
    EXPECT_NEAR(angle->text().toDouble(), absolute->GetOffset() * 180 / std::numbers::pi, 0.05);
    const QString before = angle->text();
    guitest::Type(angle, QStringLiteral("-5"));
    // -5 lies below the lower limit of 0, so the field returns to its former text.
    EXPECT_EQ(angle->text(), before);
    EXPECT_TRUE(view->CouplingPane()->Controls().LastBalloon().text.startsWith(QStringLiteral("Allowed range is 0 <=")))
        << view->CouplingPane()->Controls().LastBalloon().text.toStdString();
    guitest::Type(angle, QStringLiteral("75"));
    // 75 degrees is about 1.309 radians. The pointer was taken before the edit, so the edit has to
    // change that same object. The tolerance can be tight because the value comes from the model
    // and not from rounded text.
    EXPECT_NEAR(absolute->GetOffset(), 75 * std::numbers::pi / 180, 1e-9);
}

// Drives up to protocol index 32 keep a serial encoder's wiring polarity; later ones have none.
class AdvCommByProtocol : public guitest::DriveFixture {};

TEST_F(AdvCommByProtocol, TheWiringPolarityShowsUpToIndex32)
{
    // 32 and 33 lie on either side of the limit, so a limit moved by one fails a row.
    for (const auto& [index, shown] : {std::pair{32, true}, std::pair{33, false}}) {
        SCOPED_TRACE(index);
        // Each pass serves a drive of its own, since the protocol index is part of the settings
        // the drive is created from.
        Connect(index);
        CAdvCommView view(formSession.get());
        view.OnInitialUpdate();
        qortest::ShowActive(view);
        EXPECT_EQ(FindControl<QComboBox>(view.CouplingPane(), Coupling::IdWiringPolarity)->isVisibleTo(&view), shown);
        // The label has to come and go with its box, or it would stand beside nothing.
        EXPECT_EQ(FindControl<QLabel>(view.CouplingPane(), Coupling::IdWiringLabel)->isVisibleTo(&view), shown);
        // Ends this pass's session and removes its transfers before the next Connect replaces the
        // served drive.
        Close();
    }
}

}  // namespace
}  // namespace jov::setup::qor
