// The live values of the "Analog Inputs", "Digital Inputs" (with its capture pane) and "Digital
// Outputs" forms on a simulated drive over UDP that stops answering: the forms read it off the
// user-interface thread, so the window keeps running, the drive's silence is told once (by the
// session when it gives the drive up, else by the form), and the live values go once the drive is
// gone. The multimeter on the same drive, also with a capture signal.

#include "DriveConfigTestSupport.h"

#include "app/PaintProbe.h"
#include "app/session/CUserUnitsTranslation.h"
#include "framework/LivePoll.h"
#include "gui/driveconfig/analog/CIOConfAnalogInputsView.h"
#include "gui/driveconfig/io/CaptureConfPane.h"
#include "gui/driveconfig/io/CaptureEditor.h"
#include "gui/driveconfig/io/DigitalIOViews.h"
#include "gui/driveconfig/multimeter/CMMeterPane.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/TransferGroups.h"

#include <QGroupBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::LivePoll;

// A signal the drive reports, for the capture unit.
constexpr int kCapturedSignal = 30;
// The longest the user-interface thread may stand still while a form waits for the silent drive;
// a read on that thread would stand it still for its whole timeout (300 ms and more).
constexpr qint64 kLongestStandstillMs = 250;
const QString kReadFailure = QStringLiteral("Failed to read the drive's live values.");
const std::string kDisconnecting = "Failed data exchange. Disconnecting";

// A form with live values: how it is opened, its poll, and whether it shows a live value now.
struct LiveForm {
    const char* name;
    std::function<mfcext::mvc::CJOVSetupView*(mfcext::mvc::IFormSession*)> make;
    std::function<std::vector<LivePoll*>(mfcext::mvc::CJOVSetupView&)> polls;
    std::function<bool(mfcext::mvc::CJOVSetupView&)> showsLiveValue;
};

void PrintTo(const LiveForm& form, std::ostream* out)
{
    *out << form.name;
}

bool AnyLamp(const CIO_DigitalIOView& view)
{
    for (int row = 0; row < view.List()->topLevelItemCount(); ++row)
        if (!view.List()->topLevelItem(row)->icon(0).isNull())
            return true;
    return false;
}

const LiveForm kForms[] = {
    {"Analog Inputs", [](auto* session) { return new CIOConfAnalogInputsView(session); },
     [](auto& view) { return std::vector<LivePoll*>{&static_cast<CIOConfAnalogInputsView&>(view).LiveValuesPoll()}; },
     [](auto& view) {
         const QTableWidgetItem* cell =
             static_cast<CIOConfAnalogInputsView&>(view).Grid()->item(0, CIOConfAnalogInputsView::ColMeasured);
         return cell != nullptr && !cell->text().isEmpty();
     }},
    {"Digital Inputs", [](auto* session) { return new CIO_DigitalInputsView(session); },
     [](auto& view) {
         auto& inputs = static_cast<CIO_DigitalInputsView&>(view);
         std::vector<LivePoll*> polls{&inputs.LiveStatesPoll()};
         if (inputs.CapturePane() != nullptr)
             polls.push_back(&inputs.CapturePane()->LiveValuesPoll());
         return polls;
     },
     [](auto& view) {
         auto& inputs = static_cast<CIO_DigitalInputsView&>(view);
         return AnyLamp(inputs) && inputs.CapturePane() != nullptr &&
                inputs.CapturePane()->Controls().Control(CIO_ConfCapturePane::IdValue)->isVisibleTo(&inputs);
     }},
    {"Digital Outputs", [](auto* session) { return new CIO_DigitalOutputsView(session); },
     [](auto& view) { return std::vector<LivePoll*>{&static_cast<CIO_DigitalOutputsView&>(view).LiveStatesPoll()}; },
     [](auto& view) { return AnyLamp(static_cast<CIO_DigitalOutputsView&>(view)); }},
};

// The drive's silence as the user is told it: the forms' boxes and the session's notices.
class SilentDriveSession : public testing::ServedFormSession {
protected:
    int FailureBoxes() const
    {
        const std::vector<QString> texts = BoxTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), kReadFailure));
    }
    // The session's notices that it gave the drive up.
    int DisconnectNotices() const
    {
        int count = 0;
        for (const std::string& text : recorded.Texts())
            count += text.starts_with(kDisconnecting) ? 1 : 0;
        return count;
    }
};

