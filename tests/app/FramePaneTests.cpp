// The main window's panes offscreen: the navigation tree and the System Browser's choice of
// pages on drive-model fixtures, the help pane's topics and its Back and Forward, and the Drive
// Status pane's event flags.

#include "AppFixture.h"

#include "app/frame/CDynamicHelpViewBar.h"
#include "app/frame/CStatus.h"
#include "app/frame/CSystemBrowser.h"
#include "app/frame/HelpTopics.h"
#include "app/frame/ToolbarCustomizeDialog.h"
#include "framework/CommandIds.h"
#include "framework/Settings.h"
#include "framework/navtree/CNavTree.h"
#include "framework/views/CJOVFormView.h"
#include "framework/FormTemplateIds.h"
#include "app/FormTable.h"
#include "model/DriveModel.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

using jov::mfcext::mvc::CNavTree;
using jov::mfcext::mvc::CWorkspaceObject;
using jov::setup::qor::BrowserFacts;
using jov::setup::qor::CDynamicHelpViewBar;
using jov::setup::qor::CHtmlHelpView;
using jov::setup::qor::CSystemBrowser;
using jov::setup::qor::CSystemBrowserNavTree;
using jov::setup::qor::ProgramNames;
namespace model = jov::motion::drive::model;
namespace programs = jov::motion::drive::programs;

// A tree that hides the records whose name starts with "hidden".
class FilterTree : public CNavTree {
protected:
    // The prefix test is case-sensitive. A record it rejects stays among the tree's records and
    // can still be a parent; it only gets no item on screen.
    bool ShouldShow(CWorkspaceObject* record) override { return !record->name.startsWith("hidden"); }
};

// The last argument of AddWorkspaceObject is the record's command, numbered 1 to 6 here, so
// records whose names differ only in case can still be told apart.
TEST(NavTreeTest, RebuildPlacesOrphansAtTheTopAndKeepsExpandedItems)
{
    qortest::EnsureApplication();
    FilterTree tree;
    CWorkspaceObject* a = tree.AddWorkspaceObject("A", nullptr, nullptr, 0, 1);
    CWorkspaceObject* child = tree.AddWorkspaceObject("child", a, nullptr, 0, 2);
    tree.AddWorkspaceObject("grandchild", child, nullptr, 0, 3);
    CWorkspaceObject* hidden = tree.AddWorkspaceObject("hidden", nullptr, nullptr, 0, 4);
    // Its parent has a record but no item to hang under, so Rebuild puts it at the top level. That
    // gives the count of 2 below: A and orphan, while child, grandchild and Child sit under A.
    tree.AddWorkspaceObject("orphan", hidden, nullptr, 0, 5);
    tree.AddWorkspaceObject("Child", a, nullptr, 0, 6);
    tree.Rebuild();
    ASSERT_EQ(tree.topLevelItemCount(), 2) << "A, and the orphan whose parent is hidden";
    EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("orphan"));
    // The search goes down through all levels and ignores case: "GRANDCHILD" is found from A by
    // way of child.
    EXPECT_TRUE(tree.HasChildNamed(a, "GRANDCHILD", nullptr)) << "a grandchild counts";
    EXPECT_FALSE(tree.HasChildNamed(hidden, "child", nullptr));

    // Expansion belongs to the item, not to the record, so Rebuild has to carry it across. The
    // item is asked for again through ItemOf after the rebuild, because a pointer from before it
    // may no longer be valid.
    tree.ItemOf(a)->setExpanded(true);
    tree.Rebuild();
    EXPECT_TRUE(tree.ItemOf(a)->isExpanded());
    EXPECT_FALSE(tree.ItemOf(child)->isExpanded()) << "new items start collapsed";

    // FindAndSelect remembers its last text and hit, so the order of these four calls matters.
    // "child" gives command 2, then command 6, then null at the end; grandchild (command 3) is
    // passed over because the whole name must match, with case ignored. A different text restarts
    // the search, which is why "A" is found although it lies before the last hit.
    EXPECT_EQ(tree.FindAndSelect("child"), child);
    EXPECT_EQ(tree.FindAndSelect("child")->command, 6) << "the same text steps on";
    EXPECT_EQ(tree.FindAndSelect("child"), nullptr);
    EXPECT_EQ(tree.FindAndSelect("A"), a) << "another text starts again";
    // No record has command 99: the update must leave the tree as it was.
    tree.UpdateObject(99);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
}

// Lists every item as its path from the top, parents before their children, for example "Network"
// and then "Network/RPDO". Collapsed items are listed too, so the tests need not expand anything.
// The separator is a bare slash, while a name may hold one with spaces around it, as in "Inputs /
// Outputs/Analog Inputs".
QStringList Shown(CSystemBrowserNavTree& tree)
{
    QStringList texts;
    // The lambda calls itself, so it needs a named std::function to capture by reference. The path
    // is passed by value: each sibling extends the parent's path and not the one its neighbour
    // built.
    std::function<void(QTreeWidgetItem*, QString)> walk = [&](QTreeWidgetItem* item, QString path) {
        path += item->text(0);
        texts.append(path);
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i), path + "/");
        }
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        walk(tree.topLevelItem(i), QString());
    }
    return texts;
}

