// The shared controls: value scales, the numeric edit and the sliders, the check-box tree, the
// resource inputs and the small controls, with real widgets on Qt's offscreen platform.

#include "app/controls/CComboCompletion.h"
#include "app/controls/CJOVInfoPane.h"
#include "app/controls/CJOVNumEdit.h"
#include "app/controls/CJOVResourceInputs.h"
#include "app/controls/CJOVSlider.h"
#include "app/controls/CPaneToolBar.h"
#include "app/controls/CSelectableCheckListBox.h"
#include "app/controls/CTreeCtrlCheckBoxEx.h"
#include "app/controls/CTreeCtrlEx.h"
#include "app/controls/GenericProgressDialog.h"
#include "app/controls/PictureControls.h"
#include "app/controls/SmallControls.h"
#include "app/controls/ValueScales.h"
#include "framework/FormTestSupport.h"
#include "framework/views/FormEvents.h"
#include "model/DriveModel.h"
#include "model/control/DriveConfiguration.h"

#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace jov::setup::qor {
namespace {

using qortest::EnsureApplication;

TEST(ValueScales, LinLogAndJerkSmoothingEdges)
{
    LinLogScale scale;
    scale.Build(16, 20000, 100);
    EXPECT_EQ(scale.ValueAt(0), 0.0);
    EXPECT_EQ(scale.ValueAt(1), 16.0);
    EXPECT_EQ(scale.ValueAt(100), 20000.0);
    EXPECT_EQ(scale.ValueAt(150), 20000.0);
    EXPECT_EQ(scale.ValueAt(-1), 0.0);
    for (int i = 1; i <= 100; ++i) {
        EXPECT_EQ(std::fmod(scale.ValueAt(i), 16.0), 0.0) << i;
        EXPECT_GE(scale.ValueAt(i), 16.0 * i) << i;
        EXPECT_EQ(scale.IndexFor(scale.ValueAt(i)), i) << "every entry finds itself";
    }
    EXPECT_EQ(scale.IndexFor(20000), 100);
    EXPECT_EQ(scale.IndexFor(5), 0);
    EXPECT_EQ(scale.IndexFor(8.5), 1) << "past the midpoint of 0 and 16";

    JerkSmoothingScale jerk;
    jerk.Load();
    const std::pair<double, int> nearest[] = {{3000, 15}, {1700, 14}, {0.06, 0}, {0.1, 1}, {240.8, 11}, {5000, 15}};
    for (const auto& [x, index] : nearest) {
        EXPECT_EQ(jerk.IndexFor(x), index) << x;
    }
    EXPECT_EQ(jerk.ValueAt(20), 3277.0);
    EXPECT_EQ(jerk.ValueAt(11), 240.8);
}

TEST(ValueScales, GainsScaleStartsAtZeroAndMergesLowEntries)
{
    const std::vector<double> scale = GainsSliderScale(0, 1000, 1);
    ASSERT_GT(scale.size(), 2u);
    EXPECT_EQ(scale[0], 0.0);
    EXPECT_EQ(scale[1], 1.0);
    EXPECT_EQ(scale.back(), 1000.0);
    EXPECT_LT(scale.size(), 500u);
    EXPECT_TRUE(std::is_sorted(scale.begin(), scale.end()));
    EXPECT_EQ(std::adjacent_find(scale.begin(), scale.end()), scale.end()) << "strictly increasing";

    const std::vector<double> linear = LinearSliderScale(0, 10, 0.5);
    EXPECT_EQ(linear.size(), 21u);
    EXPECT_EQ(linear[1], 0.5);
}

TEST(NumEdit, FormatAndParseEdges)
{
    EnsureApplication();
    CJOVNumEdit edit(4);
    // A negative value as its size would show, with its sign (an offset of -20 is not "-2.000e+01").
    const std::pair<double, const char*> shown[] = {
        {0, "0.0"},          {0.00005, "5.000e-05"},   {12346, "1.235e+04"}, {-2, "-2.0000"}, {10000, "10000"},
        {123.456, "123.46"}, {-0.00005, "-5.000e-05"}, {-20, "-20.000"},     {0.5, "0.50000"}};
    for (const auto& [value, text] : shown) {
        edit.SetValue(value);
        EXPECT_EQ(edit.text(), QString::fromLatin1(text)) << value;
    }
    struct Parse {
        const char* text;
        bool accepted;
        double value;
    };
    const Parse parses[] = {{"1.5e", true, 1.5},   {"1.5e-", true, 1.5}, {"1.5E", false, 0}, {"1.5x", false, 0},
                            {"1.5E3", true, 1500}, {"-", true, 0},       {".", true, 0},     {"-.", false, 0},
                            {"", true, 0},         {"inf", false, 0},    {"0x10", false, 0}};
    for (const Parse& p : parses) {
        double value = -1;
        EXPECT_EQ(edit.ParseText(QString::fromLatin1(p.text), value), p.accepted) << p.text;
        if (p.accepted) {
            EXPECT_EQ(value, p.value) << p.text;
        }
    }
}

TEST(NumEdit, ALetterIsUndoneAndARangeViolationPutsTheBoundIn)
{
    EnsureApplication();
    CJOVNumEdit edit(4);
    edit.show();
    edit.setText(QStringLiteral("12"));
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_X);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_EQ(edit.cursorPosition(), 1);
    EXPECT_EQ(edit.Value(), 12.0);

