#pragma once

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "app/OpeningScreen.h"
#include "app/session/HostDriveSession.h"
#include "framework/ControlId.h"
#include "framework/QtTestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace qortest {

// The program's application started in a settings sandbox as an executable "bin/QOR". Message
// boxes and the start screen are answered by the test; nothing waits for a person.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        QDir().mkpath(sandbox_.Path(QStringLiteral("bin")));
        app_.SetExecutablePath(sandbox_.Path(QStringLiteral("bin/QOR")));
        app_.SetMessageBoxHook([this](const jov::mfcext::mvc::MessageBoxRequest& request) {
            boxes_.push_back(request);
            return answer_;
        });
        app_.SetStartScreenRunner([this](jov::setup::qor::OpeningScreen& screen) {
            ++startScreens_;
            if (!startChoice_) {
                return int(QDialog::Rejected);
            }
            screen.show();
            const int ids[] = {0, jov::setup::qor::OpeningScreen::IdOpen, jov::setup::qor::OpeningScreen::IdConnect,
                               jov::setup::qor::OpeningScreen::IdNew};
            auto* button = jov::mfcext::mvc::FindControl<QAbstractButton>(&screen, ids[*startChoice_]);
            button->click();
            return screen.result();
        });
    }
    void TearDown() override
    {
        if (started_) {
            app_.ExitInstance();
        }
    }

    bool Start(QStringList arguments = {})
    {
        arguments.prepend(QStringLiteral("QOR"));
        started_ = app_.InitInstance(arguments);
        return started_;
    }
    // Lets queued calls (the start screen, posted commands) run.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
        }
    }
    jov::setup::qor::CMainFrame& Frame() { return *app_.Frame(); }
    // A session of the program connected to the drive behind the channel for reading and writing,
    // with the drive's configuration uploaded, as after Connect without a project; null (and a
    // failed expectation) when the drive does not answer.
    std::unique_ptr<jov::setup::qor::drive::HostDriveSession> UploadedSession(jov::motion::fieldbus::Channel& channel)
    {
        auto session = std::make_unique<jov::setup::qor::drive::HostDriveSession>(app_.MakeSessionEnvironment());
        session->InitPresence();
        std::string error;
        const bool connected = session->ConnectDrive(channel, 1, error);
        EXPECT_TRUE(connected) << error;
        const bool uploaded = connected && session->SetAccessMode(jov::mfcext::mvc::DriveSession::kReadWrite) &&
                              session->UploadFromDrive();
        EXPECT_TRUE(uploaded);
        return uploaded ? std::move(session) : nullptr;
    }

    SettingsSandbox sandbox_;
    jov::setup::qor::CQORApp app_;
    std::vector<jov::mfcext::mvc::MessageBoxRequest> boxes_;
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
    std::optional<int> startChoice_;
    int startScreens_ = 0;
    bool started_ = false;
};

}  // namespace qortest
