// The "Indexing", "Jog" and "Motion Engine Settings" forms (the first two with their preview), with real widgets on Qt's offscreen platform
// against the simulated drive: choosing and editing indexes, the question about an incomplete
// one, applying to the drive, the jog's speeds, and what the preview shows.
#include "MotionDriveFixture.h"
#include "gui/motion/MotionTestSupport.h"

#include "framework/ControlId.h"
#include "framework/RequestedItem.h"
#include "gui/charts/BaseQORChart.h"
#include "gui/motion/MotionEngineSettingsView.h"
#include "gui/motion/MoveCalcsDlg.h"
#include "gui/motion/MoveConfigViews.h"
#include "gui/motion/MoveEditors.h"
#include "gui/motion/MovePanes.h"
#include "model/DriveModel.h"
#include "programs/Moves.h"
#include "programs/ProgramPacker.h"
#include "transfer/TransferGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>

namespace jov::setup::qor::guitest {
namespace {

namespace index = motion::drive::programs::index;
using indexing::CDynMoveEditPane;
using indexing::CIndexEditDlg;
using indexing::CIndexOnlyConfigView;
using indexing::CJogEditPane;
using indexing::CJogOnlyConfigView;
using indexing::CMoveCalcsDlg;
using mfcext::mvc::FindControl;

class IndexingForm : public MotionDriveFixture {
protected:
    CIndexOnlyConfigView* OpenIndexing()
    {
        view = Open<CIndexOnlyConfigView>();
        return view;
    }
    CIndexEditDlg& Dialog() { return *view->IndexDialog(); }
    CMoveCalcsDlg& Calcs() { return *view->Calculations(); }
    template <class Control>
    Control* Find(int id)
    {
        return FindControl<Control>(view, id);
    }
    void ChooseIndex(int position)
    {
        auto* motion = Find<QComboBox>(CIndexEditDlg::IdMotion);
        const int row = motion->findText(QStringLiteral("Index%1").arg(position, 2, 10, QLatin1Char('0')));
        ASSERT_GE(row, 0);
        motion->setCurrentIndex(row);
        Q_EMIT motion->activated(row);
    }
    // An index of the index table as the drive's programs hold it after a fresh read.
    index::Index* Stored(int position)
    {
        auto* step = Cache().GetStep(0, static_cast<unsigned>(position));
        if (step == nullptr || step->Items().empty())
            return nullptr;
        auto* move = dynamic_cast<motion::drive::programs::MoveStep*>(step->Items().front().get());
        return move != nullptr ? move->GetIndex() : nullptr;
    }
    void TypeMove(double position, double velocity, double acceleration)
    {
        Type(Find<QLineEdit>(CDynMoveEditPane::IdPosition), QString::number(position));
        Type(Find<QLineEdit>(CDynMoveEditPane::IdVelocity), QString::number(velocity));
        Type(Find<QLineEdit>(CDynMoveEditPane::IdAcceleration), QString::number(acceleration));
        Type(Find<QLineEdit>(CDynMoveEditPane::IdDeceleration), QString::number(acceleration));
    }

    CIndexOnlyConfigView* view = nullptr;
};

TEST_F(IndexingForm, AnEmptyPlaceGetsANewUnmodifiedAbsoluteIndex)
{
    OpenIndexing();
    ChooseIndex(7);
    ASSERT_NE(Dialog().EditedIndex(), nullptr);
    EXPECT_EQ(Dialog().EditedIndex()->Number(), 7);
    EXPECT_EQ(Dialog().EditedIndex()->GetKind(), index::Index::kAbsolute);
    EXPECT_EQ(Find<QComboBox>(CIndexEditDlg::IdType)->currentText(), QStringLiteral("Absolute"));
    EXPECT_FALSE(Dialog().Editor()->isModified());
    EXPECT_FALSE(view->IsMarkedModified());
    // A new index has no velocity: its field is empty and the dynamics that scale by it are off.
    EXPECT_TRUE(Find<QLineEdit>(CDynMoveEditPane::IdVelocity)->text().isEmpty());
    EXPECT_FALSE(Find<QLineEdit>(CDynMoveEditPane::IdAcceleration)->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(CDynMoveEditPane::IdPosition)->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(CDynMoveEditPane::IdDistance)->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(CDynMoveEditPane::IdJerk)->isVisible());
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Total, 1), QStringLiteral("-"));

