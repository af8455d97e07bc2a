#pragma once

// The form fixture on a simulated drive with a motor and loops tuned for it, served on UDP, with
// the drive's acquisition engine and the signal catalogue refreshed for the drive.
//
// Starting the drive, connecting and uploading is most of a scope test's cost, so a suite serves
// one drive and one session to all its tests. Each test starts from the same place all the same:
// fresh scope settings and form session, a fresh engine (which writes the acquisition set-up it needs), no boxes
// recorded, the motor at rest with the bridge off.

#include "app/FormSession.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionTestSupport.h"
#include "channel/EthernetChannel.h"
#include "control/TunedDrive.h"
#include "control/controller/DriveController.h"
#include "control/resources/DriveTransferHost.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/categories/SignalCategories.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "gui/FormDriveFixture.h"
#include "gui/scope/ScopeSettings.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace jov::setup::qor::guitest {

// The scope's channel numbers of the velocities the drive tests trace.
inline constexpr std::int32_t kVelocityTarget = 15;
inline constexpr std::int32_t kVelocityMeasured = 20;  // engine id 51

class ScopeDriveFixture : public ::testing::Test {
protected:
    // Everything a suite shares: the drive, its server and one connected session.
    struct SharedDrive {
        SharedDrive(const std::function<void(motion::drivesim::CatalogueDrive&)>& prepare, int protocolIndex)
        {
            transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
            // As the program does at start-up: a signal's quantity (position, velocity,
            // temperature) comes from the catalogue, so that its values and trigger levels are
            // translated into and from the user's units.
            SetSignalKindLookup([](std::int32_t signal) -> std::int32_t {
                return SignalCategories::Instance().quantityKindOf(signal);
            });
            settings = motion::testing::TunedFor(simulation, protocolIndex);
            settings.identity.digitalInputs = 8;
            settings.identity.digitalOutputs = 4;
            settings.memory.file = memory.Path();
            settings.memory.storeTime = std::chrono::milliseconds(20);
            drive = std::make_unique<motion::drivesim::RestartingDrive>(settings, simulation, clock, log);
            if (prepare)
                drive->With([&prepare](motion::drivesim::CatalogueDrive& catalogue, auto*) {
                    prepare(catalogue);
                    return true;
                });
            served = std::make_unique<motion::drivesim::RunningUdpDrive>(*drive, "127.0.0.1", 0);
            channel.SetAddress(0x7F000001);
            channel.SetPort(served->server.Port());
            session = std::make_unique<drive::HostDriveSession>(recorded.environment);
            session->InitPresence();
            if (!session->ConnectDrive(channel, 1, error))
                return;
            if (!session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite) || !session->UploadFromDrive()) {
                error = "the drive's configuration could not be read";
                return;
            }
            formSession = std::make_unique<FormSession>(*session);
        }
        ~SharedDrive()
        {
            SetSignalKindLookup(nullptr);
            CloseSession(app, formSession, session);
            served.reset();
            drive.reset();
        }
        SharedDrive(const SharedDrive&) = delete;
        SharedDrive& operator=(const SharedDrive&) = delete;

        QApplication& qtApp = qortest::EnsureApplication();
        qortest::RecordingApp app;
        motion::host::DriveTransferHost transferHost;
        transfer::DriveTransferFactory transferFactory;
        drive::testing::TemporaryFolder folder{"qor-gui-scope"};
        drive::testing::RecordedEnvironment recorded{folder.Path()};
        motion::host::testing::TemporaryFile memory{"qor-gui-scope-nvm"};
        motion::drivesim::CatalogueDriveSettings settings;
        motion::drivesim::SimulationSettings simulation;
        motion::drivesim::WallClock clock;
        motion::drivesim::SimulatorLog log;
        std::unique_ptr<motion::drivesim::RestartingDrive> drive;
        std::unique_ptr<motion::drivesim::RunningUdpDrive> served;
        motion::fieldbus::EthernetChannel channel;
        std::unique_ptr<drive::HostDriveSession> session;
        std::unique_ptr<FormSession> formSession;
        std::string error;
    };

    static void SetUpTestSuite() { StartDrive({}); }
    static void TearDownTestSuite() { shared_.reset(); }
    // A suite whose drive needs changes before the session reads it, or another protocol version
    // than the newest, starts it with them.
    static void StartDrive(const std::function<void(motion::drivesim::CatalogueDrive&)>& prepare,
                           int protocolIndex = 42)
    {
        shared_ = std::make_unique<SharedDrive>(prepare, protocolIndex);
    }

    void SetUp() override
    {
        ASSERT_TRUE(shared_ != nullptr && shared_->formSession != nullptr) << (shared_ ? shared_->error : "");
        ScopeSettings::Instance().reset();
        // Nor does a scope of an earlier test leave its set-up to this one's.
        formSession = std::make_unique<FormSession>(*session);
        app.boxes.clear();
        app.operations.clear();
        app.boxAnswer = QMessageBox::Ok;
        app.SetCurrentFormSession(formSession.get());
        motion::host::DriveController* controller = session->GetDriveController();
        SignalCategories::Instance().refresh(controller);
        // As the program does for its current session: a change of units, motor or feedback
        // refreshes the catalogue.
        SignalCategories::Instance().subscribeToProject(controller);
        // The acquisition engine came with protocol index 18; older drives have the legacy trace.
        if (ProtocolIndex() >= 18)
            motion::host::DataAcquisition::CreateDataAcquisition(
                engine, motion::host::DataAcquisition::IDataAcquisition::kDrive, &controller->GetHostResources());
    }
    void TearDown() override
    {
        SignalCategories::Instance().unsubscribe();
        engine.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.SetCurrentFormSession(nullptr);
        ScopeSettings::Instance().reset();
    }
    int ProtocolIndex() const { return shared_->settings.protocolIndex; }
    motion::host::ChannelResources* Link() { return session->GetLink(drive::HostDriveSession::kSessionLink); }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : app.boxes)
            texts << box.text;
        return texts;
    }

    static inline std::unique_ptr<SharedDrive> shared_;

    QApplication& qtApp = qortest::EnsureApplication();
    qortest::RecordingApp& app = shared_->app;
    motion::drivesim::SimulationSettings& simulation = shared_->simulation;
    motion::drivesim::SimulatorLog& log = shared_->log;
    std::unique_ptr<motion::drivesim::RestartingDrive>& drive = shared_->drive;
    std::unique_ptr<drive::HostDriveSession>& session = shared_->session;
    std::unique_ptr<FormSession>& formSession = shared_->formSession;
    std::unique_ptr<motion::host::DataAcquisition::IDataAcquisition> engine;
};

}  // namespace jov::setup::qor::guitest
