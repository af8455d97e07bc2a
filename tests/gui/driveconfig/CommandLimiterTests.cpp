// The command limiter page of the "Configure Command Source" forms and its editors, with real
// widgets on Qt's offscreen platform against the simulated drive over UDP: the choices each loop
// offers, the rows and units of each limiter, the jerk trackbar, and limits applied that a fresh
// session reads back.

#include "DriveConfigTestSupport.h"

#include "app/controls/ValueScales.h"
#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/commandsource/CCommandProfilerPropPage.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/commandsource/CommandLimiterEditors.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
namespace mode = model::OperatingMode;
namespace limiter = model::LimiterType;
using mfcext::mvc::FindControl;
using Profiler = CCommandProfilerPropPage;
using CLE = CommandLimiterEditor;

// The parameter is the protocol index the simulated drive reports. A test writes a loop and a
// limiter type into the working configuration, opens the form on it, works the page through its
// control ids and then checks both the widgets and that same configuration.
class CommandLimiterPage : public testing::FormViewFixture<CCommandSource0View>,
                           public ::testing::WithParamInterface<int> {
protected:
    // Firmware with every feature, the command limiter among them, and a velocity feedback the host
    // knows (an analog input).
    void SetUp() override
    {
        // The settings are filled in before the base SetUp() runs; anything it builds from them
        // would miss a later change.
        settings.protocolIndex = GetParam();
        settings.identity.supportedAlgorithms = 0xFFFFFFFFu;
        settings.factorySettings = [](motion::drivesim::CatalogueDictionary& dictionary) {
            dictionary.WithEditor([](motion::drive::config::CacheEditor& editor) {
                // The second value is written only if the first one was taken, and the result
                // tells whether both were.
                return editor.setValue<std::uint16_t>(motion::drive::config::kConfigObject_Control, 5, 12) &&
                       editor.setValue<std::uint16_t>(motion::drive::config::kConfigObject_Control, 6, 12);
            });
        };
        FormViewFixture::SetUp();
        // Tests edit the working configuration directly, so its group and the limiter's are
        // brought in before any test body runs.
        for (int group : {groups::kDriveConfigurationGroup, groups::kCommandLimiterGroup})
            Transfers().EnsureTransfer(group);
    }
    // Slopes are scaled by the power board's ratings, so without this step the page would refuse
    // each slope typed. UnratedBoardLimiterPage overrides it to get that very case.
    void PrepareDrive() override { testing::RateBoard(*served); }
    model::CommandConfiguration& Configuration()
    {
        // This is a reference into the working model the form edits, so a test sees a choice on
        // the page here before anything is applied.
        return Working().GetControl().driveConfiguration.GetConfiguration(0);
    }
    // Opens the form on configuration 0 in the loop with the limiter type.
    Profiler* OpenWith(int loop, int type)
    {
        // Both values must be in place before Open(), because the page picks its radio button and
        // rows from them. The page may also correct them: a type the loop does not take is back at
        // None once the form is open.
        Configuration().SetMode(loop);
        Configuration().SetLimiterType(type);
        Open();
        return view->LimiterPage();
    }
    template <class Control>
    Control* InPage(int id)
    {
        return FindControl<Control>(view->LimiterPage(), id);
    }
    // isHidden() reports whether the control itself was hidden, whatever the state of its parents,
    // so the answer does not depend on the window being on screen.
    bool Offered(int radio) { return !InPage<QRadioButton>(radio)->isHidden(); }
    // The rows shown, each as "label value units".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        // A row counts as shown when its edit is not hidden, so the size of the result is the
        // number of rows on the page. An entry joins label and units with a space, as in "Max.
        // Positive Slope: A/s".
        for (int id = 0; id < 4; ++id) {
            if (InPage<QLineEdit>(Profiler::kEdits[id])->isHidden())
                continue;
            rows.push_back((InPage<QLabel>(Profiler::kLabels[id])->text() + QStringLiteral(" ") +
                            InPage<QLabel>(Profiler::kUnits[id])->text())
                               .toStdString());
        }
        return rows;
    }
    void Choose(int radio)
    {
        InPage<QRadioButton>(radio)->click();
        // Events posted during the click are delivered here, so that the page has settled before
        // the test looks at it.
        QApplication::sendPostedEvents();
    }
};

