// The "Home" form with real widgets on Qt's offscreen platform, on a simulated drive over UDP:
// the method chosen by its options, hard-stop homing by protocol version, and an apply that the
// drive keeps.

#include "DriveConfigTestSupport.h"

#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/MovingDrive.h"
#include "framework/ControlId.h"
#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/homing/CHomingParametersPage.h"
#include "gui/driveconfig/homing/HomeHardStopPane.h"
#include "gui/driveconfig/homing/HomingEditors.h"
#include "model/electrical/Commutation.h"
#include "transfer/TransferGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using mfcext::mvc::FindControl;
using HE = HomingEditor;
using Page = CHomingParametersPage;

// The frame owns the view, and both stay null until Open. Find and Param go through the view, so a
// test opens the form first; what the form should start from is set in the working model before
// that.
class HomeForm : public testing::ServedFormSession {
protected:
    void TearDown() override
    {
        // The page was built on formSession, so it is deleted with its frame before the base class
        // ends the session.
        delete frame;
        ServedFormSession::TearDown();
    }
    Page* Open()
    {
        frame = new QWidget;
        view = new Page(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return view;
    }
    // A brushed motor whose position loop runs on encoder 1: homing to the index is possible.
    void IndexAvailable()
    {
        // Both groups are ensured before the model is edited, so that a first load of them does
        // not come later and replace what is set here.
        for (int group : {groups::kDriveConfigurationGroup, groups::kCommutationGroup})
            Transfers().EnsureTransfer(group);
        // The second number counts the encoders from 0, so 0 is encoder 1.
        Working().GetControl().driveConfiguration.SetControlSource(3, model::control::ControlSource(4, 0));
        const auto brushed =
            model::electrical::CreateCommutation(model::electrical::CommutationType::IncrementalBrushed);
        Working().GetElectrical().SetCommutation(brushed.get());
    }
    template <class Control>
    Control* Find(int id)
    {
        return FindControl<Control>(view, id);
    }
    int Param(int id)
    {
        // The method is a number and comes through getIntParam, while the options are choices read
        // with getEnumParam. The calls' results are not checked, so -1 comes back if neither sets
        // the value.
        int value = -1;
        if (id == HE::Method)
            view->Editor()->getIntParam(id, value);
        else
            view->Editor()->getEnumParam(id, value);
        return value;
    }

    QWidget* frame = nullptr;
    Page* view = nullptr;
};

TEST_F(HomeForm, TheOptionsChosenGiveTheMethodAndItsPicture)
{
    Open();
    guitest::Choose(Find<QComboBox>(Page::IdHomeSwitch), QStringLiteral("None"));
    guitest::Choose(Find<QComboBox>(Page::IdLimitSwitch), QStringLiteral("Positive"));
    guitest::Choose(Find<QComboBox>(Page::IdDirection), QStringLiteral("Negative"));
    EXPECT_EQ(Param(HE::Method), 18);
    // Pictures rise with the method number within a run: method 17 has 449, so 18 has the next
    // one.
    EXPECT_EQ(view->PictureId(), 449 + 1);
    guitest::Choose(Find<QComboBox>(Page::IdDirection), QStringLiteral("None"));
    EXPECT_EQ(Param(HE::Method), 253) << "no method has these options";
    EXPECT_EQ(view->PictureId(), Page::kNoMethodPicture);
    EXPECT_TRUE(view->IsMarkedModified());

    EXPECT_FALSE(view->Validate());
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text.toStdString(), "Please configure a valid homing method.");
}

TEST_F(HomeForm, MethodPicturesFollowTheTable)
{
    // The offset from method to picture is the same at both ends of a run: 434 for methods 1 and
    // 14, 432 for 17 and 30, 430 for 33 and 35. Method 15 lies between two runs and gives 0.
    const std::pair<std::pair<int, int>, int> cases[] = {
        {{254, 2}, 433}, {{255, 1}, 434}, {{1, 1}, 435},  {{14, 2}, 448},  {{17, 1}, 449},
        {{30, 2}, 462},  {{33, 2}, 463},  {{35, 0}, 465}, {{253, 1}, 487}, {{15, 1}, 0}};
    for (const auto& [method, picture] : cases)
        EXPECT_EQ(Page::MethodPicture(method.first, method.second), picture) << method.first;
}

