// The "Feedback" form (frame "Loop Feedback") with real widgets on a simulated drive: the loops'
// feedback choices, one encoder for both loops shown once, one device a port, the port rule, an
// analog input given up, a drive without feedback capabilities, and an apply that reaches the
// drive, is reviewed and reads the drive's storage again; on an EnDat drive, limits kept in
// feedback counts through a change to a feedback without calibration and back.

#include "app/CSessionSaveDlg.h"
#include "app/ModalAnswerer.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/SessionMonitors.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/motor/CommutationEditor.h"
#include "gui/motor/EncoderEditors.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/limits/LimitPanes.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/driveconfig/units/UserUnitsEditor.h"
#include "gui/motor/CFeedbackView.h"
#include "gui/motor/EncoderEditors.h"
#include "gui/motor/EncoderPanes.h"
#include "gui/motor/FeedbackEditor.h"
#include "gui/motor/MotorEditor.h"
#include "model/control/DriveLevelSources.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "drivesim/motion/MotorParameters.h"
#include "storage/StorageCacheForms.h"

#include "gui/FormDriveFixture.h"
#include "gui/tuning/TunedDriveFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <tuple>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
using guitest::Choose;
using mfcext::mvc::FindControl;
using model::control::ControlSource;
namespace SourceKind = model::control::SourceKind;

// An analog input, Halls and incremental encoders on both feedback ports, an EnDat port.
constexpr std::uint64_t kFeedbackCapabilities = 1081;
// The same, but the incremental encoders of all loops must share one port.
constexpr std::uint64_t kOnePortIncremental = 1097;

class FeedbackForm : public guitest::DriveFixture {
protected:
    void Start(std::uint64_t capabilities = kFeedbackCapabilities, int protocolIndex = 42)
    {
        settings.identity.capabilities = capabilities;
        Connect(protocolIndex);
        // A brushless motor on the first port's encoder, as the Motor form leaves it.
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 0));
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 2));
    }
    std::unique_ptr<CFeedbackView> Open()
    {
        auto view = std::make_unique<CFeedbackView>(formSession.get());
        view->OnInitialUpdate();
        return view;
    }
    // A control board with analog inputs and room for motion programs (the simulated drive ships
    // neither).
    void WithBoard(unsigned short analogInputs, std::uint32_t motionStorage)
    {
        constexpr int kControlBoardObject = 35;
        constexpr int kAnalogInputCount = 8;
        constexpr int kMotionStorageSize = 19;
        settings.factorySettings = [=](motion::drivesim::CatalogueDictionary& dictionary) {
            dictionary.WithEditor([=](motion::drive::config::CacheEditor& editor) {
                return editor.setValue<unsigned short>(kControlBoardObject, kAnalogInputCount, analogInputs) &&
                       editor.setValue<std::uint32_t>(kControlBoardObject, kMotionStorageSize, motionStorage);
            });
        };
    }
    const ControlSource& Slot(int copy, int slot)
    {
        return Model(copy).GetControl().driveConfiguration.GetControlSource(slot);
    }
    QComboBox* Source(CFeedbackView& view, int side)
    {
        return FindControl<QComboBox>(&view, side == CFeedbackView::kVelocity ? CFeedbackView::IdVelocitySource
                                                                              : CFeedbackView::IdPositionSource);
    }
    // Validates and applies as "Apply Changes" does, answering Yes and closing the review.
    bool ApplyAnswering(CFeedbackView& view)
    {
        qortest::ModalAnswerer answerer;
        answerer.other = [](QWidget& window) {
            if (auto* review = qobject_cast<LimitsReviewDlg*>(&window))
                review->reject();
        };
        app.boxAnswer = QMessageBox::Yes;
        if (!view.ValidateAll())
            return false;
        view.ApplyPanes();
        return view.LastApplySucceeded();
    }
    // The velocity loop fed by a tachometer on analog input 1 (the position loop by the first
    // port's encoder), as the engineer chooses it: its settings pane.
    AI_ConfigPane_Feedback_Settings* ChooseTachometer(CFeedbackView& view)
    {
        Choose(Source(view, CFeedbackView::kPosition), QStringLiteral("FB1 - Incremental"));
        Choose(Source(view, CFeedbackView::kVelocity), QStringLiteral("Analog Input"));
        auto* analog = qobject_cast<AI_Dialog_Feedback*>(view.SidePane(CFeedbackView::kVelocity));
        if (analog == nullptr)
            return nullptr;
        analog->InputButton(0)->click();
        EXPECT_EQ(analog->SelectedType(), AI_Dialog_Feedback::kTachometer);
        return analog->SettingsPane();
    }
    motion::host::HostResources& Resources()
    {
        return *motion::host::HostResources::Find(session->GetDriveController());
    }
    motion::host::FileTransfer::StoredSourceEntry StoredVelocityDevice()
    {
        motion::host::FileTransfer::StoredSourceEntry entry;
        EXPECT_TRUE(motion::host::FileTransfer::GetStoredSourceEntry(*Resources().GetCacheEditor(), false, entry,
                                                                     Resources().GetProtocolIndex()));
        return entry;
    }
    // The drive's storage record holds this velocity-loop device, in the cache and in the drive.
    void StoreVelocityDevice(const motion::host::FileTransfer::StoredSourceEntry& entry)
    {
        namespace storage = motion::host::FileTransfer;
        ASSERT_TRUE(
            storage::SetStoredSourceEntry(*Resources().GetCacheEditor(), false, entry, Resources().GetProtocolIndex()));
        auto* link = Resources().GetLink(Resources().SelectLink(0));
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(link->CreateRequester().TransferParameter(storage::kFileTransferStructsObjectId,
                                                              storage::kPrivateStorageParameter, false, true));
    }
};