    auto* type = Find<QComboBox>(CIndexEditDlg::IdType);
    Choose(type, QStringLiteral("Relative"));
    EXPECT_EQ(Dialog().EditedIndex()->GetKind(), index::Index::kRelative);
    EXPECT_TRUE(Dialog().Editor()->isModified());  // so that it is applied when the user moves on
    EXPECT_TRUE(Find<QLineEdit>(CDynMoveEditPane::IdDistance)->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(CDynMoveEditPane::IdPosition)->isVisible());
}

TEST_F(IndexingForm, TheFormShowsTheIndexACommandAskedFor)
{
    mfcext::mvc::SetRequestedIndex(6);
    OpenIndexing();
    EXPECT_EQ(Find<QComboBox>(CIndexEditDlg::IdMotion)->currentText(), QStringLiteral("Index06"));
    mfcext::mvc::SetRequestedIndex(11);
    view->OnOpened();  // opened again from "Index 11"
    EXPECT_EQ(Find<QComboBox>(CIndexEditDlg::IdMotion)->currentText(), QStringLiteral("Index11"));
    EXPECT_EQ(Dialog().EditedIndex()->Number(), 11);
    mfcext::mvc::SetRequestedIndex(0);
}

TEST_F(IndexingForm, AnAppliedIndexReachesTheDrivesPrograms)
{
    OpenIndexing();
    ChooseIndex(2);
    TypeMove(1000.0, 100.0, 1000.0);
    Type(Find<QLineEdit>(CIndexEditDlg::IdName), QStringLiteral("Feed"));
    EXPECT_TRUE(view->IsMarkedModified());
    EXPECT_EQ(Stored(2), nullptr);  // the edit is the dialog's until it applies
    EXPECT_NE(Calcs().StageText(CMoveCalcsDlg::Total, 1), QStringLiteral("-"));
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Total, 1), QStringLiteral("1000.00"));

    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(Cache().IsModified());
    ASSERT_TRUE(motion::drive::programs::ProgramPacker::Reload(Drive()));
    const index::Index* stored = Stored(2);
    ASSERT_NE(stored, nullptr);
    const auto* absolute = dynamic_cast<const index::AbsoluteIndex*>(stored);
    ASSERT_NE(absolute, nullptr);
    EXPECT_NEAR(absolute->Target(), 1000.0, 1e-6);
    EXPECT_NEAR(absolute->Velocity(), 100.0, 1e-3);
    EXPECT_EQ(absolute->Name(), "Feed");
    // The list names the index as the browser and the motion panel do; places without a name keep
    // their numbers.
    auto* motion = Find<QComboBox>(CIndexEditDlg::IdMotion);
    EXPECT_EQ(motion->itemText(2), QStringLiteral("Feed"));
    EXPECT_EQ(motion->currentText(), QStringLiteral("Feed"));
    EXPECT_EQ(motion->itemText(3), QStringLiteral("Index03"));
}

// The programs reach the drive but their names do not: the message says that what was applied runs,
// and the form stays modified so that the user can apply again. (The refused file transfer is a
// serious failure to the session, which breaks the link first.)
TEST_F(IndexingForm, ADriveThatTakesTheProgramsButNotTheirTextsIsSaidToExecuteThem)
{
    OpenIndexing();
    ChooseIndex(2);
    TypeMove(1000.0, 100.0, 1000.0);
    Type(Find<QLineEdit>(CIndexEditDlg::IdName), QStringLiteral("Feed"));
    RefuseStorageFiles();

    view->OnApplyChanges();
    EXPECT_FALSE(view->LastApplySucceeded());
    ASSERT_FALSE(BoxTexts().isEmpty());
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("Could not save display-only data.\nNote: indexes will execute!"));
    EXPECT_FALSE(BoxTexts().contains(QStringLiteral("Could not save the indexing parameters.")));
    EXPECT_TRUE(view->IsMarkedModified());

    // What the drive holds now: the index, without its name.
    view->close();
    delete frame;
    frame = nullptr;
    ConnectAfresh();
    ASSERT_TRUE(motion::drive::programs::ProgramPacker::Reload(Drive()));
    const index::Index* stored = Stored(2);
    ASSERT_NE(stored, nullptr) << "the index is in the drive's programs";
    EXPECT_NEAR(stored->Velocity(), 100.0, 1e-3);
    EXPECT_NE(stored->Name(), "Feed");
}

