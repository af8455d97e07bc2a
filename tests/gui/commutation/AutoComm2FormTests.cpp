// The "AutoComm 2.0" form on a simulated drive with a motor that runs in real time: a whole run
// from the button through the engineer's answers to the result applied and read back from the
// drive, a start the drive refuses, and a close that cannot give the drive its configuration back.

#include "app/ModalAnswerer.h"
#include "app/controls/GenericProgressDialog.h"
#include "framework/ControlId.h"
#include "gui/commutation/AutoComm2_0View.h"
#include "gui/commutation/AutoCommPanes.h"
#include "model/status/Events.h"
#include "procedures/commutation/CommutationTestSupport.h"
#include "procedures/commutation/DriveCommutationSettings.h"
#include "procedures/commutation/CommutationGroups.h"
#include "transfer/ITransferSubscriber.h"

#include "CommutationFormFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
namespace AutoComm = motion::host::AutoComm;
namespace drivesim = motion::drivesim;
namespace transfer = motion::drive::transfer;

class AutoCommForm : public guitest::MovingDriveView<AutoComm2_0View> {
protected:
    explicit AutoCommForm(drivesim::SimulationSettings wiring) : MovingDriveView(std::move(wiring)) {}
    QPushButton* Start() { return FindControl<QPushButton>(view.get(), AutoComm2_0View::IdStart); }
};

class AutoCommOnIncremental : public AutoCommForm {
protected:
    AutoCommOnIncremental() : AutoCommForm(guitest::Wiring(30, 2)) {}
};

TEST_F(AutoCommOnIncremental, FindsTheWiringAndTheDriveCommutatesWithWhatWasApplied)
{
    Open();
    ASSERT_TRUE(Start()->isEnabled());
    auto* details = dynamic_cast<AutoCommIncEncDetailsPane*>(view->DetailsPane());
    ASSERT_NE(details, nullptr) << "an incremental encoder";
    EXPECT_FALSE(view->ProvidedPane()->isVisibleTo(view.get())) << "debug controls hidden";
    EXPECT_EQ(view->ProvidedPane()->Data().counts.numeratorMean, 65536) << "though filled";

    // The engineer confirms the motor is at rest and that it moved as announced; the progress
    // window closes by itself.
    qortest::ModalAnswerer answerer;
    answerer.other = qortest::ModalAnswerer::AcceptAllBut<GenericProgressDialog>();
    Start()->click();
    ASSERT_FALSE(Boxes(QStringLiteral("AutoComm: Movement Warning")).empty());
    EXPECT_NE(Boxes(QStringLiteral("AutoComm: Movement Warning"))[0].find("rotate 2.25 revolutions"),
              std::string::npos);
    ASSERT_TRUE(qortest::WaitUntil(
        [&] {
            QApplication::processEvents();
            return view->IsMarkedModified() || !Boxes(QStringLiteral("AutoComm Error")).empty();
        },
        std::chrono::seconds(180)))
        << view->LogText().toStdString();
    ASSERT_EQ(Boxes(QStringLiteral("AutoComm Error")), std::vector<std::string>{}) << view->LogText().toStdString();
    EXPECT_TRUE(answerer.seen.contains(QStringLiteral("jov::setup::qor::COkToContinueDialog")));
    EXPECT_TRUE(answerer.seen.contains(QStringLiteral("jov::setup::qor::CConnectionFailureDialog")));
    EXPECT_FALSE(BridgeOn());

    const AutoCommData measured = view->MeasuredPane()->Data();
    AutoComm::ExpectWiringFound(measured, motion.hardware, 20);
    EXPECT_EQ(details->Measured().indexRegistrationAngles[0].value, measured.indexRegistrationAngles[0].value);
    // The index lies at the configured offset; the raw pane names the order the Hall wires are in
    // (order 2) and their offset.
    EXPECT_NEAR(AutoComm::AngleDifference(measured.indexRegistrationAngles[0].value, motion.hardware.electricalOffset),
                0, 2);
    EXPECT_EQ(FindControl<QLineEdit>(view->MeasuredPane(), AutoCommRawResultsPane::IdHallOrder)->text(),
              QStringLiteral("BAC"));
    EXPECT_NEAR(FindControl<QLineEdit>(view->MeasuredPane(), AutoCommRawResultsPane::IdHallOffset)->text().toDouble(),
                motion.hardware.hallAngle, 20);

    const auto presentSync = [&] {
        return FindControl<QWidget>(details, AutoCommIncEncDetailsPane::IdPresentSync)->property("text").toString();
    };
    ASSERT_EQ(presentSync(), AutoCommIncEncDetailsPane::SyncName(AutoCommIncEncDetailsPane::SyncNone))
        << "the drive synced on nothing";
    view->OnApplyChanges();
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_TRUE(Boxes(QStringLiteral("AutoComm Exception")).empty());
    EXPECT_EQ(presentSync(), AutoCommIncEncDetailsPane::SyncName(AutoCommIncEncDetailsPane::SyncIndex))
        << "the present column shows what was applied";
    view.reset();

    // Read from the drive afresh: it commutates with the index and Halls the run found.
    // The groups go to the drive behind the form: read until they have landed.
    AutoCommData applied;
    ASSERT_TRUE(qortest::WaitUntil([&] {
        Reconnect();
        LoadMotorGroups();
        applied = AutoComm::BuildSettings(Model(1));
        // The commutation group goes last.
        return applied.indexInUse &&
               std::fabs(applied.indexRegistrationAngles[1].value - measured.indexRegistrationAngles[1].value) < 0.01;
    }));
    EXPECT_TRUE(applied.encoderCommutation);
    EXPECT_TRUE(applied.indexInUse);
    EXPECT_TRUE(applied.registrationInUse);
    EXPECT_TRUE(applied.hallsPresent);
    for (int edge = 0; edge < 2; ++edge)
        EXPECT_NEAR(applied.indexRegistrationAngles[edge].value, measured.indexRegistrationAngles[edge].value, 0.01);
    EXPECT_EQ(applied.polePairs.value, motion.motor.polePairs);
}