    edit.SetValue(7);
    EXPECT_FALSE(edit.CheckRange(0.001, 5));
    EXPECT_EQ(edit.LastInvalidMessage(), QStringLiteral("Value must be at most 5."));
    EXPECT_EQ(edit.Value(), 5.0);
    edit.SetValue(0.0001);
    EXPECT_FALSE(edit.CheckRange(0.001, 5));
    EXPECT_EQ(edit.LastInvalidMessage(), QStringLiteral("Value must be at least 0.001."));
    EXPECT_TRUE(edit.CheckRange(0.001, 5));
}

// Counts the slider events its children post.
class SliderHost : public QWidget {
public:
    bool event(QEvent* e) override
    {
        if (static_cast<int>(e->type()) == mfcext::mvc::kSliderChangedEvent) {
            ++notified;
            return true;
        }
        return QWidget::event(e);
    }
    int notified = 0;
};

TEST(Slider, UserChangesNotifyAndSetGainDoesNot)
{
    EnsureApplication();
    SliderHost host;
    auto* layout = new QVBoxLayout(&host);
    auto* placeholder = new QWidget(&host);
    layout->addWidget(placeholder);
    CJOVGainsSlider slider(&host, QStringLiteral("Proportional:"), QStringLiteral("A/rad"), 4);
    slider.CreateOver(placeholder);
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_EQ(layout->indexOf(&slider), 0);
    slider.SetScale(0, 1000, 1);
    slider.Enable();
    qortest::ShowActive(host);

    const int n = static_cast<int>(slider.Scale().size());
    EXPECT_EQ(slider.Trackbar()->maximum(), n);
    slider.SetGain(250);
    QApplication::processEvents();
    EXPECT_EQ(host.notified, 0) << "SetGain never notifies";
    EXPECT_EQ(slider.Edit()->Value(), 250.0);

    slider.Trackbar()->setValue(n);
    QApplication::processEvents();
    EXPECT_EQ(slider.GetGain(), 1000.0) << "position N shows the last entry";
    EXPECT_EQ(host.notified, 1);

    slider.Edit()->setFocus();
    slider.Edit()->selectAll();
    QTest::keyClicks(slider.Edit(), QStringLiteral("5000"));
    QTest::keyClick(slider.Edit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(host.notified, 2) << "Enter notifies also when the value was refused";
    EXPECT_EQ(slider.GetGain(), 1000.0);
    EXPECT_EQ(slider.Edit()->Value(), 1000.0);
}

// root: A (A1 (A1a, A1b), A2), B (B1)
class CheckTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = new CTreeCtrlCheckBoxEx;
        const auto add = [](QTreeWidgetItem* item) {
            CTreeCtrlCheckBoxEx::AddCheckBox(item);
            return item;
        };
        a = add(new QTreeWidgetItem(tree, {QStringLiteral("A")}));
        a1 = add(new QTreeWidgetItem(a, {QStringLiteral("A1")}));
        a1a = add(new QTreeWidgetItem(a1, {QStringLiteral("A1a")}));
        a1b = add(new QTreeWidgetItem(a1, {QStringLiteral("A1b")}));
        a2 = add(new QTreeWidgetItem(a, {QStringLiteral("A2")}));
        b = add(new QTreeWidgetItem(tree, {QStringLiteral("B")}));
        b1 = add(new QTreeWidgetItem(b, {QStringLiteral("B1")}));
        tree->resize(300, 300);
        tree->InitChecks();
        tree->expandAll();
        qortest::ShowActive(*tree);
    }
    void TearDown() override { delete tree; }

    void Click(QTreeWidgetItem* item)
    {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->CheckBoxRect(item).center());
    }
    std::vector<QString> Checked()
    {
        tree->CollectCheckedItems();
        std::vector<QString> texts;
        for (auto* item : tree->CheckedItems()) {
            texts.push_back(item->text(0));
        }
        return texts;
    }

    QApplication& qtApp = EnsureApplication();
    CTreeCtrlCheckBoxEx* tree = nullptr;
    QTreeWidgetItem *a, *a1, *a1a, *a1b, *a2, *b, *b1;
};