TEST_F(IndexingForm, LeavingAnIncompleteIndexAsksAndNeitherAnswerStoresIt)
{
    OpenIndexing();
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        app.boxes.clear();
        ChooseIndex(4);
        Type(Find<QLineEdit>(CDynMoveEditPane::IdPosition), QStringLiteral("500"));  // no velocity: incomplete
        ASSERT_TRUE(Dialog().Editor()->isModified());
        app.boxAnswer = answer;
        ChooseIndex(5);
        EXPECT_EQ(BoxTexts(),
                  QStringList{QStringLiteral("This incomplete move will not be saved to drive. Continue?")});
        EXPECT_EQ(Stored(4), nullptr);
    }
}

// Keys go to whatever has the focus when they arrive, as a person's typing does.
void TypeWhereTheFocusIs(const QString& text)
{
    for (const QChar c : text) {
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    QApplication::processEvents();
}

// The fields of a new index are passed through in any order: an empty field left as it was is no
// error, and a refused value is put back and said, while the focus and the typing go to the field
// the user moved to.
TEST_F(IndexingForm, TypingGoesToTheFieldMovedToPastEmptyAndRefusedFields)
{
    OpenIndexing();
    ChooseIndex(3);
    auto* velocity = Find<QLineEdit>(CDynMoveEditPane::IdVelocity);
    auto* name = Find<QLineEdit>(CIndexEditDlg::IdName);
    ASSERT_TRUE(velocity->text().isEmpty());
    QApplication::setActiveWindow(velocity->window());
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click into the name" : "Tab");
        name->clear();
        QToolTip::hideText();
        velocity->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        if (click)
            name->setFocus(Qt::MouseFocusReason);
        else
            QTest::keyClick(velocity, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* target = QApplication::focusWidget();
        EXPECT_NE(target, velocity);
        if (click) {
            TypeWhereTheFocusIs(QStringLiteral("Feed"));
            EXPECT_EQ(name->text(), QStringLiteral("Feed"));
        }
        EXPECT_TRUE(velocity->text().isEmpty());
        EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
    }

    // A velocity the drive cannot take, left by a click into the name: the velocity is put back and
    // the balloon says why, and "100" typed at once lands whole in the name.
    name->clear();
    velocity->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClicks(velocity, QStringLiteral("1e+20"));
    name->setFocus(Qt::MouseFocusReason);
    TypeWhereTheFocusIs(QStringLiteral("100"));
    EXPECT_TRUE(velocity->text().isEmpty()) << velocity->text().toStdString();
    EXPECT_EQ(name->text(), QStringLiteral("100"));
    const auto& balloon = Dialog().DynamicsPane()->Controls().LastBalloon();
    EXPECT_TRUE(balloon.text.startsWith(QStringLiteral("Velocity must be between"))) << balloon.text.toStdString();
    EXPECT_EQ(balloon.control, CDynMoveEditPane::IdVelocity);
}

TEST_F(IndexingForm, RefusedTextsKeepTheOldTextAndSayWhy)
{
    OpenIndexing();
    ChooseIndex(1);
    auto* name = Find<QLineEdit>(CIndexEditDlg::IdName);
    Type(name, QString(50, QLatin1Char('a')));
    EXPECT_EQ(name->text(), QString(50, QLatin1Char('a')));
    Type(name, QString(51, QLatin1Char('b')));
    EXPECT_EQ(name->text(), QString(50, QLatin1Char('a')));
    QString kept;
    ASSERT_TRUE(Dialog().Editor()->getStringParam(indexing::kName, kept));
    EXPECT_EQ(kept, QString(50, QLatin1Char('a')));

    auto* dwell = Find<QLineEdit>(CDynMoveEditPane::IdDwell);
    Type(dwell, QStringLiteral("65.6"));
    EXPECT_TRUE(dwell->text().isEmpty() || dwell->text() == QStringLiteral("0"));
    Type(dwell, QStringLiteral("0.0004"));
    EXPECT_EQ(Dialog().EditedIndex()->Dwell(), 0.0);
}

// A refused velocity names bounds that the field takes, readable rather than rows of zeros: the
// drive's step (2^-32 counts a cycle) is finer than the field's 0.001, so the field's step is the
// lowest.
TEST_F(IndexingForm, TheVelocitysRangeNamesBoundsTheFieldTakes)
{
    OpenIndexing();
    ChooseIndex(2);
    auto* velocity = Find<QLineEdit>(CDynMoveEditPane::IdVelocity);
    Type(velocity, QStringLiteral("-5"));
    EXPECT_TRUE(velocity->text().isEmpty());
    const QString unit = Find<QLabel>(CDynMoveEditPane::IdVelocityUnits)->text();
    ASSERT_FALSE(unit.isEmpty());
    EXPECT_EQ(Dialog().DynamicsPane()->Controls().LastBalloon().text,
              QStringLiteral("Velocity must be between 0.001 and 2.14e+13 %1.").arg(unit));
    for (const char* typed : {"0.001", "2.14e+13"}) {
        SCOPED_TRACE(typed);
        Type(velocity, QLatin1String(typed));
        EXPECT_FALSE(velocity->text().isEmpty());
    }
}

TEST_F(IndexingForm, AStoredRotaryIndexIsEditedWithItsTypeAndHasNoPreview)
{
    auto rotary = std::make_unique<index::RotaryIndex>(3);
    rotary->SetVelocity(50.0);
    rotary->SetAcceleration(500.0);
    rotary->SetDeceleration(500.0);
    auto move = std::make_unique<motion::drive::programs::MoveStep>();
    move->AdoptIndex(std::move(rotary));
    ASSERT_NE(qor::drive::GetMotionProgramSource(Drive()), nullptr);
    Cache().GetStep(0, 3)->Append(std::move(move));
    OpenIndexing();
    ChooseIndex(3);
    EXPECT_EQ(Find<QComboBox>(CIndexEditDlg::IdType)->currentText(), QStringLiteral("Rotary"));
    EXPECT_TRUE(Find<QComboBox>(CDynMoveEditPane::IdDirection)->isVisible());
    EXPECT_EQ(Find<QComboBox>(CDynMoveEditPane::IdDirection)->currentText(), QStringLiteral("Positive"));
    EXPECT_EQ(Calcs().Calculator(), nullptr);
    EXPECT_EQ(Calcs().ConditionForm(), nullptr);
    for (int stage = CMoveCalcsDlg::Accel; stage <= CMoveCalcsDlg::Total; ++stage)
        EXPECT_EQ(Calcs().StageText(stage, 2), QStringLiteral("-"));
    EXPECT_EQ(Calcs().MaxVelocityText(), QStringLiteral("-"));
    // Its type is shown, never offered for a new index.
    ChooseIndex(8);
    EXPECT_EQ(Find<QComboBox>(CIndexEditDlg::IdType)->findText(QStringLiteral("Rotary")), -1);
}

TEST_F(IndexingForm, ThePreviewTabulatesTheStagesAndScalesItsAxes)
{
    OpenIndexing();
    ChooseIndex(0);
    Choose(Find<QComboBox>(CIndexEditDlg::IdType), QStringLiteral("Relative"));
    Type(Find<QLineEdit>(CDynMoveEditPane::IdVelocity), QStringLiteral("100"));
    Type(Find<QLineEdit>(CDynMoveEditPane::IdAcceleration), QStringLiteral("1000"));
    Type(Find<QLineEdit>(CDynMoveEditPane::IdDeceleration), QStringLiteral("1000"));
    Type(Find<QLineEdit>(CDynMoveEditPane::IdDistance), QStringLiteral("310"));  // 0.1 s up, 3 s on, 0.1 s down
    // Every row of a column at the decimals its smallest row needs (5 to 3 digits, 0.1 s to 2).
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Accel, 1), QStringLiteral("5.00"));
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Velocity, 2), QStringLiteral("3.00"));
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Total, 1), QStringLiteral("310.00"));
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Dwell, 2), QStringLiteral("-"));
    EXPECT_EQ(Calcs().MaxVelocityText(), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(Calcs().XSpan(), 4.0);
    EXPECT_DOUBLE_EQ(Calcs().YMinimum(), 0.0);
    EXPECT_NEAR(Calcs().YSpan(), 133.33, 0.01);
    // Backwards: the spare third below the plateau, which stays clear of the axis' edge.
    Type(Find<QLineEdit>(CDynMoveEditPane::IdDistance), QStringLiteral("-310"));
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Total, 1), QStringLiteral("-310.00"));
    EXPECT_NEAR(Calcs().YMinimum(), -133.33, 0.01);
    EXPECT_NEAR(Calcs().YSpan(), 133.33, 0.01);

    // Too short to reach the velocity: a triangle, without a constant-velocity stage.
    Type(Find<QLineEdit>(CDynMoveEditPane::IdDistance), QStringLiteral("5"));
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Velocity, 1), QStringLiteral("-"));
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Velocity, 2), QStringLiteral("-"));
    EXPECT_NE(Calcs().StageText(CMoveCalcsDlg::Accel, 1), QStringLiteral("-"));
    EXPECT_NE(Calcs().StageText(CMoveCalcsDlg::Decel, 1), QStringLiteral("-"));
    EXPECT_EQ(Calcs().MaxVelocityText(), QStringLiteral("70.7"));

    // The rows add up to the total as shown, the dwell in a row of its own.
    Type(Find<QLineEdit>(CDynMoveEditPane::IdDistance), QStringLiteral("45"));
    Type(Find<QLineEdit>(CDynMoveEditPane::IdDwell), QStringLiteral("0.25"));
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Dwell, 2), QStringLiteral("0.25"));
    for (int column : {1, 2}) {
        SCOPED_TRACE(column);
        double sum = 0.0;
        for (int stage = CMoveCalcsDlg::Accel; stage < CMoveCalcsDlg::Total; ++stage)
            if (Calcs().StageText(stage, column) != QStringLiteral("-"))
                sum += Calcs().StageText(stage, column).toDouble();
        const QString total = Calcs().StageText(CMoveCalcsDlg::Total, column);
        EXPECT_EQ(QString::number(sum, 'f', static_cast<int>(total.size() - total.indexOf(QLatin1Char('.')) - 1)),
                  total);
    }
    EXPECT_EQ(Calcs().StageText(CMoveCalcsDlg::Total, 2), QStringLiteral("0.80"));  // 0.10 + 0.35 + 0.10 + 0.25
}