TEST_F(FeedbackForm, OneEncoderForBothLoopsIsShownOnce)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    auto* velocity = FindControl<QComboBox>(view.get(), CFeedbackView::IdVelocitySource);
    auto* position = FindControl<QComboBox>(view.get(), CFeedbackView::IdPositionSource);
    Choose(velocity, QStringLiteral("FB1 - Incremental"));
    Choose(position, QStringLiteral("FB2 - Incremental"));
    ASSERT_NE(view->SidePane(CFeedbackView::kVelocity), nullptr);
    ASSERT_NE(view->SidePane(CFeedbackView::kPosition), nullptr);
    EXPECT_EQ(Slot(1, model::kPositionFeedbackSource), ControlSource(SourceKind::Encoder, 1));

    Choose(position, QStringLiteral("FB1 - Incremental"));
    EXPECT_NE(view->SidePane(CFeedbackView::kVelocity), nullptr);
    EXPECT_EQ(view->SidePane(CFeedbackView::kPosition), nullptr);
    EXPECT_TRUE(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsVelocity)->isVisible());
    EXPECT_EQ(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsVelocity)->text(),
              QStringLiteral("Same as velocity feedback."));
    EXPECT_FALSE(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsPosition)->isVisible());
    // The loop feedback form shows an encoder's polarities without letting them change.
    auto* encoder = qobject_cast<CIncrementalEncoderPane*>(view->SidePane(CFeedbackView::kVelocity));
    ASSERT_NE(encoder, nullptr);
    EXPECT_FALSE(FindControl<QComboBox>(encoder, CIncrementalEncoderPane::IdFeedbackPolarity)->isEnabled());
    EXPECT_TRUE(FindControl<QLineEdit>(encoder, CIncrementalEncoderPane::IdResolution)->isEnabled());

    // The Halls have no settings.
    Choose(position, QStringLiteral("FB2 - Incremental"));
    EXPECT_FALSE(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsVelocity)->isVisible());
}

// One program session connected to an EnDat drive, disconnected and connected to a drive of the
// same model with a BiSS port: the form offers the second drive's feedback, not the first's.
TEST_F(FeedbackForm, EveryConnectTakesTheDrivesFeedbackCapabilitiesAgain)
{
    // Halls and incremental encoders on both ports and a BiSS port, no EnDat.
    constexpr std::uint64_t kBissCapabilities = 185;
    const auto offered = [&] {
        auto view = Open();
        QStringList items;
        QComboBox* source = Source(*view, CFeedbackView::kPosition);
        for (int i = 0; i < source->count(); ++i)
            items << source->itemText(i);
        return items.join(QLatin1Char('|'));
    };
    Start(kFeedbackCapabilities);
    ASSERT_TRUE(offered().contains(QStringLiteral("EnDat"))) << offered().toStdString();

    // The first drive stays on its line, as a drive on the bench does.
    const auto first = std::move(served);
    settings.identity.capabilities = kBissCapabilities;
    served = std::make_unique<guitest::host::testing::ServedDrive>(guitest::host::testing::Line::Udp, settings);
    // Disconnected and connected again as the program does, on the session it keeps.
    app.SetCurrentFormSession(nullptr);
    formSession.reset();
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kNoAccess));
    ASSERT_TRUE(session->Disconnect());
    session->ResetDriveState();
    std::string error;
    ASSERT_TRUE(session->ConnectDrive(DriveChannel(), 1, error)) << error;
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
    ASSERT_TRUE(session->UploadFromDrive());
    formSession = std::make_unique<FormSession>(*session);
    app.SetCurrentFormSession(formSession.get());
    EXPECT_EQ(Resources().GetConfigVersion()->GetPrimaryCapability(), 1) << "BiSS";
    const QString items = offered();
    EXPECT_TRUE(items.contains(QStringLiteral("BiSS"))) << items.toStdString();
    EXPECT_FALSE(items.contains(QStringLiteral("EnDat"))) << items.toStdString();
}

TEST_F(FeedbackForm, ADriveWithoutFeedbackCapabilitiesSaysNoFeedbackIsAssignedAndOffersWhatItHas)
{
    Start(0);
    auto view = Open();
    qortest::ShowActive(*view);
    EXPECT_TRUE(app.boxes.empty()) << app.boxes[0].text.toStdString();
    EXPECT_EQ(view->SidePane(CFeedbackView::kVelocity), nullptr);
    for (const auto& [side, control, notice, loop] :
         {std::tuple{CFeedbackView::kVelocity, CFeedbackView::IdVelocitySource, CFeedbackView::IdVelocityUnassigned,
                     "velocity"},
          std::tuple{CFeedbackView::kPosition, CFeedbackView::IdPositionSource, CFeedbackView::IdPositionUnassigned,
                     "position"}}) {
        auto* label = FindControl<QLabel>(view.get(), notice);
        EXPECT_TRUE(label->isVisible()) << loop;
        EXPECT_EQ(label->text().toStdString(), std::string("No feedback is assigned to the ") + loop +
                                                   " loop. Choose the device that measures it from the Source list.");
        // The network interface is all such a drive offers: it can still be chosen.
        auto* source = Source(*view, side);
        EXPECT_TRUE(source->isEnabled()) << loop;
        EXPECT_EQ(source->currentIndex(), -1) << loop;
        Choose(FindControl<QComboBox>(view.get(), control), QStringLiteral("Network Interface"));
        EXPECT_FALSE(label->isVisible()) << loop;
    }
    EXPECT_TRUE(app.boxes.empty()) << app.boxes[0].text.toStdString();
}

TEST_F(FeedbackForm, AnAppliedChoiceReachesTheDriveAndIsReviewedOnce)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    app.boxes.clear();
    Choose(FindControl<QComboBox>(view.get(), CFeedbackView::IdVelocitySource), QStringLiteral("FB1 - Incremental"));
    Choose(FindControl<QComboBox>(view.get(), CFeedbackView::IdPositionSource), QStringLiteral("FB2 - Incremental"));
    Choose(FindControl<QComboBox>(view.get(), CFeedbackView::IdPositionDirection), QStringLiteral("Inverted"));
    EXPECT_TRUE(view->IsMarkedModified());
    qortest::ModalAnswerer answerer;
    int reviews = 0;
    answerer.other = [&reviews](QWidget& window) {
        if (auto* review = qobject_cast<LimitsReviewDlg*>(&window)) {
            ++reviews;
            review->reject();
        }
    };
    app.boxAnswer = QMessageBox::Yes;
    ASSERT_TRUE(view->ValidateAll()) << ::testing::PrintToString(app.boxes.size());
    view->ApplyPanes();
    ASSERT_TRUE(view->LastApplySucceeded())
        << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(view->ReviewsShown(), 1);
    EXPECT_EQ(reviews, 1);
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_EQ(Slot(0, model::kPositionFeedbackSource), ControlSource(SourceKind::Encoder, 1));
    EXPECT_EQ(Model(0).GetControl().gainSet0.positionFeedbackDirection, 0);
}