TEST_F(HomeForm, HardStopHomingClearsTheIndexAndTheSwitchesAndLeavesNoCriterionWhenLeft)
{
    IndexAvailable();
    Transfers().EnsureTransfer(groups::kHomingGroup);
    Working().GetMotion().homing.SetMethod(8);  // index, rising edge, positive limit, positive
    // The page takes up the method when it opens, which is why 8 is set first; the ticked index
    // box below shows that it was read.
    Open();
    auto* index = Find<QCheckBox>(Page::IdIndex);
    auto* hardStop = Find<QCheckBox>(Page::IdHardStop);
    ASSERT_TRUE(index->isChecked());
    ASSERT_TRUE(index->isEnabled());
    ASSERT_FALSE(hardStop->isHidden()) << "the newest drive homes to a hard stop";
    // The pane is made when it is first needed, so there is none before the tick. Afterwards it
    // stays, even when hidden again, and the last check of this test relies on that.
    EXPECT_EQ(view->HardStopPane(), nullptr) << "no criterion set on the drive";

    hardStop->click();
    ASSERT_NE(view->HardStopPane(), nullptr);
    EXPECT_TRUE(view->IsHardStopShown());
    EXPECT_FALSE(index->isChecked());
    EXPECT_FALSE(index->isEnabled());
    for (int combo : {Page::IdHomeSwitch, Page::IdLimitSwitch}) {
        EXPECT_EQ(Find<QComboBox>(combo)->currentText().toStdString(), "None");
        EXPECT_FALSE(Find<QComboBox>(combo)->isEnabled());
    }
    EXPECT_EQ(Param(HE::Index), 0);
    EXPECT_EQ(Param(HE::HomeEdge), 0);
    EXPECT_EQ(Param(HE::LimitSwitch), 0);

    view->HardStopPane()->Criterion(HomeHardStopPane::IdSustainedCurrent)->click();
    QApplication::processEvents();
    EXPECT_EQ(Param(HE::HardStop), 1);
    // The tick cleared the index and the switches but left the direction alone: it is still
    // positive from method 8, and that makes 255 and not 254.
    EXPECT_EQ(Param(HE::Method), 255) << "to a hard stop in the positive direction";
    EXPECT_EQ(view->PictureId(), 434);

    hardStop->click();
    QApplication::processEvents();
    EXPECT_FALSE(view->IsHardStopShown());
    EXPECT_EQ(Param(HE::HardStop), 0);
    EXPECT_TRUE(index->isEnabled());
    // A criterion left set would bring the hard-stop pane back when the form opens next, as the
    // following test shows, so unticking has to clear every one.
    const auto& criteria = Working().GetControl().startupOptions.crashStopDetection;
    EXPECT_TRUE(std::all_of(criteria.begin(), criteria.end(), [](std::uint8_t on) { return on == 0; }));
    EXPECT_TRUE(view->HardStopPane()->IsEdited()) << "the cleared criteria are written on apply";
}

TEST_F(HomeForm, ACriterionOnTheDriveShowsTheHardStopPaneAtOnce)
{
    Transfers().EnsureTransfer(groups::kStartupOptionsGroup);
    // Set before the form opens. Entry 1 of the array is the one the following-error box shows.
    Working().GetControl().startupOptions.crashStopDetection[1] = 1;
    Open();
    EXPECT_TRUE(Find<QCheckBox>(Page::IdHardStop)->isChecked());
    ASSERT_TRUE(view->IsHardStopShown());
    EXPECT_TRUE(view->HardStopPane()->IsChecked(HomeHardStopPane::IdFollowingError));
    EXPECT_FALSE(Find<QComboBox>(Page::IdLimitSwitch)->isEnabled());
}