// Joins a browser tree to two drive models and a few plain members. A test changes a member and
// then calls Rebuild to see the effect.
class SystemBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qortest::EnsureApplication();
        // Both callbacks capture this and read the members when the tree asks, not when they are
        // set, so a later change to loaded or to a model is seen at the next query.
        tree.SetProjectProbe([this] { return loaded; });
        tree.SetFactsSource([this] { return BrowserFacts::From(model0, model1, protocol, mode); });
    }
    // The tree is a widget: the application exists before it.
    bool applicationReady = (qortest::EnsureApplication(), true);
    model::DriveModel model0;
    model::DriveModel model1;
    int protocol = 42;
    int mode = 2;
    bool loaded = true;
    // Members are built in the order of declaration and destroyed in reverse. Standing last, the
    // tree is built after applicationReady has created the application, and goes before the models
    // its facts come from. SetUp would be too late to create the application, as it runs after all
    // members are built.
    CSystemBrowserNavTree tree;
};

TEST_F(SystemBrowserTest, ShowsOnlyWhatTheDriveHasAndNamesTheDriveAndMotor)
{
    // With no project loaded the whole tree gives way to one item with the message, so the list is
    // compared entire.
    loaded = false;
    tree.Rebuild();
    EXPECT_EQ(Shown(tree), QStringList{"Project is not loaded"});

    loaded = true;
    // The surrounding spaces must be trimmed: the branch is expected as "Axis 1".
    model0.GetApplication().userParameters.driveName = "  Axis 1 ";
    model0.GetElectrical().GetMotor().manufacturer = "Acme";
    // A blank model text counts as empty. The motor's branch then reads "Acme", with no trailing
    // space from joining the two texts.
    model0.GetElectrical().GetMotor().model = " ";
    model0.GetProtocol().network.SetType(model::NetworkType::EtherCAT);
    model0.GetDigital().GetSignalSet().SetSignalCount(0, 2);
    model1.GetControl().driveConfiguration.SetFlag(0, 0);
    // A stepper: its dynamics are not a permanent magnet's, so no auto-tune.
    model1.GetElectrical().GetMotor().SetMotorType(model::electrical::MotorType::Stepper);
    tree.Rebuild();
    const QStringList shown = Shown(tree);
    EXPECT_TRUE(shown.contains("Axis 1/Settings"));
    EXPECT_TRUE(shown.contains("Acme/Parameters")) << "an empty model text adds nothing";
    EXPECT_TRUE(shown.contains("Inputs / Outputs/Analog Inputs"));
    EXPECT_FALSE(shown.contains("Inputs / Outputs/Analog Outputs"));
    EXPECT_FALSE(shown.contains("Axis 1/Configuration 1")) << "no second configuration";
    EXPECT_TRUE(shown.contains("Network/RPDO"));
    EXPECT_FALSE(shown.contains("Network/Events")) << "EtherCAT has no TPDO events";
    EXPECT_FALSE(shown.contains("Motion Engine"));
    EXPECT_FALSE(shown.contains("Tuning/Auto-Tuning")) << "no auto-tune for this motor";

    // "Default Drive" counts as no name of its own, so the branch falls back to the plain "Drive".
    model0.GetApplication().userParameters.driveName = "Default Drive";
    model0.GetProtocol().network.SetType(model::NetworkType::CANOpen);
    tree.Rebuild();
    EXPECT_TRUE(Shown(tree).contains("Drive/Settings"));
    EXPECT_TRUE(Shown(tree).contains("Network/Events"));
}

