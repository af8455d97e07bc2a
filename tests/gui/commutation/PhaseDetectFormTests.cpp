// The "Phase Detect" form on a simulated drive with a motor on an incremental encoder: the pulse
// current held to the drive's peak limit, the settings' enabling, and the drive's routine run from
// the button to its end, done with the bridge on and failed when the bridge goes off.

#include "control/commanders/PhaseDetectCommander.h"
#include "app/frame/CSystemBrowser.h"
#include "control/modes/BridgeControllers.h"
#include "framework/ControlId.h"
#include "gui/commutation/PhaseDetection.h"
#include "model/control/ControlSource.h"
#include "config/cache/CacheEditor.h"
#include "transfer/TransferGroups.h"

#include "CommutationFormFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include <numbers>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
using PhaseDetectionView = CPhaseDetectionView;
namespace transfer = motion::drive::transfer;

class PhaseDetectForm : public guitest::MovingDriveForm {
protected:
    void SetUp() override
    {
        MovingDriveForm::SetUp();
        if (HasFatalFailure())
            return;
        EnterMotorData();
        // Without Hall sensors the drive finds the motor's electrical angle by phase detection.
        transfer::TransferSet* transfers = formSession->GetTransferSet();
        transfers->EnsureTransfer(transfer::kPhaseDetectGroup);
        transfers->TransferFromCache(transfer::kPhaseDetectGroup, 0);
        transfers->TransferFromCache(transfer::kPhaseDetectGroup, 1);
        Model(1).GetControl().driveConfiguration.SetControlSource(
            kHallSlot, motion::drive::model::control::ControlSource::NoSource());
        ASSERT_TRUE(transfers->TransferToCache(transfer::kDriveConfigurationGroup, false, true));
        transfers->TransferFromCache(transfer::kDriveConfigurationGroup, 0);
    }
    static constexpr int kHallSlot = 7;
    void TearDown() override
    {
        view.reset();
        MovingDriveForm::TearDown();
    }
    void Open()
    {
        view = std::make_unique<PhaseDetectionView>(formSession.get());
        view->OnInitialUpdate();
        qortest::ShowActive(*view);
    }
    QPushButton* Button() { return FindControl<QPushButton>(view.get(), PhaseDetectionView::IdStart); }
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(view.get(), id); }
    QCheckBox* Box(int id) { return FindControl<QCheckBox>(view.get(), id); }
    bool SetBridge(bool on)
    {
        motion::host::control::PhaseDetectCommander drive(session->GetDriveController());
        return drive.GetBridgeController() != nullptr && drive.GetBridgeController()->SetEnable(on);
    }
    bool WaitForEnd()
    {
        return qortest::WaitUntil([&] {
            QApplication::processEvents();
            return !view->IsDetecting() && Button()->text() == QStringLiteral("Phase Detect");
        });
    }

    // What the drive latched of the last routine: done (event 15) or failed (event 53).
    bool Failed()
    {
        transfer::TransferSet* transfers = formSession->GetTransferSet();
        transfers->EnsureTransfer(transfer::kEventsGroup);
        transfers->ExchangeTransfer(transfer::kEventsGroup, true);
        transfers->TransferFromCache(transfer::kEventsGroup, 0);
        transfers->TransferFromCache(transfer::kEventsGroup, 1);
        motion::host::control::PhaseDetectCommander drive(session->GetDriveController());
        EXPECT_TRUE(drive.IsFinished());
        return drive.HasFailed();
    }

    std::unique_ptr<PhaseDetectionView> view;
};

// The drive leaves the factory with every setting inside the range the form enters it in.
TEST_F(PhaseDetectForm, TheFactorySettingsLieWithinTheirRanges)
{
    ASSERT_TRUE(SetBridge(true));
    Open();
    for (const bool restrict : {false, true}) {
        if (Box(PhaseDetectionView::IdRestrictMotion)->isChecked() != restrict)
            Box(PhaseDetectionView::IdRestrictMotion)->click();
        EXPECT_FALSE(view->StatusText().contains(QStringLiteral("outside its range")))
            << view->StatusText().toStdString();
    }
    EXPECT_EQ(Edit(PhaseDetectionView::IdSettlingTime)->text(), QStringLiteral("0.5"));
    ASSERT_TRUE(SetBridge(false));
}