// What each command configuration runs: its loops, gain set and command.
struct CommandSetup {
    std::int32_t mode;
    std::int32_t gainSet;
    ControlSource command;
    bool operator==(const CommandSetup&) const = default;
};

std::array<CommandSetup, 2> CommandSetups(const model::DriveModel& drive)
{
    std::array<CommandSetup, 2> setups{};
    for (int index = 0; index < 2; ++index) {
        const auto& configuration = drive.GetControl().driveConfiguration.GetConfiguration(index);
        setups[static_cast<std::size_t>(index)] = {configuration.GetMode(), configuration.GetGainSetSelect(),
                                                   configuration.GetSource(model::kCommandSource)};
    }
    return setups;
}

void PrintTo(const CommandSetup& setup, std::ostream* out)
{
    *out << "mode " << setup.mode << ", gain set " << setup.gainSet << ", command (" << setup.command.GetKind() << ", "
         << setup.command.GetNumber() << ")";
}

TEST_F(FeedbackForm, AnAppliedFeedbackLeavesTheCommandConfigurationsAsTheyWere)
{
    // The factory drive: no loop feedback yet, the current loop alone.
    Start();
    const auto setups = CommandSetups(Model(0));
    ASSERT_EQ(setups[0].mode, model::OperatingMode::Current);
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("FB1 - Incremental"));
    auto* encoder = qobject_cast<CIncrementalEncoderPane*>(view->SidePane(CFeedbackView::kVelocity));
    ASSERT_NE(encoder, nullptr);
    guitest::Type(FindControl<QLineEdit>(encoder, CIncrementalEncoderPane::IdResolution), QStringLiteral("4096"));
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(Slot(0, model::kVelocityFeedbackSource), ControlSource(SourceKind::Encoder, 0));
    EXPECT_EQ(CommandSetups(Model(0)), setups);
    EXPECT_EQ(CommandSetups(Model(1)), setups);
    view.reset();
    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kDriveConfigurationGroup);
    EXPECT_EQ(CommandSetups(Model(0)), setups) << "as the drive holds them";
}

// Settings the drive keeps in feedback counts (quick stop, homing, jog, limit switch edges) stand
// for other distances once the resolution changes: the apply says so, and only then.
TEST_F(FeedbackForm, AResolutionChangeSaysWhichSettingsNowReadDifferently)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("FB1 - Incremental"));
    const QString title = QStringLiteral("Loop Feedback Resolution Changed");
    const auto told = [&] {
        return std::count_if(app.boxes.begin(), app.boxes.end(), [&](const auto& box) { return box.title == title; });
    };
    struct Step {
        const char* resolution;
        bool told;
    };
    // After the first apply (whatever the factory held), 4096 after 16384 changes the counts,
    // applying 4096 again does not, and going back does.
    bool first = true;
    for (const Step step : {Step{"16384", false}, Step{"4096", true}, Step{"4096", false}, Step{"16384", true}}) {
        SCOPED_TRACE(step.resolution);
        auto* encoder = qobject_cast<CIncrementalEncoderPane*>(view->SidePane(CFeedbackView::kVelocity));
        ASSERT_NE(encoder, nullptr);
        guitest::Type(FindControl<QLineEdit>(encoder, CIncrementalEncoderPane::IdResolution),
                      QString::fromLatin1(step.resolution));
        const auto before = told();
        ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
        if (!std::exchange(first, false)) {
            EXPECT_EQ(told() - before, step.told ? 1 : 0);
        }
    }
    const auto box = std::find_if(app.boxes.begin(), app.boxes.end(), [&](const auto& b) { return b.title == title; });
    ASSERT_NE(box, app.boxes.end());
    for (const char* named : {"quick stop decelerations", "homing speeds", "jog speeds", "limit switch edges"})
        EXPECT_TRUE(box->text.contains(QLatin1String(named))) << named;
}

TEST_F(FeedbackForm, AKindThatServesEveryLoopOnOnePortRefusesASecondPort)
{
    struct Case {
        std::uint64_t capabilities;
        const char* velocity;
        const char* position;
        bool refused;
    };
    const Case cases[] = {
        {kOnePortIncremental, "FB1 - Incremental", "FB2 - Incremental", true},
        {kOnePortIncremental, "FB1 - Incremental", "FB1 - Incremental", false},
        {kFeedbackCapabilities, "FB1 - Incremental", "FB2 - Incremental", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.velocity) + " / " + c.position + " on " + std::to_string(c.capabilities));
        Start(c.capabilities);
        auto view = Open();
        qortest::ShowActive(*view);
        Choose(Source(*view, CFeedbackView::kVelocity), QString::fromLatin1(c.velocity));
        Choose(Source(*view, CFeedbackView::kPosition), QString::fromLatin1(c.position));
        app.boxes.clear();
        app.boxAnswer = QMessageBox::Yes;
        EXPECT_EQ(view->ValidateAll(), !c.refused);
        const bool told = !app.boxes.empty() &&
                          app.boxes.front().text == QStringLiteral("Selected feedback can only use in one port") &&
                          app.boxes.front().title == QStringLiteral("Select Feedback");
        EXPECT_EQ(told, c.refused);
        view.reset();
        Close();
    }
}