TEST_P(CommandLimiterPage, EachLoopOffersItsLimiters)
{
    struct Case {
        int loop;
        bool linearRamp;
        bool accelDecel;
        bool jerkLimiting;
    };
    // Only the velocity loop's expectation depends on the protocol index; the other three loops
    // never offer jerk limiting.
    const bool jerk = GetParam() >= Profiler::kFirstJerkLimitingVersion;
    const Case cases[] = {{mode::Current, true, false, false},
                          {mode::Velocity, true, false, jerk},
                          {mode::PositionOverCurrent, false, true, false},
                          {mode::PositionOverVelocity, false, true, false}};
    for (const Case& c : cases) {
        // Each loop needs a newly opened form, so the previous one is closed first. The pointer is
        // cleared so that nothing deletes the same frame again.
        delete frame;
        frame = nullptr;
        OpenWith(c.loop, limiter::None);
        ASSERT_NE(view->LimiterPage(), nullptr);
        EXPECT_TRUE(Offered(Profiler::IdOff)) << c.loop;
        EXPECT_EQ(Offered(Profiler::IdLinearRamp), c.linearRamp) << c.loop;
        EXPECT_EQ(Offered(Profiler::IdAccelDecel), c.accelDecel) << c.loop;
        EXPECT_EQ(Offered(Profiler::IdJerkLimiting), c.jerkLimiting) << c.loop;
        EXPECT_TRUE(InPage<QRadioButton>(Profiler::IdOff)->isChecked());
        EXPECT_TRUE(Rows().empty());
    }
}

// A current loop has one pair of slopes and no group boxes, while a velocity loop has four rows in
// a positive and a negative group. The first half picks the ramp by a click, the second opens the
// form on a ramp already set, so both ways into the page are covered.
TEST_P(CommandLimiterPage, ALinearRampShowsTheRowsOfItsLoop)
{
    OpenWith(mode::Current, limiter::None);
    Choose(Profiler::IdLinearRamp);
    // The click writes the type to the working configuration at once, without waiting for Apply.
    EXPECT_EQ(Configuration().GetLimiterType(), limiter::RateLimit);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Max. Positive Slope: A/s", "Max. Negative Slope: A/s"}));
    EXPECT_TRUE(InPage<QWidget>(Profiler::IdPositiveGroup)->isHidden());
    EXPECT_TRUE(InPage<QWidget>(Profiler::IdJerkGroup)->isHidden());
    EXPECT_TRUE(view->IsMarkedModified());

    delete frame;
    frame = nullptr;
    OpenWith(mode::Velocity, limiter::RateLimit);
    EXPECT_TRUE(InPage<QRadioButton>(Profiler::IdLinearRamp)->isChecked());
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_FALSE(InPage<QWidget>(Profiler::IdPositiveGroup)->isHidden());
    EXPECT_FALSE(InPage<QWidget>(Profiler::IdNegativeGroup)->isHidden());
}

TEST_P(CommandLimiterPage, AccelDecelOfAPositionLoopSmoothsInSixteenSteps)
{
    OpenWith(mode::PositionOverVelocity, limiter::SCurve);
    ASSERT_TRUE(InPage<QRadioButton>(Profiler::IdAccelDecel)->isChecked());
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_TRUE(InPage<QWidget>(Profiler::IdNegativeGroup)->isHidden());
    EXPECT_FALSE(InPage<QWidget>(Profiler::IdJerkGroup)->isHidden());
    EXPECT_TRUE(InPage<QWidget>(Profiler::IdCalculatedJerk)->isHidden());
    auto* slider = InPage<QSlider>(Profiler::IdJerkSlider);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 15);
    view->LimiterPage()->MoveJerk(5);
    EXPECT_EQ(view->LimiterPage()->JerkText(), QStringLiteral("3.1"));
    int smoothing = 0;
    // The editor holds the slider position itself, 5, and not the "3.1" shown beside it.
    ASSERT_TRUE(view->LimiterPage()->Editor()->getIntParam(CLE::Jerk, smoothing));
    EXPECT_EQ(smoothing, 5);
    view->LimiterPage()->MoveJerk(0);
    EXPECT_EQ(view->LimiterPage()->JerkText(), QStringLiteral("Disabled"));
    // Position 0 can be reached with the slider, but it leaves the editor invalid.
    EXPECT_FALSE(view->LimiterPage()->Editor()->isValid());
}

