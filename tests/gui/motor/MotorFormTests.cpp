// The "Motor" form with real widgets on a simulated drive: the motor type choice and its
// refusals, the commutation box and its editor, the limits review after an apply, and "Save"
// into the motor database.

#include "app/ModalAnswerer.h"
#include "app/controls/CComboCompletion.h"
#include "app/session/SessionMonitors.h"
#include "gui/driveconfig/limits/LimitPanes.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/motor/CMotorView.h"
#include "gui/motor/EncoderPanes.h"
#include "gui/motor/MotorDbDialogs.h"
#include "gui/motor/MotorDbRecords.h"
#include "persist/motordb/MotorDatabase.h"
#include "persist/motordb/xml/MotorDBXMLWrapper.h"
#include "model/devices/FeedbackDevices.h"
#include "gui/motor/CommutationEditor.h"
#include "framework/views/FormEvents.h"
#include "gui/motor/CommutationPane.h"
#include "gui/motor/MotorEditor.h"
#include "gui/motor/MotorPanes.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"

#include "transfer/TransferGroups.h"

#include "gui/FormDriveFixture.h"
#include "InductionMotorEntries.h"
#include "WaitUntil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

namespace jov::setup::qor {
namespace {

namespace electrical = motion::drive::model::electrical;
namespace model = motion::drive::model;
using guitest::Choose;
using guitest::Type;
using mfcext::mvc::FindControl;
using model::control::ControlSource;
namespace SourceKind = model::control::SourceKind;

// An analog input, Halls and incremental encoders on both feedback ports, and an EnDat port.
constexpr std::uint64_t kDriveCapabilities = 1081;

class MotorForm : public guitest::DriveFixture {
protected:
    void SetUp() override
    {
        settings.identity.capabilities = kDriveCapabilities;
        // A power board of 20 A peak and 10 A continuous (0.1 A a count), which scales the drive's
        // currents and gives a new motor its defaults.
        settings.factorySettings = [](motion::drivesim::CatalogueDictionary& dictionary) {
            dictionary.WithEditor([](motion::drive::config::CacheEditor& editor) {
                for (const auto& [parameter, raw] : {std::pair{57, 200}, std::pair{58, 100}})
                    editor.setValue<unsigned short>(motion::drive::config::kPowerBoardConfig, parameter,
                                                    static_cast<unsigned short>(raw));
                return true;
            });
        };
        Connect();
    }
    // The motor of a type index of the form, chosen through the editor. Brushed first puts an
    // encoder on the primary port (the drive comes without motor feedback), so that the motor
    // group can be written.
    void UseMotorType(int index)
    {
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 0));
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, index));
    }
    std::unique_ptr<CMotorView> Open()
    {
        auto view = std::make_unique<CMotorView>(formSession.get());
        view->OnInitialUpdate();
        return view;
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : app.boxes)
            texts << box.text;
        return texts;
    }
    ControlSource& Slot(int slot)
    {
        return const_cast<ControlSource&>(Model(1).GetControl().driveConfiguration.GetControlSource(slot));
    }
    void SetSlot(int slot, ControlSource source)
    {
        Model(1).GetControl().driveConfiguration.SetControlSource(slot, source);
    }
};

TEST_F(MotorForm, HallVelocityFeedbackAllowsOnlyBrushlessTypes)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    SetSlot(4, ControlSource(SourceKind::CommutationSensor, 0));
    auto view = Open();
    auto* type = FindControl<QComboBox>(view.get(), CMotorView::IdMotorType);
    ASSERT_EQ(type->currentText(), QStringLiteral("Brushless"));

    Choose(type, QStringLiteral("Stepper"));
    ASSERT_EQ(BoxTexts(),
              (QStringList{"Hall sensors are used as velocity feedback source. Motor type is incompatible."}));
    EXPECT_EQ(type->currentText(), QStringLiteral("Brushless"));
    EXPECT_EQ(Motor().GetMotorType(), electrical::MotorType::Brushless);
    EXPECT_FALSE(view->IsLimitsReviewPending());

    app.boxes.clear();
    app.boxAnswer = QMessageBox::Yes;
    Choose(type, QStringLiteral("Linear Brushless"));
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text,
              QStringLiteral("This will cause all motor and feedback parameters to reset to defaults. "
                             "Are you sure you want to continue?"));
    EXPECT_EQ(type->currentText(), QStringLiteral("Linear Brushless"));
    EXPECT_EQ(Motor().linear, 1);
    EXPECT_TRUE(view->IsLimitsReviewPending());
}

TEST_F(MotorForm, TheSameTypeAsksNothingAndNoKeepsEverything)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    Motor().peakCurrent = 7.5;
    auto view = Open();
    auto* type = FindControl<QComboBox>(view.get(), CMotorView::IdMotorType);
    CMotorPMPane* pane = view->PMPane();
    ASSERT_NE(pane, nullptr);

    Choose(type, QStringLiteral("Brushless"));
    EXPECT_TRUE(app.boxes.empty());

    app.boxAnswer = QMessageBox::No;
    Choose(type, QStringLiteral("Brushed"));
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(type->currentText(), QStringLiteral("Brushless"));
    EXPECT_EQ(Motor().GetMotorType(), electrical::MotorType::Brushless);
    EXPECT_DOUBLE_EQ(Motor().peakCurrent, 7.5);
    EXPECT_EQ(view->PMPane(), pane) << "the panes stay";
    EXPECT_FALSE(view->IsLimitsReviewPending());
}

TEST_F(MotorForm, PanesFollowTheMotorType)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    auto view = Open();
    qortest::ShowActive(*view);
    auto* type = FindControl<QComboBox>(view.get(), CMotorView::IdMotorType);
    ASSERT_NE(view->CommutationPane(), nullptr);
    ASSERT_NE(view->BrakingPane(), nullptr);
    EXPECT_TRUE(FindControl<QComboBox>(view.get(), CMotorView::IdFeedback)->isVisible());

    app.boxAnswer = QMessageBox::Yes;
    struct Case {
        const char* type;
        bool induction;
        bool feedbackShown;  // a brushed motor has no choice of motor feedback
    };
    const Case cases[] = {{"Brushed", false, false},
                          {"AC Induction", true, true},
                          {"Voice Coil", false, false},
                          {"Brushless", false, true}};
    for (const Case& c : cases) {
        Choose(type, QString::fromLatin1(c.type));
        EXPECT_EQ(type->currentText(), QString::fromLatin1(c.type));
        EXPECT_EQ(view->InductionPane() != nullptr, c.induction) << c.type;
        EXPECT_EQ(view->PMPane() != nullptr, !c.induction) << c.type;
        EXPECT_EQ(FindControl<QComboBox>(view.get(), CMotorView::IdFeedback)->isVisible(), c.feedbackShown) << c.type;
        EXPECT_EQ(FindControl<QLabel>(view.get(), CMotorView::IdFeedbackLabel)->isVisible(), c.feedbackShown);
        if (!c.feedbackShown) {
            EXPECT_EQ(Slot(6), ControlSource(SourceKind::Encoder, 0)) << c.type;
        }
    }
}