// A double-click on a page clicks it and activates it: the page is chosen once, not opened twice.
TEST(SystemBrowserPaneTest, ADoubleClickChoosesAPageOnce)
{
    qortest::EnsureApplication();
    model::DriveModel model0;
    model::DriveModel model1;
    CSystemBrowser browser;
    browser.Tree().SetProjectProbe([] { return true; });
    browser.Tree().SetFactsSource([&] { return BrowserFacts::From(model0, model1, 42, 2); });
    browser.RebuildTree();
    // Clicks need real geometry: the browser must have a size and be shown, and the tree expanded,
    // because visualItemRect gives no usable rectangle for an item inside a collapsed branch.
    browser.resize(300, 600);
    browser.show();
    browser.Tree().expandAll();
    // The text alone may match a branch as well as a page, so the item without children is picked
    // from the matches.
    const auto found = browser.Tree().findItems(QStringLiteral("Velocity"), Qt::MatchExactly | Qt::MatchRecursive);
    const auto page =
        std::find_if(found.begin(), found.end(), [](QTreeWidgetItem* item) { return item->childCount() == 0; });
    ASSERT_NE(page, found.end());
    // The spy must exist before the first click, since it records only signals sent after its
    // construction.
    QSignalSpy chosen(&browser, &CSystemBrowser::CommandChosen);
    const QPoint at = browser.Tree().visualItemRect(*page).center();
    // The click already chooses the page. The double-click at the same point then brings a further
    // click and the activation, and neither may raise the count above one.
    QTest::mouseClick(browser.Tree().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(browser.Tree().viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(chosen.count(), 1);
}

// Calls the static ShouldShow with hand-made facts, so each rule is checked on a single record
// without rebuilding the tree or preparing a drive model.
TEST_F(SystemBrowserTest, AutoTuneItemsFollowTheMotorAndTheLoopMode)
{
    CWorkspaceObject* autoTune = tree.FindByCommand(4286);
    ASSERT_NE(autoTune, nullptr);
    BrowserFacts facts;
    facts.autoTuneAvailable = true;
    facts.activeLoopMode = 4;
    CWorkspaceObject velocity = *tree.FindByCommand(1394);
    CWorkspaceObject aroundVelocity = *tree.FindByCommand(377);
    CWorkspaceObject aroundCurrent = *tree.FindByCommand(375);
    // In loop mode 4 the velocity page (1394) and the position page around velocity (377) show,
    // while the position page around current (375) does not. Mode 3 below turns this round: 375
    // shows and 1394 goes.
    EXPECT_TRUE(CSystemBrowserNavTree::ShouldShow(*autoTune, facts));
    EXPECT_TRUE(CSystemBrowserNavTree::ShouldShow(velocity, facts));
    EXPECT_TRUE(CSystemBrowserNavTree::ShouldShow(aroundVelocity, facts));
    EXPECT_FALSE(CSystemBrowserNavTree::ShouldShow(aroundCurrent, facts)) << "one position loop at most";
    facts.activeLoopMode = 3;
    EXPECT_FALSE(CSystemBrowserNavTree::ShouldShow(velocity, facts));
    EXPECT_TRUE(CSystemBrowserNavTree::ShouldShow(aroundCurrent, facts));
    // Mode 4 is put back as well, the mode in which 377 was shown above. The cleared
    // velocityLoopChoice is then the only difference left to explain why it is hidden.
    facts.velocityLoopChoice = false;
    facts.activeLoopMode = 4;
    EXPECT_FALSE(CSystemBrowserNavTree::ShouldShow(aroundVelocity, facts));

    // AutoComm moves from under the motor to under auto-tuning.
    facts.commutationRule = true;
    CWorkspaceObject* motorComm = nullptr;
    CWorkspaceObject* tuneComm = nullptr;
    // Two records carry command 1752, so a lookup by command cannot tell them apart. The parent's
    // command decides: 32985 is the motor's branch, the other parent is auto-tuning. Both records
    // must therefore have a parent.
    for (const auto& record : tree.Records()) {
        if (record->command == 1752) {
            (record->parent->command == 32985 ? motorComm : tuneComm) = record.get();
        }
    }
    ASSERT_TRUE(motorComm != nullptr && tuneComm != nullptr);
    EXPECT_FALSE(CSystemBrowserNavTree::ShouldShow(*motorComm, facts));
    EXPECT_TRUE(CSystemBrowserNavTree::ShouldShow(*tuneComm, facts));
    // The commutation rule is still set. Without auto-tuning its branch cannot hold the page, so
    // the page must return under the motor or it would be nowhere.
    facts.autoTuneAvailable = false;
    EXPECT_TRUE(CSystemBrowserNavTree::ShouldShow(*motorComm, facts));
}

// OnAutoTuneItem takes a page's command and whether it is on, and updates the tree by itself.
// Rebuild is therefore called only once, at the start, and a later call would hide a failure to
// update.
TEST_F(SystemBrowserTest, TheAutoTuneSetUpSwitchesItsPagesOnAndOff)
{
    BrowserFacts facts;
    facts.autoTuneAvailable = true;
    facts.commutationRule = true;
    facts.activeLoopMode = 2;
    // Replaces the fixture's source, which derives the facts from the models, with facts the test
    // sets directly. They are captured by reference, so facts must outlive the last query.
    tree.SetFactsSource([&facts] { return facts; });
    tree.Rebuild();
    const QString velocity = QStringLiteral("Tuning/Auto-Tuning/Velocity Loop");
    const QString current = QStringLiteral("Tuning/Auto-Tuning/Current Loop");
    ASSERT_TRUE(Shown(tree).contains(velocity));
    tree.OnAutoTuneItem(1394, false);
    EXPECT_FALSE(Shown(tree).contains(velocity));
    EXPECT_TRUE(Shown(tree).contains(current)) << "only the page switched off goes";
    tree.OnAutoTuneItem(1394, true);
    EXPECT_TRUE(Shown(tree).contains(velocity)) << "back at once, without waiting for a rebuild";
    tree.OnAutoTuneItem(1752, false);
    EXPECT_FALSE(Shown(tree).contains(QStringLiteral("Tuning/Auto-Tuning/AutoComm")));
    // This command does not switch a page: it moves the selection to the motor's Parameters item.
    tree.OnAutoTuneItem(4134, true);
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("Parameters")) << "the motor's parameters are selected";
}

// The motion engine's branch needs an engine that may start; its sequences the sequence flag too.
TEST_F(SystemBrowserTest, MotionEnginePagesFollowTheEngineAndTheSequenceFlag)
{
    BrowserFacts facts;
    tree.SetFactsSource([&facts] { return facts; });
    const QString index = QStringLiteral("Motion Engine/Indexes/Index 3");
    const QString settings = QStringLiteral("Motion Engine/Settings");
    const QString sequence = QStringLiteral("Motion Engine/Sequences/Sequence 3");
    // The indexes column also stands for the Settings page: both need only an engine that can run.
    // Sequences need the flag as well, so the flag alone, as in the second row, shows nothing.
    const struct {
        bool canRun;
        bool sequenceFlag;
        bool indexes;
        bool sequences;
    } cases[] = {{false, false, false, false},
                 {false, true, false, false},
                 {true, false, true, false},
                 {true, true, true, true}};
    for (const auto& c : cases) {
        facts.motionEngineCanRun = c.canRun;
        facts.sequenceFlag = c.sequenceFlag;
        tree.Rebuild();
        const QStringList shown = Shown(tree);
        // Added to each failure so that it names the row of the table it came from.
        const auto where = ::testing::Message() << "can run " << c.canRun << ", sequence flag " << c.sequenceFlag;
        EXPECT_EQ(shown.contains(index), c.indexes) << where;
        EXPECT_EQ(shown.contains(settings), c.indexes) << where;
        EXPECT_EQ(shown.contains(sequence), c.sequences) << where;
        EXPECT_EQ(shown.contains(QStringLiteral("Motion Engine/Sequences")), c.sequences) << where;
    }

    // The functionality or the signal set changed: the branch follows without a rebuild.
    facts = {};
    // The cleared facts are applied first, so the branch is known to be gone before OnGroupChanged
    // has to bring it back unaided.
    tree.Rebuild();
    facts.motionEngineCanRun = true;
    // The facts change before the notice is sent, because the tree reads them again while handling
    // it. Groups 12 and 11 both lead to this, one shown adding the branch and the other removing
    // it.
    tree.OnGroupChanged(12);
    EXPECT_TRUE(Shown(tree).contains(index));
    facts.motionEngineCanRun = false;
    tree.OnGroupChanged(11);
    EXPECT_FALSE(Shown(tree).contains(settings));
}

// The index table's entries and the program's sequences give the engine's pages their names.
TEST(ProgramNamesTest, IndexesByTheirStoredNameAndSequencesByTheirDisplayName)
{
    programs::MotionCache cache;
    // The index is named while this pointer still owns it. AdoptIndex and then Append take
    // ownership by move, and named is empty afterwards.
    auto named = programs::index::MakeIndex(1, programs::index::Index::kAbsolute, 2);
    named->SetName("Pick");
    auto step = std::make_unique<programs::MoveStep>();
    step->AdoptIndex(std::move(named));
    // Program 0 holds the index table and program 1 the sequences. The second argument is the
    // entry's number, which is also its place in ProgramNames.
    cache.GetStep(0, 2)->Append(std::move(step));
    auto unnamed = std::make_unique<programs::MoveStep>();
    unnamed->AdoptIndex(programs::index::MakeIndex(1, programs::index::Index::kRelative, 3));
    cache.GetStep(0, 3)->Append(std::move(unnamed));
    cache.GetStep(0, 4)->Append(programs::MakeStepItem(0, 1, 0, 0));  // not a move: no index
    cache.GetStep(1, 5)->SetComment("Load Pallet");
    // Called for its effect: asking for a step creates it in the cache. Sequence 6 thus exists
    // without a comment and gets its default name, while 7 was never asked for and stays empty. An
    // index without a name stays empty too, with no default put in.
    cache.GetStep(1, 6);

    const ProgramNames names = ProgramNames::From(cache);
    EXPECT_EQ(names.indexes[2], "Pick");
    EXPECT_EQ(names.indexes[3], "");
    EXPECT_EQ(names.indexes[4], "");
    EXPECT_EQ(names.sequences[5], "Load Pallet");
    EXPECT_EQ(names.sequences[6], "Sequence 6");
    EXPECT_EQ(names.sequences[7], "") << "a sequence the cache does not hold";
}

// The engine's pages show the programs' names; a motion form's published move names them again
// without a rebuild: an index its own page, no move the sequences.
TEST_F(SystemBrowserTest, TheEnginesPagesAreNamedAfterTheIndexesAndSequences)
{
    BrowserFacts facts;
    facts.motionEngineCanRun = true;
    facts.sequenceFlag = true;
    ProgramNames names;
    names.indexes[2] = "Pick";
    names.sequences[5] = "Load Pallet";
    tree.SetFactsSource([&facts] { return facts; });
    tree.SetProgramNamesSource([&names] { return names; });
    tree.Rebuild();
    // Names are fetched here and not by Rebuild, so a new source needs this call to show. A page
    // whose name is empty keeps its numbered text, such as "Index 3" or "Sequence 4".
    tree.RefreshProgramNames();
    const QString indexes = QStringLiteral("Motion Engine/Indexes/");
    const QString sequences = QStringLiteral("Motion Engine/Sequences/");
    QStringList shown = Shown(tree);
    for (const QString& page :
         {indexes + "Pick", indexes + "Index 3", sequences + "Load Pallet", sequences + "Sequence 4"})
        EXPECT_TRUE(shown.contains(page)) << page.toStdString();
    EXPECT_FALSE(shown.contains(indexes + "Index 2"));

    // Only the source changes here. The pages keep their old names until OnMoveChanged makes the
    // tree fetch again.
    names.indexes[2] = "Place";
    names.sequences[5] = "Unload";
    const programs::index::AbsoluteIndex indexTwo(2);
    // The jog has the same number as the index on purpose: a match by number alone would wrongly
    // rename the page of index 2.
    programs::Jog jog;
    jog.SetNumber(2);
    // The rows build on each other, since a page once renamed stays so. Null renames the sequences
    // and leaves "Pick"; the jog changes nothing; the index turns "Pick" into "Place". The index
    // must come last, or the rows before it could not expect "Pick".
    const struct {
        const programs::index::Move* move;
        QString index;
        QString sequence;
    } cases[] = {
        {nullptr, indexes + "Pick", sequences + "Unload"},
        {&jog, indexes + "Pick", sequences + "Unload"},
        {&indexTwo, indexes + "Place", sequences + "Unload"},
    };
    for (const auto& c : cases) {
        tree.OnMoveChanged(c.move);
        shown = Shown(tree);
        EXPECT_TRUE(shown.contains(c.index)) << c.index.toStdString();
        EXPECT_TRUE(shown.contains(c.sequence)) << c.sequence.toStdString();
    }

    // A drive whose engine cannot run keeps no names for the pages it may offer later.
    facts.motionEngineCanRun = false;
    // The refresh runs while the engine cannot run, and so drops the names. The later Rebuild
    // fetches none, and the page reads "Index 2" although the source still says "Place".
    tree.Rebuild();
    tree.RefreshProgramNames();
    facts.motionEngineCanRun = true;
    tree.Rebuild();
    EXPECT_TRUE(Shown(tree).contains(indexes + "Index 2"));
}

// Starts the whole application in a sandbox and gives it a help folder of its own, so the tests
// don't depend on the text of the real pages.
class HelpPaneTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        QDir().mkpath(sandbox_.Path("bin/Help"));
        for (const char* page : {"afxc2elo.htm", "systemsetup.htm", "Steps.htm", "lim_cur.htm", "afxc9yk4.htm"}) {
            QFile file(sandbox_.Path(QStringLiteral("bin/Help/") + page));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Each page holds its own file name as its text. A test can then tell which page is on
            // show by looking for that name in the view.
            file.write(QByteArray("<html><body><h1>") + page + "</h1></body></html>");
        }
    }
    CDynamicHelpViewBar& Help() { return Frame().HelpBar(); }
    // Looked up afresh at each call, and null as long as no help view is open.
    CHtmlHelpView* View() { return qobject_cast<CHtmlHelpView*>(app_.FindViewByDocName("Help")); }
};

