// The process-data forms with real widgets on Qt's offscreen platform, on simulated CANopen and
// EtherCAT drives served on UDP and connected through a drive session: mapping objects by drag and
// drop, the 8-byte limit of a CANopen PDO, the transmission pane's COB-ID range, the TPDO trigger
// mask, the ESI export, and mapped objects the drive's version does not know.

#include "app/CAboutDlg.h"
#include "app/FormSession.h"
#include "app/ProgramVersion.h"
#include "app/session/SessionTestSupport.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "control/resources/DriveTransferHost.h"
#include "files/MakerVendorId.h"
#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "gui/pdo/CPDOConfigView.h"
#include "gui/pdo/CTPDOTriggersView.h"
#include "gui/pdo/MapObjectCategories.h"
#include "gui/pdo/PdoTransmitPanes.h"
#include "model/DriveModel.h"
#include "model/protocol/ProcessData.h"
#include "transfer/DriveTransferFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;
namespace transfer = motion::drive::transfer;
namespace protocol = motion::drive::model::protocol;
using mfcext::mvc::FindControl;

constexpr std::uint16_t kCANInterface = 2;
constexpr std::uint16_t kEtherCATInterface = 3;

// Mappable objects and their sizes.
constexpr int kStatusWord = 56;      // 16 bits
constexpr int kModesDisplay = 57;    // 16 bits
constexpr int kActualPosition = 58;  // 32 bits
constexpr int kActualVelocity = 60;  // 32 bits
constexpr int kDCBusVoltage = 26;    // no mapping record

// Types a text into an edit as a user does and presses Return.
void Enter(QLineEdit& edit, const QString& text)
{
    edit.setFocus();
    QApplication::processEvents();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Return);
}

