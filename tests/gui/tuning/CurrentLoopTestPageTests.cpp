// The current-loop test page on the simulated drive: the controls of each test type, the chirp's
// frequencies whatever the commander held before, the refusals of the commanders, and the drive's
// test generator started and stopped from the page, the drive given back its gains on closing.

#include "app/frame/DriveCommands.h"
#include "gui/tuning/AutoTuneTestSupport.h"
#include "gui/tuning/LoopGainEditors.h"
#include "gui/tuning/TunedDriveFixture.h"
#include "gui/tuning/autotune/CurrentLoopTestPage.h"
#include "procedures/autotune/CurrentLoopTestCommander.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace jov::setup::qor::guitest {
namespace {

namespace AT = motion::host::AutoTune;
using Page = CurrentLoopTestCommander_TestPage;

class CurrentLoopTestPage : public TunedDriveFixture {
protected:
    void SetUp() override
    {
        simulation.motor.rotorLocked = true;
        Connect(kDampeningLoops);
    }
    template <typename T = QWidget>
    static T* Control(Page& page, int id)
    {
        return mfcext::mvc::FindControl<T>(&page, id);
    }
    static void ChooseType(Page& page, const QString& type)
    {
        Choose(Control<QComboBox>(page, Page::IdTestType), type);
    }
    static void SetText(Page& page, int id, const QString& text) { Control<QLineEdit>(page, id)->setText(text); }
    bool BridgeEnabled()
    {
        return tunedDrive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With([](motion::drivesim::MotionSimulation& drive) {
                return drive.PowerState().Current() == motion::drivesim::Cia402StateMachine::State::OperationEnabled;
            });
        });
    }
    // The first byte of the drive's test control: 1 while its generator runs.
    int GeneratorState()
    {
        return tunedDrive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            std::vector<std::uint8_t> value;
            moving->Store().Read({0x20C1, 1}, value);
            return value.empty() ? -1 : value[0] & 0x0F;
        });
    }
};