// A motor cannot run with a maximum speed or a torque constant of 0: the field refuses it where
// it is typed and keeps the value before; a number typed with an exponent is taken as any other.
TEST_F(MotorForm, MaxSpeedAndKtRefuseZeroAndTakeANumberWithAnExponent)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    auto view = Open();
    qortest::ShowActive(*view);
    const auto refusesZero = [&](mfcext::mvc::CJOVSetupPane* pane, int id, const char* message) {
        auto* edit = FindControl<QLineEdit>(pane, id);
        Type(edit, QStringLiteral("1e3"));
        EXPECT_EQ(edit->text().trimmed(), QStringLiteral("1000")) << pane->Controls().LastBalloon().text.toStdString();
        Type(edit, QStringLiteral("2.5E1"));
        EXPECT_EQ(edit->text().trimmed(), QStringLiteral("25")) << pane->Controls().LastBalloon().text.toStdString();
        for (const char* typed : {"0", "0e0"}) {
            Type(edit, QLatin1String(typed));
            EXPECT_EQ(pane->Controls().LastBalloon().text, QLatin1String(message)) << typed;
            EXPECT_EQ(edit->text().trimmed(), QStringLiteral("25")) << typed;
        }
        // A move to another field within a quarter second of a refusal takes the focus back to
        // the refused one (the balloon is shown again): the engineer reads the balloon first.
        QTest::qWait(300);
    };
    refusesZero(view->PMPane(), CMotorPMPane::IdMaxSpeed, "Max Speed must be greater than 0.");
    EXPECT_DOUBLE_EQ(Motor().maxSpeed, 25.0);
    refusesZero(view->PMPane(), CMotorPMPane::IdKt, "Motor Kt must be greater than 0.");

    app.boxAnswer = QMessageBox::Yes;
    Choose(FindControl<QComboBox>(view.get(), CMotorView::IdMotorType), QStringLiteral("AC Induction"));
    ASSERT_NE(view->InductionPane(), nullptr);
    refusesZero(view->InductionPane(), CMotorACInductionPane::IdMaxSpeed, "Max Speed must be greater than 0.");
    EXPECT_DOUBLE_EQ(Motor().maxSpeed, 25.0);
}

// Tab goes through the motor's data, then its feedback, the commutation and the braking, each
// unit list right after its value; it never leaves a pane before its last field.
TEST_F(MotorForm, TabGoesThroughTheMotorThenFeedbackCommutationAndBraking)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    auto view = Open();
    qortest::ShowActive(*view);
    app.boxAnswer = QMessageBox::Yes;
    struct Case {
        const char* type;
        std::vector<std::pair<int, int>> valueAndUnit;
    };
    const Case cases[] = {
        {"Brushless",
         {{CMotorPMPane::IdMaxSpeed, CMotorPMPane::IdSpeedUnit},
          {CMotorPMPane::IdKe, CMotorPMPane::IdKeUnit},
          {CMotorPMPane::IdKt, CMotorPMPane::IdKtUnit},
          {CMotorPMPane::IdMaxTemperature, CMotorPMPane::IdTemperatureUnit}}},
        {"AC Induction",
         {{CMotorACInductionPane::IdMaxSpeed, CMotorACInductionPane::IdSpeedUnit},
          {CMotorACInductionPane::IdRatedSpeed, CMotorACInductionPane::IdRatedSpeedUnit},
          {CMotorACInductionPane::IdMaxTemperature, CMotorACInductionPane::IdTemperatureUnit},
          {CMotorACInductionPane::IdPower, CMotorACInductionPane::IdPowerUnit}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Choose(FindControl<QComboBox>(view.get(), CMotorView::IdMotorType), QString::fromLatin1(c.type));
        QWidget* motorPane = view->InductionPane() != nullptr ? static_cast<QWidget*>(view->InductionPane())
                                                              : static_cast<QWidget*>(view->PMPane());
        ASSERT_NE(motorPane, nullptr);
        const std::vector<QWidget*> panes{motorPane, FindControl<QComboBox>(view.get(), CMotorView::IdFeedback),
                                          FindControl<QWidget>(view.get(), CMotorView::IdFeedbackPlaceholder),
                                          view->CommutationPane(), view->BrakingPane()};
        const auto paneOf = [&](QWidget* widget) {
            for (std::size_t n = 0; n < panes.size(); ++n) {
                if (panes[n] != nullptr && (widget == panes[n] || panes[n]->isAncestorOf(widget)))
                    return static_cast<int>(n);
            }
            return -1;
        };
        std::vector<QWidget*> chain;
        QWidget* first = FindControl<QComboBox>(view.get(), CMotorView::IdMotorType);
        for (QWidget* at = first->nextInFocusChain(); at != first && chain.size() < 500; at = at->nextInFocusChain()) {
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisible() && at->isEnabled() && view->isAncestorOf(at))
                chain.push_back(at);
        }
        std::vector<int> order;
        for (QWidget* widget : chain) {
            const int pane = paneOf(widget);
            if (pane >= 0 && (order.empty() || order.back() != pane))
                order.push_back(pane);
        }
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(order, sorted) << "each pane once, in the order of the form";
        for (const auto& [value, unit] : c.valueAndUnit) {
            QWidget* valueField = FindControl<QWidget>(motorPane, value);
            QWidget* unitList = FindControl<QWidget>(motorPane, unit);
            const auto at = std::find(chain.begin(), chain.end(), valueField);
            ASSERT_NE(at, chain.end()) << value;
            if (!unitList->isEnabled())
                continue;
            ASSERT_NE(at + 1, chain.end()) << value;
            EXPECT_EQ(*(at + 1), unitList) << value;
        }
    }
}

// The brake delays are given only with brake control on; off, they are 0 and cannot be edited.
TEST_F(MotorForm, TheBrakeDelaysAreEditedOnlyWithTheBrakeOn)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    auto view = Open();
    qortest::ShowActive(*view);
    auto* pane = view->BrakingPane();
    ASSERT_NE(pane, nullptr);
    auto* brake = FindControl<QCheckBox>(pane, CMotorBrakingPane::IdBrake);
    ASSERT_FALSE(brake->isChecked());
    const auto delaysEnabled = [&] {
        return std::pair{FindControl<QLineEdit>(pane, CMotorBrakingPane::IdApplyDelay)->isEnabled(),
                         FindControl<QLineEdit>(pane, CMotorBrakingPane::IdReleaseDelay)->isEnabled()};
    };
    EXPECT_EQ(delaysEnabled(), std::pair(false, false));
    app.boxAnswer = QMessageBox::Yes;  // the event actions follow the brake control
    brake->click();
    EXPECT_EQ(delaysEnabled(), std::pair(true, true));
    view->UpdateTitleAndControls();
    EXPECT_EQ(delaysEnabled(), std::pair(true, true));
    brake->click();
    view->UpdateTitleAndControls();
    EXPECT_EQ(delaysEnabled(), std::pair(false, false));
}