// A control board with four digital inputs, two outputs and two analog inputs; the first digital
// input is wired to capture unit 0 (the simulated board names none: the session's models are given
// it).
class LiveValuesOfASilentDrive : public SilentDriveSession, public ::testing::WithParamInterface<LiveForm> {
protected:
    void PrepareDrive() override
    {
        served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<unsigned short>(motion::drive::config::kControlBoardConfig, 6, 4) &&
                   editor.setValue<unsigned short>(motion::drive::config::kControlBoardConfig, 7, 2) &&
                   editor.setValue<unsigned short>(motion::drive::config::kControlBoardConfig, 8, 2);
        });
    }
    void SetUp() override
    {
        SilentDriveSession::SetUp();
        testing::WireFirstInputToCapture(*formSession);
    }
    void TearDown() override
    {
        delete frame;
        SilentDriveSession::TearDown();
    }
    mfcext::mvc::CJOVSetupView& Open()
    {
        frame = new QWidget;
        view = GetParam().make(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        // The inputs' capture unit captures a signal on the rising edge: its pane reads the value.
        if (auto* inputs = dynamic_cast<CIO_DigitalInputsView*>(view)) {
            EXPECT_TRUE(inputs->Drop(EventCategories::getCaptureEvent(), 0));
            inputs->SelectRow(0);
            EXPECT_NE(inputs->CapturePane(), nullptr);
            if (inputs->CapturePane() != nullptr) {
                inputs->CapturePane()->ChooseSignal(kCapturedSignal);
                EXPECT_TRUE(inputs->CapturePane()->Editor()->setEnumParam(CaptureEditor::Edge, CaptureEditor::Rising));
            }
        }
        return *view;
    }
    // Waits until every poll of the form has landed reads after now.
    bool WaitForReads(mfcext::mvc::CJOVSetupView& form, unsigned reads)
    {
        std::vector<std::pair<LivePoll*, unsigned>> before;
        for (LivePoll* poll : GetParam().polls(form))
            before.emplace_back(poll, poll->Landed());
        return QTest::qWaitFor(
            [&] {
                return std::all_of(before.begin(), before.end(),
                                   [&](const auto& poll) { return poll.first->Landed() >= poll.second + reads; });
            },
            20000);
    }
    QWidget* frame = nullptr;
    mfcext::mvc::CJOVSetupView* view = nullptr;
};

TEST_P(LiveValuesOfASilentDrive, TheWindowRunsOnTheFormSaysSoOnceAndTheLiveValuesGo)
{
    mfcext::mvc::CJOVSetupView& form = Open();
    ASSERT_TRUE(WaitForReads(form, 2));
    EXPECT_TRUE(GetParam().showsLiveValue(form)) << "the connected drive's live values are shown";
    EXPECT_TRUE(BoxTexts().empty());

    const qortest::PaintProbe<QWidget> probe(frame);
    served->Drive().Faults().SetSilent(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FailureBoxes() + DisconnectNotices() > 0; }, 30000))
        << "the silence is told";
    // The drive stays silent for a few more polls, or the failed exchange takes the drive away.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto polls = GetParam().polls(form);
            return !session->IsConnected() ||
                   std::all_of(polls.begin(), polls.end(), [](LivePoll* poll) { return poll->Landed() > 6; });
        },
        30000));
    EXPECT_LE(FailureBoxes(), 1) << "the forms say it once at the most";
    EXPECT_LE(DisconnectNotices(), 1);
    EXPECT_LT(probe.LongestGapMs(), kLongestStandstillMs);

    // Once the drive is gone the form reads no more and shows no live value.
    session->Disconnect();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto polls = GetParam().polls(form);
            return std::none_of(polls.begin(), polls.end(), [](LivePoll* poll) { return poll->IsRunning(); });
        },
        10000));
    EXPECT_FALSE(GetParam().showsLiveValue(form));
    EXPECT_LE(FailureBoxes(), 1);
    served->Drive().Faults().SetSilent(false);
}

// While the session keeps a drive that does not answer (its error policy off), the form tells the
// failed reads once, and again only after the drive answered in between.
TEST_P(LiveValuesOfASilentDrive, WhileTheSessionKeepsTheDriveTheFormSaysSoOnceAFailure)
{
    mfcext::mvc::CJOVSetupView& form = Open();
    ASSERT_TRUE(WaitForReads(form, 2));
    session->enableSDOErrorPolicy(false);
    for (int failure = 1; failure <= 2; ++failure) {
        SCOPED_TRACE(failure);
        served->Drive().Faults().SetSilent(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return FailureBoxes() == failure; }, 30000));
        ASSERT_TRUE(WaitForReads(form, 2));
        EXPECT_EQ(FailureBoxes(), failure) << "once for the failed reads in a row";
        EXPECT_TRUE(session->IsConnected());
        served->Drive().Faults().SetSilent(false);
        ASSERT_TRUE(WaitForReads(form, 2));
    }
    EXPECT_TRUE(GetParam().showsLiveValue(form));
}

