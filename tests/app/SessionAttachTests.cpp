// Attaching a connected session to the program on the simulated drive over UDP: the drive's
// catalogues and configuration monitors are set up once per session, follow a rebind and guard a
// store, and the feedback decimation monitor comes only with an absolute encoder.

#include "AppFixture.h"

#include "app/session/CommandConfigMonitor.h"
#include "app/session/FeedbackDecimationMonitor.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionManager.h"
#include "app/session/SessionMonitors.h"
#include "app/session/SessionOperations.h"
#include "config/cache/CacheEditor.h"
#include "control/ControlTestSupport.h"
#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "config/cache/ConfigVersion.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/DriveModelRegistry.h"
#include "control/resources/HostResources.h"
#include "model/digital/ControlSignal.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferSet.h"

#include <array>

namespace {

using jov::mfcext::mvc::DriveSession;
namespace host = jov::motion::host;
namespace model = jov::motion::drive::model;

using jov::motion::drive::transfer::kDriveConfigurationGroup;
using jov::motion::drive::transfer::kFeedbackGroup;

class SessionAttachTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        app_.SetMappableObjectCatalogue([this](jov::mfcext::mvc::IFormSession&) { ++catalogueRefreshes; });
        auto session = UploadedSession(served.Channel());
        ASSERT_NE(session, nullptr);
        session->MarkProjectSaved();
        app_.Sessions().SetSession(std::move(session));
    }
    void TearDown() override
    {
        if (started_)
            Frame().SetSession(nullptr);
        AppFixture::TearDown();
    }

    DriveSession& Session() { return *app_.CurrentSession(); }
    // Puts a feedback device of the subtype behind the velocity-loop feedback of the session's
    // reference model.
    void UseVelocityFeedback(std::int32_t subtype)
    {
        Session().GetTransferSet()->EnsureTransfer(kFeedbackGroup);
        auto reference = Session().GetDriveModel0();
        const auto* version = Session().GetHostResources()->GetConfigVersion();
        std::unique_ptr<model::Device> device =
            model::CreateFeedbackDevice(subtype, model::FeedbackInterface::BissC, version->GetProtocol());
        reference->AttachSignal(*device, model::digital::SignalKind::EncoderInput, 0, false);
        reference->GetElectrical().GetDeviceSet().AddDevice(std::move(device), model::DriveModel::kDriveLevel);
        reference->GetControl().driveConfiguration.SetControlSource(4, {model::control::SourceKind::Encoder, 0});
        ASSERT_NE(reference->GetDevice(4, model::DriveModel::kDriveLevel), nullptr);
    }

    jov::motion::drivesim::CatalogueDriveSettings settings = [] {
        jov::motion::drivesim::CatalogueDriveSettings drive;
        drive.protocolIndex = 13;
        return drive;
    }();
    host::testing::ServedDrive served{host::testing::Line::Udp, settings};
    int catalogueRefreshes = 0;
};

TEST_F(SessionAttachTest, TheMonitorsAreMadeOncePerSessionAndFollowARebind)
{
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    jov::setup::qor::SessionMonitors* monitors = app_.Monitors();
    ASSERT_NE(monitors, nullptr);
    EXPECT_EQ(&monitors->Session(), &Session());
    EXPECT_EQ(catalogueRefreshes, 1);
    EXPECT_EQ(monitors->FeedbackDecimation(), nullptr) << "an incremental encoder";

    ASSERT_TRUE(app_.AttachSession(error));
    EXPECT_EQ(app_.Monitors(), monitors) << "the main window already watches the session";
    EXPECT_EQ(catalogueRefreshes, 1);

    // A rebind releases the transfer set; the session is attached afresh and its new set guarded.
    ASSERT_TRUE(app_.RebindSession(error)) << error;
    ASSERT_NE(app_.Monitors(), nullptr);
    EXPECT_EQ(catalogueRefreshes, 2);
    served.Catalogue().Dictionary().WithEditor([](jov::motion::drive::config::CacheEditor& editor) {
        return editor.setField<unsigned short>(13, 0, 0, 1);  // "Bridge Active"
    });
    answer_ = QMessageBox::Cancel;
    EXPECT_FALSE(Session().GetTransferSet()->NotifyChanged(kDriveConfigurationGroup));
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back().text, QStringLiteral("The bridge will be disabled to apply changes."));

    // A store checks the configuration without the bridge question; the check is spent after it.
    boxes_.clear();
    struct Asked : jov::motion::drive::transfer::ITransferSubscriber {
        bool OnTransferChanged(int group) override { return ++count, group == kDriveConfigurationGroup; }
        bool OnTransferredToCache(int) override { return true; }
        bool OnTransferredFromCache(int) override { return true; }
        int count = 0;
    } asked;
    const std::array<int, 1> watched{kDriveConfigurationGroup};
    Session().GetTransferSet()->Subscribe(&asked, watched);
    jov::mfcext::mvc::SessionManager::Instance().Store(&Session());
    Session().GetTransferSet()->Unsubscribe(&asked);
    EXPECT_EQ(asked.count, 1) << "the store asked the configuration's subscribers";
    for (const auto& box : boxes_)
        EXPECT_NE(box.text, QStringLiteral("The bridge will be disabled to apply changes."));
    EXPECT_FALSE(jov::setup::qor::CommandConfigMonitor::IsBridgeQuestionSuppressed());

    // Ending the session takes its monitors along.
    app_.Sessions().SetSession(nullptr);
    ASSERT_TRUE(app_.AttachSession(error));
    EXPECT_EQ(app_.Monitors(), nullptr);
}

TEST_F(SessionAttachTest, OnlyAnAbsoluteEncoderGetsTheDecimationMonitor)
{
    struct Case {
        std::int32_t subtype;
        bool monitored;
    };
    for (const Case& c :
         {Case{model::Device_Feedback::kIncremental, false}, Case{model::Device_Feedback::kDigitalAbsolute, true}}) {
        SCOPED_TRACE(c.subtype);
        Frame().SetSession(nullptr);
        UseVelocityFeedback(c.subtype);
        std::string error;
        ASSERT_TRUE(app_.AttachSession(error)) << error;
        ASSERT_NE(app_.Monitors(), nullptr);
        EXPECT_EQ(app_.Monitors()->FeedbackDecimation() != nullptr, c.monitored);
    }
}

// The program's end takes the drive models with the units they are expressed in, so a model requested
// afterwards in the same process (a tool, the next test) finds the units registered again, as the
// first model of the process does.
TEST_F(SessionAttachTest, AModelMadeAfterTheProgramEndedHasItsUnits)
{
    namespace units = jov::motion::drive::config;
    ASSERT_NE(Session().GetDriveModel0(), nullptr);
    Frame().SetSession(nullptr);
    app_.ExitInstance();
    started_ = false;
    EXPECT_EQ(units::UnitCatalogue::Instance().GetUnit(units::UnitIds::Revolution), nullptr);

    const int drive = 0;
    ASSERT_NE(model::GetDriveModel(&drive, model::kWorkingModel), nullptr);
    EXPECT_NE(units::UnitCatalogue::Instance().GetUnit(units::UnitIds::Revolution), nullptr);
    model::ReleaseAllDriveModels();
}

}  // namespace
