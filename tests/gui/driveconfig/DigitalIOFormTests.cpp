// The "Digital Inputs" and "Digital Outputs" forms with real widgets on Qt's offscreen platform,
// on a simulated drive over UDP: functions dropped on pins, refused twice, removed, the capture
// pane that holds its row until its settings are complete, and applies that the drive keeps.

#include "DriveConfigTestSupport.h"

#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/io/CaptureConfPane.h"
#include "gui/driveconfig/io/CaptureEditor.h"
#include "gui/driveconfig/io/DigitalIOViews.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
using Info = EventCategories::EventInfo;

// A control board with four digital inputs and two outputs.
template <class View>
class DigitalIOForm : public testing::FormViewFixture<View> {
protected:
    using Base = testing::FormViewFixture<View>;
    // Hook of the served fixture, used here to shape the drive's dictionary. The edits go to the
    // simulated drive itself, so a session learns the pin counts by reading them from the drive.
    void PrepareDrive() override
    {
        // The lambda reports whether both writes took; a failed write to index 6 leaves index 7
        // untouched.
        Base::served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<unsigned short>(motion::drive::config::kControlBoardConfig, 6, 4) &&
                   editor.setValue<unsigned short>(motion::drive::config::kControlBoardConfig, 7, 2);
        });
    }
    // The first function the tree offers that is not `other`.
    const Info* Offered(const Info* other = nullptr) const
    {
        // Looks two levels down, since the functions are the children of the tree's top-level
        // items, and returns the first match in display order.
        QTreeWidget* tree = Base::view->Tree();
        for (int n = 0; n < tree->topLevelItemCount(); ++n)
            for (int k = 0; k < tree->topLevelItem(n)->childCount(); ++k) {
                // Each child carries the address of its EventInfo as a quintptr under
                // Qt::UserRole, so the comparison with `other` is by identity, not by name. The
                // `template` keyword is needed because the type of view depends on View.
                const auto* info = reinterpret_cast<const Info*>(
                    tree->topLevelItem(n)->child(k)->data(0, Qt::UserRole).template value<quintptr>());
                // The capture is passed over because dropping it starts an entry that holds its
                // row until its settings are complete, which the tests of ordinary functions do
                // not fill in.
                if (info != other && info != EventCategories::getCaptureEvent())
                    return info;
            }
        return nullptr;
    }
    // Reads the text as the user sees it. The row counts from 0 and must exist, since topLevelItem
    // returns null past the end.
    QString Cell(int row, int column) const { return Base::view->List()->topLevelItem(row)->text(column); }
};

// Gives TEST_F a plain class name; with a non-template base the tests can also use view and the
// other inherited members without Base::.
class DigitalOutputsForm : public DigitalIOForm<CIO_DigitalOutputsView> {};

TEST_F(DigitalOutputsForm, ASecondFunctionAddsARowAndTheSameOneIsRefused)
{
    Open();
    ASSERT_GT(view->Rows().size(), 0U) << "the simulated drive has digital outputs";
    const Info* first = Offered();
    const Info* second = Offered(first);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Taken after Open so that later counts are compared with the form's own starting rows,
    // whatever the drive offers.
    const std::size_t rows = view->Rows().size();

    ASSERT_TRUE(view->Drop(first, 0));
    EXPECT_EQ(view->Rows().size(), rows) << "an empty row takes the function";
    EXPECT_EQ(Cell(0, 2), QString::fromLatin1(first->name));
    EXPECT_FALSE(view->CanDrop(first, 0));
    EXPECT_FALSE(view->Drop(first, 0));
    EXPECT_EQ(view->Rows().size(), rows);

    // The second function goes to the same output 0, so a row is added directly behind row 0.
    ASSERT_TRUE(view->Drop(second, 0));
    ASSERT_EQ(view->Rows().size(), rows + 1);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    EXPECT_TRUE(Cell(1, 0).isEmpty()) << "further rows of an output leave its number out";
    EXPECT_TRUE(view->IsMarkedModified());

    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded());
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front().toStdString();
    DrainWrites();
    // The check reads through a second session, so it sees what the drive holds and not the models
    // this form has edited.
    FreshSession fresh(*this);
    fresh.forms.GetTransferSet()->EnsureTransfer(motion::drive::transfer::kPDIODeviceGroup);
    const model::digital::ControlSignal key(model::digital::SignalKind::DigitalOutput, 0);
    const auto* pin = dynamic_cast<const model::Device_PDIO*>(
        fresh.forms.GetDriveModel0()->GetElectrical().GetDeviceSet().FindDeviceBySignal(&key, 2));
    ASSERT_NE(pin, nullptr);
    // The pin keeps its functions in two lists, 0 and 1. Both are gathered, so the test does not
    // depend on which list took which function.
    std::vector<int> held;
    for (int list : {0, 1})
        for (std::uint32_t number : pin->GetFunctions(list))
            held.push_back(static_cast<int>(number));
    EXPECT_EQ(held.size(), 2U);
    EXPECT_NE(std::find(held.begin(), held.end(), first->number), held.end());
    EXPECT_NE(std::find(held.begin(), held.end(), second->number), held.end());
}