class PdoForms : public ::testing::Test {
protected:
    void Connect(std::uint16_t interfaceId)
    {
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        settings.identity.interfaceId = interfaceId;
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(served->Channel(), 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
        // The process-data group, read from the drive as the forms read it.
        formSession->GetTransferSet()->EnsureTransfer(40);
        const int network = formSession->GetDriveModel1()->GetProtocol().processData.GetNetworkType();
        ASSERT_EQ(network, interfaceId == kCANInterface ? motion::drive::model::NetworkType::CANOpen
                                                        : motion::drive::model::NetworkType::EtherCAT);
    }
    void TearDown() override
    {
        CTPDOEvents::SetAssignRunner({});
        app.SetCurrentFormSession(nullptr);
        if (session != nullptr) {
            transfer::TransferSet::Remove(session->GetDriveController());
            session->Disconnect();
        }
        transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }

    // Shows the view in a frame of its own, as the program does.
    template <class View>
    View* Open()
    {
        frame = std::make_unique<QWidget>();
        frame->setWindowTitle(QStringLiteral("Process Data Configuration"));
        frame->resize(1100, 700);
        auto* view = new View(formSession.get());
        (new QVBoxLayout(frame.get()))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return view;
    }

    protocol::ProcessData* Pdo(int copy, int direction, int number)
    {
        auto model = copy == 0 ? formSession->GetDriveModel0() : formSession->GetDriveModel1();
        return model->GetProtocol().processData.GetPdo(direction, number);
    }

    // A drag of the object onto the row of the list: enter, move, drop. True when the drop was
    // taken; `highlighted` tells whether the move highlighted the PDO's row.
    static bool DragOnto(CPDOConfigView& view, QTreeWidgetItem* row, int id, bool* highlighted = nullptr)
    {
        PdoAssignmentList* list = view.AssignmentList();
        QMimeData data;
        data.setData(QLatin1String(kMappableObjectMime), QByteArray::number(id));
        const QPoint point = list->visualItemRect(row).center();
        QWidget* target = list->viewport();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (highlighted != nullptr)
            *highlighted = list->DropHighlight() == view.HeaderOf(row);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    QApplication& qtApp = qortest::EnsureApplication();
    host::DriveTransferHost transferHost;
    transfer::DriveTransferFactory transferFactory;
    drive::testing::TemporaryFolder folder{"qor-pdoforms"};
    drive::testing::RecordedEnvironment recorded{folder.Path()};
    motion::drivesim::CatalogueDriveSettings settings;
    std::unique_ptr<host::testing::ServedDrive> served;
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<FormSession> formSession;
    qortest::RecordingApp app;
    std::unique_ptr<QWidget> frame;
};

// A CANopen PDO holds 8 bytes: with a 32-bit and a 16-bit object (6/8) a 32-bit object is refused
// and a 16-bit one taken; an object already in the PDO is refused there but taken by another PDO;
// an object without a mapping record is never taken, nor is anything by a PDO whose mapping the
// drive fixes. (Of the simulated drive's PDOs only transmit PDO 26 has a writable mapping.)
TEST_F(PdoForms, CanOpenPdoTakesEightBytes)
{
    Connect(kCANInterface);
    Pdo(1, 1, 26)->GetMappedObjects() = {kActualPosition, kStatusWord};
    ASSERT_EQ(Pdo(1, 1, 23)->GetConfigurableMapping(), 0);
    // As on a drive whose PDO 25 mapping is writable too.
    Pdo(1, 1, 25)->SetConfigurableMapping(1);
    Pdo(1, 1, 25)->GetMappedObjects() = {kActualVelocity};
    auto* view = Open<CPDOConfigView_CANOpen_Tx>();
    QTreeWidgetItem* full = view->FindHeader(26);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(view->FindHeader(25), nullptr);
    ASSERT_NE(view->FindHeader(23), nullptr);
    EXPECT_EQ(full->text(CPDOConfigView::ColBytes), QStringLiteral("6/8"));

    struct Case {
        int id;
        int pdo;
        bool onFirstObject;
        bool accepted;
        const char* why;
    };
    const Case cases[] = {
        {kActualVelocity, 26, false, false, "6 + 4 bytes exceed 8"},
        {kStatusWord, 26, false, false, "already mapped in this PDO"},
        {kStatusWord, 25, false, true, "mapped elsewhere, room here"},
        {kDCBusVoltage, 25, false, false, "no mapping record, size unknown"},
        {kModesDisplay, 23, false, false, "the drive fixes this mapping"},
        {kModesDisplay, 26, true, true, "6 + 2 bytes fill the PDO"},
        {kModesDisplay, 25, false, true, "6 + 2 bytes"},
        {kModesDisplay, 26, false, false, "8 + 2 bytes exceed 8"},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* header = view->FindHeader(c.pdo);
        QTreeWidgetItem* row = c.onFirstObject ? header->child(0) : header;
        EXPECT_EQ(view->FindPdoRow(row)->CanAccept(c.id), c.accepted) << c.why;
        bool highlighted = false;
        EXPECT_EQ(DragOnto(*view, row, c.id, &highlighted), c.accepted) << c.why;
        EXPECT_EQ(highlighted, c.accepted) << c.why;
    }
    EXPECT_EQ(Pdo(1, 1, 26)->GetMappedObjects(),
              (std::vector<std::int32_t>{kActualPosition, kModesDisplay, kStatusWord}))
        << "dropped on the first object: right after it";
    EXPECT_EQ(view->FindHeader(26)->text(CPDOConfigView::ColBytes), QStringLiteral("8/8"));
    EXPECT_EQ(Pdo(1, 1, 25)->GetMappedObjects(),
              (std::vector<std::int32_t>{kModesDisplay, kStatusWord, kActualVelocity}))
        << "dropped on the header: first";
}

// Dragging an object from the available tree onto a PDO inserts its row, marks the form modified,
// and Apply takes the mapping to the drive.
TEST_F(PdoForms, DragAndDropInsertsAMappingRowThatApplyTakesToTheDrive)
{
    Connect(kCANInterface);
    auto* view = Open<CPDOConfigView_CANOpen_Tx>();
    QTreeWidgetItem* header = view->FindHeader(26);
    ASSERT_NE(header, nullptr) << "transmit PDO 26 is listed even when it maps nothing";
    ASSERT_EQ(header->childCount(), 0);
    EXPECT_EQ(header->text(0), QStringLiteral("TPDO 26"));
    EXPECT_EQ(header->text(CPDOConfigView::ColBytes), QStringLiteral("0/8"));

    // The objects, as the tree hands them to a drag.
    AvailableObjectTree* tree = view->AvailableTree();
    const auto dragged = [&](const QString& name, QString* category = nullptr) {
        for (int c = 0; c < tree->topLevelItemCount(); ++c) {
            for (int k = 0; k < tree->topLevelItem(c)->childCount(); ++k) {
                QTreeWidgetItem* item = tree->topLevelItem(c)->child(k);
                if (item->text(0) != name)
                    continue;
                if (category != nullptr)
                    *category = item->parent()->text(0);
                std::unique_ptr<QMimeData> data(tree->model()->mimeData({tree->indexFromItem(item)}));
                return data != nullptr ? data->data(QLatin1String(kMappableObjectMime)).toInt() : -1;
            }
        }
        return -1;
    };
    QString category;
    const int statusWord = dragged(QStringLiteral("Status Word"), &category);
    EXPECT_EQ(statusWord, kStatusWord);
    EXPECT_EQ(category, QStringLiteral("Drive Status"));
    EXPECT_EQ(dragged(QStringLiteral("Target Position")), -1) << "a receive object is not offered for transmit";
    std::unique_ptr<QMimeData> categoryData(tree->model()->mimeData({tree->indexFromItem(tree->topLevelItem(0))}));
    EXPECT_EQ(categoryData, nullptr) << "a category does not drag";

    ASSERT_TRUE(DragOnto(*view, header, statusWord));
    header = view->FindHeader(26);
    ASSERT_EQ(header->childCount(), 1);
    ASSERT_TRUE(DragOnto(*view, header->child(0), dragged(QStringLiteral("Actual Position"))));
    ASSERT_EQ(header->childCount(), 2);
    EXPECT_EQ(header->child(1)->text(0), QStringLiteral("Actual Position"));
    EXPECT_EQ(header->child(1)->text(CPDOConfigView::ColIndex), QStringLiteral("6064:00"));
    EXPECT_EQ(header->child(1)->text(CPDOConfigView::ColBytes), QStringLiteral("4"));
    EXPECT_EQ(header->text(CPDOConfigView::ColBytes), QStringLiteral("6/8"));
    EXPECT_EQ(view->AssignmentList()->currentItem(), header->child(1)) << "the new row is selected";
    EXPECT_TRUE(FindControl<QWidget>(view, CPDOConfigView::IdMoveUp)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(view, CPDOConfigView::IdMoveDown)->isEnabled());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Process Data Configuration*"));

    // Ctrl+Up moves it first.
    QTest::keyClick(view->AssignmentList(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Pdo(1, 1, 26)->GetMappedObjects(), (std::vector<std::int32_t>{kActualPosition, kStatusWord}));

    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_EQ(Pdo(0, 1, 26)->GetMappedObjects(), (std::vector<std::int32_t>{kActualPosition, kStatusWord}))
        << "the reference copy holds what went to the drive";
    unsigned short count = 0;
    served->Catalogue().Dictionary().WithEditor(
        [&](motion::drive::config::CacheEditor& editor) { return editor.getValue<unsigned short>(1057, 9, count); });
    EXPECT_EQ(count, 2) << "the drive's mapping object holds two entries";
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Process Data Configuration"));

    // Delete removes the selected object; its PDO's row stays selected.
    view->AssignmentList()->setCurrentItem(view->FindHeader(26)->child(0));
    QTest::keyClick(view->AssignmentList(), Qt::Key_Delete);
    EXPECT_EQ(Pdo(1, 1, 26)->GetMappedObjects(), (std::vector<std::int32_t>{kStatusWord}));
    EXPECT_EQ(view->AssignmentList()->currentItem(), view->FindHeader(26));
}

TEST_F(PdoForms, ARestrictedSessionTakesNoDrop)
{
    Connect(kCANInterface);
    Pdo(1, 1, 26)->GetMappedObjects() = {kActualPosition};
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadOnly));
    auto* view = Open<CPDOConfigView_CANOpen_Tx>();
    QTreeWidgetItem* header = view->FindHeader(26);
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(DragOnto(*view, header, kStatusWord));
    view->AssignmentList()->setCurrentItem(header->child(0));
    EXPECT_FALSE(FindControl<QWidget>(view, CPDOConfigView::IdRemove)->isEnabled());
    QTest::keyClick(view->AssignmentList(), Qt::Key_Delete);
    EXPECT_EQ(Pdo(1, 1, 26)->GetMappedObjects(), (std::vector<std::int32_t>{kActualPosition}));
    EXPECT_FALSE(view->AvailableTree()->dragEnabled());
}

// The transmission pane of a selected CANopen PDO: COB-ID 180h is refused with the range, 181h
// taken (the text is read as hexadecimal) and shown in the PDO's row.
TEST_F(PdoForms, TransmissionPaneRefusesCobId180hAndTakes181h)
{
    Connect(kCANInterface);
    auto* view = Open<CPDOConfigView_CANOpen_Tx>();
    EXPECT_EQ(view->TransmitPane(), nullptr);
    view->AssignmentList()->setCurrentItem(view->FindHeader(21));
    CPDOTransmitPane* pane = view->TransmitPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Number(), 21);
    auto* cobId = FindControl<QLineEdit>(pane, CPDOTransmitPane::IdCobId);
    ASSERT_NE(cobId, nullptr);
    const auto* pdo = dynamic_cast<protocol::CANPDO_T*>(Pdo(1, 1, 21));
    ASSERT_NE(pdo, nullptr);
    const std::uint16_t before = pdo->GetCobId();

