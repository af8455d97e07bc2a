#pragma once

// A form session on the simulated drive served on UDP, as the drive-configuration forms and their
// editors work with it, and the application that records the message boxes they show.

#include "app/FormSession.h"
#include "app/session/SessionTestSupport.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "control/resources/DriveTransferHost.h"
#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "model/DriveModel.h"
#include "model/digital/ControlSignal.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace jov::setup::qor::testing {

class ServedFormSession : public ::testing::Test {
protected:
    // The newest protocol version unless a test asks for another before SetUp.
    void SetUp() override
    {
        motion::drive::transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        served = std::make_unique<motion::host::testing::ServedDrive>(motion::host::testing::Line::Udp, settings);
        PrepareDrive();
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(served->Channel(), 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
    }
    void TearDown() override
    {
        app.SetCurrentFormSession(nullptr);
        if (session != nullptr) {
            motion::drive::transfer::TransferSet::Remove(session->GetDriveController());
            session->Disconnect();
        }
        motion::drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }

    // Returns once the drive has every write sent so far: the link answers in order, and this
    // read waits for its answer.
    void DrainWrites() { Transfers().ExchangeTransfer(motion::drive::transfer::kHomingGroup, true); }
    // Changes the simulated drive before the session reads it.
    virtual void PrepareDrive() {}
    // A second session that reads the drive afresh.
    struct FreshSession {
        explicit FreshSession(ServedFormSession& test) : session(test.recorded.environment), forms(session)
        {
            session.InitPresence();
            std::string error;
            EXPECT_TRUE(session.ConnectDrive(test.served->Channel(), 1, error)) << error;
            EXPECT_TRUE(session.UploadFromDrive());
        }
        ~FreshSession() { motion::drive::transfer::TransferSet::Remove(session.GetDriveController()); }
        drive::HostDriveSession session;
        FormSession forms;
    };
    // The drive's number of analog outputs (a control-board setting).
    void SetAnalogOutputs(unsigned short count)
    {
        served->Catalogue().Dictionary().WithEditor([count](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<unsigned short>(motion::drive::config::kControlBoardConfig, 9, count);
        });
    }

    motion::drive::model::DriveModel& Working() { return *formSession->GetDriveModel1(); }
    motion::drive::model::DriveModel& Reference() { return *formSession->GetDriveModel0(); }
    motion::drive::transfer::TransferSet& Transfers() { return *formSession->GetTransferSet(); }
    // The texts of the message boxes shown so far.
    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> texts;
        for (const auto& box : app.boxes)
            texts.push_back(box.text);
        return texts;
    }

    QApplication& qtApp = qortest::EnsureApplication();
    motion::host::DriveTransferHost transferHost;
    motion::drive::transfer::DriveTransferFactory transferFactory;
    drive::testing::TemporaryFolder folder{"qor-driveconfig"};
    drive::testing::RecordedEnvironment recorded{folder.Path()};
    motion::drivesim::CatalogueDriveSettings settings;
    std::unique_ptr<motion::host::testing::ServedDrive> served;
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<FormSession> formSession;
    qortest::RecordingApp app;
};

// A power board for 10 to 90 V, rated 20 A peak and 10 A continuous, with a PWM period of 50 us:
// the drive keeps currents, levels and command limits relative to these.
inline void RateBoard(motion::host::testing::ServedDrive& drive)
{
    drive.Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
        const std::pair<int, unsigned short> board[] = {{53, 100}, {54, 900}, {55, 1000},
                                                        {57, 200}, {58, 100}, {68, 500}};
        bool ok = true;
        for (const auto& [parameter, value] : board)
            ok = editor.setValue<unsigned short>(motion::drive::config::kPowerBoardConfig, parameter, value) && ok;
        return ok;
    });
}

// One form of the session, opened in a frame of its own as the application opens it.
template <class View>
class FormViewFixture : public ServedFormSession {
protected:
    void TearDown() override
    {
        delete frame;
        ServedFormSession::TearDown();
    }
    View* Open()
    {
        frame = new QWidget;
        view = new View(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return view;
    }
    template <class Control>
    Control* Find(int id)
    {
        return mfcext::mvc::FindControl<Control>(view, id);
    }
    double Shown(int id) { return Find<QLineEdit>(id)->text().toDouble(); }
    // Applies the form, which must succeed without a message, and waits for the drive's answers.
    void Apply()
    {
        view->OnApplyChanges();
        EXPECT_TRUE(view->LastApplySucceeded());
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front().toStdString();
        DrainWrites();
    }

    QWidget* frame = nullptr;
    View* view = nullptr;
};

// Wires the board's first digital input to capture unit 0 in both model copies (the simulated board
// names no capture unit).
inline void WireFirstInputToCapture(FormSession& session)
{
    session.GetTransferSet()->EnsureTransfer(motion::drive::transfer::kControlBoardGroup);
    for (auto* copy : {session.GetDriveModel0().get(), session.GetDriveModel1().get()}) {
        auto capture = std::make_unique<motion::drive::model::digital::CaptureInput>(0);
        capture->SetElement(0, 1u, 0, 0, 0, 0);
        copy->GetDigital().GetSignalSet().AddSignal(std::move(capture));
    }
}

// An editor's message and notice, moved out.
inline std::string MessageOf(mfcext::mvc::JOVDataEditor& editor)
{
    QString text;
    editor.takeMessage(text);
    return text.toStdString();
}
inline std::string NoticeOf(mfcext::mvc::JOVDataEditor& editor)
{
    return editor.takeNotice().toStdString();
}

// The input and output counts the drive holds for following in a command configuration.
inline std::pair<int, int> DriveFollowingCounts(motion::host::testing::ServedDrive& drive, int configuration)
{
    unsigned short input = 0;
    short output = 0;
    drive.Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
        return editor.getValue<unsigned short>(61, 2 * configuration, input) &&
               editor.getValue<short>(61, 2 * configuration + 1, output);
    });
    return {input, output};
}

inline double DoubleOf(mfcext::mvc::JOVDataEditor& editor, int id)
{
    double value = 0.0;
    EXPECT_TRUE(editor.getDoubleParam(id, value)) << "parameter " << id;
    return value;
}

}  // namespace jov::setup::qor::testing