// Applies the form as the main window's Apply Changes does, answering the review.
class MotorFormApply : public MotorForm {
protected:
    void ApplyAnsweringReview(CMotorView& view)
    {
        qortest::ModalAnswerer answerer;
        answerer.other = [this](QWidget& window) {
            if (auto* review = qobject_cast<LimitsReviewDlg*>(&window)) {
                ++reviews;
                reviewed(*review);
                review->reject();
            }
        };
        app.boxAnswer = QMessageBox::Ok;
        view.OnApplyChanges();
    }
    // An apply the drive answers by refusing the feedback source assignment, written after the
    // motor data: the failure names the group and the drive's answer, says that the rest was put
    // back, and the session stays connected with the form's edits kept.
    void ApplyRefusedAfterTheMotorData(CMotorView& view)
    {
        served->Front().RefuseWrites([](int object) { return object == motion::drive::config::kConfigObject_Control; });
        app.boxes.clear();
        ApplyAnsweringReview(view);
        served->Front().RefuseWrites(nullptr);
        EXPECT_FALSE(view.LastApplySucceeded());
        ASSERT_FALSE(app.boxes.empty());
        EXPECT_FALSE(BoxTexts().join(QLatin1Char('|')).contains(QStringLiteral("Disconnecting")))
            << BoxTexts().join(QLatin1Char('|')).toStdString();
        const std::string said = app.boxes.back().text.toStdString();
        EXPECT_NE(said.find("The drive refused the feedback source assignment."), std::string::npos) << said;
        EXPECT_NE(said.find("Refused by the drive: object " +
                            std::to_string(motion::drive::config::kConfigObject_Control) + ", parameter "),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("(Application Error)"), std::string::npos) << said;
        EXPECT_NE(said.find("The drive keeps the values it had"), std::string::npos) << said;
        EXPECT_TRUE(session->IsConnected());
        EXPECT_TRUE(view.IsMarkedModified());
    }
    int reviews = 0;
    std::function<void(LimitsReviewDlg&)> reviewed = [](LimitsReviewDlg&) {};
};

TEST_F(MotorFormApply, TwoAppliesWithoutChangeShowTheReviewOnce)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    auto view = Open();
    app.boxAnswer = QMessageBox::Yes;
    Choose(FindControl<QComboBox>(view.get(), CMotorView::IdMotorType), QStringLiteral("Linear Brushless"));
    // The new motor's ratings (the drive's power board gives none).
    Type(FindControl<QLineEdit>(view->PMPane(), CMotorPMPane::IdPeakCurrent), QStringLiteral("4"));
    Type(FindControl<QLineEdit>(view->PMPane(), CMotorPMPane::IdContinuousCurrent), QStringLiteral("2"));
    ApplyAnsweringReview(*view);
    EXPECT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString() << "\n"
                                            << ::testing::PrintToString(recorded.Texts());
    EXPECT_EQ(reviews, 1);
    ApplyAnsweringReview(*view);
    EXPECT_EQ(reviews, 1);
    EXPECT_FALSE(view->IsLimitsReviewPending());

    // A motor-data change the pane reports makes the next apply review again.
    Type(FindControl<QLineEdit>(view->PMPane(), CMotorPMPane::IdMaxSpeed), QStringLiteral("2.5"));
    QApplication::processEvents();
    EXPECT_TRUE(view->IsLimitsReviewPending());
    ApplyAnsweringReview(*view);
    EXPECT_EQ(reviews, 2);
}

TEST_F(MotorFormApply, ALowerMotorPeakCurrentIsAppliedAndTheReviewShowsTheLoweredLimits)
{
    // The program's monitors pull the limits within the new motor's ratings.
    drive::testing::RecordingShell shell;
    auto monitors = std::make_unique<SessionMonitors>(*session, shell);
    UseMotorType(CMotorView::kBrushlessIndex);
    auto& transfers = *formSession->GetTransferSet();
    // A motor of 10 A peak, 5 A continuous on limits of 8 A and 4 A.
    Motor().peakCurrent = 10.0;
    Motor().continuousCurrent = 5.0;
    ASSERT_TRUE(transfers.TransferToCache(motion::drive::transfer::kMotorGroup, true, true));
    transfers.EnsureTransfer(motion::drive::transfer::kCurrentIndicationGroup);
    Model(1).GetStatus().currentIndication.peakLimit = 8.0;
    Model(1).GetStatus().currentIndication.continuousLimit = 4.0;
    ASSERT_TRUE(transfers.TransferToCache(motion::drive::transfer::kCurrentIndicationGroup, true, true));
    shell.boxes.clear();

    auto view = Open();
    const double lowered = 6.0;
    Type(FindControl<QLineEdit>(view->PMPane(), CMotorPMPane::IdPeakCurrent), QStringLiteral("6"));
    QApplication::processEvents();
    ASSERT_DOUBLE_EQ(Motor().peakCurrent, lowered);
    QString shownPeak;
    QString peakBound;
    QString continuousBound;
    reviewed = [&](LimitsReviewDlg& review) {
        shownPeak = FindControl<QLineEdit>(review.CurrentPane(), CurrentLimitsPane::IdPeak)->text();
        peakBound = FindControl<QLabel>(review.CurrentPane(), CurrentLimitsPane::IdPeakMax)->text();
        continuousBound = FindControl<QLabel>(review.CurrentPane(), CurrentLimitsPane::IdContinuousMax)->text();
    };
    ApplyAnsweringReview(*view);
    ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(shownPeak.toDouble(), lowered) << shownPeak.toStdString();
    // The bounds beside the limits are the motor's ratings, not the drive's 20 A.
    EXPECT_EQ(peakBound.toStdString(), "<= 6");
    EXPECT_EQ(continuousBound.toStdString(), "<= 5");
    EXPECT_NE(
        std::find(shell.boxes.begin(), shell.boxes.end(), "Current limits were adjusted to match the motor's ratings."),
        shell.boxes.end());
    // The drive holds the new motor after a fresh connection.
    view.reset();
    monitors.reset();
    Reconnect();
    for (int group : {motion::drive::transfer::kMotorGroup, motion::drive::transfer::kCurrentIndicationGroup})
        formSession->GetTransferSet()->EnsureTransfer(group);
    EXPECT_NEAR(Motor(0).peakCurrent, lowered, 1e-4);
    EXPECT_NEAR(Model(0).GetStatus().currentIndication.peakLimit, lowered, 1e-3);
    EXPECT_NEAR(Model(0).GetStatus().currentIndication.continuousLimit, 4.0, 1e-3);
}

// A drive (or a template project) whose motor has no feedback device yet: the motor group keeps
// poles, resistance and inductance in the first encoder's object, and the form takes them there
// instead of putting the old values back without a word.
TEST_F(MotorFormApply, PolesAndResistanceAreTakenWithoutAMotorFeedbackDevice)
{
    ASSERT_NE(Slot(6).GetKind(), SourceKind::Encoder) << "the drive comes without motor feedback";
    auto view = Open();
    auto* pane = view->PMPane();
    ASSERT_NE(pane, nullptr);
    Type(FindControl<QLineEdit>(pane, CMotorPMPane::IdPoles), QStringLiteral("6"));
    Type(FindControl<QLineEdit>(pane, CMotorPMPane::IdResistance), QStringLiteral("1.5"));
    EXPECT_EQ(FindControl<QLineEdit>(pane, CMotorPMPane::IdPoles)->text().trimmed(), QStringLiteral("6"));
    EXPECT_EQ(FindControl<QLineEdit>(pane, CMotorPMPane::IdResistance)->text().trimmed(), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(Motor().poles, 3.0);
    EXPECT_DOUBLE_EQ(Motor().GetDynamics().electricalValue1, 1.5);
    Type(FindControl<QLineEdit>(pane, CMotorPMPane::IdPeakCurrent), QStringLiteral("4"));
    Type(FindControl<QLineEdit>(pane, CMotorPMPane::IdContinuousCurrent), QStringLiteral("2"));
    Type(FindControl<QLineEdit>(pane, CMotorPMPane::IdMaxSpeed), QStringLiteral("50"));
    app.boxes.clear();
    ApplyAnsweringReview(*view);
    EXPECT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    view.reset();
    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kMotorGroup);
    EXPECT_DOUBLE_EQ(Motor(0).poles, 3.0);
    EXPECT_NEAR(Motor(0).GetDynamics().electricalValue1, 1.5, 1e-6);
}