// A drive set to settle for 0 ms (its own check takes any count: another tool wrote it).
class PhaseDetectOnNoSettlingTime : public PhaseDetectForm {
protected:
    PhaseDetectOnNoSettlingTime() { SetDrivesSettlingMs(0); }
    void SetDrivesSettlingMs(unsigned short ms)
    {
        ASSERT_TRUE(catalogue.Dictionary().WithEditor([ms](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<unsigned short>(kMotorEncoder, kSettlingTime, ms);
        }));
    }
    unsigned short DrivesSettlingMs()
    {
        unsigned short ms = 0;
        catalogue.Dictionary().WithEditor([&ms](motion::drive::config::CacheEditor& editor) {
            return editor.getValue<unsigned short>(kMotorEncoder, kSettlingTime, ms);
        });
        return ms;
    }
    static constexpr int kMotorEncoder = 124;
    static constexpr int kSettlingTime = 14;
};

// What the drive holds is shown as it is and said to lie outside its range, not moved into it; the
// form stays unmodified until the engineer enters a value, which is then taken.
TEST_F(PhaseDetectOnNoSettlingTime, ItIsShownAsTheDriveHoldsItAndSaidToBeOutsideItsRange)
{
    Open();
    const QString note = QStringLiteral(
        "The drive holds Settling Time 0 s, outside its range of 0.001 to 65.535 s: enter a value within it.");
    EXPECT_EQ(Edit(PhaseDetectionView::IdSettlingTime)->text(), QStringLiteral("0"));
    EXPECT_TRUE(view->StatusText().contains(note)) << view->StatusText().toStdString();
    EXPECT_EQ(Edit(PhaseDetectionView::IdSettlingTime)->toolTip(), note);
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_EQ(Model(1).GetMotion().phaseDetect.GetSettlingTime(), 0);
    EXPECT_EQ(DrivesSettlingMs(), 0) << "nothing written";

    guitest::Type(Edit(PhaseDetectionView::IdSettlingTime), QStringLiteral("0.25"));
    EXPECT_FALSE(view->StatusText().contains(QStringLiteral("outside its range"))) << view->StatusText().toStdString();
    EXPECT_TRUE(Edit(PhaseDetectionView::IdSettlingTime)->toolTip().isEmpty());
    EXPECT_TRUE(view->IsMarkedModified());
    EXPECT_DOUBLE_EQ(Model(1).GetMotion().phaseDetect.GetSettlingTime(), 0.25);
}

TEST_F(PhaseDetectForm, APulseCurrentAboveThePeakLimitIsLoweredOnOpening)
{
    const double peak = Model(0).GetStatus().currentIndication.peakLimit;
    ASSERT_GT(peak, 0);
    Model(1).GetMotion().phaseDetect.SetMaxCurrent(peak * 2);
    Open();
    EXPECT_DOUBLE_EQ(Model(1).GetMotion().phaseDetect.GetMaxCurrent(), peak);
    EXPECT_TRUE(QToolTip::text().contains(QString::fromLatin1(PhaseDetectEditor::kCurrentReduced)))
        << QToolTip::text().toStdString();
}

TEST_F(PhaseDetectForm, TheSystemBrowserOffersItWithoutHallSensorsOnly)
{
    EXPECT_TRUE(ReadBrowserFacts(session.get()).phaseDetectionNeeded) << "no Hall sensors";
    transfer::TransferSet* transfers = formSession->GetTransferSet();
    Model(1).GetControl().driveConfiguration.SetControlSource(
        kHallSlot,
        motion::drive::model::control::ControlSource(motion::drive::model::control::SourceKind::CommutationSensor, 0));
    ASSERT_TRUE(transfers->TransferToCache(transfer::kDriveConfigurationGroup, false, true));
    transfers->TransferFromCache(transfer::kDriveConfigurationGroup, 0);
    EXPECT_FALSE(ReadBrowserFacts(session.get()).phaseDetectionNeeded) << "the Hall sensors give the angle";
}

TEST_F(PhaseDetectForm, RestrictMotionGatesTheCurrentAndTheTravel)
{
    ASSERT_TRUE(SetBridge(true));
    Open();
    if (Box(PhaseDetectionView::IdRestrictMotion)->isChecked())
        Box(PhaseDetectionView::IdRestrictMotion)->click();
    EXPECT_TRUE(Edit(PhaseDetectionView::IdMaxCurrent)->text().isEmpty());
    EXPECT_FALSE(Edit(PhaseDetectionView::IdMaxCurrent)->isEnabled());
    EXPECT_FALSE(Edit(PhaseDetectionView::IdMaxMotion)->isEnabled());
    EXPECT_TRUE(Edit(PhaseDetectionView::IdSettlingTime)->isEnabled());
    Box(PhaseDetectionView::IdRestrictMotion)->click();
    EXPECT_TRUE(Model(1).GetMotion().phaseDetect.IsMotionRestricted());
    EXPECT_FALSE(Edit(PhaseDetectionView::IdMaxCurrent)->text().isEmpty());
    EXPECT_TRUE(Edit(PhaseDetectionView::IdMaxCurrent)->isEnabled());
    EXPECT_TRUE(Edit(PhaseDetectionView::IdMaxMotion)->isEnabled());
    ASSERT_TRUE(SetBridge(false));
}

