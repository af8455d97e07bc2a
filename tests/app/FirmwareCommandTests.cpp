// The "Firmware Download" command around its dialog, with a simulated drive that restarts, served
// on UDP: the checks before the dialog, the drive monitors let go and taken up again, and the
// session reading the drive anew afterwards, or the user told when it cannot.

#include "AppFixture.h"
#include "PaintProbe.h"

#include "firmware/DrivePackages.h"

#include "app/CWaitDialog.h"
#include "app/frame/DriveStatusBar.h"
#include "app/session/DWSDOErrorPolicy.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionOperations.h"
#include "channel/EthernetChannel.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/CommandIds.h"
#include "framework/DriveStateNotifier.h"
#include "framework/IFormSession.h"
#include "gui/firmware/FirmwareDownload.h"
#include "gui/firmware/FirmwareUpdateCheck.h"
#include "model/DriveModel.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferSet.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <functional>

namespace {

using jov::mfcext::mvc::DriveSession;
using jov::setup::qor::DriveStatusBar;
using jov::setup::qor::FirmwareDownload;
namespace cmd = jov::mfcext::mvc::cmd;
namespace drivesim = jov::motion::drivesim;
namespace fwt = jov::motion::host::FWDownload::testing;

constexpr int kProtocolIndex = 13;

// A form that refuses (or accepts) a change of the drive's configuration group.
class ConfigurationSubscriber : public jov::motion::drive::transfer::ITransferSubscriber {
public:
    bool OnTransferChanged(int group) override
    {
        asked.push_back(group);
        return accept;
    }
    bool OnTransferredToCache(int) override { return true; }
    bool OnTransferredFromCache(int) override { return true; }

    bool accept = true;
    std::vector<int> asked;
};

class FirmwareCommandTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = kProtocolIndex;
        settings.identity = fwt::DriveOnItsNetwork();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        drive = std::make_unique<drivesim::RestartingDrive>(settings, std::nullopt, clock, log);
        served = std::make_unique<drivesim::RunningUdpDrive>(*drive, "127.0.0.1", 0);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served->server.Port());
        auto session = std::make_unique<jov::setup::qor::drive::HostDriveSession>(app_.MakeSessionEnvironment());
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(channel, 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        session->MarkProjectSaved();  // nothing to save: the documents check asks no one
        app_.Sessions().SetSession(std::move(session));
        ASSERT_TRUE(app_.AttachSession(error)) << error;
        jov::mfcext::mvc::DriveStateNotifier::Instance().Refresh(app_.CurrentSession());
        // The dialog as the program runs it, on the test's folder; `inDialog` acts in it.
        app_.SetFirmwareDownloadRunner([this](jov::mfcext::mvc::IFormSession& session) {
            ++dialogs;
            pollingInDialog = Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer);
            const auto* policy = static_cast<jov::setup::qor::drive::HostDriveSession&>(Session()).GetErrorPolicy();
            breaksInDialog = policy != nullptr && policy->IsEnabled();
            // Any question means the download failed: the test gives up at once.
            FirmwareDownload::Questions questions;
            questions.confirmRetry = [this](const QString& text) {
                questionsAsked.push_back(text);
                return false;
            };
            questions.confirmWarning = questions.confirmRetry;
            questions.tellOutcome = [this](const QString& text) { told << text; };
            // The control board main images must name, as the drive reported it.
            session.GetTransferSet()->EnsureTransfer(11);
            const std::string board = session.GetDriveModel0()->GetDigital().GetSignalSet().GetControlBoardHardwareId();
            FirmwareDownload dialog(
                jov::setup::qor::ReadFirmwareDialogDrive(*session.GetDriveController(), folder.Path().string(), board),
                [] { return false; }, nullptr, questions);
            dialog.show();
            dialog.Start();
            dialog.Machine()->SetReconnectWait(std::chrono::milliseconds(2500));
            if (inDialog)
                inDialog(dialog);
            EXPECT_TRUE(dialog.WaitForDownload(std::chrono::minutes(1)));
            dialogLog = jov::mfcext::mvc::FindControl<QPlainTextEdit>(&dialog, FirmwareDownload::IdLog)->toPlainText();
        });
    }
    void TearDown() override
    {
        Frame().SetSession(nullptr);
        AppFixture::TearDown();
    }

    DriveSession& Session() { return *app_.CurrentSession(); }
    bool Polling() { return Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer); }
    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> texts;
        for (const auto& box : boxes_)
            texts.push_back(box.text);
        return texts;
    }

    fwt::TemporaryFolder folder;
    drivesim::WallClock clock;
    drivesim::SimulatorLog log;
    std::unique_ptr<drivesim::RestartingDrive> drive;
    std::unique_ptr<drivesim::RunningUdpDrive> served;
    jov::motion::fieldbus::EthernetChannel channel;
    std::function<void(FirmwareDownload&)> inDialog;
    std::vector<QString> questionsAsked;
    QString dialogLog;
    QStringList told;
    int dialogs = 0;
    bool pollingInDialog = true;
    bool breaksInDialog = true;
};