// A type the loop does not take (a jerk-limited profile of a current loop) is no limiter.
TEST_P(CommandLimiterPage, ALimiterTheLoopDoesNotTakeFallsBackToOff)
{
    OpenWith(mode::Current, limiter::JerkLimitedVelocity);
    EXPECT_TRUE(InPage<QRadioButton>(Profiler::IdOff)->isChecked());
    EXPECT_EQ(Configuration().GetLimiterType(), limiter::None);
    EXPECT_EQ(view->LimiterPage()->Editor(), nullptr);
}

// The save question's No: the limiter the drive has comes back with the form's other settings.
TEST_P(CommandLimiterPage, DiscardingPutsTheDrivesLimiterBack)
{
    OpenWith(mode::Current, limiter::None);
    Choose(Profiler::IdLinearRamp);
    ASSERT_EQ(Configuration().GetLimiterType(), limiter::RateLimit);
    // The ramp was chosen but never applied, so discarding has to undo the type in the model, the
    // radio button, the rows and the modified mark together.
    view->DiscardChanges();
    EXPECT_EQ(Configuration().GetLimiterType(), limiter::None);
    EXPECT_TRUE(InPage<QRadioButton>(Profiler::IdOff)->isChecked());
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(view->IsMarkedModified());
}

// "Off" chosen again, after a look at the linear ramp, is the drive's own limiter: nothing is left
// to apply or to ask about. A slope typed meanwhile is a change, whatever was chosen after it.
TEST_P(CommandLimiterPage, OffChosenBackLeavesTheFormUnmodified)
{
    // The drive holds a current loop without a limiter.
    OpenWith(mode::Current, limiter::None);
    // OpenWith() changes the model behind the form's back, so the form is marked by hand before
    // applying. This gives the drive the configuration that the later choices are compared with.
    view->MarkModified(true);
    Apply();
    ASSERT_FALSE(view->IsMarkedModified());
    Choose(Profiler::IdLinearRamp);
    EXPECT_TRUE(view->IsMarkedModified());
    Choose(Profiler::IdOff);
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_EQ(Configuration().GetLimiterType(), limiter::None);

    Choose(Profiler::IdLinearRamp);
    // The typed slope goes into the limiter record, and choosing "Off" resets the type but not
    // that record. The form therefore stays modified, unlike after the first round trip.
    guitest::Type(InPage<QLineEdit>(Profiler::kEdits[0]), QStringLiteral("100"));
    Choose(Profiler::IdOff);
    EXPECT_TRUE(view->IsMarkedModified()) << "the slope typed is still a change of the drive's limiter record";
}

TEST_P(CommandLimiterPage, VelocityRampLimitsAppliedAreWhatAFreshSessionReads)
{
    OpenWith(mode::Velocity, limiter::RateLimit);
    // Four different values make a mix-up between rows visible.
    const double typed[] = {100.0, 200.0, 300.0, 400.0};
    for (int id = 0; id < 4; ++id)
        guitest::Type(InPage<QLineEdit>(Profiler::kEdits[id]), QString::number(typed[id]));
    // The fields' texts after typing are the reference, not the numbers typed, since a field may
    // show the value as the drive's scaling rounds it.
    std::vector<double> shown;
    for (int id = 0; id < 4; ++id)
        shown.push_back(InPage<QLineEdit>(Profiler::kEdits[id])->text().toDouble());
    ASSERT_GT(shown[0], 0.0);
    Apply();
    // The second session has a model of its own, so what it shows has come from the drive and not
    // from this form's memory.
    FreshSession fresh(*this);
    auto& freshTransfers = *fresh.forms.GetTransferSet();
    freshTransfers.EnsureTransfer(groups::kDriveConfigurationGroup);
    freshTransfers.TransferFromCache(groups::kDriveConfigurationGroup, 0);
    freshTransfers.SyncTransfer(groups::kDriveConfigurationGroup);
    ASSERT_EQ(fresh.forms.GetDriveModel1()->GetControl().driveConfiguration.GetConfiguration(0).GetLimiterType(),
              limiter::RateLimit);
    VelocityFDRLEditor readBack(fresh.forms, 0);
    ASSERT_TRUE(readBack.initialize());
    // The tolerance is a thousandth of the value shown: for 100 the value read back may differ by
    // 0.1.
    for (int id = 0; id < 4; ++id)
        EXPECT_NEAR(testing::DoubleOf(readBack, id), shown[id], std::abs(shown[id]) * 1e-3) << id;
}