    Enter(*cobId, QStringLiteral("180"));
    EXPECT_EQ(pdo->GetCobId(), before);
    EXPECT_EQ(pane->Controls().LastBalloon().title, QStringLiteral("Input Error"));
    EXPECT_EQ(pane->Controls().LastBalloon().text, QStringLiteral("CobId must be between 181h and 57fh"));
    EXPECT_EQ(cobId->text(), QString::asprintf("%xh", before));

    Enter(*cobId, QStringLiteral("181"));
    EXPECT_EQ(pdo->GetCobId(), 0x181);
    EXPECT_EQ(cobId->text(), QStringLiteral("181h"));
    QApplication::processEvents();
    EXPECT_EQ(view->FindHeader(21)->text(CPDOConfigView::ColIndex), QStringLiteral("181h"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Process Data Configuration*"));

    // Selecting an object row takes the pane away.
    view->AssignmentList()->setCurrentItem(view->FindHeader(21)->child(0));
    EXPECT_EQ(view->TransmitPane(), nullptr);
}

// A transmit PDO's "Sync Cyclic" comes with a period of 1 to 240 sync pulses; "Async" clears it
// and disables its edit.
TEST_F(PdoForms, TransmissionPaneTiesTheSyncPeriodToSyncCyclic)
{
    Connect(kCANInterface);
    auto* view = Open<CPDOConfigView_CANOpen_Tx>();
    view->AssignmentList()->setCurrentItem(view->FindHeader(21));
    CPDOTransmitPane* pane = view->TransmitPane();
    ASSERT_NE(pane, nullptr);
    const auto* pdo = dynamic_cast<protocol::CANPDO_T*>(Pdo(1, 1, 21));
    ASSERT_NE(pdo, nullptr);
    auto* period = FindControl<QLineEdit>(pane, CPDOTransmitPane::IdPeriod);
    auto* mode = FindControl<QComboBox>(pane, CPDOTransmitPane::IdMode);
    EXPECT_EQ(mode->itemText(0), QStringLiteral("Sync Acyclic"));
    EXPECT_EQ(mode->itemText(3), QStringLiteral("Async"));
    mode->setCurrentIndex(mode->findText(QStringLiteral("Sync Cyclic")));
    Q_EMIT mode->activated(mode->currentIndex());
    EXPECT_TRUE(period->isEnabled());
    EXPECT_EQ(period->text(), QStringLiteral("1"));
    Enter(*period, QStringLiteral("241"));
    EXPECT_EQ(pane->Controls().LastBalloon().text, QStringLiteral("Sync Period must be between 1 and f0"));
    EXPECT_EQ(pdo->GetSyncInterval(), 1);
    Enter(*period, QStringLiteral("240"));
    EXPECT_EQ(pdo->GetTransmissionMode(), protocol::CANPDO_T::kCyclicSynchronous);
    EXPECT_EQ(pdo->GetSyncInterval(), 240);
    QApplication::processEvents();
    EXPECT_EQ(view->FindHeader(21)->text(4), QStringLiteral("Sync Cyclic:240"));
    mode->setCurrentIndex(mode->findText(QStringLiteral("Async")));
    Q_EMIT mode->activated(mode->currentIndex());
    EXPECT_EQ(pdo->GetSyncInterval(), 0);
    EXPECT_FALSE(period->isEnabled());
}

// Load Defaults gives every listed CANopen PDO its default COB-ID and disables it; a number
// without defaults is reported and keeps its settings.
TEST_F(PdoForms, LoadDefaultsSetsCommunicationAndReportsUnknownNumbers)
{
    Connect(kCANInterface);
    Pdo(1, 1, 2)->GetMappedObjects() = {kStatusWord};
    Pdo(1, 1, 25)->GetMappedObjects() = {kStatusWord};
    auto* view = Open<CPDOConfigView_CANOpen_Tx>();
    const int node = formSession->GetDriveModel0()->GetProtocol().network.address;
    FindControl<QPushButton>(view, CPDOConfigView::IdLoadDefaults)->click();
    const auto* pdo25 = dynamic_cast<protocol::CANPDO_T*>(Pdo(1, 1, 25));
    EXPECT_EQ(pdo25->GetCobId(), 0x480 + node);
    EXPECT_FALSE(pdo25->GetValid());
    EXPECT_EQ(pdo25->GetTransmissionMode(), protocol::CANPDO_T::kEventDriven);
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.front().text, QStringLiteral("PDO ID is not recognized, skipped: 2"));
}

// The CANopen views export the drive's device configuration file; a file that cannot be written
// is reported.
TEST_F(PdoForms, CanOpenViewsExportTheDcf)
{
    Connect(kCANInterface);
    auto* view = Open<CPDOConfigView_CANOpen_Rx>();
    auto* exportButton = FindControl<QPushButton>(view, CPDOConfigView::IdExport);
    ASSERT_NE(exportButton, nullptr);
    EXPECT_FALSE(exportButton->isHidden());
    const std::filesystem::path out = folder.Path() / "drive.dcf";
    view->SetPathQuestion([&] { return QString::fromStdString(out.string()); });
    exportButton->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text,
              QStringLiteral("Successfully created file at ") + QString::fromStdString(out.string()));
    app.boxes.clear();
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[DeviceComissioning]"), std::string::npos) << text.str().substr(0, 400);

