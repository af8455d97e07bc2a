#pragma once

// A simulated drive served on UDP, connected and uploaded through a drive session, with the form
// session the form editors, panes and dialogs edit; message boxes are recorded and answered.

#include "app/FormSession.h"
#include "app/session/SessionTestSupport.h"
#include "config/cache/CacheEditor.h"
#include "control/resources/DriveTransferHost.h"
#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "model/DriveModel.h"
#include "transfer/DriveTransferFactory.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace jov::setup::qor::guitest {

namespace host = motion::host;
namespace transfer = motion::drive::transfer;

// Types the text into the edit as a user does and commits it with Return.
inline void Type(QLineEdit* edit, const QString& text)
{
    QToolTip::hideText();
    QApplication::setActiveWindow(edit->window());
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

inline void Choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Picks the entry with the mouse as a user does: a click opens the list's pop-up, a click on the
// entry takes it and closes the pop-up.
inline void ChooseWithMouse(QComboBox* combo, const QString& text)
{
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    QApplication::setActiveWindow(combo->window());
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* popup = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); })) << "the pop-up opens";
    // The pop-up takes no release that comes within a double click's time of its opening: it
    // blocks them until a timer of that length has fired, and that timer's event comes only through
    // the event loop. On a busy machine the wait can end, late, without having run the loop since
    // the timer fell due: run it once more, so the timer has fired before the click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QApplication::processEvents();
    const QRect item = popup->visualRect(combo->model()->index(row, combo->modelColumn()));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); })) << "the pop-up closes";
    QApplication::processEvents();
}

// Lets a connected session go: the application forgets it, its transfers go, the drive is
// disconnected.
inline void CloseSession(qortest::RecordingApp& app, std::unique_ptr<FormSession>& formSession,
                         std::unique_ptr<drive::HostDriveSession>& session)
{
    app.SetCurrentFormSession(nullptr);
    formSession.reset();
    if (session != nullptr) {
        transfer::TransferSet::Remove(session->GetDriveController());
        session->Disconnect();
        session.reset();
    }
    transfer::TransferSet::SetEnvironment(nullptr, nullptr);
}

class DriveFixture : public ::testing::Test {
protected:
    void TearDown() override { Close(); }

    // Serves a drive of the protocol-version index and connects a session to it.
    void Connect(int protocolIndex = 42)
    {
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        settings.protocolIndex = protocolIndex;
        settings.memory.file = memory.Path();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        ConnectSession();
    }
    // A new session on the served drive, connected and uploaded.
    void ConnectSession()
    {
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(DriveChannel(), 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
    }
    // A fresh session on the same drive: what the drive holds, read again.
    void Reconnect()
    {
        app.SetCurrentFormSession(nullptr);
        formSession.reset();
        transfer::TransferSet::Remove(session->GetDriveController());
        session->Disconnect();
        session.reset();
        ConnectSession();
    }
    // Reconnect for a drive that answers again after a silence: it may take a while before it
    // answers a connect (its line is still busy with what it was asked meanwhile), so a connect is
    // tried again each second, up to `seconds` times.
    void ReconnectOnceItAnswers(int seconds)
    {
        app.SetCurrentFormSession(nullptr);
        formSession.reset();
        transfer::TransferSet::Remove(session->GetDriveController());
        session->Disconnect();
        session.reset();
        std::string error;
        for (int attempt = 0; attempt < seconds; ++attempt) {
            session = std::make_unique<drive::HostDriveSession>(recorded.environment);
            session->InitPresence();
            if (session->ConnectDrive(DriveChannel(), 1, error))
                break;
            session.reset();
            QTest::qWait(1000);
        }
        ASSERT_NE(session, nullptr) << "no answer to a connect: " << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
    }
    void Close() { CloseSession(app, formSession, session); }
    // The line to the drive; a fixture that serves another kind of drive names its own.
    virtual motion::fieldbus::Channel& DriveChannel() { return served->Channel(); }
    motion::drive::model::DriveModel& Model(int copy)
    {
        return copy == 0 ? *formSession->GetDriveModel0() : *formSession->GetDriveModel1();
    }
    motion::drive::model::electrical::Motor& Motor(int copy = 1) { return Model(copy).GetElectrical().GetMotor(); }

    QApplication& qtApp = qortest::EnsureApplication();
    host::DriveTransferHost transferHost;
    transfer::DriveTransferFactory transferFactory;
    drive::testing::TemporaryFolder folder{"qor-gui-form"};
    drive::testing::RecordedEnvironment recorded{folder.Path()};
    host::testing::TemporaryFile memory{"qor-gui-form-nvm"};
    motion::drivesim::CatalogueDriveSettings settings;
    std::unique_ptr<host::testing::ServedDrive> served;
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<FormSession> formSession;
    qortest::RecordingApp app;
};

}  // namespace jov::setup::qor::guitest