// The drive keeps a resistance in steps of 1/4096 Ohm: 0.9 is held as 0.8999023, and shown
// again as the 0.9 typed, not with the step's binary tail.
TEST_F(MotorFormApply, AResistanceTheDriveKeepsInStepsIsShownAsTyped)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    auto view = Open();
    const auto field = [&](int id) { return FindControl<QLineEdit>(view->PMPane(), id); };
    Type(field(CMotorPMPane::IdPeakCurrent), QStringLiteral("4"));
    Type(field(CMotorPMPane::IdContinuousCurrent), QStringLiteral("2"));
    Type(field(CMotorPMPane::IdResistance), QStringLiteral("0.9"));
    ApplyAnsweringReview(*view);
    ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    view.reset();
    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kMotorGroup);
    const double held = Motor(1).GetDynamics().electricalValue1;
    ASSERT_NE(held, 0.9) << "the drive keeps it in steps";
    EXPECT_NEAR(held, 0.9, 1.0 / 4096);
    view = Open();
    EXPECT_EQ(field(CMotorPMPane::IdResistance)->text().trimmed(), QStringLiteral("0.9"));
}

// A store writes storage area 0 also when it holds no record (then only its check word); a new
// connect reads that back as no records, and the next store is not refused as if it would write
// over records it never read.
TEST_F(MotorFormApply, ADriveStoredWithoutRecordsIsStoredAgainAfterAReconnect)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto view = Open();
        EXPECT_TRUE(session->GetDriveController()->StoreConfiguration()) << ::testing::PrintToString(recorded.Texts());
        view.reset();
        Reconnect();
    }
}

// An EnDat encoder's object keeps resistance and inductance from one step up: a new motor's 0 is
// asked for before anything is written (the drive refused the whole motor group before), and
// the motor given them is written and read back from the EnDat encoder's object after a new
// connection (it was read from the incremental encoder's before the drive configuration).
TEST_F(MotorFormApply, AnEncoderMotorAsksForResistanceAndInductanceBeforeWriting)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    {
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        MotorEditor::EnumEntries entries;
        editor.getEnumEntries(MotorEditor::kCommutationFeedback, entries);
        const auto endat = std::find_if(entries.begin(), entries.end(),
                                        [](const auto& entry) { return entry.text.contains(QStringLiteral("EnDat")); });
        ASSERT_NE(endat, entries.end());
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kCommutationFeedback, endat->value));
    }
    auto view = Open();
    const auto field = [&](int id) { return FindControl<QLineEdit>(view->PMPane(), id); };
    Type(field(CMotorPMPane::IdPeakCurrent), QStringLiteral("4"));
    Type(field(CMotorPMPane::IdContinuousCurrent), QStringLiteral("2"));
    app.boxes.clear();
    ApplyAnsweringReview(*view);
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Motor Resistance , Motor Inductance should not be set to 0.")});

    Type(field(CMotorPMPane::IdResistance), QStringLiteral("0.5"));
    Type(field(CMotorPMPane::IdInductance), QStringLiteral("1.2"));
    app.boxes.clear();
    ApplyAnsweringReview(*view);
    ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    view.reset();
    Reconnect();
    view = Open();
    EXPECT_NE(dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(
                  Model(0).GetDevice(6, model::DriveModel::kDriveLevel)),
              nullptr);
    EXPECT_NEAR(Motor(0).GetDynamics().electricalValue1, 0.5, 1.0 / 4096);
    EXPECT_NEAR(Motor(0).GetDynamics().electricalValue2, 0.0012, 1.0 / 16384);
}

// The drive refuses the feedback source assignment, written after the motor data. The refusal is
// the drive's answer, not a lost line: the session stays connected, what was written before is put
// back, the failure names the group and what the drive refused, and the form keeps what was
// typed. Once the drive takes it, the same apply holds after a reconnect.
TEST_F(MotorFormApply, AnApplyRefusedAfterTheMotorDataPutsBackWhatItWroteAndStaysConnected)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    auto view = Open();
    const auto field = [&](int id) { return FindControl<QLineEdit>(view->PMPane(), id); };
    Type(field(CMotorPMPane::IdPeakCurrent), QStringLiteral("4"));
    Type(field(CMotorPMPane::IdContinuousCurrent), QStringLiteral("2"));
    Type(field(CMotorPMPane::IdPoles), QStringLiteral("4"));
    ApplyAnsweringReview(*view);
    ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    const auto expectShown = [&](const char* peak, const char* poles) {
        EXPECT_EQ(field(CMotorPMPane::IdPeakCurrent)->text().trimmed().toStdString(), peak);
        EXPECT_EQ(field(CMotorPMPane::IdPoles)->text().trimmed().toStdString(), poles);
    };

    Type(field(CMotorPMPane::IdPeakCurrent), QStringLiteral("3"));
    Type(field(CMotorPMPane::IdPoles), QStringLiteral("8"));
    ApplyRefusedAfterTheMotorData(*view);
    expectShown("3", "8");

    // The drive holds what it held before the failed apply.
    view.reset();
    Reconnect();
    view = Open();
    expectShown("4", "4");

    Type(field(CMotorPMPane::IdPeakCurrent), QStringLiteral("3"));
    Type(field(CMotorPMPane::IdPoles), QStringLiteral("8"));
    app.boxes.clear();
    ApplyAnsweringReview(*view);
    ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    view.reset();
    Reconnect();
    view = Open();
    expectShown("3", "8");
}

// The same with an AC induction motor: its data, written before the refused assignment, is put back.
TEST_F(MotorFormApply, AnInductionMotorApplyRefusedAfterItsDataLeavesTheDriveAsItWas)
{
    using Pane = CMotorACInductionPane;
    UseMotorType(CMotorView::kBrushlessIndex);
    auto view = Open();
    app.boxAnswer = QMessageBox::Yes;
    Choose(FindControl<QComboBox>(view.get(), CMotorView::IdMotorType), QStringLiteral("AC Induction"));
    ASSERT_NE(view->InductionPane(), nullptr);
    const auto field = [&](int id) { return FindControl<QLineEdit>(view->InductionPane(), id); };
    const auto& typed = guitest::kInductionMotorEntries;
    for (const auto& [control, text] : typed)
        Type(field(control), QString::fromLatin1(text));
    ApplyAnsweringReview(*view);
    ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();

    Type(field(Pane::IdRatedCurrent), QStringLiteral("4"));
    Type(field(Pane::IdPoles), QStringLiteral("2"));
    ApplyRefusedAfterTheMotorData(*view);
    EXPECT_EQ(field(Pane::IdRatedCurrent)->text().trimmed(), QStringLiteral("4"));

    view.reset();
    Reconnect();
    view = Open();
    ASSERT_NE(view->InductionPane(), nullptr);
    for (const auto& [control, text] : typed)
        EXPECT_EQ(field(control)->text().trimmed().toStdString(), text) << control;
}