// Before any run the AutoComm column has nothing measured to show or to choose from.
TEST_F(AutoCommOnIncremental, TheAutoCommColumnIsEmptyUntilARunMeasuredIt)
{
    Open();
    auto* details = dynamic_cast<AutoCommIncEncDetailsPane*>(view->DetailsPane());
    ASSERT_NE(details, nullptr);
    using Pane = AutoCommIncEncDetailsPane;
    for (const int id :
         {Pane::IdAutoHasEncoder, Pane::IdAutoHasIndex, Pane::IdAutoResolution, Pane::IdCommPolarity,
          Pane::IdFeedbackPolarity, Pane::IdAutoHasHalls, Pane::IdAutoPhasing, Pane::IdType, Pane::IdSync}) {
        SCOPED_TRACE(id);
        auto* control = FindControl<QWidget>(details, id);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isEnabled());
        if (auto* combo = qobject_cast<QComboBox*>(control))
            EXPECT_EQ(combo->currentText(), QString());
        else if (auto* box = qobject_cast<QAbstractButton*>(control))
            EXPECT_FALSE(box->isChecked());
        else
            EXPECT_EQ(control->property("text").toString(), QString());
    }
    EXPECT_EQ(FindControl<QWidget>(details, Pane::IdAutoCountsPerCycle)->property("text").toString(), QString());
}

TEST_F(AutoCommOnIncremental, NoCurrentToMoveTheMotorRefusesTheStartBeforeAnyQuestion)
{
    for (const int copy : {0, 1})
        Model(copy).GetStatus().currentIndication.continuousLimit = 0;
    Open();
    Start()->click();
    const auto refusals = Boxes(QStringLiteral("Autocomm:Cannot Start"));
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("continuous current limit, which is 0.00 A"), std::string::npos) << refusals[0];
    EXPECT_EQ(app.boxes.size(), 1u) << "neither the enable question nor the travel warning";
    EXPECT_FALSE(BridgeOn());
    EXPECT_TRUE(view->Procedure()->IsRestored()) << "the drive was not configured";
}