TEST_F(CheckTree, InitChecksTheDefaultPath)
{
    EXPECT_EQ(Checked(), (std::vector<QString>{"A", "A1", "A1a"}));
}

TEST_F(CheckTree, UncheckingMovesTheChoiceToTheNextSiblingWithItsDefaultPath)
{
    Click(a1);
    EXPECT_EQ(Checked(), (std::vector<QString>{"A", "A2"}));
    EXPECT_EQ(CTreeCtrlCheckBoxEx::State(a1a), CTreeCtrlCheckBoxEx::Unchecked) << "its own descendants go";
    Click(a1b);  // in another branch: unchecked, so it is chosen
    EXPECT_EQ(Checked(), (std::vector<QString>{"A", "A1", "A1b"}));
    Click(a1b);  // the last of its group: the choice moves to the previous sibling
    EXPECT_EQ(Checked(), (std::vector<QString>{"A", "A1", "A1a"}));
}

TEST_F(CheckTree, AnOnlyChildStaysCheckedAndAnotherBranchTakesTheWholeChoice)
{
    Click(b);
    EXPECT_EQ(Checked(), (std::vector<QString>{"B", "B1"}));
    EXPECT_EQ(CTreeCtrlCheckBoxEx::State(a), CTreeCtrlCheckBoxEx::Unchecked);
    EXPECT_EQ(CTreeCtrlCheckBoxEx::State(a1a), CTreeCtrlCheckBoxEx::Unchecked);
    Click(b1);
    EXPECT_EQ(CTreeCtrlCheckBoxEx::State(b1), CTreeCtrlCheckBoxEx::Checked) << "an only child cannot be unchecked";
    tree->setCurrentItem(a2);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(Checked(), (std::vector<QString>{"A", "A2"}));
}

TEST_F(CheckTree, ClickingTheTextDoesNotChangeTheChoice)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(a2).center());
    EXPECT_EQ(Checked(), (std::vector<QString>{"A", "A1", "A1a"}));
}

TEST(TreeEx, DragImageOfATextItemIsGreyTextOnTransparent)
{
    EnsureApplication();
    CTreeCtrlEx tree;
    auto* item = new QTreeWidgetItem(&tree, {QStringLiteral("Digital Input 1")});
    tree.resize(300, 200);
    tree.show();
    const QImage image = tree.CreateDragImage(item).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
        for (int x = 0; x < image.width() && !drawn; ++x) {
            drawn = qAlpha(image.pixel(x, y)) != 0;
        }
    }
    EXPECT_TRUE(drawn);
}

class ResourceInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drive configuration's transfer exists before the models are set up, as in a
        // session: made later (when an earlier test of the process left the program's transfer
        // environment installed), it would take copy 1's configuration back from copy 0.
        session.GetTransferSet()->EnsureTransfer(jov::motion::drive::transfer::kDriveConfigurationGroup);
        model0 = session.GetDriveModel0();
        model1 = session.GetDriveModel1();
        model0->GetDigital().GetSignalSet().SetSignalCount(0, 6);
        configuration().SetControlSource(1, {0, 0});
        configuration().SetControlSource(2, {0, 0});
        configuration().SetControlSource(3, {0, 0});
        configuration().SetControlSource(4, {0, 0});
        configuration().SetControlSource(6, {0, 0});
    }
    void TearDown() override { jov::motion::drive::transfer::TransferSet::Remove(session.Key()); }
    jov::motion::drive::model::DriveConfiguration& configuration() { return model1->GetControl().driveConfiguration; }

    qortest::FakeSession session;
    std::shared_ptr<jov::motion::drive::model::DriveModel> model0;
    std::shared_ptr<jov::motion::drive::model::DriveModel> model1;
};

