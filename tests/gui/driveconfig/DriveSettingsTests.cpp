// The Drive Settings form and the drive information dialog, end to end: a simulated drive served
// on UDP, connected through a drive session; the form changes the drive's switching frequency,
// applies it with the store to non-volatile memory and the reset, and the drive keeps it.

#include "app/FormSession.h"
#include "app/session/SessionTestSupport.h"
#include "config/cache/CacheEditor.h"
#include "control/resources/DriveTransferHost.h"
#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "gui/driveconfig/CDriveInfoDialog.h"
#include "gui/driveconfig/CDriveSettingsView.h"
#include "transfer/DriveTransferFactory.h"
#include "WaitUntil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;
namespace transfer = motion::drive::transfer;
using mfcext::mvc::FindControl;

// The newest protocol version: it has the PWM configuration word.
constexpr int kProtocolIndex = 42;
// Holds a selection code such as 2, not a period; the code is what a store keeps and what the
// drive starts from after a reset.
constexpr int kTimingConfigObject = 149;

// The application around the form: message boxes answered OK and recorded; store and reset run
// on the session's drive controller (the framework's own session operations).
class FormApp : public qortest::RecordingApp {
public:
    // The qualified call goes straight to CJOVApp and skips whatever the recording base class
    // would do, so the form gets the framework's own decision.
    bool CanStore(bool ask) override { return CJOVApp::CanStore(ask); }
    bool DoStore() override
    {
        // Recorded before the call, so the list shows the order of the attempts even when one of
        // them fails.
        operations.push_back("store");
        return CJOVApp::DoStore();
    }
    bool ResetDrive() override
    {
        operations.push_back("reset");
        return CJOVApp::ResetDrive();
    }
};

// Members are destroyed in reverse order of declaration, and the order here relies on it: the
// application goes before the form session it points to, the form session before the session it
// was built on, and the session before the served drive whose channel it uses. The folder stands
// before the recorded environment because its path initialises it.
class DriveSettingsForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment is static and keeps pointers to two fixture members, so TearDown has to
        // clear it before they are destroyed.
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        settings.protocolIndex = kProtocolIndex;
        // Backs the drive's non-volatile memory with a file the fixture owns, so each test starts
        // with its own.
        settings.memory.file = memory.Path();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        std::string error;
        // A failed assertion leaves SetUp here and skips the test body, but GoogleTest still runs
        // TearDown, which must therefore cope with a half-built fixture.
        ASSERT_TRUE(session->ConnectDrive(served->Channel(), 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        // Built only after the upload, so a form opened on it starts from the values the drive
        // holds.
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
    }
    void TearDown() override
    {
        // The application lets go of the form session first. The transfers are then removed by
        // drive controller, which needs the session alive, and only after that does the session
        // disconnect.
        app.SetCurrentFormSession(nullptr);
        if (session != nullptr) {
            transfer::TransferSet::Remove(session->GetDriveController());
            session->Disconnect();
        }
        transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }

    // The PWM selection (field 0 of the timing configuration word) the drive holds now.
    int DrivePwmSelection()
    {
        // Read from the simulated drive's own dictionary, not from the session's cache, so a
        // change shows only once it has reached the drive.
        unsigned int word = 0;
        served->Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            return editor.getValue<unsigned int>(kTimingConfigObject, 0, word);
        });
        // The selection is the low 16 bits: a word of 0x00010002 gives 2. Comparing the whole word
        // would also depend on the fields above it.
        return static_cast<int>(word & 0xFFFFu);
    }

    QApplication& qtApp = qortest::EnsureApplication();
    host::DriveTransferHost transferHost;
    transfer::DriveTransferFactory transferFactory;
    drive::testing::TemporaryFolder folder{"qor-drivesettings"};
    drive::testing::RecordedEnvironment recorded{folder.Path()};
    host::testing::TemporaryFile memory{"qor-drivesettings-nvm"};
    motion::drivesim::CatalogueDriveSettings settings;
    std::unique_ptr<host::testing::ServedDrive> served;
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<FormSession> formSession;
    FormApp app;
};