// The third argument of ShowHelpFor says whether help was asked for outright, as with F1. If true
// it opens the view; if false, as when a pane becomes active, it only follows along in a view
// already open.
TEST_F(HelpPaneTest, BackAndForwardWalkTheHistory)
{
    Help().ShowHelpFor(707, 707, false);
    EXPECT_EQ(View(), nullptr) << "without an open help view only the topic is selected";
    EXPECT_EQ(Help().Tree().currentItem(), Help().TopicItem(707));

    Help().ShowHelpFor(707, 707, true);
    ASSERT_NE(View(), nullptr);
    Help().ShowHelpFor(707, 707, true);
    EXPECT_EQ(Help().History().size(), 1) << "the same page twice is kept once";
    Help().ShowHelpFor(719, 719, false);
    Help().ShowHelpFor(737, 737, false);
    ASSERT_EQ(Help().History().size(), 3);
    EXPECT_FALSE(Help().Action(CDynamicHelpViewBar::IdForward)->isEnabled());

    // The history is 707, 719, 737 with the position at 2, so two steps back reach entry 0.
    Help().Back();
    Help().Back();
    EXPECT_EQ(Help().HistoryPosition(), 0);
    EXPECT_TRUE(View()->toHtml().contains("afxc2elo.htm"));
    EXPECT_EQ(Help().Tree().currentItem(), Help().TopicItem(707)) << "the tree follows the history";
    EXPECT_FALSE(Help().Action(CDynamicHelpViewBar::IdBack)->isEnabled());
    Help().Back();
    EXPECT_EQ(Help().HistoryPosition(), 0) << "Back on the first entry does nothing";

    Help().Forward();
    EXPECT_EQ(Help().HistoryPosition(), 1);
    EXPECT_EQ(Help().History().size(), 3) << "walking the history adds nothing";
    // The position is 1 of three entries. The new page drops 737 and takes its place: 707, 719,
    // 688, again three. A missing page still counts as an entry and shows a message instead.
    Help().ShowHelpFor(688, 688, true);  // a page this folder lacks
    EXPECT_EQ(Help().History().size(), 3) << "a new page drops the forward part";
    EXPECT_TRUE(View()->toPlainText().contains("No help for this topic"));

    // Pausing holds back only the requests that follow the active view. The explicit request for
    // 719 still goes through and makes the fourth entry.
    Help().Action(CDynamicHelpViewBar::IdPause)->trigger();
    Help().ShowHelpFor(719, 719, false);
    EXPECT_EQ(Help().History().size(), 3) << "paused: activating views changes nothing";
    Help().ShowHelpFor(719, 719, true);
    EXPECT_EQ(Help().History().size(), 4) << "F1 still does";
}

