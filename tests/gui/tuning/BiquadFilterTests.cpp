/*
 * Works the two biquad filter forms, with two panes apiece, against a simulated drive and checks
 * what reaches the editors, the host's model and the drive. A test connects, opens a view, finds a
 * pane's controls by id and works them with Choose and Type, then reads the outcome from the
 * widgets, the pane's editor or the model. Tests that need the drive itself to hold a stage go
 * through ValidateAll, ApplyPanes and LastApplySucceeded, in that order, before they reconnect or
 * look at the running filters. Part of the editors' selection is static and so shared between
 * panes and tests.
 */
#include "gui/tuning/TunedDriveFixture.h"
#include "framework/ControlId.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/driveconfig/units/UserUnitsEditor.h"
#include "gui/tuning/filters/BiquadEditor.h"
#include "transfer/TransferGroups.h"
#include "gui/tuning/filters/BiquadFiltersView.h"
#include "model/control/Control.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace jov::setup::qor::guitest {
namespace {

using BiquadPane = BiquadSettingPane;

// The base is a parameter so that the same helpers serve the plain drive and the moving one.
// Because the base depends on the parameter, its members have to be reached through this->.
template <class Fixture>
class BiquadFormFixture : public Fixture {
protected:
    // The selection is reset through a static function, so it belongs to no view and would outlast
    // a test. Clearing it keeps one test's choice of stages out of the next.
    void SetUp() override { BiquadEditor::ResetSelection(); }

