// The "Configure Command Source" forms with real widgets on Qt's offscreen platform, on a
// simulated drive over UDP: the sources offered, the loop rules, the pane of each source and an
// apply the drive keeps.

#include "DriveConfigTestSupport.h"

#include "framework/ControlId.h"
#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/commandsource/DriveConfigEditor.h"
#include "transfer/TransferGroups.h"

#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "WaitUntil.h"

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using mfcext::mvc::FindControl;
using model::control::ControlSource;
using View = CCommandSourceView;

// Each test first shapes the drive model or the simulated drive, then calls Open, since several
// rules run while the form is being opened. The view stays null until Open, so the control lookups
// and InfoText are usable only after it.
class CommandSourceForm : public testing::ServedFormSession {
protected:
    // The form was built on formSession, so it has to be gone before the base class tears the
    // session down. A test that never opened a form deletes a null pointer, which does nothing.
    void TearDown() override
    {
        delete frame;
        ServedFormSession::TearDown();
    }
    // The working copy that the form edits, not the drive's own data. The group is ensured at each
    // call, so a test can use this before Open to prepare a case and after it to see what the form
    // wrote.
    model::DriveConfiguration& Drive()
    {
        Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
        return Working().GetControl().driveConfiguration;
    }
    // Call it once per test: a second call would overwrite frame, and TearDown deletes just the
    // last one. OnInitialUpdate comes after the view is in its frame and before the frame is
    // shown, so anything the form reports or corrects on opening has happened by the time this
    // returns.
    template <class Form = CCommandSource0View>
    View* Open()
    {
        frame = new QWidget;
        // Created without a parent; adding it to the layout makes frame its parent, so deleting
        // frame deletes the view too.
        view = new Form(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return view;
    }
    QComboBox* Sources() { return FindControl<QComboBox>(view, View::IdCommandSource); }
    QComboBox* Loops() { return FindControl<QComboBox>(view, View::IdLoopConfiguration); }
    std::vector<std::string> Texts(QComboBox* combo)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdString());
        return texts;
    }
    // Tells two cases apart: "(no message)" means the info pane is absent or of another type,
    // while an empty string means that a message pane is there with nothing to say.
    std::string InfoText()
    {
        auto* message = dynamic_cast<CCSMessageDialog*>(view->InfoPane());
        return message != nullptr ? message->Text().toStdString() : std::string("(no message)");
    }
    // The code of configuration 0's command source as the drive holds it.
    int DriveCommandCode()
    {
        // The result of the read is dropped, so 0 is also what a caller gets when nothing was
        // written into code.
        unsigned short code = 0;
        served->Catalogue().Dictionary().WithEditor([&code](motion::drive::config::CacheEditor& editor) {
            return editor.getValue<unsigned short>(47, 9, code);
        });
        return code;
    }

    // Owns the view by way of its layout; view below is just a shortcut to it and must not be
    // deleted separately.
    QWidget* frame = nullptr;
    View* view = nullptr;
};

TEST_F(CommandSourceForm, WithoutTheAnalogCapabilitySixSourcesAreOffered)
{
    Open();
    // Whole lists are compared, so an extra, missing or reordered entry fails as well as a wrong
    // text.
    EXPECT_EQ(Texts(Sources()), (std::vector<std::string>{"No Command", "Step & Direction", "Encoder Following",
                                                          "Interface Input", "Communication Channel", "PVT"}));
    EXPECT_EQ(Texts(Loops()),
              (std::vector<std::string>{"Current", "Velocity", "Position Around Velocity", "Position Around Current"}));
    EXPECT_EQ(view->windowTitle().toStdString(), "Configuration 0");
}

class AnalogCapableDrive : public CommandSourceForm {
protected:
    void SetUp() override
    {
        // The bit is added to the other capabilities, and before the base SetUp, so that it is
        // already in the settings when the session is brought up.
        settings.identity.capabilities |= 1u;
        CommandSourceForm::SetUp();
    }
};

TEST_F(AnalogCapableDrive, TheAnalogInputIsOfferedSecond)
{
    Open();
    // The six sources of the test above plus the analog input, which moves the entries after "No
    // Command" down by one.
    ASSERT_EQ(Sources()->count(), 7);
    EXPECT_EQ(Sources()->itemText(1).toStdString(), "Analog Input");
}