// A slope the drive cannot take keeps the field's value and says why at that field.
TEST_P(CommandLimiterPage, ARefusedSlopeSaysWhyAtItsField)
{
    for (int loop : {mode::Current, mode::Velocity}) {
        delete frame;
        frame = nullptr;
        OpenWith(loop, limiter::RateLimit);
        auto* slope = InPage<QLineEdit>(Profiler::kEdits[0]);
        guitest::Type(slope, QStringLiteral("100"));
        // The accepted text is kept as the reference. It must not be empty, or the check that a
        // refusal restores it would prove nothing.
        const QString kept = slope->text();
        ASSERT_FALSE(kept.isEmpty()) << loop;
        // One value lies below the range and one above it, and both must be refused in the same
        // way.
        for (const char* wrong : {"-5", "99999999999999"}) {
            guitest::Type(slope, QString::fromLatin1(wrong));
            const auto& balloon = view->LimiterPage()->Controls().LastBalloon();
            EXPECT_EQ(balloon.control, Profiler::kEdits[0]) << loop << " " << wrong;
            EXPECT_TRUE(balloon.text.startsWith(QStringLiteral("Allowed range is ")))
                << loop << " " << wrong << ": " << balloon.text.toStdString();
            EXPECT_EQ(slope->text(), kept) << loop << " " << wrong;
        }
    }
}

// A drive whose power board reports no ratings gives the slopes no scale: typing one says so.
class UnratedBoardLimiterPage : public CommandLimiterPage {
protected:
    // Leaving this empty skips the rating of the board that the base fixture does.
    void PrepareDrive() override {}
};

TEST_P(UnratedBoardLimiterPage, ASlopeSaysTheBoardHasNoRatings)
{
    for (int loop : {mode::Current, mode::Velocity}) {
        delete frame;
        frame = nullptr;
        OpenWith(loop, limiter::RateLimit);
        QString label;
        ASSERT_TRUE(view->LimiterPage()->Editor()->getLabel(0, label));
        // The row's label ends in a colon but the message names the parameter without it: "Max.
        // Positive Slope:" becomes "Max. Positive Slope", and the colon that follows belongs to
        // the sentence.
        if (label.endsWith(QLatin1Char(':')))
            label.chop(1);
        guitest::Type(InPage<QLineEdit>(Profiler::kEdits[0]), QStringLiteral("100"));
        const auto& balloon = view->LimiterPage()->Controls().LastBalloon();
        EXPECT_EQ(balloon.control, Profiler::kEdits[0]) << loop;
        EXPECT_EQ(balloon.text.toStdString(),
                  (QStringLiteral("Allowed range is not defined for parameter ") + label +
                   QStringLiteral(": the drive's power board reports no ratings to scale it by."))
                      .toStdString());
    }
}

// The page tests run once for each index, 21 and 42. A derived fixture needs its own
// instantiation, and it runs its own tests only, not those of CommandLimiterPage.
INSTANTIATE_TEST_SUITE_P(ProtocolIndex, CommandLimiterPage, ::testing::Values(21, 42));
INSTANTIATE_TEST_SUITE_P(ProtocolIndex, UnratedBoardLimiterPage, ::testing::Values(42));

// A separate fixture lets its test run at index 42 alone, without the lower index that the page
// tests also use.
class JerkLimitingPage : public CommandLimiterPage {};