// The session's notices go to the application's boxes, as in the program.
class AutoCommInTheProgram : public AutoCommOnIncremental {
protected:
    AutoCommInTheProgram()
    {
        recorded.environment.notify = [this](const drive::SessionNotice& notice) { app.ShowSessionNotice(notice); };
    }
};

TEST_F(AutoCommInTheProgram, ADriveLostMidRunIsOneBoxThatSaysItMayStillBeEnergised)
{
    Open();
    qortest::ModalAnswerer answerer;
    answerer.other = qortest::ModalAnswerer::AcceptAllBut<GenericProgressDialog>();
    // The drive stops answering once the motor turns.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (BridgeOn()) {
            watch.stop();
            servedMoving.server.Stop();
        }
    });
    watch.start(50);
    Start()->click();
    ASSERT_TRUE(qortest::WaitUntil(
        [&] {
            QApplication::processEvents();
            return !Boxes(QStringLiteral("AutoComm Error")).empty();
        },
        std::chrono::seconds(60)))
        << view->LogText().toStdString();
    // Whatever else fails while the drive is set back comes into the same box.
    qortest::WaitUntil(
        [&] {
            QApplication::processEvents();
            return false;
        },
        std::chrono::milliseconds(2 * AutoComm2_0View::kRunErrorGatherMs));
    const auto errors = Boxes(QStringLiteral("AutoComm Error"));
    ASSERT_EQ(errors.size(), 1u) << view->LogText().toStdString();
    EXPECT_NE(errors[0].find("The drive may still be energised"), std::string::npos) << errors[0];
    if (!session->IsConnected()) {
        EXPECT_EQ(errors[0].rfind("The connection to the drive was lost during AutoComm.", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("Failed data exchange. Disconnecting"), std::string::npos)
            << "the session's word on it is in the same box: " << errors[0];
        EXPECT_FALSE(Start()->isEnabled()) << "no start without a drive";
    }
    for (const auto& box : app.boxes)
        EXPECT_TRUE(box.title == QStringLiteral("AutoComm Error") || !box.text.contains(QStringLiteral("Failed")))
            << "a box of its own: " << box.title.toStdString() << ": " << box.text.toStdString();
}

// Another form that vetoes every store of the motor group.
class MotorStoreVeto : public transfer::ITransferSubscriber {
public:
    bool OnTransferChanged(int) override { return true; }
    bool OnTransferredToCache(int) override { return false; }
    bool OnTransferredFromCache(int) override { return true; }
};

TEST_F(AutoCommOnIncremental, AClosedFormThatCannotRestoreTheDriveSaysSo)
{
    Open();
    Start()->click();
    ASSERT_FALSE(view->Procedure()->IsRestored()) << "configured for the run";
    MotorStoreVeto veto;
    const int motorGroup[] = {AutoComm::groups::kMotor};
    formSession->GetTransferSet()->Subscribe(&veto, motorGroup);
    view.reset();
    formSession->GetTransferSet()->Unsubscribe(&veto);
    const auto failures = Boxes(QStringLiteral("AutoComm Exception"));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Failed to restore initial config.");
}

class AutoCommOnSerial : public AutoCommForm {
protected:
    AutoCommOnSerial() : AutoCommForm(guitest::Wiring(30, 0, 1)) {}
};

TEST_F(AutoCommOnSerial, ARefusedStartSaysWhyAndMovesNothing)
{
    Open();
    ASSERT_NE(dynamic_cast<AutoCommSerialEncDetailsPane*>(view->DetailsPane()), nullptr);
    // Phase detection switched off (its event action inactive) refuses a serial encoder's run.
    constexpr int kPhaseDetectionAction = 11;
    Model(1).GetStatus().eventActions.GetActions()[kPhaseDetectionAction].SetDelayActive(false);
    Start()->click();
    const auto refusals = Boxes(QStringLiteral("Autocomm:Cannot Start"));
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("Phase Detection is disabled."), std::string::npos);
    EXPECT_TRUE(Boxes(QStringLiteral("AutoComm: Movement Warning")).empty());
    EXPECT_TRUE(view->Procedure()->IsRestored()) << "the drive was not configured";
}

}  // namespace
}  // namespace jov::setup::qor