TEST_F(CommandSourceForm, ALoopChangeResetsTheSourceToNoCommand)
{
    Open();
    guitest::Choose(Sources(), QStringLiteral("Interface Input"));
    // Proves that a source pane was open, so the null pane expected below is the work of the loop
    // change.
    ASSERT_NE(dynamic_cast<CCSInterfaceInputDialog*>(view->SourcePane()), nullptr);
    EXPECT_EQ(view->SourceCaption().toStdString(), "Interface Input Setup");
    guitest::Choose(Loops(), QStringLiteral("Current"));
    EXPECT_EQ(Sources()->currentText().toStdString(), "No Command");
    EXPECT_EQ(view->SourcePane(), nullptr);
    // The reset has to reach the model, not just the combo box: kind 0 is the source without a
    // command, and it counts as valid.
    EXPECT_EQ(Drive().GetConfiguration(0).GetSource(0).GetKind(), 0);
    EXPECT_TRUE(view->IsSourceValid());
}

TEST_F(CommandSourceForm, ALoopWithoutItsFeedbackIsRefused)
{
    // Both feedback slots are emptied before the form opens; the two refusals below depend on
    // them.
    Drive().SetControlSource(4, ControlSource::NoSource());
    Drive().SetControlSource(3, ControlSource::NoSource());
    Open();
    const std::string before = Loops()->currentText().toStdString();
    for (const auto& [loop, text] :
         {std::pair{"Velocity", "The loop configuration selection is invalid since the velocity loop is disabled."},
          std::pair{"Position Around Current",
                    "The loop configuration selection is invalid since the position loop is disabled."}}) {
        // Emptied in each round so that the count of one covers this choice alone.
        app.boxes.clear();
        guitest::Choose(Loops(), QString::fromLatin1(loop));
        ASSERT_EQ(app.boxes.size(), 1u) << loop;
        EXPECT_EQ(app.boxes[0].text.toStdString(), text);
        EXPECT_EQ(app.boxes[0].title.toStdString(), "Invalid loop configuration");
        // After the message the combo box goes back to the loop it showed on opening, so a refused
        // choice leaves no trace in the form.
        EXPECT_EQ(Loops()->currentText().toStdString(), before);
    }
}

TEST_F(CommandSourceForm, ADriveWithoutGainSetOneSwitchesToGainSetZero)
{
    // Sets up the contradiction before Open: the flag for gain set 1 is off while configuration 0
    // still selects it. The form settles this as it opens, which is why the box is expected
    // without a click.
    Drive().SetFlag(1, 0);
    Drive().GetConfiguration(0).SetGainSetSelect(1);
    Open();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text.toStdString(), "Switched to Gain Set 0");
    EXPECT_EQ(app.boxes[0].title.toStdString(), "Invalid Setting");
    EXPECT_EQ(Drive().GetConfiguration(0).GetGainSetSelect(), 0);
    EXPECT_TRUE(FindControl<QRadioButton>(view, View::IdGainSet0)->isChecked());
    EXPECT_FALSE(FindControl<QRadioButton>(view, View::IdGainSet1)->isEnabled());
}

TEST_F(CommandSourceForm, AnUnusableSourceSaysWhyAndCannotBeApplied)
{
    // With the current loop chosen, PVT would also fail the loop rule tested further down. The
    // text expected here is the one about missing support, so support is decided before the loop.
    Drive().GetConfiguration(0).SetMode(model::OperatingMode::Current);
    Open();
    // The newest drives have no PWM command input; the factory firmware offers no PVT.
    Sources()->addItem(QStringLiteral("PWM & Direction"), 5);
    for (const auto& [source, caption, text] :
         {std::tuple{"PWM & Direction", "PWM & Direction Setup", "PWM & Direction is not supported by the drive."},
          std::tuple{"PVT", "PVT Setup", "PVT is not supported by the drive."}}) {
        guitest::Choose(Sources(), QString::fromLatin1(source));
        EXPECT_EQ(InfoText(), text);
        EXPECT_EQ(view->SourceCaption().toStdString(), caption);
        // An unusable source gets no setup pane; the caption still names it and the reason stands
        // in the info pane.
        EXPECT_EQ(view->SourcePane(), nullptr);
    }
    EXPECT_FALSE(view->IsSourceValid());
    // Unlike IsSourceValid, Validate also tells the user, so the box checked below comes from this
    // call. The source judged is PVT, the last one chosen.
    EXPECT_FALSE(view->Validate());
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().text.toStdString(),
              "The configured command source is invalid.  Please check the command source settings.");
    EXPECT_EQ(app.boxes.back().title.toStdString(), "Invalid Command Source");
}