    view->SetPathQuestion(
        [&] { return QString::fromStdString((folder.Path() / "no such folder" / "x.dcf").string()); });
    exportButton->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("Failed to create the DCF file")))
        << app.boxes[0].text.toStdString();
}

// A CANopen project's DCF, exported after Load Defaults with a mapping dropped on the form and not
// yet applied: the export offers to apply it first, and the file holds every PDO's mapping object
// with the entries the form shows, the mapping the drive fixes as read-only (its count too). The
// keys are spelt as CiA 306 spells them, the identity carries the maker's vendor id and the file
// names its creator's version as the about box does.
TEST_F(PdoForms, TheDcfHoldsTheMappingObjectsTheFormShows)
{
    Connect(kCANInterface);
    auto* view = Open<CPDOConfigView_CANOpen_Tx>();
    FindControl<QPushButton>(view, CPDOConfigView::IdLoadDefaults)->click();
    ASSERT_TRUE(DragOnto(*view, view->FindHeader(26), kStatusWord));
    ASSERT_TRUE(DragOnto(*view, view->FindHeader(26)->child(0), kActualPosition));
    ASSERT_TRUE(view->IsMarkedModified());

    QStringList asked;
    app.SetMessageBoxHook([&](const mfcext::mvc::MessageBoxRequest& request) {
        asked << request.text;
        return request.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    const std::filesystem::path out = folder.Path() / "project.dcf";
    view->SetPathQuestion([&] { return QString::fromStdString(out.string()); });
    FindControl<QPushButton>(view, CPDOConfigView::IdExport)->click();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.front().contains(QStringLiteral("not applied"))) << asked.front().toStdString();
    EXPECT_EQ(asked.back(), QStringLiteral("Successfully created file at ") + QString::fromStdString(out.string()));
    EXPECT_FALSE(view->IsMarkedModified()) << "the changes were applied before the export";

    boost::property_tree::ptree dcf;
    boost::property_tree::ini_parser::read_ini(out.string(), dcf);
    const auto value = [&](const std::string& section, const std::string& key) {
        return dcf.get<std::string>(boost::property_tree::ptree::path_type(section + "/" + key, '/'), "");
    };
    // TPDO 26 maps the status word (0x6041, 16 bits) and the actual position (0x6064, 32 bits).
    EXPECT_EQ(value("1a19sub0", "ParameterValue"), "2");
    EXPECT_EQ(value("1a19sub1", "ParameterValue"), std::to_string(0x60410010u));
    EXPECT_EQ(value("1a19sub2", "ParameterValue"), std::to_string(0x60640020u));
    EXPECT_EQ(value("1a19sub1", "AccessType"), "rw");
    // Every PDO the drive has, in either direction, has its mapping object, as the model holds it.
    int receive = 0;
    int transmit = 0;
    for (const auto& [section, keys] : dcf) {
        const bool record = section.size() == 4 && keys.count("SubNumber") == 1;
        receive += record && section.rfind("16", 0) == 0;
        transmit += record && section.rfind("1a", 0) == 0;
    }
    EXPECT_EQ(std::to_string(receive), value("DeviceInfo", "NrOfRXPDO"));
    EXPECT_EQ(std::to_string(transmit), value("DeviceInfo", "NrOfTXPDO"));
    EXPECT_GT(transmit, 1);
    const protocol::ProcessData* first = Pdo(0, 1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(value("1a00sub0", "ParameterValue"), std::to_string(first->GetMappedObjects().size()));
    EXPECT_EQ(value("1a00sub1", "AccessType"), "ro") << "the drive fixes the first PDO's mapping";
    EXPECT_EQ(value("1a00sub0", "AccessType"), "ro") << "nor can its count be written";
    EXPECT_EQ(value("1a19sub0", "AccessType"), "rw");
    EXPECT_EQ(value("Comments", "Lines"), "0");
    EXPECT_EQ(dcf.get_child("Comments").count("lines"), 0u);
    EXPECT_EQ(value("DeviceInfo", "VendorNumber"), std::to_string(motion::files::kMakerVendorId));
    EXPECT_EQ(value("1018sub1", "ParameterValue"), std::to_string(motion::files::kMakerVendorId));
    const std::string aboutVersion =
        CAboutDlg::VersionText(QString::fromLatin1(kProgramVersion), QString::fromLatin1(kReleaseKind)).toStdString();
    const std::string creator = value("FileInfo", "CreatedBy");
    EXPECT_TRUE(creator.ends_with(aboutVersion)) << creator;
    // The node the drive answers as on its CAN network: a CANopen node id is 1 to 127.
    const int node = formSession->GetDriveModel0()->GetProtocol().network.address;
    EXPECT_GE(node, 1);
    EXPECT_LE(node, 127);
    EXPECT_EQ(value("DeviceComissioning", "NodeID"), std::to_string(node));
}

// Receive PDOs enabled on one COB-ID, and one enabled on the address a transmit PDO sends on, are
// named in the form's note; Load Defaults gives each its own address and the note goes.
TEST_F(PdoForms, RpdosOnOneCobIdOrOnATransmitAddressAreNamed)
{
    Connect(kCANInterface);
    for (int number = 1; number <= 28; ++number) {
        auto* pdo = dynamic_cast<protocol::CANPDO*>(Pdo(1, 0, number));
        if (pdo == nullptr)
            continue;
        pdo->SetValid(number <= 2);
        pdo->SetCobId(0x181);
    }
    auto* view = Open<CPDOConfigView_CANOpen_Rx>();
    const std::string note = view->NoteText().toStdString();
    EXPECT_EQ(note, "RPDO 1, RPDO 2 are enabled on one COB-ID, 181h: each of its frames is taken by all of them. It "
                    "is also the address TPDO 1 of node 1 transmits on.");

    FindControl<QPushButton>(view, CPDOConfigView::IdLoadDefaults)->click();
    EXPECT_EQ(view->NoteText().indexOf(QStringLiteral("COB-ID")), -1) << view->NoteText().toStdString();
}

// Enabling a receive PDO through its transmission pane on the COB-ID another is enabled on is
// asked about before Apply sends it: No sends nothing and keeps the changes in the form, Yes sends
// them; what the drive then runs with is not asked about again.
TEST_F(PdoForms, AConflictOfCobIdsIsAskedAboutBeforeItGoesToTheDrive)
{
    Connect(kCANInterface);
    auto* view = Open<CPDOConfigView_CANOpen_Rx>();
    ASSERT_EQ(view->NoteText().indexOf(QStringLiteral("COB-ID")), -1) << "the factory drive has no conflict";
    PdoAssignmentList* list = view->AssignmentList();
    ASSERT_GE(list->topLevelItemCount(), 2);
    std::vector<std::int32_t> numbers;
    QString sharedCobId;
    for (int row = 0; row < 2; ++row) {
        list->setCurrentItem(list->topLevelItem(row));
        CPDOTransmitPane* pane = view->TransmitPane();
        ASSERT_NE(pane, nullptr);
        numbers.push_back(pane->Number());
        auto* enabled = FindControl<QCheckBox>(pane, CPDOTransmitPane::IdEnabled);
        if (!enabled->isChecked())
            enabled->click();
        auto* cobId = FindControl<QLineEdit>(pane, CPDOTransmitPane::IdCobId);
        if (row == 0)
            sharedCobId = cobId->text().chopped(1);
        else
            Enter(*cobId, sharedCobId);
    }
    const auto driveCobIdWord = [&](std::int32_t number) {
        unsigned int word = 0;
        served->Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            return editor.getValue<unsigned int>(73, number - 1, word);
        });
        return word;
    };
    const unsigned int before = driveCobIdWord(numbers[1]);
    const QString conflict = QStringLiteral("RPDO %1, RPDO %2 are enabled on one COB-ID, %3h")
                                 .arg(numbers[0])
                                 .arg(numbers[1])
                                 .arg(sharedCobId.toUpper());

    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    app.SetMessageBoxHook([&](const mfcext::mvc::MessageBoxRequest& request) {
        asked << request.text;
        return answer;
    });
    view->OnApplyChanges();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().startsWith(conflict)) << asked.front().toStdString();
    EXPECT_TRUE(asked.front().endsWith(QStringLiteral("Apply these PDO settings to the drive anyway?")));
    EXPECT_EQ(driveCobIdWord(numbers[1]), before) << "nothing went to the drive";
    EXPECT_TRUE(view->IsMarkedModified()) << "the changes stay in the form";

    answer = QMessageBox::Yes;
    view->OnApplyChanges();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_EQ(driveCobIdWord(numbers[1]), sharedCobId.toUInt(nullptr, 16)) << "enabled, on the shared COB-ID";

    // A change beside the conflict the drive now has is not asked about again.
    list->setCurrentItem(view->FindHeader(numbers[0]));
    auto* mode = FindControl<QComboBox>(view->TransmitPane(), CPDOTransmitPane::IdMode);
    ASSERT_NE(mode, nullptr);
    mode->setCurrentIndex(1 - mode->currentIndex());
    Q_EMIT mode->activated(mode->currentIndex());
    ASSERT_TRUE(view->IsMarkedModified());
    view->OnApplyChanges();
    EXPECT_EQ(asked.size(), 2) << asked.back().toStdString();
    EXPECT_TRUE(view->LastApplySucceeded());
}