// The System Browser's help is its own page, not the status pane's; a form's own page is shown
// rather than its group's.
TEST_F(HelpPaneTest, PanesAndFormsShowTheirOwnPages)
{
    // The view must be open first, since a change of focus does not open one.
    Help().ShowHelpFor(707, 707, true);
    ASSERT_NE(View(), nullptr);
    Frame().show();
    Frame().activateWindow();
    // Qt gives a widget the keyboard focus only in an active window, so without this wait the
    // setFocus below might have no effect on the help.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Frame().SystemBrowser().Tree().setFocus();
    Settle();
    EXPECT_EQ(Help().Tree().currentItem(), Help().TopicItem(719));
    EXPECT_TRUE(View()->toHtml().contains("systemsetup.htm")) << View()->toPlainText().toStdString();

    // Limits > Current names its topic (773) and its group's page (728, Limits).
    Help().ShowHelpFor(773, 728, true);
    EXPECT_EQ(Help().Tree().currentItem(), Help().TopicItem(773));
    EXPECT_TRUE(View()->toHtml().contains("lim_cur.htm")) << View()->toPlainText().toStdString();
}

// A form that names a help topic as the program's forms do, when it is built.
class TopicForm : public jov::mfcext::mvc::CJOVFormView {
public:
    // Stands in for a real form with as little as the base class asks for: no groups, no store and
    // no reboot. The topic and page are kept until InitView hands them on.
    TopicForm(int templateId, int topic, int page) : CJOVFormView(templateId), topic_(topic), page_(page) {}
    void CollectGroups(std::vector<int>&) override {}
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void InitView() override { SetHelpTopic(topic_, page_); }

private:
    int topic_;
    int page_;
};