TEST_F(IndexingForm, UnitLabelsFollowTheUsersUnits)
{
    OpenIndexing();
    Dialog().SetUnits(QStringLiteral("mm"), QStringLiteral("mm/s"));
    const std::pair<int, const char*> labels[] = {
        {CDynMoveEditPane::IdPositionUnits, "mm"},         {CDynMoveEditPane::IdDistanceUnits, "mm"},
        {CDynMoveEditPane::IdVelocityUnits, "mm/s"},       {CDynMoveEditPane::IdAccelerationUnits, "mm/s/s"},
        {CDynMoveEditPane::IdDecelerationUnits, "mm/s/s"}, {CDynMoveEditPane::IdJerkUnits, "mm/s/s/s"}};
    for (const auto& [id, text] : labels)
        EXPECT_EQ(FindControl<QLabel>(view, id)->text(), QString::fromLatin1(text)) << id;
}

class JogForm : public MotionDriveFixture {
protected:
    CJogOnlyConfigView* view = nullptr;
};

TEST_F(JogForm, TwoSpeedsShowTwoRowsAndAnAppliedSpeedReachesTheDrive)
{
    formSession->GetTransferSet()->EnsureTransfer(transfer::kJoggingGroup);
    Model(1).GetMotion().jogging.speedCount = 2;
    view = Open<CJogOnlyConfigView>();
    CJogEditPane* pane = view->JogPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(FindControl<QLineEdit>(view, CJogEditPane::IdSpeed1)->isVisible());
    EXPECT_FALSE(FindControl<QLineEdit>(view, CJogEditPane::IdSpeed2)->isVisible());
    EXPECT_FALSE(FindControl<QLineEdit>(view, CJogEditPane::IdJerk) != nullptr &&
                 FindControl<QLineEdit>(view, CJogEditPane::IdJerk)->isVisible());

    Type(FindControl<QLineEdit>(view, CJogEditPane::IdSpeed0), QStringLiteral("100"));
    Type(FindControl<QLineEdit>(view, CJogEditPane::IdAcceleration), QStringLiteral("1000"));
    Type(FindControl<QLineEdit>(view, CJogEditPane::IdDeceleration), QStringLiteral("1000"));
    EXPECT_TRUE(view->IsMarkedModified());
    // The preview runs the first speed up, on and down within its plot time.
    ASSERT_NE(view->Calculations()->Calculator(), nullptr);
    ASSERT_NE(view->Calculations()->ConditionForm(), nullptr);
    EXPECT_EQ(view->Calculations()->ConditionForm()->GetTemplateId(), 138);
    EXPECT_NE(view->Calculations()->StageText(CMoveCalcsDlg::Velocity, 1), QStringLiteral("-"));
    EXPECT_NEAR(view->Calculations()->MaxVelocityText().toDouble(), 100.0, 0.2);  // the drive's resolution

    // Jog accelerations are whole steps of the drive's format: 1000 becomes the nearest step.
    const double acceleration = Model(1).GetMotion().jogging.maxAcceleration;
    EXPECT_GT(acceleration, 0.0);
    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(view->IsMarkedModified());
    DrainWrites(transfer::kJoggingGroup);
    view->close();
    delete frame;
    frame = nullptr;
    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(transfer::kJoggingGroup);
    EXPECT_NEAR(Model(0).GetMotion().jogging.speeds[0], 100.0, 0.2);
    EXPECT_NEAR(Model(0).GetMotion().jogging.maxAcceleration, acceleration, 1e-6 * acceleration);
}