    // The caller owns the view. It is really shown because tests ask child widgets for
    // isVisible(), which Qt answers with false while their window is hidden.
    template <class View = Biquad1FiltersView>
    std::unique_ptr<View> Open()
    {
        auto view = std::make_unique<View>(this->formSession.get());
        view->OnInitialUpdate();
        view->resize(800, 500);
        view->show();
        return view;
    }
    // The cast gives null when the id names a control of another class, so pass ids of combo boxes
    // here and ids of line edits to Edit.
    static QComboBox* Combo(BiquadPane* pane, int id) { return qobject_cast<QComboBox*>(pane->Control(id)); }
    static QLineEdit* Edit(BiquadPane* pane, int id) { return qobject_cast<QLineEdit*>(pane->Control(id)); }
    static QStringList Entries(QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // Gives an empty string when no box has come up, since back() on an empty container is
    // undefined. Assertions can therefore stream it whether or not a box was shown.
    QString LastBox() const { return this->app.boxes.empty() ? QString() : this->app.boxes.back().text; }
};

class BiquadForms : public BiquadFormFixture<DriveFixture> {
protected:
    // A drive of the protocol index; bit 0 of the hardware options adds redundant current sensing.
    void ConnectPlain(int protocolIndex, std::uint32_t hardwareOptions = 0)
    {
        // Set ahead of Connect, so that the connection made next already meets the identity with
        // these options.
        settings.identity.hardwareValue = hardwareOptions;
        Connect(protocolIndex);
    }
    // The newest drive with a velocity feedback the host knows: it reads the command configurations
    // only behind one.
    void ConnectWithVelocityFeedback()
    {
        // This is a callback: it is stored here and does its work on the dictionary later, so it
        // has to be in place before the connection below. It returns the editor's success, and the
        // second setting is not tried if the first one fails.
        settings.factorySettings = [](motion::drivesim::CatalogueDictionary& dictionary) {
            dictionary.WithEditor([](motion::drive::config::CacheEditor& editor) {
                constexpr int kDriveConfiguration = 47;
                constexpr std::uint16_t kKnownVelocityFeedback = 12;
                return editor.setValue<std::uint16_t>(kDriveConfiguration, 5, kKnownVelocityFeedback) &&
                       editor.setValue<std::uint16_t>(kDriveConfiguration, 6, kKnownVelocityFeedback);
            });
        };
        ConnectPlain(42);
    }
};

// A drive whose motor and loops run, tuned for its motor.
class BiquadOnMovingDrive : public BiquadFormFixture<TunedDriveFixture> {};

// Three drives are connected in turn and offer six, seven and eight locations: protocol 10 has
// just the ordinary ones, protocol 42 adds the current monitor, and bit 0 of the hardware options
// adds the redundant current sense on top.
TEST_F(BiquadForms, LocationsFollowTheDriveCurrentFilterObjects)
{
    struct Case {
        int protocol;
        std::uint32_t hardwareOptions;
        QStringList dedicated;
    };
    // The blank at the end of "Velocity Command " is part of the expected entry, as the texts are
    // compared exactly.
    const QStringList ordinary{"Disabled",          "Velocity Feedback", "Command Source",
                               "Velocity Command ", "Current Command",   "Position Feedback"};
    for (const Case& c : {Case{10, 0, {}}, Case{42, 0, {"Current Monitor"}},
                          Case{42, 1, {"Current Monitor", "Redundant Current Sense"}}}) {
        ConnectPlain(c.protocol, c.hardwareOptions);
        const auto view = Open();
        for (int i = 0; i < 2; ++i) {
            // Comparing the joined lists checks the order and the number of entries as well as
            // their texts, and a failure prints both lists whole.
            EXPECT_EQ(Entries(Combo(view->Pane(i), BiquadPane::IdLocation)).join('|').toStdString(),
                      (ordinary + c.dedicated).join('|').toStdString());
            EXPECT_EQ(Entries(Combo(view->Pane(i), BiquadPane::IdType)).join('|').toStdString(),
                      "Low-Pass|Notch|Custom");
        }
        // Without dedicated locations there is nothing a stage could be pending for, so both must
        // read as no stage.
        if (c.dedicated.isEmpty()) {
            EXPECT_EQ(BiquadEditor::PendingMonitorStage(), BiquadEditor::kNoStage);
            EXPECT_EQ(BiquadEditor::PendingRedundantStage(), BiquadEditor::kNoStage);
        }
        view->close();
    }
}

// Shows the two states of a pane: with its location at "Disabled" nothing but the location can be
// worked, and once a location is chosen the controls that suit the stage's type open up.
TEST_F(BiquadForms, DisabledStageEnablesOnlyItsLocation)
{
    ConnectPlain(42);
    const auto view = Open();
    BiquadPane* pane = view->Pane(0);
    EXPECT_EQ(Combo(pane, BiquadPane::IdLocation)->currentText().toStdString(), "Disabled");
    EXPECT_TRUE(pane->Control(BiquadPane::IdLocation)->isEnabled());
    for (int id : {BiquadPane::IdType, BiquadPane::IdFrequency, BiquadPane::IdQ, BiquadPane::IdFrequencySlider,
                   BiquadPane::IdQSlider, BiquadPane::IdAdvanced, BiquadPane::IdK, BiquadPane::IdA1, BiquadPane::IdA2,
                   BiquadPane::IdB0, BiquadPane::IdB1, BiquadPane::IdB2})
        EXPECT_FALSE(pane->Control(id)->isEnabled()) << id;
    EXPECT_FALSE(pane->GainsGroup()->isVisible());

    // A placed stage starts as a custom pass-through whose coefficients are typed.
    Choose(Combo(pane, BiquadPane::IdLocation), "Velocity Feedback");
    EXPECT_EQ(Combo(pane, BiquadPane::IdType)->currentText().toStdString(), "Custom");
    EXPECT_TRUE(pane->GainsGroup()->isVisible());
    EXPECT_TRUE(pane->Control(BiquadPane::IdK)->isEnabled());
    // A custom stage takes its coefficients directly, so the design frequency stays locked while K
    // is open.
    EXPECT_FALSE(pane->Control(BiquadPane::IdFrequency)->isEnabled());
    EXPECT_EQ(Edit(pane, BiquadPane::IdK)->text().toStdString(), "1");
    EXPECT_EQ(Edit(pane, BiquadPane::IdB0)->text().toStdString(), "1");
    // The chosen location is in the host's model at once, with no ApplyPanes in between.
    EXPECT_EQ(Model(1).GetControl().driveConfiguration.GetConfiguration(0).GetFilterLocation(0),
              BiquadEditor::VelocityFeedback);
}

// Validate judges the coefficients together, where a single field can't tell that its value is
// wrong. The sums -0.5 - 0.5 = -1 and 0.5 + 0.5 = 1 are refused with the same text, and so is 1 -
// 1 + 0 = 0 for the B coefficients with its own.
TEST_F(BiquadForms, CoefficientsThatNoFilterCanHaveAreRefused)
{
    ConnectPlain(42);
    const auto view = Open();
    BiquadPane* pane = view->Pane(0);
    Choose(Combo(pane, BiquadPane::IdLocation), "Velocity Feedback");

    struct Case {
        std::array<const char*, 5> typed;  // A1, A2, B0, B1, B2
        const char* message;
    };
    for (const Case& c : {Case{{"-0.5", "-0.5", "1", "0", "0"}, "Sum of A1 and A2 cannot be 1."},
                          Case{{"0.5", "0.5", "1", "0", "0"}, "Sum of A1 and A2 cannot be 1."},
                          Case{{"0", "0", "1", "-1", "0"}, "Sum of B0, B1 and B2 cannot be zero."}}) {
        // The order of the ids must match the order of the typed values in Case, as the loop below
        // pairs them by index.
        const int ids[] = {BiquadPane::IdA1, BiquadPane::IdA2, BiquadPane::IdB0, BiquadPane::IdB1, BiquadPane::IdB2};
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            Type(Edit(pane, ids[i]), QString::fromLatin1(c.typed[i]));
            // The field must keep the text as typed. This shows that the value passes on its own,
            // so the refusal below is about the combination.
            ASSERT_EQ(Edit(pane, ids[i])->text().toStdString(), c.typed[i]) << c.message;
        }
        // Emptied so that LastBox can't return the message of the case before.
        app.boxes.clear();
        EXPECT_FALSE(pane->Validate()) << c.message;
        EXPECT_EQ(LastBox().toStdString(), c.message);
        EXPECT_EQ(pane->Controls().LastBalloon().title.toStdString(), "Multi-Parameter Error");
        // The balloon points at the K field whichever coefficients are at fault.
        EXPECT_EQ(pane->Controls().LastBalloon().control, BiquadPane::IdK);
        // The balloon goes before the next value is typed, as a user's click takes it away.
        QToolTip::hideText();
        // QToolTip hides its label a moment after hideText, so the wait is needed before the next
        // case may start.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
    // A sound set passes.
    for (const auto& [id, text] :
         {std::pair{BiquadPane::IdA1, "0.25"}, {BiquadPane::IdA2, "0.25"}, {BiquadPane::IdB1, "0.5"}})
        Type(Edit(pane, id), QString::fromLatin1(text));
    // B0 and B2 still hold 1 and 0 from the last refused case, so the sums are 0.25 + 0.25 = 0.5
    // for A and 1 + 0.5 + 0 = 1.5 for B, clear of both refusals.
    EXPECT_TRUE(pane->Validate()) << LastBox().toStdString();

    // Unlike the sums, a gain of zero is refused on entry, without a call of Validate, and the
    // field falls back to the 1 it held.
    Type(Edit(pane, BiquadPane::IdK), "0");
    EXPECT_EQ(pane->Controls().LastBalloon().text.toStdString(), "Gain K cannot be 0.");
    EXPECT_EQ(Edit(pane, BiquadPane::IdK)->text().toStdString(), "1");
}

// One stage at a time can hold the current monitor. The pending stage is static in the editor, so
// the second pane's choice takes it from the first, and the first pane has to follow without being
// touched.
TEST_F(BiquadForms, CurrentMonitorTakenByOnePaneIsLetGoByTheOther)
{
    ConnectPlain(42);
    const auto view = Open();
    BiquadPane* first = view->Pane(0);
    BiquadPane* second = view->Pane(1);
    Choose(Combo(first, BiquadPane::IdLocation), "Current Monitor");
    EXPECT_EQ(BiquadEditor::PendingMonitorStage(), 0);
    EXPECT_TRUE(first->Control(BiquadPane::IdMonitorNote)->isVisible());

    Choose(Combo(second, BiquadPane::IdLocation), "Current Monitor");
    EXPECT_EQ(BiquadEditor::PendingMonitorStage(), 1);
    EXPECT_EQ(Combo(first, BiquadPane::IdLocation)->currentText().toStdString(), "Disabled");
    // The loss reaches the editor behind the first pane as well as its widgets: the filter type is
    // cleared along with the location.
    EXPECT_EQ(first->Editor()->type(), BiquadEditor::None);
    EXPECT_FALSE(first->Control(BiquadPane::IdType)->isEnabled());
    EXPECT_FALSE(first->Control(BiquadPane::IdMonitorNote)->isVisible());
    EXPECT_TRUE(second->Control(BiquadPane::IdMonitorNote)->isVisible());
}

// A design frequency beyond half the sample rate has to leave editor, field and slider as they
// were, and the form must still take a good value afterwards.
TEST_F(BiquadForms, DesignAboveNyquistIsRefusedWithTheCalculatorText)
{
    ConnectPlain(42);
    const auto view = Open();
    BiquadPane* pane = view->Pane(0);
    Choose(Combo(pane, BiquadPane::IdLocation), "Velocity Feedback");
    Choose(Combo(pane, BiquadPane::IdType), "Low-Pass");
    ASSERT_TRUE(pane->Control(BiquadPane::IdFrequency)->isEnabled());
    const double nyquist = pane->Editor()->nyquistFrequency();
    // The frequency is expected to fall back to 1 Hz, so the limit must lie above that for the
    // rest of the test to mean anything.
    ASSERT_GT(nyquist, 1.0);
    auto* slider = qobject_cast<QSlider*>(pane->Control(BiquadPane::IdFrequencySlider));
    ASSERT_NE(slider, nullptr);
    // Read before the typing, as a refused entry has to bring the slider back to this position.
    const int kept = slider->value();
    // Half as much again as the limit, which leaves the value well above it after QString::number
    // has rounded it to six digits.
    Type(Edit(pane, BiquadPane::IdFrequency), QString::number(nyquist * 1.5));
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(pane->Editor()->frequency(), 1.0);
    EXPECT_EQ(Edit(pane, BiquadPane::IdFrequency)->text().toStdString(), "1.000");
    EXPECT_EQ(slider->value(), kept) << "the slider goes back with the edit";

    Type(Edit(pane, BiquadPane::IdFrequency), "100");
    EXPECT_EQ(pane->Editor()->frequency(), 100.0);
    // A B1 other than 0 shows that the fields hold a computed low-pass, as a pass-through would
    // have 0 there.
    EXPECT_NE(Edit(pane, BiquadPane::IdB1)->text(), "0");
}

// The first view lives in a scope of its own, so it is gone before the reconnect, and the second
// one has to be filled from what the drive reports.
TEST_F(BiquadForms, AppliedStageIsWhatTheDriveHoldsAfterAReconnect)
{
    ConnectWithVelocityFeedback();
    {
        const auto view = Open<Biquad2FiltersView>();
        BiquadPane* pane = view->Pane(1);
        Choose(Combo(pane, BiquadPane::IdLocation), "Velocity Feedback");
        Choose(Combo(pane, BiquadPane::IdType), "Low-Pass");
        Type(Edit(pane, BiquadPane::IdFrequency), "250");
        // Validation comes first, and ApplyPanes gives its outcome through LastApplySucceeded,
        // which must be asked before the reconnect for a failed write to show up here.
        ASSERT_TRUE(view->ValidateAll());
        view->ApplyPanes();
        ASSERT_TRUE(view->LastApplySucceeded()) << LastBox().toStdString();
        view->close();
    }
    Reconnect();
    const auto view = Open<Biquad2FiltersView>();
    // The title names the configuration whose filters the form holds.
    EXPECT_EQ(view->windowTitle().toStdString(), "Biquad Filters Config 1");
    BiquadPane* pane = view->Pane(1);
    // Stages count from 0 across the forms with two to a form, so pane 1 of the second form is 2 +
    // 1 = 3.
    EXPECT_EQ(pane->Editor()->stage(), 3);
    EXPECT_EQ(Combo(pane, BiquadPane::IdLocation)->currentText().toStdString(), "Velocity Feedback");
    EXPECT_EQ(Combo(pane, BiquadPane::IdType)->currentText().toStdString(), "Low-Pass");
    EXPECT_EQ(Edit(pane, BiquadPane::IdFrequency)->text().toStdString(), "250.000");
    // The other pane of the form must not have picked up the stage that was applied beside it.
    EXPECT_EQ(Combo(view->Pane(0), BiquadPane::IdLocation)->currentText().toStdString(), "Disabled");
}

// The filter's design and the user units live in the drive's private storage record, which the
// drive keeps beside its stored values: a drive started again from its memory file shows them.
TEST_F(BiquadForms, AStoredDesignAndUserUnitsOutliveARestartOfTheDrive)
{
    ConnectWithVelocityFeedback();
    {
        const auto view = Open<Biquad2FiltersView>();
        BiquadPane* pane = view->Pane(1);
        Choose(Combo(pane, BiquadPane::IdLocation), "Velocity Feedback");
        Choose(Combo(pane, BiquadPane::IdType), "Notch");
        Type(Edit(pane, BiquadPane::IdFrequency), "800");
        ASSERT_TRUE(view->ValidateAll());
        view->ApplyPanes();
        ASSERT_TRUE(view->LastApplySucceeded()) << LastBox().toStdString();
        view->close();
    }
    {
        // The layout makes the units view a child of this frame, which deletes it at the end of
        // the scope, so the plain new needs no matching delete.
        QWidget frame;
        auto* units = new CUserUnitsView(formSession.get());
        (new QVBoxLayout(&frame))->addWidget(units);
        units->OnInitialUpdate();
        qortest::ShowActive(frame);
        Choose(mfcext::mvc::FindControl<QComboBox>(units, CUserUnitsView::IdUnitSystem), "Linear");
        Choose(mfcext::mvc::FindControl<QComboBox>(units, CUserUnitsView::IdLoadPositionUnit), "mm");
        Type(mfcext::mvc::FindControl<QLineEdit>(units, CUserUnitsView::IdLoadPositionAmount), "5");
        units->OnApplyChanges();
        ASSERT_TRUE(units->LastApplySucceeded()) << LastBox().toStdString();
    }
    // Comes after both applies, so that the stored record holds the filter's design and the user
    // units together.
    ASSERT_TRUE(session->GetDriveController()->StoreConfiguration());

    // Here the drive itself is restarted, where Reconnect would renew just the connection. The
    // session is closed before its drive goes down, and the transfer environment is set before a
    // new session connects.
    Close();
    served->Restart();
    transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
    ConnectSession();
    {
        const auto view = Open<Biquad2FiltersView>();
        BiquadPane* pane = view->Pane(1);
        EXPECT_EQ(Combo(pane, BiquadPane::IdLocation)->currentText().toStdString(), "Velocity Feedback");
        EXPECT_EQ(Combo(pane, BiquadPane::IdType)->currentText().toStdString(), "Notch");
        EXPECT_EQ(Edit(pane, BiquadPane::IdFrequency)->text().toStdString(), "800.000");
    }
    // The editor is used here without a view, so the test itself sees to it that the group with
    // the working units has been transferred before the editor is initialized.
    formSession->GetTransferSet()->EnsureTransfer(transfer::kWorkingUnitsGroup);
    UserUnitsEditor units(*formSession);
    ASSERT_TRUE(units.initialize());
    QString text;
    ASSERT_TRUE(units.getEnumText(UserUnitsEditor::UnitSystem, text));
    EXPECT_EQ(text.toStdString(), "Linear");
    ASSERT_TRUE(units.getEnumText(UserUnitsEditor::LoadPositionUnit, text));
    EXPECT_EQ(text.toStdString(), "mm");
    double load = 0.0;
    ASSERT_TRUE(units.getDoubleParam(UserUnitsEditor::LoadPositionAmount, load));
    EXPECT_DOUBLE_EQ(load, 5.0);
}

// The rate is worked out when it is asked for: the same editor follows a mode set in the model
// without being told of the change.
TEST_F(BiquadForms, CommandSourceStageRunsAtTheRateOfTheConfigurationMode)
{
    ConnectPlain(42);
    const auto view = Open();
    BiquadEditor* editor = view->Pane(0)->Editor();
    Choose(Combo(view->Pane(0), BiquadPane::IdLocation), "Command Source");
    // A reference into the host's model, so SetMode below changes the very configuration that the
    // pane's editor looks at.
    auto& configuration = Model(1).GetControl().driveConfiguration.GetConfiguration(0);
    const auto& timing = Model(1).GetElectrical().GetServoTiming();
    struct Case {
        std::int32_t mode;
        double rate;
    };
    for (const Case& c : {Case{motion::drive::model::OperatingMode::PositionOverVelocity, timing.GetPositionLoopRate()},
                          Case{motion::drive::model::OperatingMode::Velocity, timing.GetVelocityLoopRate()},
                          Case{motion::drive::model::OperatingMode::Current, timing.GetCurrentLoopRate()}}) {
        configuration.SetMode(c.mode);
        EXPECT_EQ(editor->sampleRate(), c.rate) << c.mode;
    }
}

// The gain of the drive's running biquad cascade for a sine of the frequency, at the rate the drive
// runs it, once the filters have settled.
double CascadeGain(const std::vector<motion::drivesim::Biquad::Coefficients>& stages, double frequency, double rate)
{
    // Built from the coefficients alone, so these filters have their own state and the drive's
    // running ones are not disturbed.
    std::vector<motion::drivesim::Biquad> filters(stages.begin(), stages.end());
    const int samples = static_cast<int>(rate);  // one second
    double peak = 0.0;
    for (int n = 0; n < samples; ++n) {
        double x = std::sin(2 * std::numbers::pi * frequency * n / rate);
        // Taken by reference, as a filter carries its state from sample to sample. The output of
        // one stage is the input of the next.
        for (auto& filter : filters)
            x = filter.Filter(x);
        // The first half second is left out because it holds the filters' starting transient. The
        // input has amplitude 1, so the peak of the rest is the gain itself, though the samples
        // may miss the true crest by a little.
        if (n > samples / 2)
            peak = std::max(peak, std::fabs(x));
    }
    return peak;
}

// Follows a notch from the form to the filters that the simulated drive runs, then measures what
// those filters do to a sine.
TEST_F(BiquadOnMovingDrive, AppliedNotchLowersTheDriveResponseAtItsFrequency)
{
    Connect(kDampeningLoops);
    const auto view = Open();
    BiquadPane* pane = view->Pane(0);
    // Asks the simulation, not the host's model. The innermost lambda returns a copy of the
    // filters, so the result can be used after With has returned.
    auto runningFilters = [this] {
        return tunedDrive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With(
                [](motion::drivesim::MotionSimulation& drive) { return drive.Gains().commandFilters; });
        });
    };
    // No filter may run beforehand, or the single one awaited below would prove nothing about the
    // apply.
    ASSERT_TRUE(runningFilters().empty());