// A current out of range is refused under the name its field has on the form.
TEST_F(PhaseDetectForm, ARefusalNamesTheFieldAsTheFormDoes)
{
    ASSERT_TRUE(SetBridge(true));
    Open();
    if (!Box(PhaseDetectionView::IdRestrictMotion)->isChecked())
        Box(PhaseDetectionView::IdRestrictMotion)->click();
    guitest::Type(Edit(PhaseDetectionView::IdMaxCurrent), QStringLiteral("-1"));
    const QString refusal = view->Controls().LastBalloon().text;
    EXPECT_TRUE(refusal.contains(QStringLiteral("<= Pulse Current <="))) << refusal.toStdString();
    ASSERT_TRUE(SetBridge(false));
}

// The travel is kept in the drive as a 16-bit share of a revolution: what is typed comes back to
// within that step, not rounded to a whole radian.
TEST_F(PhaseDetectForm, AMaximumMotionIsKeptToTheDrivesResolution)
{
    ASSERT_TRUE(SetBridge(true));
    Open();
    if (!Box(PhaseDetectionView::IdRestrictMotion)->isChecked())
        Box(PhaseDetectionView::IdRestrictMotion)->click();
    ASSERT_EQ(FindControl<QLabel>(view.get(), PhaseDetectionView::IdMotionUnits)->text(), QStringLiteral("rev"));
    const double polePairs = Model(0).GetElectrical().GetMotor().poles;
    ASSERT_GT(polePairs, 0);
    for (const double revolutions : {0.1, 0.05, 0.01}) {
        guitest::Type(Edit(PhaseDetectionView::IdMaxMotion), QString::number(revolutions));
        EXPECT_NEAR(Edit(PhaseDetectionView::IdMaxMotion)->text().toDouble(), revolutions, 1e-4) << revolutions;
        EXPECT_NEAR(Model(1).GetMotion().phaseDetect.GetMaxMotion(), revolutions * 2 * std::numbers::pi * polePairs,
                    2 * std::numbers::pi * polePairs / 65536)
            << revolutions;
    }
    ASSERT_TRUE(SetBridge(false));
}

TEST_F(PhaseDetectForm, RunsTheDrivesRoutineUntilItReportsDone)
{
    ASSERT_TRUE(SetBridge(true));
    Open();
    ASSERT_TRUE(Button()->isEnabled());
    Button()->click();
    ASSERT_TRUE(view->IsDetecting());
    EXPECT_EQ(Button()->text(), QStringLiteral("End Phase Detect"));
    EXPECT_FALSE(Box(PhaseDetectionView::IdRestrictMotion)->isEnabled()) << "only the button while it runs";
    ASSERT_TRUE(WaitForEnd());
    motion::host::control::PhaseDetectCommander drive(session->GetDriveController());
    EXPECT_FALSE(drive.IsPhaseDetecting());
    EXPECT_FALSE(Failed());
    EXPECT_EQ(view->StatusText(), QStringLiteral("Phase detection done.")) << "the outcome shows on the form";
    EXPECT_TRUE(BridgeOn());
    EXPECT_TRUE(app.boxes.empty());
    ASSERT_TRUE(SetBridge(false));
}

TEST_F(PhaseDetectForm, ARoutineWhoseBridgeGoesOffEndsOnTheFailure)
{
    ASSERT_TRUE(SetBridge(true));
    Open();
    Button()->click();
    ASSERT_TRUE(view->IsDetecting());
    ASSERT_TRUE(SetBridge(false));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(Failed());
    EXPECT_FALSE(Button()->isEnabled()) << "no start without the bridge";
    // The form says how the routine ended and why the button is greyed.
    EXPECT_TRUE(view->StatusText().startsWith(QStringLiteral("Phase detection failed")))
        << view->StatusText().toStdString();
    EXPECT_TRUE(
        view->StatusText().endsWith(QStringLiteral("The drive is disabled. Enable the drive to run phase detection.")))
        << view->StatusText().toStdString();
}

}  // namespace
}  // namespace jov::setup::qor