TEST_F(FeedbackForm, ADeviceChosenOnAPortTheOtherLoopUsesServesBothLoops)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("FB2 - Incremental"));

    // The first port takes the EnDat encoder for the position loop: the velocity loop on that
    // port now reads it too, and its settings are shown once.
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("FB1 - EnDat 2.2"));
    EXPECT_EQ(Source(*view, CFeedbackView::kVelocity)->currentText(), QStringLiteral("FB1 - EnDat 2.2"));
    EXPECT_EQ(view->SidePane(CFeedbackView::kVelocity), nullptr);
    EXPECT_NE(qobject_cast<CSerialEncoderPane*>(view->SidePane(CFeedbackView::kPosition)), nullptr);
    EXPECT_TRUE(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsPosition)->isVisible());
    EXPECT_FALSE(FindControl<QLabel>(view.get(), CFeedbackView::IdSameAsVelocity)->isVisible());
    EXPECT_EQ(Slot(1, model::kVelocityFeedbackSource), Slot(1, model::kPositionFeedbackSource));

    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(Slot(0, model::kVelocityFeedbackSource), ControlSource(SourceKind::Encoder, 0));
    EXPECT_EQ(Slot(0, model::kPositionFeedbackSource), ControlSource(SourceKind::Encoder, 0));
    const auto* device = dynamic_cast<const model::Device_Feedback*>(
        Model(0).GetDevice(model::kVelocityFeedbackSource, model::DriveModel::kDriveLevel));
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device->GetSubtype(), model::Device_Feedback::kIncremental);
}

// Bit counts each within their range but together more than the drive can take: the apply fails
// once, saying why, and writes nothing.
TEST_F(FeedbackForm, AnEncoderTheDeviceCheckRefusesIsSaidOnceWithTheReason)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("FB1 - EnDat 2.2"));
    auto* pane = qobject_cast<CSerialEncoderPane*>(view->SidePane(CFeedbackView::kPosition));
    ASSERT_NE(pane, nullptr);
    using SE = SerialEncoderEditor;
    for (int id :
         {SE::kSingleTurnDataWidth, SE::kMultiTurnDataWidth, SE::kSingleTurnResolution, SE::kMultiTurnResolution})
        ASSERT_TRUE(pane->Editor()->setIntParam(id, 20)) << id;
    app.boxes.clear();
    EXPECT_FALSE(ApplyAnswering(*view));
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text.toStdString(),
              "Apply Changes Failed.\n\nTotal Resolution cannot be less than 0 or greater than 31\n");
    EXPECT_NE(Slot(0, model::kPositionFeedbackSource), Slot(1, model::kPositionFeedbackSource))
        << "the drive keeps its feedback";
}

TEST_F(FeedbackForm, AnAnalogInputLeftByTheVelocityLoopIsForgottenOnlyWithTheApply)
{
    WithBoard(2, 0);
    Start();
    const motion::host::FileTransfer::StoredSourceEntry tachometer{AI_Dialog_Feedback::kTachometer, 0.5};
    StoreVelocityDevice(tachometer);
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("FB2 - Incremental"));
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    ASSERT_EQ(StoredVelocityDevice(), tachometer);
    const auto chooseTachometerThenEncoder = [&] {
        Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("Analog Input"));
        auto* analog = qobject_cast<AI_Dialog_Feedback*>(view->SidePane(CFeedbackView::kVelocity));
        ASSERT_NE(analog, nullptr);
        analog->InputButton(0)->click();
        ASSERT_EQ(analog->SelectedType(), AI_Dialog_Feedback::kTachometer);
        ASSERT_NE(model::FindDeviceEntry(Model(1), AI_Dialog_Feedback::kTachometer, 0), nullptr);
        Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
        EXPECT_EQ(model::FindDeviceEntry(Model(1), AI_Dialog_Feedback::kTachometer, 0), nullptr);
        EXPECT_NE(qobject_cast<CIncrementalEncoderPane*>(view->SidePane(CFeedbackView::kVelocity)), nullptr);
    };

    chooseTachometerThenEncoder();
    EXPECT_EQ(StoredVelocityDevice(), tachometer) << "nothing is forgotten before the apply";
    view->DiscardChanges();
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(StoredVelocityDevice(), tachometer) << "a discarded choice forgets nothing";

    chooseTachometerThenEncoder();
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(StoredVelocityDevice(), motion::host::FileTransfer::StoredSourceEntry{});
    Reconnect();
    EXPECT_EQ(StoredVelocityDevice(), motion::host::FileTransfer::StoredSourceEntry{}) << "the drive forgot it too";
}

// The Halls serve the velocity loop only while they commutate the motor: the velocity list offers
// them when it drops down after the commutation took them (the Motor form open beside), and keeps
// its choice.
TEST_F(FeedbackForm, TheVelocityListOffersTheHallsOnceTheyCommutate)
{
    Start();
    // The new brushless motor commutates on the Halls, as from the factory: cleared here first.
    CommutationEditor commutation(*formSession);
    ASSERT_TRUE(commutation.initialize());
    ASSERT_TRUE(commutation.setIntParam(CommutationEditor::kHallSensor, 0));
    auto view = Open();
    qortest::ShowActive(*view);
    QComboBox* velocity = Source(*view, CFeedbackView::kVelocity);
    const QString chosen = velocity->currentText();
    const auto listed = [&] {
        QStringList texts;
        for (int i = 0; i < velocity->count(); ++i)
            texts << velocity->itemText(i);
        return texts;
    };
    ASSERT_FALSE(listed().contains(QStringLiteral("FB1 - Halls"))) << listed().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(commutation.setIntParam(CommutationEditor::kHallSensor, 1));

    velocity->showPopup();
    velocity->hidePopup();
    EXPECT_TRUE(listed().contains(QStringLiteral("FB1 - Halls"))) << listed().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(velocity->currentText(), chosen);
}