// The jog preview's plot time lives in the drive's storage area 0. One program session applies it
// on one drive, is disconnected and, as the program connects, connected to another drive fresh from
// the factory (its controller, the area's key, stays): the form shows the second drive's plot
// time, not the first drive's record.
TEST_F(JogForm, APlotTimeAppliedToOneDriveIsNotShownForTheNext)
{
    const auto plotTime = [&] {
        view = Open<CJogOnlyConfigView>();
        EXPECT_NE(view->Calculations()->ConditionForm(), nullptr);
        return FindControl<QLineEdit>(view->Calculations()->ConditionForm(), 1299);
    };
    const auto closeView = [&] {
        view->close();
        delete frame;
        frame = nullptr;
    };
    QLineEdit* field = plotTime();
    const QString factory = field->text();
    ASSERT_NE(factory, QStringLiteral("2.5"));
    Type(field, QStringLiteral("2.5"));
    view->OnApplyChanges();
    ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    closeView();

    // The first drive stays on its line; the second has a memory of its own.
    const auto first = std::move(served);
    host::testing::TemporaryFile otherMemory{"qor-gui-form-nvm-2"};
    settings.memory.file = otherMemory.Path();
    served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
    served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
        return editor.setValue<std::uint32_t>(35, 19, kScriptAreaBytes);
    });
    app.SetCurrentFormSession(nullptr);
    formSession.reset();
    ASSERT_TRUE(session->Disconnect());
    session->ResetDriveState();
    std::string error;
    ASSERT_TRUE(session->ConnectDrive(DriveChannel(), 1, error)) << error;
    session->ReleaseDriveObjects();
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
    ASSERT_TRUE(session->UploadFromDrive());
    formSession = std::make_unique<FormSession>(*session);
    app.SetCurrentFormSession(formSession.get());
    EXPECT_EQ(plotTime()->text(), factory);
    closeView();
}