    Choose(Combo(pane, BiquadPane::IdLocation), "Current Command");
    Choose(Combo(pane, BiquadPane::IdType), "Notch");
    constexpr double kNotch = 400.0;
    Type(Edit(pane, BiquadPane::IdFrequency), QString::number(kNotch));
    Type(Edit(pane, BiquadPane::IdQ), "2");
    ASSERT_TRUE(view->ValidateAll());
    view->ApplyPanes();
    ASSERT_TRUE(view->LastApplySucceeded()) << LastBox().toStdString();

    // The applied stage need not be running by the time ApplyPanes returns, so the simulation is
    // polled for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runningFilters().size() == 1; }, 10000));
    // A stage on the current command runs at the current loop's rate. The coefficients hold for
    // one rate only: evaluated at half of it, the notch would appear at 200 Hz instead of 400.
    const double rate = Model(1).GetElectrical().GetServoTiming().GetCurrentLoopRate();
    const auto stages = runningFilters();
    EXPECT_LT(CascadeGain(stages, kNotch, rate), 0.05);
    // The notch has to be narrow as well as deep. At 400 / 8 = 50 Hz and 400 * 8 = 3200 Hz an
    // ideal analogue notch with a Q of 2 still passes about 0.998, so 0.9 leaves room for the
    // digital form and for the sampling of the peak.
    EXPECT_GT(CascadeGain(stages, kNotch / 8, rate), 0.9);
    EXPECT_GT(CascadeGain(stages, kNotch * 8, rate), 0.9);
}

}  // namespace
}  // namespace jov::setup::qor::guitest