// Choosing a form in the System Browser leaves the focus there: the help follows the form all
// the same, when it opens and when it is chosen again.
TEST_F(HelpPaneTest, TheHelpViewFollowsTheFormThatBecomesActive)
{
    constexpr int kLimitsCurrent = jov::mfcext::mvc::form::Current;
    constexpr int kLimitsVoltage = jov::mfcext::mvc::form::Voltage;
    // Only a factory is registered here; the form is built when OpenView asks for it. The lambda
    // can use the constant without capturing it because it is a constexpr int passed by value.
    ASSERT_TRUE(app_.DocTemplates().Add(kLimitsCurrent, jov::setup::qor::FormDocName(kLimitsCurrent),
                                        [] { return new TopicForm(kLimitsCurrent, 773, 728); }));
    ASSERT_TRUE(app_.DocTemplates().Add(kLimitsVoltage, jov::setup::qor::FormDocName(kLimitsVoltage),
                                        [] { return new TopicForm(kLimitsVoltage, 776, 728); }));
    Help().ShowHelpFor(707, 707, true);
    ASSERT_NE(View(), nullptr);
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    // The focus is put in the browser on purpose. When a form opens later, the help then has to
    // follow the form and cannot lean on a change of focus.
    QWidget& browser = Frame().SystemBrowser().Tree();
    browser.setFocus();
    Settle();
    ASSERT_TRUE(View()->toHtml().contains("systemsetup.htm"));

    ASSERT_NE(app_.OpenView(kLimitsCurrent), nullptr);
    Settle();
    EXPECT_EQ(Help().Tree().currentItem(), Help().TopicItem(773));
    EXPECT_TRUE(View()->toHtml().contains("lim_cur.htm")) << View()->toPlainText().toStdString();

    ASSERT_NE(app_.OpenView(kLimitsVoltage), nullptr);
    Settle();
    EXPECT_EQ(Help().Tree().currentItem(), Help().TopicItem(776)) << "the next form's topic";

    // Back in the browser, then the same form chosen again.
    Help().ShowHelpFor(719, 719, false);
    // The topic was moved to 719 just before. Otherwise 776 would still be selected from the first
    // opening, and the check would pass even if choosing the open form again did nothing.
    ASSERT_NE(app_.OpenView(kLimitsVoltage), nullptr);
    Settle();
    EXPECT_EQ(Help().Tree().currentItem(), Help().TopicItem(776)) << "a form chosen again while open";
}