// The drive holds a jog speed up to its format's end (in counts per second here, 32768 counts a
// cycle at 10 kHz): a speed beyond it is refused and said, not taken as the end.
TEST_F(JogForm, ASpeedBeyondWhatTheDriveHoldsIsRefusedWithItsRange)
{
    view = Open<CJogOnlyConfigView>();
    auto* speed = FindControl<QLineEdit>(view, CJogEditPane::IdSpeed0);
    Type(speed, QStringLiteral("4000"));
    ASSERT_EQ(speed->text(), QStringLiteral("4000"));
    // The range names the unit the field is in.
    const QString unit = FindControl<QLabel>(view, 3734)->text();
    ASSERT_FALSE(unit.isEmpty());
    for (const char* typed : {"327680000", "1e+9", "0", "-20"}) {
        SCOPED_TRACE(typed);
        QToolTip::hideText();
        Type(speed, QLatin1String(typed));
        EXPECT_EQ(speed->text(), QStringLiteral("4000"));
        EXPECT_NEAR(Model(1).GetMotion().jogging.speeds[0], 4000.0, 0.2);
        EXPECT_EQ(view->JogPane()->Controls().LastBalloon().text,
                  QStringLiteral("Velocity must be between 0.153 and 327679999.847 ") + unit);
    }
    // Read before moving on (leaving at once brings the balloon's field back).
    QTest::qWait(260);
    QToolTip::hideText();
    Type(FindControl<QLineEdit>(view, CJogEditPane::IdDeceleration), QStringLiteral("-5"));
    const QString decelerationUnit = FindControl<QLabel>(view, 1055)->text();
    ASSERT_EQ(decelerationUnit, unit + QStringLiteral("/s"));
    EXPECT_TRUE(
        view->JogPane()->Controls().LastBalloon().text.startsWith(QStringLiteral("Deceleration must be between ")));
    EXPECT_TRUE(view->JogPane()->Controls().LastBalloon().text.endsWith(QLatin1Char(' ') + decelerationUnit))
        << view->JogPane()->Controls().LastBalloon().text.toStdString();
    QTest::qWait(260);
    // The bounds the message names are taken.
    for (const char* typed : {"327679999.847", "0.153"}) {
        SCOPED_TRACE(typed);
        Type(speed, QLatin1String(typed));
        EXPECT_NEAR(Model(1).GetMotion().jogging.speeds[0], QString::fromLatin1(typed).toDouble(), 0.2);
    }
}