// A line count typed for one loop's encoder on its own port, not yet applied, stays when the other
// loop changes its device (which reads every device's settings from the cache again), also when
// both settings panes are made anew.
TEST_F(FeedbackForm, ALineCountTypedForOneLoopStaysWhenTheOtherLoopChangesItsDevice)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("FB2 - Incremental"));
    const auto positionPane = [&] {
        return qobject_cast<CIncrementalEncoderPane*>(view->SidePane(CFeedbackView::kPosition));
    };
    ASSERT_NE(positionPane(), nullptr);
    guitest::Type(FindControl<QLineEdit>(positionPane(), CIncrementalEncoderPane::IdResolution),
                  QStringLiteral("5000"));
    for (const char* velocity : {"FB1 - EnDat 2.2", "FB1 - Incremental"}) {
        SCOPED_TRACE(velocity);
        Choose(Source(*view, CFeedbackView::kVelocity), QString::fromLatin1(velocity));
        auto* pane = positionPane();
        ASSERT_NE(pane, nullptr);
        double held = 0.0;
        ASSERT_TRUE(pane->Editor()->getDoubleParam(EncoderEditor::kResolution, held));
        EXPECT_EQ(held, 5000.0);
        EXPECT_EQ(FindControl<QLineEdit>(pane, CIncrementalEncoderPane::IdResolution)->text().trimmed().toStdString(),
                  "5000");
    }
}

// A line count typed and not yet committed when Disconnect asks "Save Changes" stays what the
// form shows and commits when the engineer leaves the field after cancelling: the focus back from
// the question used to start the edit anew, so leaving the field took nothing and showed the
// drive's count again behind the next question, the form still marked changed.
TEST_F(FeedbackForm, ALineCountTypedBeforeASaveQuestionIsKeptWhenTheFieldIsLeftAfterIt)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    auto* pane = qobject_cast<CIncrementalEncoderPane*>(view->SidePane(CFeedbackView::kVelocity));
    ASSERT_NE(pane, nullptr);
    auto* resolution = FindControl<QLineEdit>(pane, CIncrementalEncoderPane::IdResolution);
    ASSERT_NE(resolution->text().toStdString(), "2048");
    resolution->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    resolution->selectAll();
    QTest::keyClicks(resolution, QStringLiteral("2048"));
    ASSERT_TRUE(view->IsMarkedModified());

    qortest::ModalAnswerer answerer;
    answerer.other = [](QWidget& window) { static_cast<QDialog&>(window).reject(); };
    CSessionSaveDlg question(view.get(), true);
    question.exec();
    ASSERT_EQ(answerer.seen, QStringList{QStringLiteral("jov::setup::qor::CSessionSaveDlg")});
    QApplication::setActiveWindow(view.get());
    QApplication::processEvents();
    EXPECT_EQ(resolution->text().toStdString(), "2048");

    QTest::keyClick(resolution, Qt::Key_Tab);
    QApplication::processEvents();
    double held = 0.0;
    ASSERT_TRUE(pane->Editor()->getDoubleParam(EncoderEditor::kResolution, held));
    EXPECT_EQ(held, 2048.0);
    EXPECT_EQ(resolution->text().toStdString(), "2048");
    EXPECT_TRUE(view->IsMarkedModified());
}

// The input a loop's analog pane takes says at once which loop it feeds, as the form says it on
// opening; a released input says no more than its name.
TEST_F(FeedbackForm, AnAnalogInputTakenByALoopSaysSoInItsCaption)
{
    WithBoard(2, 0);
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("Analog Input"));
    auto* analog = qobject_cast<AI_Dialog_Feedback*>(view->SidePane(CFeedbackView::kVelocity));
    ASSERT_NE(analog, nullptr);
    EXPECT_EQ(analog->InputButton(0)->text().toStdString(), "Analog Input 1");
    analog->InputButton(0)->click();
    EXPECT_EQ(analog->InputButton(0)->text().toStdString(), "Analog Input 1 -- Velocity Loop Feedback");
    analog->InputButton(1)->click();
    EXPECT_EQ(analog->InputButton(0)->text().toStdString(), "Analog Input 1");
    EXPECT_EQ(analog->InputButton(1)->text().toStdString(), "Analog Input 2 -- Velocity Loop Feedback");
}

TEST_F(FeedbackForm, AnApplyReadsTheDrivesStorageAgainAndKeepsWhatTheHostHasNotWritten)
{
    WithBoard(0, 4096);
    Start();
    // A record the host holds otherwise than the drive, and a block of motion storage the host
    // changed and has not written yet.
    const auto drives = StoredVelocityDevice();
    ASSERT_TRUE(motion::host::FileTransfer::SetStoredSourceEntry(*Resources().GetCacheEditor(), false, {101, 2.5},
                                                                 Resources().GetProtocolIndex()));
    auto* controller = session->GetDriveController();
    ASSERT_NE(controller->GetStoreExchange(2), nullptr);
    const std::vector<std::uint8_t> program{0x12, 0x34, 0x56, 0x78};
    ASSERT_TRUE(controller->WriteStorageArea(2, program.data(), program.size()));

    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("FB2 - Incremental"));
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());

    EXPECT_EQ(StoredVelocityDevice(), drives) << "the record was read from the drive again";
    std::vector<std::uint8_t> held(program.size());
    ASSERT_TRUE(controller->ReadStorageArea(2, held.data(), held.size()));
    EXPECT_EQ(held, program);
}

TEST_F(FeedbackForm, AnInterfaceInputServesOneLoopOnly)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("Network Interface"));
    Choose(Source(*view, CFeedbackView::kPosition), QStringLiteral("Network Interface"));
    auto* velocity = qobject_cast<CCSInterfaceInputDialog*>(view->SidePane(CFeedbackView::kVelocity));
    auto* position = qobject_cast<CCSInterfaceInputDialog*>(view->SidePane(CFeedbackView::kPosition));
    ASSERT_NE(velocity, nullptr);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(velocity->GetMode(), CCSInterfaceInputDialog::kVelocityFeedback);
    EXPECT_EQ(position->GetMode(), CCSInterfaceInputDialog::kPositionFeedback);

    velocity->List()->item(1)->setCheckState(Qt::Checked);
    position->List()->item(1)->setCheckState(Qt::Checked);
    app.boxes.clear();
    app.boxAnswer = QMessageBox::Yes;
    EXPECT_FALSE(view->ValidateAll());
    EXPECT_FALSE(view->ValidateAll());
    ASSERT_EQ(app.boxes.size(), 1u) << "told once";
    EXPECT_EQ(app.boxes[0].text, QStringLiteral("The source cannot be used for both velocity and position feedback."));
    EXPECT_EQ(app.boxes[0].title, QStringLiteral("Invalid Feedback Sources"));

    position->List()->item(1)->setCheckState(Qt::Unchecked);
    position->List()->item(2)->setCheckState(Qt::Checked);
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(Slot(0, model::kVelocityFeedbackSource).GetNumber(), 1);
    EXPECT_EQ(Slot(0, model::kPositionFeedbackSource).GetNumber(), 2);
    EXPECT_EQ(Slot(0, model::kVelocityFeedbackSource).GetKind(), Slot(0, model::kPositionFeedbackSource).GetKind());
}