TEST_F(ResourceInputs, WhatEachAnalogInputFeeds)
{
    namespace model = jov::motion::drive::model;
    configuration().SetControlSource(4, {1, 1});
    configuration().SetControlSource(3, {1, 1});
    configuration().SetControlSource(2, {1, 2});
    configuration().SetControlSource(1, {1, 5});  // beyond the six inputs' count of 4? below 6: it counts
    auto& command1 = configuration().GetConfiguration(1);
    command1.SetMode(model::OperatingMode::Velocity);
    command1.SetSource(0, {1, 0});

    CJOVResourceInputs inputs(CJOVResourceInputs::AnalogInputs, session);
    EXPECT_EQ(inputs.GetCount(), 4);
    QString text;
    EXPECT_FALSE(inputs.IsAvailable(5, text)) << "beyond the capped count";
    EXPECT_TRUE(inputs.IsAvailable(3, text));
    EXPECT_EQ(text, QStringLiteral(" Analog Input 4 -- Unassigned"));
    EXPECT_FALSE(inputs.IsAvailable(1, text));

    struct Case {
        int input;
        int configuration;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, CJOVResourceInputs::MotorFeedback, " Analog Input 2 -- Motor Feedback"},
        {2, 0, CJOVResourceInputs::MotorTemperature, " Analog Input 3 -- Motor Temperature"},
        {5, 0, CJOVResourceInputs::CurrentLimiter, " Analog Input 6 -- Current Limiter"},
        {0, 1, CJOVResourceInputs::CommandInput, " Analog Input 1 -- Velocity Loop 1"},
        {0, 0, CJOVResourceInputs::NoResource, ""},
        {3, 0, CJOVResourceInputs::NoResource, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inputs.GetFedResource(c.input, c.configuration, text), c.code);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
    command1.SetLimiterType(model::LimiterType::RateLimit);
    EXPECT_EQ(inputs.GetFedResource(0, 1, text), CJOVResourceInputs::CommandInput);
    EXPECT_EQ(text, QStringLiteral(" Analog Input 1 -- Command Limiter 1"));

    configuration().SetControlSource(6, {1, 6});
    EXPECT_EQ(inputs.GetFedResource(6, 0, text), CJOVResourceInputs::NoResource)
        << "an analog source beyond the drive's inputs is ignored";
}

TEST_F(ResourceInputs, InterfaceInputsMatchAnyNumber)
{
    configuration().SetControlSource(6, {6, 9});
    CJOVResourceInputs inputs(CJOVResourceInputs::InterfaceInputs, session);
    EXPECT_EQ(inputs.GetCount(), 4) << "the drive's interface-input registers";
    QString text;
    EXPECT_TRUE(inputs.IsAvailable(0, text));
    EXPECT_EQ(text, QStringLiteral(" Interface Input 1 -- Unassigned"));
    EXPECT_EQ(inputs.GetFedResource(9, 0, text), CJOVResourceInputs::Commutation);
    EXPECT_EQ(text, QStringLiteral(" Interface Input 10 -- Commutation"));
}

TEST(SmallControls, NumSliderUpMovesTowardsTheMaximum)
{
    EnsureApplication();
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        CJOVNumSlider slider(orientation);
        slider.setRange(0, 100);
        slider.setPageStep(10);
        slider.setValue(50);
        QTest::keyClick(&slider, Qt::Key_Up);
        EXPECT_EQ(slider.value(), 51);
        QTest::keyClick(&slider, Qt::Key_Down);
        QTest::keyClick(&slider, Qt::Key_Down);
        EXPECT_EQ(slider.value(), 49);
        QTest::keyClick(&slider, Qt::Key_PageUp);
        EXPECT_EQ(slider.value(), 59);
    }
}