TEST_F(DigitalOutputsForm, RemovingTheOnlyFunctionKeepsThePinsRow)
{
    Open();
    ASSERT_GT(view->Rows().size(), 0U);
    const std::size_t rows = view->Rows().size();
    ASSERT_TRUE(view->Drop(Offered(), 0));
    // RemoveSelected works on the selection, so the row has to be selected first.
    view->SelectRow(0);
    EXPECT_TRUE(view->Controls().Control(CIO_DigitalIOView::IdRemove)->isEnabled());
    view->RemoveSelected();
    EXPECT_EQ(view->Rows().size(), rows);
    EXPECT_EQ(view->Rows()[0].function, nullptr);
    EXPECT_TRUE(Cell(0, 2).isEmpty());
}

// A board whose first digital input is wired to capture unit 0 (the simulated board names none:
// the session's models are given it).
class DigitalInputsForm : public DigitalIOForm<CIO_DigitalInputsView> {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, because the wiring dereferences formSession. The test
        // opens the view afterwards, so the view is built on the wired model.
        DigitalIOForm::SetUp();
        testing::WireFirstInputToCapture(*formSession);
    }
};

TEST_F(DigitalInputsForm, AnIncompleteCaptureHoldsItsRowAndDisablesTheLists)
{
    Open();
    ASSERT_GT(view->Rows().size(), 1U);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("HSC:A"));
    EXPECT_NE(view->FunctionItem(EventCategories::getCaptureEvent()), nullptr) << "the tree offers the capture";
    EXPECT_FALSE(view->CanDrop(EventCategories::getCaptureEvent(), 1)) << "input 2 has no capture unit";
    ASSERT_TRUE(view->Drop(EventCategories::getCaptureEvent(), 0));
    view->SelectRow(0);
    ASSERT_NE(view->CapturePane(), nullptr);
    CaptureEditor& editor = *view->CapturePane()->Editor();
    EXPECT_FALSE(editor.isValid());
    EXPECT_FALSE(view->Tree()->isEnabled());
    EXPECT_FALSE(view->List()->isEnabled());
    // Asks for another row while the capture still lacks settings; the current item must remain
    // row 0.
    view->SelectRow(1);
    EXPECT_EQ(view->List()->currentItem(), view->List()->topLevelItem(0)) << "the selection stays on the capture";

    EXPECT_EQ(Cell(0, 4), QStringLiteral("Unassigned"));
    view->CapturePane()->ChooseSignal(30);
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Current Measured")) << "the row names the signal chosen";
    ASSERT_TRUE(editor.setEnumParam(CaptureEditor::Edge, CaptureEditor::Rising));
    // Runs what the form may have queued in answer to the last setting before the lists are looked
    // at.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_TRUE(view->Tree()->isEnabled());
    EXPECT_TRUE(view->List()->isEnabled());
    view->SelectRow(1);
    EXPECT_EQ(view->CapturePane(), nullptr) << "a complete capture lets the selection go";
}

}  // namespace
}  // namespace jov::setup::qor