TEST_F(DriveSettingsForm, ChangesTheSwitchingFrequencyWithStoreAndReset)
{
    // The form marks unapplied changes in the title of the window around it, so the test gives it
    // a titled one. The layout makes the frame the view's parent, and the frame deletes it; the
    // view must not be deleted separately.
    QWidget frame;
    frame.setWindowTitle(QStringLiteral("Drive Settings"));
    auto* view = new CDriveSettingsView(formSession.get());
    (new QVBoxLayout(&frame))->addWidget(view);
    view->OnInitialUpdate();
    qortest::ShowActive(frame);

    auto* advanced = FindControl<QCheckBox>(view, CDriveSettingsView::IdAdvanced);
    auto* frequency = FindControl<QComboBox>(view, CDriveSettingsView::IdFrequency);
    ASSERT_NE(advanced, nullptr);
    ASSERT_NE(frequency, nullptr);
    EXPECT_FALSE(advanced->isHidden());
    EXPECT_TRUE(advanced->isEnabled());
    EXPECT_TRUE(FindControl<QGroupBox>(view, CDriveSettingsView::IdFrequencyGroup)->isHidden());
    EXPECT_EQ(frequency->count(), 5) << "the hidden 100 KHz entry needs the hidden features";
    const int present = DrivePwmSelection();
    EXPECT_EQ(view->InitialFrequencyCode(), present);

    advanced->click();
    EXPECT_TRUE(advanced->isChecked());
    EXPECT_FALSE(FindControl<QGroupBox>(view, CDriveSettingsView::IdFrequencyGroup)->isHidden());
    // Picks a code that differs from the present one, as choosing the same would change nothing: 2
    // becomes 3, anything else becomes 2.
    const int chosen = present == 2 ? 3 : 2;
    // Looked up by code, since the row of an entry need not equal its code.
    frequency->setCurrentIndex(frequency->findData(chosen));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself.
    Q_EMIT frequency->activated(frequency->currentIndex());
    EXPECT_TRUE(view->IsFrequencyNoteShown()) << "the drive does not run at the chosen frequency";
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Drive Settings*"));

    // The store question is answered OK by the recording application, so the store and the reset
    // both run inside this call.
    view->OnApplyChanges();
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes[0].title, QStringLiteral("Store to NVM Required"));
    EXPECT_EQ(app.operations, (std::vector<std::string>{"store", "reset"}));
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Drive Settings"));
    // Polled rather than read once, so the check does not depend on the restart being complete
    // when the apply returns.
    EXPECT_TRUE(qortest::WaitUntil([&] { return DrivePwmSelection() == chosen; }))
        << "the drive restarted from its memory with the new frequency";
}

// A name longer than the drive keeps is cut to its 32 characters, and the form says so.
TEST_F(DriveSettingsForm, ANameLongerThanTheDriveKeepsIsCutWithAWord)
{
    CDriveSettingsView view(formSession.get());
    view.OnInitialUpdate();
    auto* name = FindControl<QLineEdit>(&view, CDriveSettingsView::IdName);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // With the old name selected, typing replaces it; otherwise its characters would count towards
    // the 32.
    name->selectAll();
    // The text has 41 characters. The first 32 end with "upper", so the space and "carriage" are
    // dropped.
    QTest::keyClicks(name, QStringLiteral("Axis 3 of the left gantry, upper carriage"));
    EXPECT_EQ(name->text(), QStringLiteral("Axis 3 of the left gantry, upper"));
    EXPECT_EQ(view.Controls().LastBalloon().text, QStringLiteral("The drive keeps names of up to 32 characters."));
}