TEST_F(CurrentLoopTestPage, EachTestTypeEnablesItsSettingsAndNamesItsUnits)
{
    const auto page = OpenPage<Page>(*formSession);
    ASSERT_NE(page->commander(), nullptr);
    EXPECT_GT(page->busVoltage(), 0.0);
    EXPECT_FALSE(Control(*page, Page::IdStart)->isEnabled());
    struct Case {
        const char* type;
        std::vector<int> enabled;
        std::vector<int> disabled;
        const char* amplitude;
        const char* offset;
    };
    using P = Page;
    const std::vector<Case> cases{
        {"Chirp",
         {P::IdRepeatCount, P::IdStopFrequency, P::IdStartDelay, P::IdTestLength, P::IdTransitionTime},
         {},
         "Amplitude (V)",
         "Offset (V)"},
        {"ClosedLoop",
         {},
         {P::IdRepeatCount, P::IdStopFrequency, P::IdStartDelay, P::IdTestLength, P::IdTransitionTime},
         "Amplitude (A)",
         "Offset (A)"},
        {"Constant Freq",
         {P::IdTransitionTime},
         {P::IdRepeatCount, P::IdStopFrequency, P::IdStartDelay, P::IdTestLength},
         "Amplitude (V)",
         "Offset (V)"},
    };
    for (const Case& c : cases) {
        ChooseType(*page, c.type);
        ASSERT_NE(page->commander(), nullptr) << c.type;
        for (const int id : c.enabled)
            EXPECT_TRUE(Control(*page, id)->isEnabled()) << c.type << " " << id;
        for (const int id : c.disabled)
            EXPECT_FALSE(Control(*page, id)->isEnabled()) << c.type << " " << id;
        EXPECT_EQ(Control<QLabel>(*page, P::IdAmplitudeLabel)->text(), c.amplitude);
        EXPECT_EQ(Control<QLabel>(*page, P::IdOffsetLabel)->text(), c.offset);
    }
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(CurrentLoopTestPage, TheChirpEndsAtTheTypedFrequenciesWhateverItsOldEnd)
{
    const auto page = OpenPage<Page>(*formSession);
    SetText(*page, Page::IdStartFrequency, "10");
    SetText(*page, Page::IdStopFrequency, "1000");
    SetText(*page, Page::IdTestLength, "100");
    // The chirp commander starts with an end of 1 Hz, below the new start.
    ChooseType(*page, "Chirp");
    ASSERT_NE(page->commander(), nullptr);
    EXPECT_EQ(page->commander()->GetStartFrequency(), 10.0);
    EXPECT_EQ(page->commander()->GetEndFrequency(), 1000.0);
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(CurrentLoopTestPage, ACommandersRefusalIsShownWithItsText)
{
    const auto page = OpenPage<Page>(*formSession);
    SetText(*page, Page::IdStartFrequency, "6000");
    ChooseType(*page, "Chirp");
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, "Caught AutoTune Exception: Frequencies must be less than or equal to 5,000 Hz");
    // The controls are those of the chosen type all the same.
    EXPECT_TRUE(Control(*page, Page::IdStopFrequency)->isEnabled());
}

// A refused Amplitude or Offset is named as the page names it (the commander calls them its offset
// and offset bias); both are fractions of the bus voltage.
TEST_F(CurrentLoopTestPage, ARefusedAmplitudeOrOffsetIsNamedAsThePageNamesIt)
{
    struct Case {
        const char* amplitude;
        const char* offset;
        const char* text;
    };
    const Case cases[] = {
        {"-1", "0", "Amplitude must be between 0 and 50% of Nominal Bus Voltage"},
        {"1000", "0", "Amplitude must be between 0 and 50% of Nominal Bus Voltage"},
        {"1", "-1000", "Offset must be between -50% and 50% of Nominal Bus Voltage"},
        {"1", "1000", "Offset must be between -50% and 50% of Nominal Bus Voltage"},
        {"0.3", "-0.3", nullptr},
    };
    const auto page = OpenPage<Page>(*formSession);
    const double half = page->busVoltage() / 2;
    ASSERT_GT(half, 1);
    const std::string bothTooLarge = std::to_string(half * 0.75);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({bothTooLarge.c_str(), bothTooLarge.c_str(),
                   "Amplitude + abs(Offset) must be between 0 and 50% of Nominal Bus Voltage"});
    for (const Case& test : all) {
        SCOPED_TRACE(std::string(test.amplitude) + " / " + test.offset);
        app.boxes.clear();
        SetText(*page, Page::IdAmplitude, test.amplitude);
        SetText(*page, Page::IdOffset, test.offset);
        // Each type made anew is configured with the entries: the constant frequency's and the
        // chirp's commanders both refuse them alike.
        ChooseType(*page, "Constant Freq");
        ChooseType(*page, "Chirp");
        if (test.text == nullptr) {
            EXPECT_TRUE(app.boxes.empty());
            continue;
        }
        ASSERT_FALSE(app.boxes.empty());
        for (const auto& box : app.boxes)
            EXPECT_EQ(box.text, QStringLiteral("Caught AutoTune Exception: ") + test.text);
    }
}

TEST_F(CurrentLoopTestPage, ThePageRunsTheDrivesTestGeneratorAndStopsIt)
{
    auto page = OpenPage<Page>(*formSession);
    SetText(*page, Page::IdStartFrequency, "100");
    SetText(*page, Page::IdAmplitude, "2.4");
    SetText(*page, Page::IdOffset, "0");
    auto* initialize = Control<QPushButton>(*page, Page::IdInitialize);
    auto* start = Control<QPushButton>(*page, Page::IdStart);
    // Initialize asks before it enables the drive; No leaves the drive as it was.
    app.boxAnswer = QMessageBox::No;
    initialize->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(page->commander()->IsInitialized());
    EXPECT_FALSE(BridgeEnabled());
    EXPECT_EQ(initialize->text(), "Initialize");
    app.boxes.clear();
    app.boxAnswer = QMessageBox::Yes;
    initialize->click();
    ASSERT_EQ(app.boxes.size(), 1u) << "asked again";
    app.boxes.clear();
    ASSERT_TRUE(page->commander()->IsInitialized()) << (app.boxes.empty() ? "" : app.boxes[0].text.toStdString());
    EXPECT_EQ(initialize->text(), "Shutdown");
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 2000));
    start->click();
    ASSERT_TRUE(page->running()) << (app.boxes.empty() ? "" : app.boxes[0].text.toStdString());
    EXPECT_EQ(GeneratorState(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->text() == "Stop"; }, 2000));
    start->click();
    EXPECT_FALSE(page->running());
    EXPECT_NE(GeneratorState(), 1);
    // Closing gives the drive back its mode and gains: the commander is shut down.
    AT::CurrentLoopTestCommander* commander = page->commander();
    ASSERT_TRUE(commander->IsInitialized());
    page->ClosePanes();
    EXPECT_EQ(page->commander(), nullptr);
    EXPECT_TRUE(app.boxes.empty());
}

// The disable hot key while the test runs: the drive's bridge goes off behind the page's back. The
// page ends the test (generator stopped, the drive's mode and gains back) and offers Initialize
// again instead of a Shutdown and a Stop that have nothing left to do.
TEST_F(CurrentLoopTestPage, ADriveDisabledFromElsewhereEndsTheTest)
{
    const double kp = CreateCurrentLoopEditor(*formSession)->value(0);
    auto page = OpenPage<Page>(*formSession);
    SetText(*page, Page::IdStartFrequency, "100");
    SetText(*page, Page::IdAmplitude, "2.4");
    SetText(*page, Page::IdOffset, "0");
    auto* initialize = Control<QPushButton>(*page, Page::IdInitialize);
    auto* start = Control<QPushButton>(*page, Page::IdStart);
    app.boxAnswer = QMessageBox::Yes;
    initialize->click();
    app.boxes.clear();
    ASSERT_TRUE(page->commander()->IsInitialized());
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 2000));
    start->click();
    ASSERT_EQ(GeneratorState(), 1);
    ASSERT_TRUE(BridgeEnabled());

    ASSERT_TRUE(drive_commands::Disable(*session));
    ASSERT_TRUE(QTest::qWaitFor([&] { return initialize->text() == "Initialize"; }, 3000))
        << initialize->text().toStdString();
    EXPECT_FALSE(page->commander()->IsInitialized());
    EXPECT_FALSE(page->running());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->text(), "Start");
    EXPECT_NE(GeneratorState(), 1);
    EXPECT_FALSE(BridgeEnabled());
    EXPECT_NEAR(CreateCurrentLoopEditor(*formSession)->value(0), kp, 1e-6) << "the drive's own proportional gain";
    EXPECT_TRUE(app.boxes.empty());
    page->ClosePanes();
}

}  // namespace
}  // namespace jov::setup::qor::guitest