TEST_F(MotorForm, SaveSaysWhenTheDatabaseCannotBeWritten)
{
    UseMotorType(CMotorView::kBrushlessIndex);
    Motor().manufacturer = "Acme";
    Motor().model = "M-1";
    // The program's configuration, where the database path is kept (no main window is made).
    EXPECT_FALSE(app.InitInstance({}));
    auto view = Open();
    const auto saveInto = [&](const QString& path) {
        ASSERT_TRUE(app.GetAppConfig().SetMotorDbPath(path));
        app.boxes.clear();
        FindControl<QPushButton>(view.get(), CMotorView::IdSaveMotor)->click();
    };
    // A path below a plain file cannot be written.
    std::ofstream(folder.Path() / "plain").put('x');
    saveInto(QString::fromStdString((folder.Path() / "plain" / "motors.xml").string()));
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("The motor could not be saved into the motor database")))
        << app.boxes[0].text.toStdString();
    const QString good = QString::fromStdString((folder.Path() / "motors.xml").string());
    saveInto(good);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text,
              QStringLiteral("The motor \"M-1\" of \"Acme\" was saved into the motor database \"%1\".").arg(good));
    EXPECT_TRUE(QFileInfo::exists(good));

    // A motor of the same name is replaced only when the user says so.
    const auto held = [&] {
        const auto list =
            persist::motordb::motordbxmlwrapper::MotorDBXMLWrapper::Instance()->DeserializeXML(good.toStdString());
        return list.size() == 1 && list[0].motors.size() == 1 ? list[0].motors[0].motorType->maxSpeed : -1.0;
    };
    const double first = held();
    Motor().maxSpeed = first + 10.0;
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        app.boxAnswer = answer;
        saveInto(good);
        ASSERT_FALSE(app.boxes.empty());
        EXPECT_EQ(app.boxes[0].text, QStringLiteral("The motor database \"%1\" holds a motor \"M-1\" of \"Acme\" "
                                                    "already.\nReplace it with the motor shown?")
                                         .arg(good));
        EXPECT_EQ(app.boxes.size(), answer == QMessageBox::Yes ? 2u : 1u);
        EXPECT_DOUBLE_EQ(held(), answer == QMessageBox::Yes ? first + 10.0 : first);
    }
}

// The drive's motor saved into the database with "Save" and taken back with "Select Motor", as
// an engineer does on a fresh drive, then applied.
class MotorDatabaseRoundTrip : public MotorFormApply {
protected:
    void SetUp() override
    {
        persist::motordb::MotorDatabase::ReleaseInstance();
        MotorFormApply::SetUp();
        // The program's configuration, where the database path is kept (no main window is made).
        EXPECT_FALSE(app.InitInstance({}));
        ASSERT_TRUE(app.GetAppConfig().SetMotorDbPath(QString::fromStdString((folder.Path() / "motors.xml").string())));
    }
    void TearDown() override
    {
        persist::motordb::MotorDatabase::ReleaseInstance();
        MotorFormApply::TearDown();
    }
    // Clicks "Select Motor" and, in the dialog, finds and selects the motor of that name.
    void SelectMotor(CMotorView& view, const QString& name)
    {
        qortest::ModalAnswerer answerer;
        answerer.other = [&](QWidget& window) {
            if (auto* dialog = qobject_cast<CSearchSelectDBData*>(&window)) {
                dialog->SearchBox()->lineEdit()->setText(name);
                dialog->OnFindNext();
                FindControl<QPushButton>(dialog, CSearchSelectDBData::IdSelect)->click();
                if (dialog->isVisible())
                    dialog->reject();
            }
        };
        FindControl<QPushButton>(&view, CMotorView::IdSelectMotor)->click();
    }
    // The drive holds a brushless motor on an incremental encoder of that many lines, written
    // without the form's checks (a fresh drive holds a single count), and is connected afresh.
    void HoldEncoderLines(double lines)
    {
        UseMotorType(CMotorView::kBrushlessIndex);
        ASSERT_NE(Encoder(1), nullptr);
        Encoder(1)->SetResolution(lines);
        for (int group : {motion::drive::transfer::kMotorGroup, motion::drive::transfer::kDriveConfigurationGroup,
                          motion::drive::transfer::kFeedbackGroup})
            ASSERT_TRUE(formSession->GetTransferSet()->TransferToCache(group, true, true)) << group;
        Reconnect();
    }
    model::Device_Feedback* Encoder(int copy)
    {
        return dynamic_cast<model::Device_Feedback*>(Model(copy).GetDevice(6, model::DriveModel::kDriveLevel));
    }
};