TEST_F(HomeForm, AnAppliedMethodAndVelocityAreKeptByTheDrive)
{
    Open();
    guitest::Choose(Find<QComboBox>(Page::IdHomeSwitch), QStringLiteral("None"));
    guitest::Choose(Find<QComboBox>(Page::IdLimitSwitch), QStringLiteral("Positive"));
    guitest::Choose(Find<QComboBox>(Page::IdDirection), QStringLiteral("Negative"));
    guitest::Type(Find<QLineEdit>(Page::IdHomePosition), QStringLiteral("120"));
    // The text as the form shows it is kept, since that and not the typed 120 is what the fresh
    // session has to give.
    const QString shown = Find<QLineEdit>(Page::IdHomePosition)->text();
    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsMarkedModified());
    // A passing check does not evaluate the streamed message, so front() is reached when the check
    // fails, and then the list has at least one text.
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front().toStdString();

    // The writes have to be through before the fresh session reads the drive, or it could still
    // find the old values.
    DrainWrites();
    FreshSession fresh(*this);
    HomingEditor readBack(fresh.forms);
    ASSERT_TRUE(readBack.initialize());
    int method = 0;
    ASSERT_TRUE(readBack.getIntParam(HE::Method, method));
    EXPECT_EQ(method, 18);
    EXPECT_NEAR(testing::DoubleOf(readBack, HE::HomePosition), shown.toDouble(), 1e-6);
}

// The drive as it leaves the factory with its motor, over speed and homing speeds set.
class FactoryHomeForm : public HomeForm {
protected:
    void SetUp() override
    {
        // The drive is started from the settings, so they are prepared before the base class sets
        // it up.
        motion::drivesim::MovingDrive::Prepare(settings, motion::drivesim::SimulationSettings{});
        HomeForm::SetUp();
    }
};

// The search for zero runs no faster than the search for the switch, and neither faster than the
// Motor Over Speed: each entry out of that order is refused, naming what it is held to.
TEST_F(FactoryHomeForm, HomingSpeedsAboveTheFastOneOrTheOverSpeedAreRefused)
{
    Open();
    // Text that is no number reads as 0, so the check that slow is above 0 also catches an empty
    // or unreadable field.
    const auto shown = [&](int id) { return Find<QLineEdit>(id)->text().toDouble(); };
    const double fast = shown(Page::IdFastVelocity);
    const double slow = shown(Page::IdSlowVelocity);
    ASSERT_GT(slow, 0.0);
    // The cases are built on this order: with 10 and 100, for example, 200 is too fast for the
    // slow speed, 5 too slow for the fast one, and 100000 is meant to pass the over speed.
    ASSERT_LT(slow, fast);
    const struct {
        int id;
        double typed;
        const char* refusal;
    } refused[] = {
        {Page::IdSlowVelocity, fast * 2, "Slow Velocity must be less or equal to Fast Velocity ("},
        {Page::IdFastVelocity, slow / 2, "Fast Velocity must be greater or equal to Slow Velocity ("},
        {Page::IdFastVelocity, fast * 1000, "Fast Velocity must be less or equal to Motor Over Speed ("},
    };
    for (const auto& entry : refused) {
        SCOPED_TRACE(entry.refusal);
        const QString before = Find<QLineEdit>(entry.id)->text();
        QTest::qWait(260);  // a balloon the same control showed a moment ago is not shown again
        guitest::Type(Find<QLineEdit>(entry.id), QString::number(entry.typed));
        // The message goes on after the bracket with the value it is held to, which depends on the
        // drive, so its start is compared.
        EXPECT_TRUE(view->Controls().LastBalloon().text.startsWith(QLatin1String(entry.refusal)))
            << view->Controls().LastBalloon().text.toStdString();
        EXPECT_EQ(Find<QLineEdit>(entry.id)->text(), before);
    }
    EXPECT_FALSE(view->IsMarkedModified());
    QTest::qWait(260);
    guitest::Type(Find<QLineEdit>(Page::IdSlowVelocity), QString::number(slow * 2));
    // The field shows a formatted text, so the match allows a difference of a thousandth of the
    // fast speed.
    EXPECT_NEAR(shown(Page::IdSlowVelocity), slow * 2, fast * 1e-3)
        << "in order it is taken: " << view->Controls().LastBalloon().text.toStdString();
}