TEST_F(FirmwareCommandTest, AfterADownloadTheSessionReadsTheRestartedDriveAgain)
{
    folder.Write("Axis.fcf", fwt::DrivePackage(kProtocolIndex));
    inDialog = [](FirmwareDownload& dialog) {
        jov::mfcext::mvc::FindControl<QPushButton>(&dialog, FirmwareDownload::IdDownload)->click();
    };
    ConfigurationSubscriber form;
    const std::array<int, 1> group{18};
    Session().GetTransferSet()->Subscribe(&form, group);
    ASSERT_TRUE(Polling());

    qortest::PaintProbe<jov::setup::qor::CWaitDialog> probe;
    app_.OnSessionCommand(cmd::FirmwareDownload);

    // The drive was read again behind the wait window, which painted on meanwhile.
    EXPECT_EQ(probe.Showings(), 1);
    EXPECT_LT(probe.LongestGapMs(), qortest::kLongestUnpaintedMs) << "shown " << probe.ShownMs() << " ms";
    EXPECT_GE(probe.Paints(), 1);
    EXPECT_EQ(form.asked, std::vector<int>{18});
    ASSERT_EQ(dialogs, 1);
    EXPECT_TRUE(questionsAsked.empty()) << questionsAsked.front().toStdString() << dialogLog.toStdString();
    EXPECT_FALSE(pollingInDialog) << "the drive monitors let go of the drive while it is away";
    EXPECT_FALSE(breaksInDialog) << "a request failing while the drive restarts does not break the connection";
    ASSERT_NE(static_cast<jov::setup::qor::drive::HostDriveSession&>(Session()).GetErrorPolicy(), nullptr);
    EXPECT_TRUE(static_cast<jov::setup::qor::drive::HostDriveSession&>(Session()).GetErrorPolicy()->IsEnabled());
    EXPECT_EQ(drive->ReceivedImages().count(drivesim::firmware_mode::kMainCore1SubIndex), 1u);
    EXPECT_FALSE(drive->InBootLoader());
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front().toStdString();
    // The drive was read again after its restart: its groups are current and the forms get new
    // drive objects built from the cache.
    EXPECT_TRUE(Session().IsDriveEditable());
    EXPECT_TRUE(Session().IsGroupCurrent(DriveSession::kDriveNonVolatile));
    ASSERT_NE(Session().GetDriveModel1(), nullptr);
    EXPECT_TRUE(Session().UploadFromDrive());
    EXPECT_TRUE(Polling());
}

// The drive reports its control board and its firmware's four-part version as a real drive does:
// a package made for it downloads, and once the drive runs it the update check after a connect
// does not offer it again; a newer package of the same name is offered.
TEST_F(FirmwareCommandTest, ThePackageTheDriveRunsAfterItsDownloadIsNotOfferedAgain)
{
    folder.Write("Axis.fcf", fwt::DrivePackage(kProtocolIndex));
    inDialog = [](FirmwareDownload& dialog) {
        jov::mfcext::mvc::FindControl<QPushButton>(&dialog, FirmwareDownload::IdDownload)->click();
    };
    app_.OnSessionCommand(cmd::FirmwareDownload);
    ASSERT_EQ(drive->ReceivedImages().count(drivesim::firmware_mode::kMainCore1SubIndex), 1u)
        << dialogLog.toStdString();
    EXPECT_EQ(told, QStringList{QStringLiteral("Firmware download complete.")});

    jov::setup::qor::CheckForFWUpdate check(folder.Path(), {});
    EXPECT_FALSE(check.Check(*app_.CurrentFormSession())) << "the drive runs the package's version";

    constexpr int kNewerProtocolIndex = 42;
    folder.Write("Newer/Axis.fcf", fwt::DrivePackage(kNewerProtocolIndex));
    EXPECT_TRUE(check.Check(*app_.CurrentFormSession()));
    EXPECT_EQ(check.FoundFolder(), folder.Path());
}

TEST_F(FirmwareCommandTest, ADriveThatDoesNotComeBackIsReported)
{
    inDialog = [this](FirmwareDownload&) { served.reset(); };

    app_.OnSessionCommand(cmd::FirmwareDownload);

    ASSERT_EQ(dialogs, 1);
    const std::vector<QString> texts = BoxTexts();
    const auto failure = std::find_if(texts.begin(), texts.end(), [](const QString& text) {
        return text.startsWith(QStringLiteral("Failed Communication to firmware.\n\nError:\n"));
    });
    ASSERT_NE(failure, texts.end()) << (texts.empty() ? std::string() : texts.front().toStdString());
    EXPECT_GT(failure->size(), QStringLiteral("Failed Communication to firmware.\n\nError:\n").size());
    EXPECT_EQ(boxes_[std::size_t(failure - texts.begin())].icon, QMessageBox::Critical);
}

TEST_F(FirmwareCommandTest, AFormRefusingTheConfigurationChangeKeepsTheDialogClosed)
{
    ConfigurationSubscriber form;
    form.accept = false;
    const std::array<int, 1> group{18};
    Session().GetTransferSet()->Subscribe(&form, group);

    app_.OnSessionCommand(cmd::FirmwareDownload);

    EXPECT_EQ(form.asked, std::vector<int>{18});
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(Polling());
    Session().GetTransferSet()->Unsubscribe(&form);
}

}  // namespace