TEST_F(MotorDatabaseRoundTrip, TheDrivesMotorSavedAndSelectedBackIsWhatTheDriveHeld)
{
    struct Case {
        double lines;  // what the drive holds, in lines (four counts a line)
        bool saved;    // the database keeps whole lines only
    };
    // A fresh drive's single count, a count more than whole lines, and whole lines.
    const Case cases[] = {{0.25, false}, {1000.25, false}, {2500.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        HoldEncoderLines(c.lines);
        auto view = Open();
        ASSERT_NE(Encoder(1), nullptr);
        ASSERT_DOUBLE_EQ(Encoder(1)->GetResolution(), c.lines);
        Motor().model = "Round Trip " + std::to_string(c.lines);
        app.boxes.clear();
        FindControl<QPushButton>(view.get(), CMotorView::IdSaveMotor)->click();
        if (!c.saved) {
            ASSERT_EQ(app.boxes.size(), 1u);
            EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("is not a whole number of lines")))
                << app.boxes[0].text.toStdString();
            EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("The motor was not saved")));
            EXPECT_FALSE(std::filesystem::exists(folder.Path() / "motors.xml"));
        } else {
            ASSERT_EQ(app.boxes.size(), 1u) << BoxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("was saved into the motor database")));
            app.boxes.clear();
            // Taken back after the working copy changed, the motor is what the drive held.
            Encoder(1)->SetResolution(1.0);
            SelectMotor(*view, QString::fromStdString(Motor().model));
            EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_DOUBLE_EQ(Encoder(1)->GetResolution(), c.lines);
        }
        // The form applies what the drive holds without a refusal.
        app.boxes.clear();
        ApplyAnsweringReview(*view);
        EXPECT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
        view.reset();
        Reconnect();
        auto again = Open();
        EXPECT_DOUBLE_EQ(Encoder(0)->GetResolution(), c.lines);
    }
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A user database cut off in the middle is said with its name and line wherever it is opened,
// shown empty rather than as the database opened before, and replaced by "Save" only when the
// engineer agrees, after a copy of it was kept.
TEST_F(MotorDatabaseRoundTrip, ADamagedDatabaseIsSaidAndReplacedOnlyWhenAskedWithACopyKept)
{
    const std::filesystem::path fixtures(QOR_MOTOR_FIXTURES);
    const std::filesystem::path good = folder.Path() / "good.xml";
    const std::filesystem::path damaged = folder.Path() / "motors.xml";
    std::filesystem::copy_file(fixtures / "motors.xml", good);
    std::filesystem::copy_file(fixtures / "motors-truncated.xml", damaged);
    const std::string damagedBytes = FileBytes(damaged);
    UseMotorType(CMotorView::kBrushlessIndex);
    Motor().manufacturer = "Acme";
    Motor().model = "Saved";
    auto view = Open();
    // Opens "Select Motor" and answers how many manufacturers its user database shows.
    const auto userManufacturersShown = [&] {
        int shown = -1;
        qortest::ModalAnswerer answerer;
        answerer.other = [&](QWidget& window) {
            if (auto* dialog = qobject_cast<CSearchSelectDBData*>(&window)) {
                shown = dialog->Tree()->DatabaseItem(MotorDBTree::kUser)->childCount();
                dialog->reject();
            }
        };
        FindControl<QPushButton>(view.get(), CMotorView::IdSelectMotor)->click();
        return shown;
    };
    ASSERT_TRUE(app.GetAppConfig().SetMotorDbPath(QString::fromStdString(good.string())));
    app.boxes.clear();
    EXPECT_EQ(userManufacturersShown(), 2);
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(app.GetAppConfig().SetMotorDbPath(QString::fromStdString(damaged.string())));
    app.boxes.clear();
    EXPECT_EQ(userManufacturersShown(), 0) << "the database opened before is not passed off as this one";
    ASSERT_EQ(app.boxes.size(), 1u);
    const QString said = app.boxes[0].text;
    EXPECT_TRUE(said.contains(QString::fromStdString(damaged.string()))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("is damaged at line 11"))) << said.toStdString();

    // "Save" asks; "No" leaves the file as it was and keeps no copy.
    app.boxes.clear();
    app.boxAnswer = QMessageBox::No;
    FindControl<QPushButton>(view.get(), CMotorView::IdSaveMotor)->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("is damaged at line 11"))) << app.boxes[0].text.toStdString();
    EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("motors.xml.bak"))) << app.boxes[0].text.toStdString();
    EXPECT_EQ(FileBytes(damaged), damagedBytes);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "motors.xml.bak"));

    // "Yes" keeps the damaged file as it was beside the new database holding the motor.
    app.boxes.clear();
    app.boxAnswer = QMessageBox::Yes;
    FindControl<QPushButton>(view.get(), CMotorView::IdSaveMotor)->click();
    ASSERT_EQ(app.boxes.size(), 2u) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(app.boxes[1].text.contains(QStringLiteral("was saved into the motor database")));
    EXPECT_EQ(FileBytes(folder.Path() / "motors.xml.bak"), damagedBytes);
    const auto saved =
        persist::motordb::motordbxmlwrapper::MotorDBXMLWrapper::Instance()->DeserializeXML(damaged.string());
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].motors.size(), 1u);
    EXPECT_EQ(saved[0].motors[0].name, "Saved");
    // The good database was never written.
    EXPECT_EQ(FileBytes(good), FileBytes(fixtures / "motors.xml"));
}

// A database motor with Halls, taken after an AC induction motor, commutates on its Halls again:
// the box shows them ticked, and saved again the motor keeps them.
TEST_F(MotorDatabaseRoundTrip, AMotorWithHallsTakenAfterAnInductionMotorCommutatesOnThem)
{
    namespace motordbio = persist::motordb::motordbio;
    HoldEncoderLines(2500.0);
    {
        CommutationEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        ASSERT_TRUE(editor.setIntParam(CommutationEditor::kHallSensor, 1));
    }
    motordbio::MotorEntry entry = CurrentMotorExporter(*formSession).BuildRecord();
    entry.name = "With Halls";
    ASSERT_NE(entry.halls, nullptr);
    ASSERT_EQ(dynamic_cast<motordbio::IncrementalEncoder&>(*entry.feedbackType).hasHalls, 1);
    persist::motordb::MotorDatabase::Instance().GetUserList().push_back({"Hall Motors", {entry}});
    const std::string path = app.GetAppConfig().MotorDbPath().toStdString();
    ASSERT_TRUE(persist::motordb::MotorDatabase::Instance().SaveAs(path));

    auto view = Open();
    qortest::ShowActive(*view);
    // Taken after an induction motor, and after a brushed one (which leaves no Hall sensor).
    for (const char* before : {"AC Induction", "Brushed"}) {
        SCOPED_TRACE(before);
        app.boxAnswer = QMessageBox::Yes;
        Choose(FindControl<QComboBox>(view.get(), CMotorView::IdMotorType), QString::fromLatin1(before));
        app.boxes.clear();
        SelectMotor(*view, QStringLiteral("With Halls"));
        EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(view->InductionPane(), nullptr);
        auto* halls = FindControl<QCheckBox>(view->CommutationPane(), CCommutationPane::IdHalls);
        EXPECT_TRUE(halls->isVisible());
        EXPECT_TRUE(halls->isChecked());
        EXPECT_EQ(Model(1).GetElectrical().GetCommutation()->GetType(),
                  electrical::CommutationType::IncrementalSinusoidal);
    }

    Motor().model = "Saved Again";
    app.boxes.clear();
    FindControl<QPushButton>(view.get(), CMotorView::IdSaveMotor)->click();
    const auto saved = persist::motordb::motordbxmlwrapper::MotorDBXMLWrapper::Instance()->DeserializeXML(path);
    const motordbio::MotorEntry* again = nullptr;
    for (const auto& maker : saved)
        for (const auto& motor : maker.motors)
            if (motor.name == "Saved Again")
                again = &motor;
    ASSERT_NE(again, nullptr) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dynamic_cast<const motordbio::IncrementalEncoder&>(*again->feedbackType).hasHalls, 1);
    EXPECT_NE(again->halls, nullptr);
}

// A motor without a manufacturer or a model name would be a blank entry of the database: it is
// not saved, and the box says why.
TEST_F(MotorDatabaseRoundTrip, AMotorWithoutAManufacturerOrModelNameIsNotSaved)
{
    HoldEncoderLines(2500.0);
    auto view = Open();
    qortest::ShowActive(*view);
    struct Case {
        const char* manufacturer;
        const char* model;
        const char* missing;
    };
    // Typed as a user does: the old name selected and replaced, or deleted.
    const auto enter = [](QLineEdit* edit, const char* text) {
        Type(edit, QStringLiteral("x"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    };
    for (const Case& c : {Case{"Maker", "", "model"}, Case{"  ", "Model", "manufacturer"}}) {
        enter(FindControl<QLineEdit>(view.get(), CMotorView::IdManufacturer), c.manufacturer);
        enter(FindControl<QLineEdit>(view.get(), CMotorView::IdModel), c.model);
        app.boxes.clear();
        FindControl<QPushButton>(view.get(), CMotorView::IdSaveMotor)->click();
        ASSERT_EQ(app.boxes.size(), 1u) << c.missing;
        EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("The motor has no %1 name").arg(c.missing)))
            << app.boxes[0].text.toStdString();
        EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("The motor was not saved")));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "motors.xml")) << c.missing;
    }
}

