// The System Browser's motion-engine pages in the program, against a simulated drive over UDP: they
// are listed only for a drive whose firmware offers the motion engine, an index's page opens the
// "Indexing" form on that index, and the sequences' pages are named after the sequences.

#include "app/AppFixture.h"
#include "app/frame/CSystemBrowser.h"
#include "app/session/SessionOperations.h"
#include "config/cache/CacheEditor.h"
#include "control/ControlTestSupport.h"
#include "framework/CJOVChildFrame.h"
#include "framework/ControlId.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MoveConfigViews.h"
#include "gui/motion/SeqConfigView.h"
#include "gui/motion/SequenceFunctions.h"
#include "gui/motion/SequencingTick.h"
#include "programs/Moves.h"
#include "qor/FormViews.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;

// The simulated drive's supported-algorithm word without and with the motion engine (bit 12).
constexpr std::uint32_t kWithoutEngine = 0x800025FAu;
constexpr std::uint32_t kWithEngine = kWithoutEngine | (1u << 12);

class MotionBrowser : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app_.SetFormRegistration(RegisterFormViews);
        ASSERT_TRUE(Start());
        Settle();
        drive::CreateMotionProgramSourceRegistry();
    }
    void TearDown() override
    {
        if (app_.CurrentSession() != nullptr)
            Frame().SetSession(nullptr);
        drive::DestroyMotionProgramSourceRegistry();
        served.reset();
        AppFixture::TearDown();
    }
    // Connects the program to a drive with that supported-algorithm word and the usual inputs and
    // outputs.
    void Connect(std::uint32_t algorithms, std::uint16_t engineVersion = 0x0001)
    {
        motion::drivesim::CatalogueDriveSettings settings;
        settings.identity.supportedAlgorithms = algorithms;
        settings.identity.motionEngineVersion = engineVersion;
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::uint32_t>(35, 19, 4096);  // a motion-script area
        });
        Attach();
    }
    // A new connection of the program to the served drive.
    void Attach()
    {
        if (app_.CurrentSession() != nullptr)
            Frame().SetSession(nullptr);
        auto session = UploadedSession(served->Channel());
        ASSERT_NE(session, nullptr);
        app_.Sessions().SetSession(std::move(session));
        std::string error;
        ASSERT_TRUE(app_.AttachSession(error)) << error;
        Frame().SystemBrowser().RebuildTree();
        Tree().expandAll();
    }
    CSystemBrowserNavTree& Tree() { return Frame().SystemBrowser().Tree(); }
    // Chooses the page with that text in the browser, as a click does.
    void Choose(const QString& text)
    {
        QTreeWidgetItem* item = Item(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        Tree().scrollToItem(item);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualItemRect(item).center());
        Settle();
    }
    QTreeWidgetItem* Item(const QString& text)
    {
        const auto items = Tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.size() == 1 ? items.first() : nullptr;
    }

    std::unique_ptr<host::testing::ServedDrive> served;
};

TEST_F(MotionBrowser, ADriveWithoutTheEngineListsNoneOfItsPages)
{
    Connect(kWithoutEngine);
    ASSERT_NE(Item(QStringLiteral("Base Motion")), nullptr);
    EXPECT_EQ(Item(QStringLiteral("Motion Engine")), nullptr);
    EXPECT_EQ(Item(QStringLiteral("Index 0")), nullptr);
}

TEST_F(MotionBrowser, TheEnginesPagesAreListedAndAnIndexOpensIndexingOnIt)
{
    Connect(kWithEngine);
    QTreeWidgetItem* engine = Item(QStringLiteral("Motion Engine"));
    ASSERT_NE(engine, nullptr);
    QStringList children;
    for (int i = 0; i < engine->childCount(); ++i)
        children << engine->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{QStringLiteral("Settings"), QStringLiteral("Indexes")}))
        << "an engine without a sequence version runs no sequences";
    QTreeWidgetItem* indexes = engine->child(1);
    ASSERT_EQ(indexes->childCount(), 16);
    EXPECT_EQ(indexes->child(0)->text(0), QStringLiteral("Index 0"));
    EXPECT_EQ(indexes->child(15)->text(0), QStringLiteral("Index 15"));

    QTreeWidgetItem* third = indexes->child(3);
    Tree().scrollToItem(third);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualItemRect(third).center());
    Settle();
    auto* view = qobject_cast<indexing::CIndexOnlyConfigView*>(app_.FindViewByDocName(QStringLiteral("Indexing")));
    ASSERT_NE(view, nullptr) << (boxes_.empty() ? std::string() : boxes_.front().text.toStdString());
    ASSERT_NE(view->IndexDialog(), nullptr);
    ASSERT_NE(view->IndexDialog()->EditedIndex(), nullptr);
    EXPECT_EQ(view->IndexDialog()->EditedIndex()->Number(), 3);
}