// A jog speed the drive holds as 0 (not set up) shows as 0, not as an empty field.
TEST_F(JogForm, ASpeedOf0ShowsAs0)
{
    formSession->GetTransferSet()->EnsureTransfer(transfer::kJoggingGroup);
    Model(1).GetMotion().jogging.speeds[1] = 0.0;
    view = Open<CJogOnlyConfigView>();
    EXPECT_EQ(FindControl<QLineEdit>(view, CJogEditPane::IdSpeed1)->text(), QStringLiteral("0"));
    EXPECT_FALSE(FindControl<QLineEdit>(view, CJogEditPane::IdSpeed0)->text().isEmpty());
}

// The drive refuses the jog settings: the apply says so, naming what the drive refused; the form
// stays modified with what was typed, for another try, and the drive keeps its speed.
TEST_F(JogForm, AnApplyTheDriveRefusesSaysWhatItRefusedAndKeepsTheEdit)
{
    view = Open<CJogOnlyConfigView>();
    const double before = Model(0).GetMotion().jogging.speeds[0];
    served->Front().RefuseWrites([](int object) { return object == motion::drive::config::kJoggingConfig; });
    auto* speed = FindControl<QLineEdit>(view, CJogEditPane::IdSpeed0);
    Type(speed, QStringLiteral("123"));
    Type(FindControl<QLineEdit>(view, CJogEditPane::IdAcceleration), QStringLiteral("1000"));
    Type(FindControl<QLineEdit>(view, CJogEditPane::IdDeceleration), QStringLiteral("1000"));
    view->OnApplyChanges();
    QApplication::processEvents();
    EXPECT_FALSE(view->LastApplySucceeded());
    ASSERT_EQ(BoxTexts().size(), 1) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(BoxTexts().front().startsWith(QStringLiteral("Apply Changes Failed.")))
        << BoxTexts().front().toStdString();
    EXPECT_TRUE(
        BoxTexts().front().contains(QStringLiteral("The drive did not take the jog settings.\nRefused by the drive: "
                                                   "object 115, parameter 0 (Application Error)")))
        << BoxTexts().front().toStdString();
    EXPECT_TRUE(view->IsMarkedModified());
    EXPECT_EQ(speed->text(), QStringLiteral("123"));
    EXPECT_TRUE(session->IsConnected());
    served->Front().RefuseWrites({});
    DrainWrites(transfer::kJoggingGroup);
    EXPECT_EQ(Model(0).GetMotion().jogging.speeds[0], before);
}