// The input's live values are shown, not entered: typing never reaches them and they do not look
// like the form's entries.
TEST_F(FeedbackForm, TheInterfaceInputsLiveValuesAreShownNotEntered)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("Network Interface"));
    auto* inputs = qobject_cast<CCSInterfaceInputDialog*>(view->SidePane(CFeedbackView::kVelocity));
    ASSERT_NE(inputs, nullptr);
    for (int id : {int(CCSInterfaceInputDialog::IdRegister), int(CCSInterfaceInputDialog::IdScaled)}) {
        auto* live = FindControl<QLineEdit>(inputs, id);
        ASSERT_NE(live, nullptr);
        EXPECT_TRUE(live->isReadOnly()) << id;
        EXPECT_EQ(live->focusPolicy(), Qt::NoFocus) << id;
        EXPECT_EQ(live->palette().color(QPalette::Base), live->palette().color(QPalette::Window)) << id;
    }
}

// The drive refuses the encoders' settings. The refusal is the drive's answer, not a lost line:
// the session stays connected, no review is shown, what the apply wrote besides is put back (the
// drive holds the position source it had), and the failure says what was refused and that.
TEST_F(FeedbackForm, AnApplyTheDriveRefusesPutsBackWhatItWroteAndShowsNoReview)
{
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    auto* position = Source(*view, CFeedbackView::kPosition);
    Choose(Source(*view, CFeedbackView::kVelocity), QStringLiteral("FB1 - Incremental"));
    Choose(position, QStringLiteral("FB2 - Incremental"));
    ASSERT_TRUE(ApplyAnswering(*view));

    served->Front().RefuseWrites([](int object) { return object >= 124 && object <= 126; });
    Choose(position, QStringLiteral("FB1 - Incremental"));
    served->Front().TakeWritten();
    const int reviews = view->ReviewsShown();
    app.boxes.clear();
    EXPECT_FALSE(ApplyAnswering(*view));
    EXPECT_EQ(view->ReviewsShown(), reviews);
    EXPECT_TRUE(view->IsMarkedModified());
    EXPECT_TRUE(session->IsConnected());
    EXPECT_FALSE(served->Front().TakeWritten().empty()) << "the drive took a part of the apply";
    ASSERT_FALSE(app.boxes.empty());
    const std::string said = app.boxes.back().text.toStdString();
    EXPECT_NE(said.find("Refused by the drive: object 124, parameter "), std::string::npos) << said;
    EXPECT_NE(said.find("(Application Error)"), std::string::npos) << said;
    EXPECT_NE(said.find("The drive keeps the values it had"), std::string::npos) << said;
    EXPECT_EQ(position->currentText(), QStringLiteral("FB1 - Incremental"));

    view.reset();
    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kDriveConfigurationGroup);
    EXPECT_EQ(Slot(0, model::kVelocityFeedbackSource), ControlSource(SourceKind::Encoder, 0));
    EXPECT_EQ(Slot(0, model::kPositionFeedbackSource), ControlSource(SourceKind::Encoder, 1)) << "FB2, as before";
}

// The tachometer's fields take what the drive can hold and nothing else, each where it is typed:
// a balloon says what is wrong and the field keeps the value before.
TEST_F(FeedbackForm, TheTachometersFieldsRefuseWhatTheyCannotHoldAndKeepTheValueBefore)
{
    WithBoard(2, 0);
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    auto* pane = ChooseTachometer(*view);
    ASSERT_NE(pane, nullptr);
    using Tach = AI_ConfigPane_Feedback_Settings_Tachometer;
    const auto edit = [&](int control) { return FindControl<QLineEdit>(pane, control); };
    guitest::Type(edit(Tach::IdResolution), QStringLiteral("3"));
    guitest::Type(edit(Tach::IdOffset), QStringLiteral("0.5"));
    guitest::Type(edit(Tach::IdDeadband), QStringLiteral("20"));
    const QString resolution = edit(Tach::IdResolution)->text();
    const QString offset = edit(Tach::IdOffset)->text();
    const QString deadband = edit(Tach::IdDeadband)->text();
    ASSERT_EQ(resolution.toDouble(), 3.0);
    ASSERT_EQ(offset.toDouble(), 0.5);
    ASSERT_EQ(deadband.toDouble(), 20.0);

    struct Case {
        int control;
        const char* typed;
        const char* said;
    };
    const Case cases[] = {
        {Tach::IdResolution, "abc", "Please enter a valid number."},
        {Tach::IdResolution, "0", "Resolution must be positive value greater than 0."},
        {Tach::IdResolution, "-2", "Resolution must be positive value greater than 0."},
        {Tach::IdOffset, "abc", "Please enter a valid number."},
        {Tach::IdOffset, "100", "Offset value must be between -10 V and 10 V."},
        {Tach::IdOffset, "-100", "Offset value must be between -10 V and 10 V."},
        {Tach::IdDeadband, "-5", "Deadband value must be between 0 mV and 10000 mV."},
        {Tach::IdDeadband, "99999", "Deadband value must be between 0 mV and 10000 mV."},
    };
    for (const Case& c : cases) {
        pane->Controls().ShowBalloon(c.control, QStringLiteral("before"), QStringLiteral("before"));
        guitest::Type(edit(c.control), QString::fromLatin1(c.typed));
        EXPECT_TRUE(pane->Controls().LastBalloon().text.startsWith(QString::fromLatin1(c.said)))
            << c.typed << ": " << pane->Controls().LastBalloon().text.toStdString();
        const QString before = c.control == Tach::IdResolution ? resolution
                               : c.control == Tach::IdOffset   ? offset
                                                               : deadband;
        EXPECT_EQ(edit(c.control)->text().toStdString(), before.toStdString()) << c.typed;
    }
    // What was accepted is what the apply writes.
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    view.reset();
    Reconnect();
    view = Open();
    auto* analog = qobject_cast<AI_Dialog_Feedback*>(view->SidePane(CFeedbackView::kVelocity));
    ASSERT_NE(analog, nullptr);
    ASSERT_NE(analog->SettingsPane(), nullptr);
    EXPECT_NEAR(FindControl<QLineEdit>(analog->SettingsPane(), Tach::IdResolution)->text().toDouble(), 3.0, 0.01);
    EXPECT_NEAR(FindControl<QLineEdit>(analog->SettingsPane(), Tach::IdOffset)->text().toDouble(), 0.5, 0.01);
    EXPECT_NEAR(FindControl<QLineEdit>(analog->SettingsPane(), Tach::IdDeadband)->text().toDouble(), 20.0, 0.5);
}