TEST_F(MotorDatabaseRoundTrip, ALineCountTheDriveCannotHoldIsRefusedWhereItIsTypedOrSelected)
{
    HoldEncoderLines(2500.0);
    auto view = Open();
    qortest::ShowActive(*view);
    auto* pane = qobject_cast<CIncrementalEncoderPane*>(view->FeedbackPane());
    ASSERT_NE(pane, nullptr);
    // The drive counts quarter lines; a user gives whole lines, and every digit of the range.
    const QString range = QStringLiteral("Allowed range is 1 <= Resolution <= 268435456 lines/rev.");
    auto* resolution = FindControl<QLineEdit>(pane, CIncrementalEncoderPane::IdResolution);
    const std::pair<const char*, QString> refused[] = {
        {"0", range},
        {"0.25", QStringLiteral("The resolution is a whole number of lines: 0.25 lines/rev cannot be set.")},
        {"4096.5", QStringLiteral("The resolution is a whole number of lines: 4096.5 lines/rev cannot be set.")},
        {"268435457", range}};
    for (const auto& [typed, message] : refused) {
        Type(resolution, QString::fromLatin1(typed));
        EXPECT_EQ(pane->Controls().LastBalloon().text, message) << typed;
        EXPECT_DOUBLE_EQ(Encoder(1)->GetResolution(), 2500.0) << typed;
        EXPECT_EQ(resolution->text(), QStringLiteral("2500")) << typed;
    }
    Type(resolution, QStringLiteral("268435456"));
    EXPECT_DOUBLE_EQ(Encoder(1)->GetResolution(), 268435456.0);
    Type(resolution, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Encoder(1)->GetResolution(), 1.0);

    // A database motor of 0 lines (a file written by hand, or by an older program) is refused in
    // the selection dialog, and nothing of the drive's motor changes.
    const std::string manufacturer = Motor().manufacturer;
    persist::motordb::motordbio::MotorEntry entry = CurrentMotorExporter(*formSession).BuildRecord();
    entry.name = "No Lines";
    dynamic_cast<persist::motordb::motordbio::IncrementalEncoder&>(*entry.feedbackType).resolution = 0;
    persist::motordb::MotorDatabase::Instance().GetUserList().push_back({"Old Files", {entry}});
    ASSERT_TRUE(persist::motordb::MotorDatabase::Instance().SaveAs(app.GetAppConfig().MotorDbPath().toStdString()));
    app.boxes.clear();
    SelectMotor(*view, QStringLiteral("No Lines"));
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, range);
    EXPECT_DOUBLE_EQ(Encoder(1)->GetResolution(), 1.0);
    EXPECT_EQ(Motor().manufacturer, manufacturer);
    EXPECT_NE(Motor().model, "No Lines");
}

TEST_F(MotorDatabaseRoundTrip, AFailedApplySaysWhatTheDriveRefused)
{
    HoldEncoderLines(2500.0);
    auto view = Open();
    // A line count no editor lets through, as a project or an older program may leave it.
    Encoder(1)->SetResolution(0.0);
    app.boxes.clear();
    ApplyAnsweringReview(*view);
    EXPECT_FALSE(view->LastApplySucceeded());
    const QString shown = BoxTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(QStringLiteral("Apply Changes Failed.\n\nThe encoder settings were not written: the "
                                              "resolution of 0 lines/rev cannot be written to the drive.\n"
                                              "Allowed range is 0.25 <= Resolution <= 268435456 lines/rev.")))
        << shown.toStdString();
    view.reset();
    Reconnect();
    auto again = Open();
    EXPECT_DOUBLE_EQ(Encoder(0)->GetResolution(), 2500.0) << "the drive keeps its encoder";
}

// The commutation box and its editor.
class CommutationBox : public MotorFormApply {
protected:
    // A brushless motor on the primary encoder port with the Halls as commutation source.
    void UseHallsAndEncoder()
    {
        // The control board says which Hall inputs the drive has.
        UseMotorType(CMotorView::kBrushlessIndex);
        CommutationEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        ASSERT_TRUE(editor.setIntParam(CommutationEditor::kHallSensor, 1));
        ASSERT_NE(Sensor(), nullptr);
        ASSERT_NE(Model(1).GetElectrical().GetCommutation(), nullptr);
    }
    model::Device_Simple_CommutationSensor* Sensor()
    {
        model::Device* device = nullptr;
        electrical::GetCommutationSource(Model(1), device);
        return dynamic_cast<model::Device_Simple_CommutationSensor*>(device);
    }
};

TEST_F(CommutationBox, ResetRestoresTheHallAlignmentOfTheSpacing)
{
    UseHallsAndEncoder();
    CommutationEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    auto* incremental = dynamic_cast<electrical::IncrementalCommutation*>(Model(1).GetElectrical().GetCommutation());
    ASSERT_NE(incremental, nullptr);
    struct Case {
        int method;
        int after;
        double first, second;  // degrees
    };
    const Case cases[] = {{0, 0, 0.0, 180.0}, {1, 1, 240.0, 60.0}};
    for (const Case& c : cases) {
        Sensor()->SetMethod(c.method);
        incremental->GetChannel(1)->SetAngle(0, 1.0);
        incremental->GetChannel(1)->SetAngle(1, 2.0);
        ASSERT_TRUE(editor.RestoreDefaults()) << c.method;
        EXPECT_EQ(Sensor()->GetMethod(), c.after);
        EXPECT_NEAR(incremental->GetChannel(1)->GetAngle(0) * 180.0 / std::numbers::pi, c.first, 1e-9) << c.method;
        EXPECT_NEAR(incremental->GetChannel(1)->GetAngle(1) * 180.0 / std::numbers::pi, c.second, 1e-9) << c.method;
    }
    // "Other" becomes 120 degrees and leaves the channel alone.
    Sensor()->SetMethod(2);
    incremental->GetChannel(1)->SetAngle(0, 1.0);
    ASSERT_TRUE(editor.RestoreDefaults());
    EXPECT_EQ(Sensor()->GetMethod(), 1);
    EXPECT_DOUBLE_EQ(incremental->GetChannel(1)->GetAngle(0), 1.0);
    // Without the Halls as commutation source there is nothing to reset.
    SetSlot(7, ControlSource::NoSource());
    EXPECT_FALSE(editor.RestoreDefaults());
}

TEST_F(CommutationBox, ClearingTheOnlyFeedbackIsRefusedInTheBox)
{
    UseHallsAndEncoder();
    SetSlot(6, ControlSource::NoSource());
    auto view = Open();
    CCommutationPane* pane = view->CommutationPane();
    ASSERT_NE(pane, nullptr);
    auto* halls = FindControl<QCheckBox>(pane, CCommutationPane::IdHalls);
    ASSERT_TRUE(halls->isChecked());
    app.boxes.clear();
    halls->click();
    EXPECT_EQ(BoxTexts(), (QStringList{"Cannot disable both encoder and commutation sensor."}));
    EXPECT_TRUE(halls->isChecked());
    EXPECT_EQ(Slot(7).GetKind(), SourceKind::CommutationSensor);
}