TEST_P(JerkLimitingPage, TheProfileShowsItsJerkAndATimeOfZeroIsRefused)
{
    // The jerk limiter has a transfer group of its own, which SetUp() does not bring in.
    Transfers().EnsureTransfer(groups::kJerkLimiterVelocityGroup);
    OpenWith(mode::Velocity, limiter::None);
    Choose(Profiler::IdJerkLimiting);
    Profiler* page = view->LimiterPage();
    ASSERT_NE(page->Editor(), nullptr);
    EXPECT_EQ(page->Editor()->Group(), groups::kJerkLimiterVelocityGroup);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_FALSE(InPage<QWidget>(Profiler::IdCalculatedJerk)->isHidden());
    // The simulated drive's velocity unit is revolutions per second.
    EXPECT_EQ(InPage<QLabel>(Profiler::IdCalculatedUnits)->text().toStdString(), "rps/s^2");
    auto* slider = InPage<QSlider>(Profiler::IdJerkSlider);
    EXPECT_EQ(slider->maximum(), 100);

    page->MoveJerk(100);
    int jerkTime = 0;
    ASSERT_TRUE(page->Editor()->getIntParam(CLE::Jerk, jerkTime));
    // The slider's positions stand for times: its right end, 100, is stored as 20000 and its left
    // end as 0.
    EXPECT_EQ(jerkTime, 20000);
    page->MoveJerk(0);
    EXPECT_EQ(page->JerkText(), QStringLiteral("Disabled"));
    ASSERT_TRUE(page->Editor()->getIntParam(CLE::Jerk, jerkTime));
    EXPECT_EQ(jerkTime, 0);
    // A time of 0 is stored as typed and shown as "Disabled", yet it makes the editor invalid. The
    // apply below has to stop on that and tell the user.
    EXPECT_FALSE(page->Editor()->isValid());
    view->OnApplyChanges();
    EXPECT_FALSE(view->LastApplySucceeded());
    // back() needs at least one entry, so the test ends here if no message box came up.
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().text.toStdString(),
              "The command limiter settings are invalid.  Please check the command limiter settings.");
}

INSTANTIATE_TEST_SUITE_P(ProtocolIndex, JerkLimitingPage, ::testing::Values(42));

// A velocity in revolutions keeps its unit and gets "/s^2" after it, as "rpm" gives "rpm/s^2".
// "cts/s" already contains a second, so the exponent goes up instead: "cts/s^3".
TEST(CommandLimiterUnits, TheCalculatedJerkIsPerSecondSquaredOnlyForRevolutions)
{
    const std::pair<const char*, const char*> cases[] = {
        {"rps", "rps/s^2"}, {"rpm", "rpm/s^2"}, {"cts/s", "cts/s^3"}, {"deg/s", "rad/s^3"}, {"mm/s", "rad/s^3"}};
    for (const auto& [velocity, jerk] : cases)
        EXPECT_EQ(JerkLimitedVelocityEditor::JerkUnits(QString::fromLatin1(velocity)).toStdString(), jerk) << velocity;
}

// Without a limiter record an editor has nothing to show or take.
class LimiterEditors : public testing::ServedFormSession {};

TEST_F(LimiterEditors, AConfigurationWithoutItsLimiterRefusesEveryValue)
{
    Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
    auto& configuration = Working().GetControl().driveConfiguration.GetConfiguration(0);
    configuration.SetMode(mode::Current);
    configuration.SetLimiterType(limiter::None);
    CurrentFDRLEditor editor(*formSession, 0);
    ASSERT_TRUE(editor.initialize());
    // The starting value is deliberately not 0, so the check below shows that the failing getter
    // resets its output.
    double value = 1.0;
    EXPECT_FALSE(editor.getDoubleParam(0, value));
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(editor.setDoubleParam(0, 5.0));
    EXPECT_FALSE(editor.isValid());
    QString units;
    // The units follow from the loop and not from the limiter record, so they are known even here.
    ASSERT_TRUE(editor.getUnits(0, units));
    EXPECT_EQ(units.toStdString(), "A/s");
}

// A drive whose board gives no ratings (the simulated drive's default) has no scale for the slopes:
// nothing is taken, and the engineer reads why.
TEST_F(LimiterEditors, WithoutTheBoardsRatingsASlopeHasNoRange)
{
    // The power board's group is brought in as well, so the missing ratings are what the drive
    // reported and not data still to be read.
    for (int group : {groups::kDriveConfigurationGroup, groups::kPowerBoardGroup, groups::kCommandLimiterGroup})
        Transfers().EnsureTransfer(group);
    auto& configuration = Working().GetControl().driveConfiguration.GetConfiguration(0);
    configuration.SetMode(mode::Current);
    // With a rate limit set the record exists, which leaves the missing scale as the reason for
    // the refusal.
    configuration.SetLimiterType(limiter::RateLimit);
    CurrentFDRLEditor editor(*formSession, 0);
    ASSERT_TRUE(editor.initialize());
    EXPECT_FALSE(editor.setDoubleParam(0, 100.0));
    EXPECT_EQ(testing::MessageOf(editor), "Allowed range is not defined for parameter Max. Positive Slope: the drive's "
                                          "power board reports no ratings to scale it by.");
}

}  // namespace
}  // namespace jov::setup::qor