// Ticking "Home to Hard Stop" says what the hard-stop method still needs (a way to detect the stop,
// a direction) instead of that no method has the options, and the form keeps its layout meanwhile.
TEST_F(HomeForm, TickingHardStopSaysWhatTheMethodStillNeeds)
{
    Open();
    auto* method = Find<QWidget>(Page::IdPicture)->parentWidget();
    // Where the method box starts and how wide it is: the wider hard-stop pane below does not
    // widen it, and what the picture box says does not resize it.
    const auto placeNow = [&] { return std::pair{method->mapTo(view, QPoint(0, 0)).x(), method->width()}; };
    const auto place = placeNow();
    Find<QCheckBox>(Page::IdHardStop)->click();
    QApplication::processEvents();
    ASSERT_TRUE(view->IsHardStopShown());
    EXPECT_EQ(Param(HE::HardStop), 1) << "ticked: a method of homing to a hard stop";
    EXPECT_EQ(Param(HE::Method), 255) << "the direction was positive";
    EXPECT_TRUE(view->PictureText().endsWith(QStringLiteral("Choose how the hard stop is detected (below).")))
        << view->PictureText().toStdString();
    EXPECT_EQ(placeNow(), place) << "the method box keeps its place and width";
    EXPECT_FALSE(view->Validate()) << "no way to detect the stop yet";
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].toStdString(), "Please choose how the hard stop is detected during homing.");

    struct Step {
        int direction;  // 0 none, 1 positive, 2 negative
        bool criterion;
        int method;
        const char* text;  // the start of what the picture box says
    };
    const Step steps[] = {
        {0, false, 253, "To home to a hard stop, choose the Direction towards it and how the hard stop is detected"},
        {0, true, 253, "To home to a hard stop, choose the Direction towards it."},
        {2, true, 254, "Homing method 254\nDirection: Negative\nTo a hard stop"},
        {1, true, 255, "Homing method 255\nDirection: Positive\nTo a hard stop"},
        {1, false, 255, "Homing method 255\nDirection: Positive\nTo a hard stop\nChoose how"},
    };
    // Taken after the tick, so the steps are measured against the form with the hard-stop pane
    // open; place was taken before the tick and covers that change too.
    const int height = method->height();
    auto* sustained = view->HardStopPane()->Criterion(HomeHardStopPane::IdSustainedCurrent);
    for (const Step& step : steps) {
        static const char* const kDirections[] = {"None", "Positive", "Negative"};
        guitest::Choose(Find<QComboBox>(Page::IdDirection), QString::fromLatin1(kDirections[step.direction]));
        // A click turns the box over, so it is made when the state differs from the one the step
        // wants: here in the second and the fifth step.
        if (sustained->isChecked() != step.criterion)
            sustained->click();
        QApplication::processEvents();
        EXPECT_EQ(Param(HE::Method), step.method) << step.text;
        EXPECT_TRUE(view->PictureText().startsWith(QString::fromLatin1(step.text)))
            << view->PictureText().toStdString();
        EXPECT_EQ(placeNow(), place) << step.text;
        EXPECT_EQ(method->height(), height) << step.text;
    }
    EXPECT_EQ(Param(HE::Method), 255);
    // The last step left the direction positive and the criterion off; setting the criterion again
    // gives the form all it needs.
    sustained->click();
    QApplication::processEvents();
    app.boxes.clear();
    EXPECT_TRUE(view->Validate()) << "a hard stop, its direction and its detection";
}

class OlderHomeDrive : public HomeForm, public ::testing::WithParamInterface<std::pair<int, bool>> {
protected:
    void SetUp() override
    {
        // The first of the pair is the protocol index, which has to be in the settings before the
        // drive is set up; the second tells whether the hard-stop box is expected.
        settings.protocolIndex = GetParam().first;
        HomeForm::SetUp();
    }
};

TEST_P(OlderHomeDrive, HardStopHomingFromIndex23On)
{
    Open();
    EXPECT_EQ(!Find<QCheckBox>(Page::IdHardStop)->isHidden(), GetParam().second);
}

// 22 is the last index without hard-stop homing and 23 the first with it, so the two pin the limit
// from both sides.
INSTANTIATE_TEST_SUITE_P(ProtocolIndex, OlderHomeDrive, ::testing::Values(std::pair{22, false}, std::pair{23, true}));

}  // namespace
}  // namespace jov::setup::qor