TEST_F(JogForm, ClosingWithoutApplyPutsTheDrivesJogBack)
{
    view = Open<CJogOnlyConfigView>();
    const double before = Model(0).GetMotion().jogging.speeds[0];
    Type(FindControl<QLineEdit>(view, CJogEditPane::IdSpeed0), QStringLiteral("123"));
    EXPECT_NEAR(Model(1).GetMotion().jogging.speeds[0], 123.0, 0.2);
    view->close();
    delete frame;
    frame = nullptr;
    EXPECT_EQ(Model(1).GetMotion().jogging.speeds[0], before);
}

}  // namespace
}  // namespace jov::setup::qor::guitest

namespace jov::setup::qor::guitest {
namespace {

using indexing::CMotionEngineStartUpView;
using SV = CMotionEngineStartUpView;

class MotionEngineSettingsForm : public MotionDriveFixture {
protected:
    void SetUp() override
    {
        MotionDriveFixture::SetUp();
        formSession->GetTransferSet()->EnsureTransfer(transfer::kMotionEngineStartupGroup);
        ASSERT_NE(qor::drive::GetMotionProgramSource(Drive()), nullptr);
        Cache().GetStep(1, 3)->SetComment("Load");
        Cache().GetStep(1, 0);
    }
    motion::drive::model::MotionEngineStartup& Edited() { return Model(1).GetMotion().motionEngineStartup; }
    template <class Control>
    Control* Find(int id)
    {
        return mfcext::mvc::FindControl<Control>(view, id);
    }

    SV* view = nullptr;
};

TEST_F(MotionEngineSettingsForm, TheSequencerOffersTheProgramsSequencesAndTheIndexerNone)
{
    Edited().field0 = 1;
    Edited().enabled = 1;
    Edited().field2 = 3;
    view = Open<SV>();
    auto* list = Find<QComboBox>(SV::IdSequence);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Sequence 0"));
    EXPECT_EQ(list->currentText(), QStringLiteral("Load"));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(SV::IdExecuteOnEnable)->isChecked());

    Find<QRadioButton>(SV::IdIndexer)->click();
    EXPECT_EQ(Edited().field0, 0);
    EXPECT_EQ(Edited().enabled, 0);  // an indexer runs no sequence on the first enable
    EXPECT_FALSE(Find<QCheckBox>(SV::IdExecuteOnEnable)->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->count(), 0);

    // A sequence the program does not have selects nothing.
    Edited().field2 = 9;
    Find<QRadioButton>(SV::IdSequencer)->click();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), -1);
}

TEST_F(MotionEngineSettingsForm, AnAppliedSourceReachesTheDriveAndADiscardClearsTheMark)
{
    view = Open<SV>();
    EXPECT_FALSE(view->IsMarkedModified());
    Find<QRadioButton>(SV::IdNetwork)->click();
    EXPECT_EQ(Edited().field1, 1);
    EXPECT_TRUE(view->IsMarkedModified());
    view->DiscardChanges();
    EXPECT_EQ(Edited().field1, 0);
    view->UpdateTitleAndControls();
    EXPECT_FALSE(view->IsMarkedModified());

    Find<QRadioButton>(SV::IdNetwork)->click();
    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(view->IsMarkedModified());
    // The drive reads how its engine starts as it powers up: the apply stores it, as the other
    // motion forms' applies do.
    EXPECT_TRUE(BoxTexts().join(QLatin1Char('|')).contains(QStringLiteral("non-volatile memory")))
        << BoxTexts().join(QLatin1Char('|')).toStdString();
    DrainWrites(transfer::kMotionEngineStartupGroup);
    view->close();
    delete frame;
    frame = nullptr;
    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(transfer::kMotionEngineStartupGroup);
    EXPECT_EQ(Model(0).GetMotion().motionEngineStartup.field1, 1);
}

}  // namespace
}  // namespace jov::setup::qor::guitest