TEST(SmallControls, ProgressDialogClosesAtOneHundredAndCancelCancels)
{
    EnsureApplication();
    GenericProgressDialog dialog(QStringLiteral("AutoCommutation"), QStringLiteral("AutoCommutation in Progress:"));
    QTimer::singleShot(0, &dialog, [&] {
        QCoreApplication::postEvent(&dialog, new mfcext::mvc::FormEvent(mfcext::mvc::kProgressEvent, 40));
        QTimer::singleShot(0, &dialog, [&] { dialog.SetProgress(100); });
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    GenericProgressDialog cancelled(QStringLiteral("AutoTune"), QStringLiteral("Running"));
    QTimer::singleShot(0, &cancelled, [&] { cancelled.reject(); });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
}

TEST(SmallControls, ToolbarButtonsReportWhetherTheirStateChanged)
{
    EnsureApplication();
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    auto* first = new QLabel(QStringLiteral("first"), &pane);
    layout->addWidget(first);
    CPaneToolBar toolbar(&pane);
    ASSERT_TRUE(
        toolbar.CreatePaneToolBar(166, {{1, QStringLiteral("Go"), QIcon()}, {2, QStringLiteral("Stop"), QIcon()}}));
    EXPECT_EQ(layout->indexOf(&toolbar), 0) << "the pane's controls move below it";
    EXPECT_TRUE(toolbar.EnableButton(1, false));
    EXPECT_FALSE(toolbar.EnableButton(1, false));
    EXPECT_FALSE(toolbar.EnableButton(2, true)) << "never disabled";
}

TEST(SmallControls, PicturesTintTheirWhiteFromTheUntouchedSource)
{
    EnsureApplication();
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgb(255, 255, 255));
    source.setPixel(1, 0, qRgb(254, 255, 255));
    const QImage tinted = TintWhite(source, QColor(10, 20, 30));
    EXPECT_EQ(tinted.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(tinted.pixel(1, 0), qRgb(254, 255, 255)) << "only exactly white";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(source.save(path));
    CBkColorBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(path));
    QPalette palette = bitmap.palette();
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    bitmap.setPalette(palette);
    EXPECT_EQ(bitmap.DisplayedImage().pixel(0, 0), qRgb(1, 2, 3));
    palette.setColor(QPalette::Button, QColor(4, 5, 6));
    bitmap.setPalette(palette);
    EXPECT_EQ(bitmap.DisplayedImage().pixel(0, 0), qRgb(4, 5, 6)) << "recoloured from the source, not the copy";

    COwnerDrawButton button;
    button.SetState(0, path, path + QStringLiteral(".off"));
    button.setEnabled(false);
    EXPECT_EQ(button.CurrentPicture(), path + QStringLiteral(".off"));
    button.setEnabled(true);
    EXPECT_EQ(button.CurrentPicture(), path);
}

TEST(SmallControls, CompletionComboCompletesAndBackspaceDoesNot)
{
    EnsureApplication();
    CComboCompletion combo;
    combo.addItems({QStringLiteral("Motor Alpha"), QStringLiteral("Motor Beta")});
    qortest::ShowActive(combo);
    combo.lineEdit()->setFocus();
    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("motor b"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Motor Beta"));
    EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("eta"));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Motor "));
}

}  // namespace
}  // namespace jov::setup::qor

namespace jov::setup::qor {
namespace {

// The colours of an item's pixels as the list draws it.
QImage ListItemPicture(CSelectableCheckListBox& list, int row)
{
    const QRect area = list.visualItemRect(list.item(row));
    return list.viewport()->grab(area).toImage();
}

bool HasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST(SelectableCheckList, PlainEntriesAreGreyWithoutCheckBoxAndHighlightWhenSelected)
{
    EnsureApplication();
    CSelectableCheckListBox list;
    list.resize(200, 120);
    QListWidgetItem* checked = list.AddCheckItem(QStringLiteral("Statusword"), true);
    QListWidgetItem* plain = list.AddPlainItem(QStringLiteral("Mapped elsewhere"));
    list.show();
    EXPECT_FALSE(CSelectableCheckListBox::IsPlain(*checked));
    EXPECT_TRUE(CSelectableCheckListBox::IsPlain(*plain));
    EXPECT_EQ(checked->checkState(), Qt::Checked);
    EXPECT_FALSE(plain->flags() & Qt::ItemIsUserCheckable) << "no check box";

    const QImage unselected = ListItemPicture(list, 1);
    EXPECT_TRUE(HasColour(unselected, CSelectableCheckListBox::kPlainTextColour));
    EXPECT_TRUE(HasColour(unselected, list.palette().color(QPalette::Base)));
    list.setCurrentItem(plain);
    ASSERT_TRUE(plain->isSelected()) << "a plain entry can be selected";
    const QImage selected = ListItemPicture(list, 1);
    EXPECT_TRUE(HasColour(selected, list.palette().color(QPalette::Highlight)));
    EXPECT_FALSE(HasColour(selected, CSelectableCheckListBox::kPlainTextColour));
    // Clicking a plain entry never checks it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(plain).topLeft() + QPoint(4, 4));
    EXPECT_FALSE(plain->data(Qt::CheckStateRole).isValid());
}

}  // namespace
}  // namespace jov::setup::qor