TEST_F(MotionBrowser, AnEngineWithASequenceVersionListsItsSixteenSequences)
{
    Connect(kWithEngine, 0x0101);
    QTreeWidgetItem* engine = Item(QStringLiteral("Motion Engine"));
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->childCount(), 3);
    QTreeWidgetItem* sequences = engine->child(2);
    EXPECT_EQ(sequences->text(0), QStringLiteral("Sequences"));
    ASSERT_EQ(sequences->childCount(), 16);
    EXPECT_EQ(sequences->child(15)->text(0), QStringLiteral("Sequence 15"));
}

TEST_F(MotionBrowser, SequencesAreListedByTheirNamesAsTypedAsStoredAndAsReadFromTheDrive)
{
    using indexing::CSeqConfigView;
    Connect(kWithEngine, 0x0101);
    const auto openSequencing = [this](const QString& page) {
        Choose(page);
        auto* view = qobject_cast<CSeqConfigView*>(app_.FindViewByDocName(QStringLiteral("Sequencing")));
        if (view != nullptr)
            guitest::TickAndLand(*view);  // its timer's first tick: the engine is idle, the sequences may be edited
        return view;
    };
    const auto typeName = [](CSeqConfigView* view, const QString& text) {
        auto* name = mfcext::mvc::FindControl<QLineEdit>(view, CSeqConfigView::IdName);
        QApplication::setActiveWindow(name->window());
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, text);
        QTest::keyClick(name, Qt::Key_Return);
        Settle();
    };
    // Closes the form's window as the user does who keeps no changes.
    const auto close = [](CSeqConfigView* view) {
        QWidget* frame = view;
        while (frame != nullptr && qobject_cast<mfcext::mvc::CJOVChildFrame*>(frame) == nullptr)
            frame = frame->parentWidget();
        ASSERT_NE(frame, nullptr);
        static_cast<mfcext::mvc::CJOVChildFrame*>(frame)->CloseWithoutAsking();
        Settle();
    };
    const QString named = QStringLiteral("Load Pallet");

    CSeqConfigView* view = openSequencing(QStringLiteral("Sequence 2"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->SelectedSequence(), 2);
    ASSERT_TRUE(view->InsertFunction(guitest::functions::kHome, -1));  // a sequence without steps keeps no name
    typeName(view, named);
    EXPECT_NE(Item(named), nullptr) << "renamed as typed";
    EXPECT_EQ(Item(QStringLiteral("Sequence 2")), nullptr);
    close(view);
    EXPECT_NE(Item(QStringLiteral("Sequence 2")), nullptr) << "closed without Apply: the drive's programs again";

    // Opened again from the page's command: a second click this soon would be a double-click.
    Frame().PostCommand(1522);
    Settle();
    view = qobject_cast<CSeqConfigView*>(app_.FindViewByDocName(QStringLiteral("Sequencing")));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(guitest::TickAndLand(*view));
    ASSERT_EQ(view->SelectedSequence(), 2);
    ASSERT_TRUE(view->InsertFunction(guitest::functions::kHome, -1));
    typeName(view, named);
    view->OnApplyChanges();
    ASSERT_TRUE(view->LastApplySucceeded());
    close(view);
    EXPECT_NE(Item(named), nullptr) << "as stored";

    Attach();
    EXPECT_NE(Item(named), nullptr) << "read from the drive by a new connection";
    EXPECT_NE(Item(QStringLiteral("Sequence 3")), nullptr);
}

}  // namespace
}  // namespace jov::setup::qor