// The factory firmware offers no PVT (its supported-algorithm word lacks the PVT field); one that
// does needs position around velocity for it.
class DriveWithPvt : public CommandSourceForm {
protected:
    // Writes the field into the simulated drive's dictionary rather than into a model, so the form
    // learns of PVT through the drive as it would from real firmware.
    void PrepareDrive() override
    {
        constexpr int kSignalConfig = 77;
        constexpr int kSupportedAlgorithms = 192;
        constexpr unsigned kPvtField = 11;
        ASSERT_TRUE(served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setField<unsigned int>(kSignalConfig, kSupportedAlgorithms, kPvtField, 1);
        }));
    }
};

TEST_F(DriveWithPvt, PvtNeedsPositionAroundVelocity)
{
    // The drive supports PVT here, so the loop is the one thing left to object to.
    Drive().GetConfiguration(0).SetMode(model::OperatingMode::Current);
    Open();
    guitest::Choose(Sources(), QStringLiteral("PVT"));
    EXPECT_EQ(InfoText(), "This command source requires the position\naround velocity loop to be enabled.");
    EXPECT_EQ(view->SourceCaption().toStdString(), "PVT Setup");
    EXPECT_FALSE(view->IsSourceValid());
}

TEST_F(DriveWithPvt, PvtInPositionAroundVelocityIsAValidSource)
{
    Drive().GetConfiguration(0).SetMode(model::OperatingMode::PositionOverVelocity);
    Open();
    guitest::Choose(Sources(), QStringLiteral("PVT"));
    // Empty rather than "(no message)": the message pane is present and has no complaint.
    EXPECT_EQ(InfoText(), "");
    EXPECT_TRUE(view->IsSourceValid());
}

TEST_F(CommandSourceForm, AnInterfaceInputAppliedBecomesTheDrivesCommandSource)
{
    Open();
    guitest::Choose(Sources(), QStringLiteral("Interface Input"));
    auto* pane = dynamic_cast<CCSInterfaceInputDialog*>(view->SourcePane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetMode(), CCSInterfaceInputDialog::kCommand0);
    // Rows count from 0 and give the second number of the source, so row 1 becomes
    // ControlSource(6, 1).
    pane->List()->item(1)->setCheckState(Qt::Checked);
    // What the pane posts has to be delivered before the form can know that it was modified.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    EXPECT_TRUE(view->IsMarkedModified());
    // The working copy changes as soon as the row is checked; the drive itself follows with the
    // apply below.
    EXPECT_TRUE(Drive().GetConfiguration(0).SourceEquals(0, ControlSource(6, 1)));

    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded());
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // entry.
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front().toStdString();
    // Asks the drive's dictionary repeatedly, because a successful apply does not mean that the
    // value has already arrived there. 25 is the code expected for the source chosen above.
    EXPECT_TRUE(qortest::WaitUntil([this] { return DriveCommandCode() == 25; })) << DriveCommandCode();
}

TEST_F(CommandSourceForm, DiscardingPutsTheConfigurationBack)
{
    // Copied by value before the form opens, so later edits cannot change what the result is
    // compared with.
    const ControlSource kept = Reference().GetControl().driveConfiguration.GetConfiguration(0).GetSource(0);
    Open();
    guitest::Choose(Sources(), QStringLiteral("Interface Input"));
    auto* pane = dynamic_cast<CCSInterfaceInputDialog*>(view->SourcePane());
    ASSERT_NE(pane, nullptr);
    pane->List()->item(2)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    // Without a real edit in the model, the discard below would pass with nothing to undo.
    ASSERT_TRUE(Drive().GetConfiguration(0).SourceEquals(0, ControlSource(6, 2)));

    view->DropEdits();
    // DropEdits is followed by a refresh of the controls, and the combo box is checked after both.
    view->UpdateTitleAndControls();
    EXPECT_TRUE(Drive().GetConfiguration(0).GetSource(0) == kept);
    EXPECT_FALSE(view->IsMarkedModified());
    // Each entry carries its source kind as item data, so the comparison does not depend on the
    // entry's text or position.
    EXPECT_EQ(Sources()->currentData().toInt(), kept.GetKind());
}

TEST_F(CommandSourceForm, TheSecondConfigurationsFormEditsConfigurationOne)
{
    // The same steps as for configuration 0, but the pane must come up in the mode of the second
    // command.
    Open<CCommandSource1View>();
    EXPECT_EQ(view->windowTitle().toStdString(), "Configuration 1");
    guitest::Choose(Sources(), QStringLiteral("Interface Input"));
    auto* pane = dynamic_cast<CCSInterfaceInputDialog*>(view->SourcePane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetMode(), CCSInterfaceInputDialog::kCommand1);
}

}  // namespace
}  // namespace jov::setup::qor