// Topics 786 and 787 give way to 789 under EtherCAT and return without it. Items come and go with
// the switch, so each check asks TopicItem again instead of keeping a pointer.
TEST_F(HelpPaneTest, EtherCatReplacesTheProcessDataTopics)
{
    EXPECT_EQ(Help().TopicItem(789), nullptr);
    ASSERT_NE(Help().TopicItem(786), nullptr);
    Help().SetEtherCat(true);
    EXPECT_NE(Help().TopicItem(789), nullptr);
    EXPECT_EQ(Help().TopicItem(786), nullptr);
    EXPECT_EQ(Help().TopicItem(787), nullptr);
    Help().SetEtherCat(false);
    EXPECT_NE(Help().TopicItem(786), nullptr);
}

TEST(HelpPagesTest, EveryTopicHasAPageAndEveryLinkLeadsToOne)
{
    // The folder comes from the build as a string literal. It holds the help pages themselves, not
    // the small ones the pane tests write.
    const QDir folder(QStringLiteral(QOR_HELP_DIR));
    for (const auto& topic : jov::setup::qor::BuildHelpTopics(QStringLiteral("QOR"))) {
        // An entry with key 0 is not required to have a page.
        if (topic.key != 0) {
            EXPECT_TRUE(folder.exists(topic.page)) << topic.text.toStdString() << ": " << topic.page.toStdString();
        }
    }
    // The capture stops at a quote or at "#", so "Steps.htm#top" is checked as "Steps.htm". A link
    // that is only an anchor, such as "#top", does not match and is skipped.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    for (const QString& name : folder.entryList({QStringLiteral("*.htm"), QStringLiteral("*.html")})) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<title>"))) << name.toStdString();
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            // Each target is taken as a file relative to the folder, so a link to the web would
            // fail here too.
            EXPECT_TRUE(folder.exists(target)) << name.toStdString() << " links to " << target.toStdString();
        }
    }
}

class ToolbarTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
    }
};

TEST_F(ToolbarTest, CustomisedButtonsAreShownAndKeptInTheProfile)
{
    namespace cmd = jov::mfcext::mvc::cmd;
    using jov::setup::qor::CMainFrame;
    using jov::setup::qor::ToolbarCustomizeDialog;
    // Read before anything is changed, as these are the buttons the dialog's Reset has to return
    // to.
    const QList<int> defaults = Frame().ToolBarButtons(CMainFrame::StandardBar);
    ASSERT_EQ(defaults.first(), cmd::FileNew);

    const QList<int> chosen = {cmd::FileOpen, cmd::Scope, cmd::Help};
    Frame().SetToolBarButtons(CMainFrame::StandardBar, chosen);
    EXPECT_EQ(Frame().ToolBarButtons(CMainFrame::StandardBar), chosen);
    EXPECT_EQ(Frame().ToolBar(CMainFrame::StandardBar)->actions().size(), 3);
    // Reads the stored value through the profile and not from the frame, which shows that the
    // choice was written at once. The commands are kept as decimal strings in the order of the
    // buttons: FileOpen, Scope, Help.
    auto profile = jov::mfcext::mvc::UserProfile(app_.GetAppConfig().Company(), app_.GetAppConfig().Product());
    EXPECT_EQ(profile->value(QStringLiteral("Toolbars/StandardToolBar")).toStringList(),
              QStringList({"57601", "32775", "57670"}));

    // The dialog checks what a toolbar shows, and Reset goes back to its defaults.
    ToolbarCustomizeDialog dialog({{QStringLiteral("Standard"), chosen, defaults}},
                                  {Frame().Action(cmd::FileNew), Frame().Action(cmd::FileOpen),
                                   Frame().Action(cmd::Scope), Frame().Action(cmd::Connect)});
    // Help is on the toolbar but not among the four commands offered to the dialog, so it is left
    // out of the result.
    EXPECT_EQ(dialog.Chosen(0), (QList<int>{cmd::FileOpen, cmd::Scope})) << "only the offered commands";
    // Rows follow the offered commands, so row 3 is Connect.
    dialog.List(0).item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.Chosen(0), (QList<int>{cmd::FileOpen, cmd::Scope, cmd::Connect}));
    // The result is the part of the defaults that the dialog offers. FileNew and Connect are
    // checked, and Scope, which is no default, loses its check.
    dialog.ResetCurrent();
    EXPECT_EQ(dialog.Chosen(0), (QList<int>{cmd::FileNew, cmd::FileOpen, cmd::Connect}));
}