// With the help view beside it the form gets half the window: the mapping column keeps room for
// the longest object name (the form scrolls instead), and the form names its own help page.
TEST_F(PdoForms, ANarrowFormKeepsTheObjectNamesReadableAndNamesItsHelpPage)
{
    Connect(kCANInterface);
    auto* view = Open<CPDOConfigView_CANOpen_Rx>();
    EXPECT_EQ(view->HelpTopic(), 786) << "the RPDO page";
    frame->resize(440, 700);
    QTest::qWait(50);
    PdoAssignmentList* list = view->AssignmentList();
    ASSERT_LT(frame->width(), 1000) << "the frame took the narrow size";
    int longest = 0;
    for (QTreeWidgetItemIterator row(list); *row != nullptr; ++row)
        longest = std::max(longest, list->fontMetrics().horizontalAdvance((*row)->text(0)));
    ASSERT_GT(longest, 0);
    // What the other columns take of the list's width leaves the mapping column its names.
    int others = 0;
    for (int c = CPDOConfigView::ColIndex; c < list->columnCount(); ++c)
        others += list->header()->sectionSize(c);
    EXPECT_GE(list->viewport()->width() - others, longest + list->indentation())
        << "list " << list->width() << ", other columns " << others;

    auto* transmit = Open<CPDOConfigView_CANOpen_Tx>();
    EXPECT_EQ(transmit->HelpTopic(), 787) << "the TPDO page";
}