INSTANTIATE_TEST_SUITE_P(Forms, LiveValuesOfASilentDrive, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<LiveForm>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             return name.remove(QLatin1Char(' ')).toStdString();
                         });

// The multimeter on the same drive: a silent drive is told once, and once the drive is gone the pane
// shows that it no longer reads instead of its last value.
class MultimeterOfAGoneDrive : public SilentDriveSession {};

TEST_F(MultimeterOfAGoneDrive, ThePaneSaysSoOnceAndShowsNoValueOnceTheDriveIsGone)
{
    constexpr int kPositionMeasured = 9;
    CMMeterPane pane(session.get());
    ASSERT_TRUE(pane.selectSignal(kPositionMeasured));
    const auto poll = [&pane] {
        const unsigned landed = pane.LandedReads();
        pane.Poll();
        return QTest::qWaitFor([&] { return pane.LandedReads() > landed; }, 20000);
    };
    // The first two polls after the choice settle the pane.
    pane.Poll();
    pane.Poll();
    ASSERT_TRUE(poll());
    const auto* frame = mfcext::mvc::FindControl<QGroupBox>(&pane, CMMeterPane::IdValueFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(pane.ValueText().isEmpty());
    EXPECT_FALSE(pane.ShowsNotConnected());
    EXPECT_EQ(frame->title(), QString());

    // A few polls of the silent drive, unless the failed exchange takes the drive away first.
    served->Drive().Faults().SetSilent(true);
    for (int read = 0; read < 4 && session->IsConnected(); ++read)
        poll();
    EXPECT_EQ(FailureBoxes() + DisconnectNotices(), 1) << "said once";

    session->Disconnect();
    pane.Poll();
    EXPECT_TRUE(pane.ShowsNotConnected());
    EXPECT_EQ(frame->title(), QStringLiteral("Not Connected"));
    EXPECT_EQ(pane.ValueText(), QStringLiteral("----")) << "the last value read is no reading";
    EXPECT_FALSE(pane.IsPolling());
    served->Drive().Faults().SetSilent(false);
}

// A capture unit of the drive captures the measured position, in positions the user counts in
// half turns of the working unit ("turns", two to the unit).
class MultimeterOfACapture : public SilentDriveSession {
protected:
    void SetUp() override
    {
        SilentDriveSession::SetUp();
        testing::WireFirstInputToCapture(*formSession);
        // The group first: when it is made it takes the model's capture units from the drive's.
        session->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kCaptureGroup);
        namespace model = motion::drive::model;
        auto& working = *session->GetDriveModel1();
        capture = dynamic_cast<model::Device_HighSpeedCapture*>(working.GetElectrical().GetDeviceSet().AddDevice(
            model::CreateDevice(model::DeviceType::HighSpeedCapture, 0, 0, &working.GetDigital().GetSignalSet(),
                                nullptr),
            model::DeviceSet::kDriveLevel));
        ASSERT_NE(capture, nullptr);
        capture->SetSource(kPositionMeasured);
        capture->SetConvertedValue(1234.0);
        session->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kWorkingUnitsGroup);
        auto* units = session->GetDriveModel0()->GetApplication().workingUnits.GetWorkingUnits();
        ASSERT_NE(units, nullptr);
        units->SetUserScalingOn(true);
        ASSERT_TRUE(units->SetUserRatio(model::WorkingUnits::kPositionSet, "turns", 1.0, 2.0));
        RegisterUserUnitsTranslations();
    }
    void TearDown() override
    {
        ReleaseUserUnitsTranslations();
        SilentDriveSession::TearDown();
    }
    static constexpr int kPositionMeasured = 9;
    motion::drive::model::Device_HighSpeedCapture* capture = nullptr;
};

TEST_F(MultimeterOfACapture, ACaptureSignalIsShownInTheUnitsOfTheSignalItCaptures)
{
    constexpr int kCaptureA = 99;
    CMMeterPane pane(session.get());
    pane.Monitor(false);
    ASSERT_TRUE(pane.selectSignal(kCaptureA));
    // The first two polls after the choice settle the pane.
    pane.Poll();
    pane.Poll();
    const unsigned landed = pane.LandedReads();
    pane.Poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.LandedReads() > landed; }, 20000));
    EXPECT_EQ(pane.TitleText(), QStringLiteral("Capture A (kturns)"));
    EXPECT_EQ(pane.ValueText(), QStringLiteral("+2.4680"));

    // Without a captured signal the unit's value is shown as it came.
    capture->SetSource(motion::drive::model::Device_HighSpeedCapture::kNoSource);
    const unsigned again = pane.LandedReads();
    pane.Poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.LandedReads() > again; }, 20000));
    EXPECT_EQ(pane.ValueText(), QStringLiteral("+1.2340"));
}

}  // namespace
}  // namespace jov::setup::qor