// A drive of protocol index 5 keeps the analog deadband in an object it only reads out: the
// tachometer does not offer it for typing. A value the drive refuses fails the apply, naming it,
// and the drive keeps what it had.
TEST_F(FeedbackForm, OnAnOlderDriveTheTachometerOffersNoDeadbandAndARefusedWriteFailsTheApply)
{
    WithBoard(2, 0);
    Start(kFeedbackCapabilities, 5);
    auto view = Open();
    qortest::ShowActive(*view);
    auto* pane = ChooseTachometer(*view);
    ASSERT_NE(pane, nullptr);
    using Tach = AI_ConfigPane_Feedback_Settings_Tachometer;
    EXPECT_FALSE(FindControl<QLineEdit>(pane, Tach::IdDeadband)->isEnabled());
    EXPECT_TRUE(FindControl<QLineEdit>(pane, Tach::IdResolution)->isEnabled());
    guitest::Type(FindControl<QLineEdit>(pane, Tach::IdResolution), QStringLiteral("3"));
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());

    constexpr int kAnalogInputObject = 21;
    guitest::Type(FindControl<QLineEdit>(pane, Tach::IdResolution), QStringLiteral("4"));
    served->Front().RefuseWrites([](int object) { return object == kAnalogInputObject; });
    app.boxes.clear();
    EXPECT_FALSE(ApplyAnswering(*view));
    EXPECT_TRUE(session->IsConnected());
    EXPECT_TRUE(view->IsMarkedModified());
    ASSERT_FALSE(app.boxes.empty());
    const std::string said = app.boxes.back().text.toStdString();
    EXPECT_NE(said.find("The drive refused the analog input settings"), std::string::npos) << said;
    EXPECT_NE(said.find("Refused by the drive: object 21, parameter "), std::string::npos) << said;
    EXPECT_NE(said.find("The drive keeps the values it had"), std::string::npos) << said;
}

// The drive keeps a tachometer's scale in steps: once applied, the resolution shows what the drive
// holds (5000 V/krpm is kept as 5002.748), as a fresh connection reads it, not what was typed.
TEST_F(FeedbackForm, AnAppliedTachometerResolutionShowsWhatTheDriveHolds)
{
    WithBoard(2, 0);
    Start();
    auto view = Open();
    qortest::ShowActive(*view);
    auto* pane = ChooseTachometer(*view);
    ASSERT_NE(pane, nullptr);
    using Tach = AI_ConfigPane_Feedback_Settings_Tachometer;
    guitest::Type(FindControl<QLineEdit>(pane, Tach::IdResolution), QStringLiteral("5000"));
    ASSERT_TRUE(ApplyAnswering(*view)) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    const std::string shown = FindControl<QLineEdit>(pane, Tach::IdResolution)->text().toStdString();
    EXPECT_NE(shown, "5000.000") << "the drive holds no scale of exactly 5000 V/krpm";
    view.reset();
    Reconnect();
    view = Open();
    auto* analog = qobject_cast<AI_Dialog_Feedback*>(view->SidePane(CFeedbackView::kVelocity));
    ASSERT_NE(analog, nullptr);
    ASSERT_NE(analog->SettingsPane(), nullptr);
    EXPECT_EQ(FindControl<QLineEdit>(analog->SettingsPane(), Tach::IdResolution)->text().toStdString(), shown);
}