// A mapped object that the drive's version does not know has no address or size: its row is left
// out, and the form says which it left out.
TEST_F(PdoForms, AnObjectTheVersionDoesNotKnowIsLeftOutWithANote)
{
    Connect(kCANInterface);
    Pdo(1, 1, 26)->GetMappedObjects() = {kStatusWord, kDCBusVoltage};
    auto* view = Open<CPDOConfigView_CANOpen_Tx>();
    QTreeWidgetItem* header = view->FindHeader(26);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->childCount(), 1);
    EXPECT_EQ(header->child(0)->text(0), QStringLiteral("Status Word"));
    EXPECT_EQ(header->text(CPDOConfigView::ColBytes), QStringLiteral("2/8"));
    EXPECT_TRUE(view->NoteText().contains(QStringLiteral("TPDO 26: DC Bus Voltage"))) << view->NoteText().toStdString();
    EXPECT_FALSE(FindControl<QWidget>(view, CPDOConfigView::IdNote)->isHidden());

    // Removing the known object removes it, not the one left out.
    view->AssignmentList()->setCurrentItem(header->child(0));
    view->RemoveMapping();
    EXPECT_EQ(Pdo(1, 1, 26)->GetMappedObjects(), (std::vector<std::int32_t>{kDCBusVoltage}));
}