TEST_F(CommutationBox, HallChoicesAndCommutationTypes)
{
    UseHallsAndEncoder();
    CommutationEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setIntParam(CommutationEditor::kSinusoidal, 0));
    EXPECT_EQ(Model(1).GetElectrical().GetCommutation()->GetType(), electrical::CommutationType::Trapezoidal);
    // Velocity feedback on the Halls keeps them.
    SetSlot(4, ControlSource(SourceKind::CommutationSensor, 0));
    EXPECT_FALSE(editor.setIntParam(CommutationEditor::kHallSensor, 0));
    QString message;
    editor.takeMessage(message);
    EXPECT_EQ(message, QStringLiteral("Commutation sensor is used for velocity feedback."));
    SetSlot(4, ControlSource(SourceKind::Encoder, 0));
    // Clearing the Halls under trapezoidal commutation makes it incremental sinusoidal.
    ASSERT_TRUE(editor.setIntParam(CommutationEditor::kHallSensor, 0));
    EXPECT_EQ(Slot(7), ControlSource::NoSource());
    EXPECT_EQ(Model(1).GetElectrical().GetCommutation()->GetType(), electrical::CommutationType::IncrementalSinusoidal);
    ASSERT_TRUE(editor.setIntParam(CommutationEditor::kHallSensor, 1));
    EXPECT_EQ(Slot(7), ControlSource(SourceKind::CommutationSensor, 0));
    // Sinusoidal on an incremental encoder is kind 5; each choice forces 120-degree Halls.
    Sensor()->SetMethod(0);
    ASSERT_TRUE(editor.setIntParam(CommutationEditor::kSinusoidal, 1));
    EXPECT_EQ(Model(1).GetElectrical().GetCommutation()->GetType(), electrical::CommutationType::IncrementalSinusoidal);
    EXPECT_EQ(Sensor()->GetMethod(), 1);
    ASSERT_TRUE(editor.setIntParam(CommutationEditor::kSinusoidal, 0));
    EXPECT_EQ(Model(1).GetElectrical().GetCommutation()->GetType(), electrical::CommutationType::Trapezoidal);
    int value = -1;
    ASSERT_TRUE(editor.getIntParam(CommutationEditor::kSinusoidal, value));
    EXPECT_EQ(value, 0);
    // A brushless motor has no phase pair.
    value = -7;
    EXPECT_TRUE(editor.getEnumParam(CommutationEditor::kPhasePair, value));
    EXPECT_EQ(value, -7);
    EXPECT_FALSE(editor.setEnumParam(CommutationEditor::kPhasePair, 1));
}

// Clearing and ticking the Halls again keeps the spacing and the Hall table that were measured.
TEST_F(CommutationBox, TickingTheHallsAgainKeepsTheirSpacingAndTable)
{
    UseHallsAndEncoder();
    {
        // A measured 120-degree table, 17 degrees off the book's, as the drive holds it.
        CommutationEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        Sensor()->SetMethod(electrical::PolePhaseCommutation::kHalls120);
        Sensor()->ComputeHallAngles(17.0);
        ASSERT_TRUE(editor.apply());
    }
    auto view = Open();
    std::array<double, electrical::PolePhaseCommutation::kStateCount> measured{};
    for (int state = 0; state < electrical::PolePhaseCommutation::kStateCount; ++state)
        measured[state] = Sensor()->GetHallAngle(state);
    ASSERT_NEAR(measured[1] * 180.0 / std::numbers::pi, 17.0 + 60.0, 0.01);
    auto* halls = FindControl<QCheckBox>(view->CommutationPane(), CCommutationPane::IdHalls);
    ASSERT_TRUE(halls->isChecked());
    // The drive forgets the table once the Halls are cleared: the engineer is asked first, and
    // No keeps them as they are.
    app.boxes.clear();
    app.boxAnswer = QMessageBox::No;
    halls->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes.front().title, QStringLiteral("Commutation Sensors"));
    EXPECT_TRUE(halls->isChecked());
    EXPECT_FALSE(view->IsMarkedModified());
    app.boxAnswer = QMessageBox::Yes;
    // Cleared and applied, the drive forgets the table; ticked again, the form gives it back.
    for (const bool checked : {false, true}) {
        halls->click();
        ASSERT_EQ(halls->isChecked(), checked);
        ApplyAnsweringReview(*view);
        ASSERT_TRUE(view->LastApplySucceeded()) << checked << BoxTexts().join(QLatin1Char('|')).toStdString();
    }
    ASSERT_NE(Sensor(), nullptr);
    EXPECT_EQ(Sensor()->GetMethod(), electrical::PolePhaseCommutation::kHalls120);
    for (int state = 0; state < electrical::PolePhaseCommutation::kStateCount; ++state)
        EXPECT_NEAR(Sensor()->GetHallAngle(state), measured[state], 1e-3) << state;
    EXPECT_EQ(FindControl<QComboBox>(view->CommutationPane(), CCommutationPane::IdAngle)->currentText(),
              QStringLiteral("120"));
}

TEST_F(CommutationBox, BrushedPhasePairsReadAsNamedOrThree)
{
    UseMotorType(0);  // brushed, on the primary encoder port
    auto* brushed = dynamic_cast<electrical::BrushedCommutation*>(Model(1).GetElectrical().GetCommutation());
    ASSERT_NE(brushed, nullptr);
    CommutationEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    for (const auto& [stored, shown] :
         {std::pair{0, 0}, std::pair{2, 2}, std::pair{3, 3}, std::pair{5, 5}, std::pair{7, 3}, std::pair{-1, 3}}) {
        brushed->SetBrushedMethod(stored);
        int value = -1;
        ASSERT_TRUE(editor.getEnumParam(CommutationEditor::kPhasePair, value));
        EXPECT_EQ(value, shown) << stored;
    }
    ASSERT_TRUE(editor.setEnumParam(CommutationEditor::kPhasePair, 9));
    EXPECT_EQ(brushed->GetBrushedMethod(), 3);
    // The box shows only the phasing row.
    auto view = Open();
    qortest::ShowActive(*view);
    CCommutationPane* pane = view->CommutationPane();
    EXPECT_TRUE(FindControl<QComboBox>(pane, CCommutationPane::IdPhasing)->isVisible());
    for (int id : {CCommutationPane::IdHalls, CCommutationPane::IdAngle, CCommutationPane::IdTrapezoidal,
                   CCommutationPane::IdSinusoidal, CCommutationPane::IdReset})
        EXPECT_FALSE(FindControl<QWidget>(pane, id)->isVisible()) << id;
}

TEST_F(CommutationBox, TheFeedbackFlagDisablesTrapezoidalUntilClearedAgain)
{
    UseHallsAndEncoder();
    auto view = Open();
    qortest::ShowActive(*view);
    CCommutationPane* pane = view->CommutationPane();
    auto* trapezoidal = FindControl<QRadioButton>(pane, CCommutationPane::IdTrapezoidal);
    const bool allowed = trapezoidal->isEnabled();
    pane->OnFeedbackChanged(true);
    EXPECT_TRUE(pane->IsTrapezoidalDisabled());
    EXPECT_FALSE(trapezoidal->isEnabled());
    mfcext::mvc::FormEvent enable(mfcext::mvc::kTrapezoidalDisabledEvent, 0, 0);
    QCoreApplication::sendEvent(pane, &enable);
    EXPECT_FALSE(pane->IsTrapezoidalDisabled());
    EXPECT_EQ(trapezoidal->isEnabled(), allowed);
}

}  // namespace
}  // namespace jov::setup::qor