// The drive measures its motor with an EnDat encoder, with limits matched to the motor, and the
// program's monitors and units as the program runs them.
class EndatFeedbackForm : public guitest::TunedDriveFixture {
protected:
    void SetUp() override
    {
        const auto file = std::filesystem::path(QOR_SIMULATED_MOTOR_FILES) / "servo-750w-endat.motor";
        std::ifstream in(file);
        simulation = motion::drivesim::ReadMotorFile(in, file.string());
        Connect(motion::drive::config::kLastProtocolVersion);
        RegisterUserUnitsTranslations();
        monitors = std::make_unique<SessionMonitors>(*session, shell);
    }
    void TearDown() override
    {
        monitors.reset();
        ReleaseUserUnitsTranslations();
        TunedDriveFixture::TearDown();
    }
    // Chooses the velocity loop's feedback (the network interface's first input for "Network
    // Interface") and applies the form as "Apply Changes" does; the review's velocity pane is read
    // while it is shown, then closed.
    struct Review {
        QString overSpeed;
        bool marked = true;
    };
    Review ApplyVelocityFeedback(const QString& choice, bool invertPosition = false)
    {
        auto view = std::make_unique<CFeedbackView>(formSession.get());
        view->OnInitialUpdate();
        qortest::ShowActive(*view);
        QComboBox* velocity = FindControl<QComboBox>(view.get(), CFeedbackView::IdVelocitySource);
        if (velocity->currentText() != choice)
            Choose(velocity, choice);
        if (auto* inputs = qobject_cast<CCSInterfaceInputDialog*>(view->SidePane(CFeedbackView::kVelocity)))
            inputs->List()->item(1)->setCheckState(Qt::Checked);
        if (invertPosition) {
            auto* direction = FindControl<QComboBox>(view.get(), CFeedbackView::IdPositionDirection);
            Choose(direction, direction->itemText(direction->currentIndex() == 0 ? 1 : 0));
        }
        Review review;
        qortest::ModalAnswerer answerer;
        answerer.other = [&review](QWidget& window) {
            if (auto* dialog = qobject_cast<LimitsReviewDlg*>(&window)) {
                VelocityLimitsPane* pane = dialog->VelocityPane();
                review.overSpeed = FindControl<QLineEdit>(pane, VelocityLimitsPane::IdOverSpeed)->text();
                review.marked = pane->IsMarked(VelocityLimitsPane::IdOverSpeed);
                dialog->reject();
            }
        };
        app.boxAnswer = QMessageBox::Yes;
        EXPECT_TRUE(view->ValidateAll()) << choice.toStdString();
        view->ApplyPanes();
        EXPECT_TRUE(view->LastApplySucceeded()) << choice.toStdString();
        return review;
    }
    // What the drive holds that is kept in feedback counts, as a fresh session reads it.
    struct Held {
        double overSpeed, positive, zeroWindow, inPosition;
    };
    Held HeldByTheDrive()
    {
        Reconnect();
        monitors = std::make_unique<SessionMonitors>(*session, shell);
        const auto& velocity = Model(0).GetStatus().velocityIndication;
        const auto& position = Model(0).GetStatus().positionIndication;
        return {velocity.overSpeedLimit, velocity.positiveVelocityLimit, velocity.zeroSpeedWindow,
                position.inPositionWindow};
    }

    drive::testing::RecordingShell shell;
    std::unique_ptr<SessionMonitors> monitors;
};

// The velocity loop goes over to the network interface, whose counts have no calibration, and
// back to the EnDat encoder. The drive's limits keep their counts throughout (they were written
// as speeds of one feedback in the counts of the other: the over speed came back as 241 counts a
// second), the review after each apply shows the limits the drive holds, and a first apply that
// changes no resolution does not say it did.
TEST_F(EndatFeedbackForm, ALoopFeedbackWithoutCalibrationAndBackLeavesTheDrivesLimitsAsTheyWere)
{
    const auto before = HeldByTheDrive();
    ASSERT_GT(before.overSpeed, 0.0);
    const QString resolutionTitle = QStringLiteral("Loop Feedback Resolution Changed");
    const auto resolutionTold = [&] {
        return std::any_of(app.boxes.begin(), app.boxes.end(),
                           [&](const auto& box) { return box.title == resolutionTitle; });
    };

    app.boxes.clear();
    const Review unchanged = ApplyVelocityFeedback(QStringLiteral("FB1 - EnDat 2.2"), true);
    EXPECT_FALSE(resolutionTold()) << "only the position direction changed";
    EXPECT_FALSE(unchanged.marked);
    const double shown = unchanged.overSpeed.toDouble();
    EXPECT_NEAR(shown, 38.333, 0.001) << unchanged.overSpeed.toStdString();

    ApplyVelocityFeedback(QStringLiteral("Network Interface"));
    const Review back = ApplyVelocityFeedback(QStringLiteral("FB1 - EnDat 2.2"));
    EXPECT_EQ(back.overSpeed, unchanged.overSpeed);
    EXPECT_FALSE(back.marked);

    const auto after = HeldByTheDrive();
    EXPECT_NEAR(after.overSpeed, before.overSpeed, before.overSpeed * 1e-6);
    EXPECT_NEAR(after.positive, before.positive, before.positive * 1e-6);
    EXPECT_NEAR(after.zeroWindow, before.zeroWindow, before.zeroWindow * 1e-6);
    EXPECT_NEAR(after.inPosition, before.inPosition, before.inPosition * 1e-6);
}

// In User Units the ratio "1 rev = 1 rev" of the EnDat encoder's 2^20 counts a turn reads
// "1048576 ct = 1 rev" once the feedback unit goes to counts, and "1 rev" again back (it read
// "1 ct = 1 rev": the number stayed and meant another position).
TEST_F(EndatFeedbackForm, AFeedbackUnitChangedInUserUnitsKeepsWhatTheRatioSays)
{
    using UU = UserUnitsEditor;
    using UV = CUserUnitsView;
    QWidget frame;
    auto* view = new CUserUnitsView(formSession.get());
    (new QVBoxLayout(&frame))->addWidget(view);
    view->OnInitialUpdate();
    qortest::ShowActive(frame);
    const auto choose = [&](const char* unit) {
        Choose(FindControl<QComboBox>(view, UV::IdFeedbackPositionUnit), QString::fromLatin1(unit));
    };
    const auto shown = [&](int control) { return FindControl<QLineEdit>(view, control)->text().toStdString(); };
    const auto held = [&] {
        double amount = 0.0;
        EXPECT_TRUE(view->Editor()->getDoubleParam(UU::FeedbackPositionAmount, amount));
        return amount;
    };
    choose("rev");
    guitest::Type(FindControl<QLineEdit>(view, UV::IdFeedbackPositionAmount), QStringLiteral("1"));
    guitest::Type(FindControl<QLineEdit>(view, UV::IdLoadPositionAmount), QStringLiteral("1"));
    choose("ct");
    EXPECT_NEAR(held(), 1048576.0, 1e-6);
    EXPECT_EQ(shown(UV::IdFeedbackPositionAmount), "1048600") << "four significant digits";
    EXPECT_EQ(shown(UV::IdLoadPositionAmount), "1");
    choose("rev");
    EXPECT_NEAR(held(), 1.0, 1e-12);
    EXPECT_EQ(shown(UV::IdFeedbackPositionAmount), "1");
}

}  // namespace
}  // namespace jov::setup::qor