// The bit-change trigger takes a 16-bit mask: FFFF is accepted, 10000 refused.
TEST_F(PdoForms, TriggerMaskRefuses10000h)
{
    Connect(kCANInterface);
    auto* view = Open<CTPDOTriggersView>();
    CTPDOEvents* pane = view->Pane(2);
    ASSERT_NE(pane, nullptr);
    auto* mask = FindControl<QLineEdit>(pane, CTPDOBitChangePane::IdMask);
    ASSERT_NE(mask, nullptr);
    auto* trigger = formSession->GetDriveModel1()->GetProtocol().canTriggers.GetTrigger(2);
    auto* bits = dynamic_cast<protocol::TPDOBitChange*>(trigger->GetCondition());
    ASSERT_NE(bits, nullptr);

    Enter(*mask, QStringLiteral("ffff"));
    EXPECT_EQ(bits->GetBit(), 0xFFFF);
    EXPECT_EQ(mask->text(), QStringLiteral("ffffh"));
    Enter(*mask, QStringLiteral("10000"));
    EXPECT_EQ(bits->GetBit(), 0xFFFF);
    EXPECT_EQ(pane->Controls().LastBalloon().text, QStringLiteral("Mask must be between 0 and FFFF"));
    EXPECT_EQ(mask->text(), QStringLiteral("ffffh"));
    Enter(*mask, QStringLiteral("1F"));
    EXPECT_EQ(bits->GetBit(), 0x1F);

    // The source list holds the objects the bit-change list names, "None" first.
    auto* source = FindControl<QComboBox>(pane, CTPDOBitChangePane::IdSource);
    ASSERT_GT(source->count(), 1);
    EXPECT_EQ(source->itemText(0), QStringLiteral("None"));
    EXPECT_NE(source->findText(QStringLiteral("Status Word")), -1);
    EXPECT_EQ(source->findText(QStringLiteral("Actual Position")), -1) << "not on the bit-change list";
}