TEST_F(DriveSettingsForm, GroupsThisBuildCannotTransferStayDisabled)
{
    CDriveSettingsView view(formSession.get());
    view.OnInitialUpdate();
    // The expectation is taken from the transfer set, so the test holds with or without a transfer
    // for the group: a null transfer means a disabled control.
    const bool nameGroup = formSession->GetTransferSet()->GetTransfer(51) != nullptr;
    EXPECT_EQ(FindControl<QWidget>(&view, CDriveSettingsView::IdName)->isEnabled(), nameGroup);
    const bool configurationGroup = formSession->GetTransferSet()->GetTransfer(18) != nullptr;
    EXPECT_EQ(FindControl<QWidget>(&view, CDriveSettingsView::IdSecondConfiguration)->isEnabled(), configurationGroup);
}

TEST_F(DriveSettingsForm, ARestrictedSessionEditsNothing)
{
    // SetUp granted read-write access and uploaded, so the access mode is what differs from the
    // other tests. It is lowered before the view exists, so the initial update already sees it.
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadOnly));
    CDriveSettingsView view(formSession.get());
    view.OnInitialUpdate();
    EXPECT_FALSE(FindControl<QWidget>(&view, CDriveSettingsView::IdAdvanced)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(&view, CDriveSettingsView::IdFrequency)->isEnabled());
}

TEST(DriveSettingsWithoutSession, ShowsDisabledControlsAndAppliesNothing)
{
    // No fixture creates the QApplication here, and Qt needs one before any widget is constructed.
    qortest::EnsureApplication();
    CDriveSettingsView view;
    view.OnInitialUpdate();
    EXPECT_TRUE(FindControl<QWidget>(&view, CDriveSettingsView::IdAdvanced)->isHidden());
    EXPECT_FALSE(FindControl<QWidget>(&view, CDriveSettingsView::IdName)->isEnabled());
    // With no session there is nothing to reject or transfer, so validation passes and an empty
    // apply counts as a success.
    EXPECT_TRUE(view.ValidateAll());
    view.ApplyPanes();
    EXPECT_TRUE(view.LastApplySucceeded());
}

TEST_F(DriveSettingsForm, InformationDialogShowsTheDrivesIdentity)
{
    CDriveInfoDialog dialog(*formSession, true);
    // The expected texts come from the simulated drive's identity, so they follow it if it
    // changes.
    const auto& identity = served->Catalogue().Identity();
    EXPECT_EQ(dialog.Text(CDriveInfoDialog::IdDriveFirmware), QString::fromStdString(identity.firmwareText));
    EXPECT_EQ(dialog.Text(CDriveInfoDialog::IdBootLoader), QString::fromStdString(identity.bootLoaderText));
    EXPECT_FALSE(dialog.Text(CDriveInfoDialog::IdMainFirmware).isEmpty());
    EXPECT_FALSE(dialog.Text(CDriveInfoDialog::IdMotionEngine).isEmpty()) << "a project is open";
    // What the drive reports of its boards is shown, none left blank.
    for (const int id : {CDriveInfoDialog::IdPartNumber, CDriveInfoDialog::IdSerialNumber,
                         CDriveInfoDialog::IdControlBoard, CDriveInfoDialog::IdControlBoardVersion,
                         CDriveInfoDialog::IdControlBoardSerial, CDriveInfoDialog::IdPowerBoardName,
                         CDriveInfoDialog::IdPowerBoardVersion, CDriveInfoDialog::IdPowerBoardSerial}) {
        // Trimmed first, so a text made of spaces counts as blank too; the id tells which field
        // failed.
        EXPECT_FALSE(dialog.Text(id).trimmed().isEmpty()) << id;
    }
    EXPECT_FALSE(dialog.IsExpanded());
    dialog.ToggleDetails();
    EXPECT_TRUE(dialog.IsExpanded());
    // Reading the text as a Qt property avoids tying the test to the button's class. A widget
    // without that property would give an empty string and fail the comparison.
    EXPECT_EQ(FindControl<QWidget>(&dialog, CDriveInfoDialog::IdDetails)->property("text").toString(),
              QStringLiteral("Details <<"));
}

}  // namespace
}  // namespace jov::setup::qor