TEST_F(ToolbarTest, TheToolbarsContextMenuOffersCustomize)
{
    // Qt leaves the menu from createPopupMenu to the caller to delete, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(Frame().createPopupMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* customize = menu->actions().last();
    EXPECT_EQ(customize->text(), QStringLiteral("Customize..."));

    // The dialog is modal: a timer looks for it while it runs and closes it.
    bool opened = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened, &closer] {
        // Early ticks may find no modal widget, or one of another type. The cast then gives null
        // and the timer tries again 20 ms later.
        if (auto* dialog = qobject_cast<jov::setup::qor::ToolbarCustomizeDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            closer.stop();
            dialog->reject();
        }
    });
    // Must start before the trigger, which does not return until the modal dialog closes. The
    // dialog's own event loop is what delivers the ticks. If no dialog opens, opened stays false
    // and the check at the end fails.
    closer.start(20);
    customize->trigger();
    Settle();
    EXPECT_TRUE(opened) << "Customize... opens the toolbar customisation";
}

// EventFlag weighs three things: whether the event is active, what its action does to the bridge,
// and whether it is only in the history.
TEST(DriveStatusPaneTest, EventFlagsRankTheBridgeStoppingEvents)
{
    using jov::setup::qor::CStatus;
    model::Events events;
    model::EventActions actions;
    // Action 1 stops the bridge and action 7 does not. Events 67 and 5 are both active, so the
    // action alone makes one ActiveStop and the other Active.
    ASSERT_TRUE(actions.GetActions()[67].SetAction(1));
    ASSERT_TRUE(actions.GetActions()[5].SetAction(7));
    events.At(67).active = true;
    events.At(5).active = true;
    events.At(3).inHistory = true;
    events.At(96).active = true;
    EXPECT_EQ(CStatus::EventFlag(67, events, actions), CStatus::ActiveStop);
    EXPECT_EQ(CStatus::EventFlag(5, events, actions), CStatus::Active);
    EXPECT_EQ(CStatus::EventFlag(96, events, actions), CStatus::Active) << "beyond the action table";
    EXPECT_EQ(CStatus::EventFlag(3, events, actions), CStatus::History);
    EXPECT_EQ(CStatus::EventFlag(4, events, actions), CStatus::Inactive);
    // The action is still 1, but this bit switches the response off, so the event drops from
    // ActiveStop to Active.
    actions.GetActions()[67].SetOptionBit15(true);
    EXPECT_EQ(CStatus::EventFlag(67, events, actions), CStatus::Active) << "its response is off";

    // A following error set to no action, while the drive holds its bridge off by itself, stops
    // the bridge; with the bridge on, or switched off by the host, it is another active event.
    constexpr int kFollowingError = 23;
    constexpr int kSoftwareDisable = 1;
    constexpr int kBridgeActive = 80;
    events.At(kFollowingError).active = true;
    struct Case {
        const char* state;
        bool bridgeOn;
        bool disabledByHost;
        int flag;
    };
    // Neither flag set means the drive itself holds the bridge off, the only row that expects
    // ActiveStop. Either flag alone is enough to bring the event back to Active.
    for (const Case& c :
         {Case{"held off by the drive", false, false, CStatus::ActiveStop}, Case{"on", true, false, CStatus::Active},
          Case{"off by the host", false, true, CStatus::Active}}) {
        // Both events are written on every pass, so no row inherits the state of the row before.
        events.At(kBridgeActive).active = c.bridgeOn;
        events.At(kSoftwareDisable).active = c.disabledByHost;
        EXPECT_EQ(CStatus::EventFlag(kFollowingError, events, actions), c.flag) << "bridge " << c.state;
        // Event 5 is checked in the same three states to show that the special case does not
        // spread to events that are not faults.
        EXPECT_EQ(CStatus::EventFlag(5, events, actions), CStatus::Active) << "not a fault: bridge " << c.state;
    }
}

}  // namespace