// The timer takes whole milliseconds and keeps seconds; the value change shows its delta in the
// units of the watched object, within the range of the drive's parameter.
TEST_F(PdoForms, TimerAndValueChangeTriggers)
{
    Connect(kCANInterface);
    auto* view = Open<CTPDOTriggersView>();
    auto& triggers = formSession->GetDriveModel1()->GetProtocol().canTriggers;
    auto* timer = dynamic_cast<protocol::TPDOTimer*>(triggers.GetTrigger(1)->GetCondition());
    ASSERT_NE(timer, nullptr);
    auto* period = FindControl<QLineEdit>(view->Pane(1), CTPDOTimerPane::IdPeriod);
    Enter(*period, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(timer->GetCycleTime(), 0.001);
    EXPECT_EQ(period->text(), QStringLiteral("1"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Process Data Configuration*"));

    CTPDOEvents* pane = view->Pane(4);
    auto* source = FindControl<QComboBox>(pane, CTPDOValueChangePane::IdSource);
    const int velocity = source->findText(QStringLiteral("Actual Velocity"));
    ASSERT_NE(velocity, -1);
    source->setCurrentIndex(velocity);
    Q_EMIT source->activated(velocity);
    auto* change = dynamic_cast<protocol::TPDOValueChange*>(triggers.GetTrigger(4)->GetCondition());
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->GetObjectId(), kActualVelocity);
    const auto* entry = MapObjectCategories::Instance().getObject(kActualVelocity);
    EXPECT_EQ(FindControl<QLabel>(pane, CTPDOValueChangePane::IdUnits)->text(), entry->units);
    Enter(*FindControl<QLineEdit>(pane, CTPDOValueChangePane::IdDelta), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(change->GetDelta(), 10.0);

    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded());
    const auto* stored = dynamic_cast<protocol::TPDOValueChange*>(
        formSession->GetDriveModel0()->GetProtocol().canTriggers.GetTrigger(4)->GetCondition());
    EXPECT_EQ(stored->GetObjectId(), kActualVelocity) << "the reference copy holds what went to the drive";
}

// The assignment dialog lists the transmit PDOs; the label shows the list in its order.
TEST_F(PdoForms, TriggerAssignmentListsTransmitPdos)
{
    Connect(kCANInterface);
    auto* view = Open<CTPDOTriggersView>();
    auto* trigger = formSession->GetDriveModel1()->GetProtocol().canTriggers.GetTrigger(0);
    trigger->ClearEntries();
    trigger->GetOrAddEntry(3);
    trigger->GetOrAddEntry(1);
    CTPDOEvents* pane = view->Pane(0);
    pane->ShowTpdoList();
    EXPECT_EQ(FindControl<QLabel>(pane, CTPDOEvents::IdTpdoList)->text(), QStringLiteral("3, 1"));

    CTPDOEvents::SetAssignRunner([](CTPDOAssignDialog& dialog) {
        QListWidget* list = dialog.List();
        ASSERT_GT(list->count(), 0);
        EXPECT_TRUE(list->isEnabled());
        for (int i = 0; i < list->count(); ++i) {
            const int number = list->item(i)->data(Qt::UserRole).toInt();
            EXPECT_EQ(list->item(i)->checkState() == Qt::Checked, number == 1 || number == 3) << number;
            list->item(i)->setCheckState(number == 3 ? Qt::Unchecked : list->item(i)->checkState());
        }
        dialog.accept();
    });
    FindControl<QPushButton>(pane, CTPDOEvents::IdAssign)->click();
    EXPECT_EQ(trigger->GetAssignedPdos(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(FindControl<QLabel>(pane, CTPDOEvents::IdTpdoList)->text(), QStringLiteral("1"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Process Data Configuration*"));
}

// EtherCAT: Load Defaults fills buffer 1, an EtherCAT PDO holds 32 bytes, and Export writes the
// slave information with those entries.
TEST_F(PdoForms, EtherCatDefaultsAndExport)
{
    Connect(kEtherCATInterface);
    auto* view = Open<CPDOConfigView_EtherCAT_Tx>();
    FindControl<QPushButton>(view, CPDOConfigView::IdLoadDefaults)->click();
    QTreeWidgetItem* header = view->FindHeader(1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(0), QStringLiteral("Tx Buffer 1"));
    EXPECT_EQ(header->childCount(), 5);
    EXPECT_EQ(header->text(CPDOConfigView::ColBytes), QStringLiteral("14/32"));
    EXPECT_TRUE(view->FindPdoRow(header)->CanAccept(kModesDisplay));

    auto* exportButton = FindControl<QPushButton>(view, CPDOConfigView::IdExport);
    ASSERT_NE(exportButton, nullptr);
    EXPECT_FALSE(exportButton->isHidden());
    const std::filesystem::path out = folder.Path() / "drive.xml";
    view->SetPathQuestion([&] { return QString::fromStdString(out.string()); });
    app.boxes.clear();
    exportButton->click();
    ASSERT_EQ(app.boxes.size(), 2u);
    EXPECT_EQ(app.boxes[0].text,
              QStringLiteral("Exporting will create an .XML file with the current RPDO and TPDO mappings."));
    EXPECT_EQ(app.boxes[1].text,
              QStringLiteral("Successfully created file at ") + QString::fromStdString(out.string()));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<Name>Status Word</Name>"), std::string::npos);
    EXPECT_NE(text.str().find("<Index>#x6041</Index>"), std::string::npos);

    // A template that is not there fails with the exporter's text.
    view->SetTemplatePath(QString::fromStdString((folder.Path() / "missing.xml").string()));
    app.boxes.clear();
    exportButton->click();
    ASSERT_EQ(app.boxes.size(), 2u);
    EXPECT_TRUE(app.boxes[1].text.startsWith(QStringLiteral("Failed to Create EtherCAT XML.\n Error Details:\n ")));
    EXPECT_EQ(app.boxes[1].icon, QMessageBox::Critical);
}

TEST_F(PdoForms, TheSubscribedCatalogueFollowsStoresOfTheDriveConfiguration)
{
    Connect(kCANInterface);
    auto& catalogue = MapObjectCategories::Instance();
    catalogue.subscribe(*formSession);
    catalogue.refresh(nullptr, nullptr);  // as a drive without any of the objects would leave it
    ASSERT_FALSE(catalogue.getObject(kActualPosition)->available);

    auto* transfers = formSession->GetTransferSet();
    transfers->EnsureTransfer(18);
    ASSERT_TRUE(transfers->TransferToCache(18, false, true));
    EXPECT_TRUE(catalogue.getObject(kActualPosition)->available) << "refreshed for the current session's drive";
}

TEST(MapObjectCategoriesCatalogue, NamesGroupsAndLooksUpById)
{
    const MapObjectCategories catalogue;
    ASSERT_EQ(catalogue.Categories().size(), 14u);
    std::size_t entries = 0;
    for (const auto& category : catalogue.Categories())
        entries += category.entries.size();
    EXPECT_EQ(entries, 105u);
    EXPECT_EQ(catalogue.getObject(19), nullptr);
    ASSERT_NE(catalogue.getObject(45), nullptr);
    EXPECT_EQ(catalogue.getObject(45)->name, QStringLiteral("PVT Status")) << "the first entry with the id wins";
    EXPECT_EQ(catalogue.NameOf(46), QStringLiteral("Object 46"));
    EXPECT_FALSE(catalogue.getObject(61)->available) << "nothing is available before a refresh";
}

}  // namespace
}  // namespace jov::setup::qor
