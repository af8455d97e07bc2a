/*
 * Runs the firmware download dialog around a state machine that searches folders, checks a package
 * and drives the download. The machine calls back into the dialog to list files, log, report
 * progress and ask questions, and the dialog answers with events. Searches run on the dialog's
 * thread, while a download runs on a worker thread whose callbacks are handed over to the dialog's
 * thread. The flag inMachine_ marks that the machine is busy, so answers given meanwhile are
 * queued instead of processed at once. Start must be called after construction, and a machine may
 * only be ended or replaced while it is idle.
 */
#include "gui/firmware/FirmwareDownload.h"

#include "channel/Channel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/version/VersionDecoding.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "firmware/FileFCF.h"
#include "firmware/FileIFF.h"
#include "framework/ControlId.h"
#include "framework/HiddenFeaturesChord.h"
#include "gui/firmware/DownloadActionDlg.h"
#include "model/DriveModel.h"
#include "model/devices/Device.h"
#include "model/devices/FeedbackDevices.h"
#include "storage/StorageCacheForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QMessageBox>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <map>

namespace jov::setup::qor {

namespace fw = motion::host::FWDownload;
using mfcext::mvc::SetControlId;

namespace {

// The group labels are also what the code compares: AddFileRow finds a group by this text and
// FileGroupItem sorts by it, so each must stay a single constant.
constexpr const char* kRecommended = "Recommended";
constexpr const char* kOther = "Other";
using jov::motion::drive::config::kUserData;
// Used by ReadStoredFirmwareName: up to and including protocol index 14 the name is parameter 1 of
// the user data object, later it lies in a storage structure.
constexpr int kUserDataNameParameter = 1;
constexpr int kLastUserDataNameIndex = 14;

// Which keys of the hidden-diagnostics chord were pressed since the last other key: one bit per
// key, shared by every dialog of the process.
unsigned hiddenChordState = 0;

// For text in the system's 8-bit encoding, such as drive names, file descriptions and log lines.
// Folder paths come from Qt as UTF-8 and are converted with fromStdString instead.
QString Local(const std::string& text)
{
    return QString::fromLocal8Bit(text.c_str());
}

// A name from a table; an id the table lacks is shown as its number.
QString NameOf(const std::map<int, const char*>& names, int id)
{
    // For example, id 0 in the network table gives "USB", while id 9, which that table lacks,
    // gives "(9)".
    const auto found = names.find(id);
    return found != names.end() ? QString::fromLatin1(found->second) : QStringLiteral("(%1)").arg(id);
}

// Keyed by the communication type the drive reports. Packages number their networks differently,
// so the two network tables cannot be exchanged: 5 is "Ethernet" here and "Serial" in
// kPackageNetworkNames.
const std::map<int, const char*> kNetworkNames{
    {0, "USB"},      {1, "Serial"},      {2, "CANOpen"}, {3, "EtherCAT"}, {4, "PowerLink"},
    {5, "Ethernet"}, {6, "Ethernet-IP"}, {7, "Modbus"},  {15, "SynqNET"}, {16, "Hybrid CAN"},
};

// Ids 2 and 8 share one text, so an entry must be told apart by the id in its item data and not by
// what it shows.
const std::map<int, const char*> kFeedbackNames{
    {-1, "Invalid"},
    {0, "Incremental Encoder"},
    {1, "Biss-C Serial Encoder"},
    {2, "Tamagawa Serial Encoder"},
    {3, "Analog Input"},
    {4, "Endat 2.2 Serial Encoder"},
    {5, "Hyperface Serial Encoder"},
    {6, "SSI Encoder"},
    {7, "Resolver"},
    {8, "Tamagawa Serial Encoder"},
};

// Keyed by the network ids found in a package, which ShowPackageOptions splits between the primary
// and secondary lists.
const std::map<int, const char*> kPackageNetworkNames{
    {-1, "Invalid"}, {0, "USB"},    {1, "Inter-Processor Communication"}, {2, "Ethernet-IP"}, {3, "CANOpen"},
    {4, "EtherCAT"}, {5, "Serial"},
};

// Compares two versions on their first three numbers (slots 3, 2, 1).
bool Greater(const fw::FirmwareVersion& a, const fw::FirmwareVersion& b)
{
    return std::tie(a.slots[3], a.slots[2], a.slots[1]) > std::tie(b.slots[3], b.slots[2], b.slots[1]);
}

bool SameRelease(const fw::FirmwareVersion& a, const fw::FirmwareVersion& b)
{
    return !Greater(a, b) && !Greater(b, a);
}

// The version of a package's first Main 1 image; none without one.
std::optional<fw::FirmwareVersion> Main1Version(const fw::FileFCF& package)
{
    // The order of the images in the package decides: later Main 1 images are not looked at, even
    // when their version is higher.
    for (const auto& image : package.GetImages()) {
        if (image->GetHeader().fileType.Get() == fw::MAIN1)
            return image->GetHeader().firmwareVersion;
    }
    return std::nullopt;
}

QString VersionText(const fw::FirmwareVersion& version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.slots[3])
        .arg(version.slots[2])
        .arg(version.slots[1])
        .arg(version.slots[0]);
}

QLineEdit* ReadOnlyBox(QWidget* parent, int id, const QString& text = {})
{
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    // It shows, it takes no input: on the dialog's own background rather than an edit's.
    QPalette palette = box->palette();
    // Only the Base colour is replaced, by the palette's own window colour, so the box follows
    // whatever colour scheme is in use.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box->setPalette(palette);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    // ShowCurrentFirmware finds the boxes of the current firmware again by this id, so the id must
    // be unique within the dialog.
    SetControlId(box, id);
    return box;
}

// A list starts disabled and empty. ShowPackageOptions fills it and enables it only when it offers
// more than one entry.
QComboBox* OptionList(QWidget* parent, int id)
{
    auto* list = new QComboBox(parent);
    list->setEnabled(false);
    list->setMinimumContentsLength(20);
    SetControlId(list, id);
    return list;
}

// Fills a list with named ids, sorted by their text as the lists show them.
void Fill(QComboBox* list, const std::vector<int>& ids, const std::map<int, const char*>& names)
{
    // The id travels as item data because sorting moves the rows: a position in ids says nothing
    // about the row in the list. Entries are appended, so the list must have been cleared before.
    for (const int id : ids)
        list->addItem(NameOf(names, id), id);
    list->model()->sort(0);
}

// A group row of the file list. Whatever column and order the list is sorted by, the
// "Recommended" group stays above "Other"; the files sort within their group.
class FileGroupItem : public QTreeWidgetItem {
public:
    explicit FileGroupItem(const QString& label) : QTreeWidgetItem(QStringList{label}) {}

    // Qt turns the comparison round for a descending sort, so the answer is turned round as well.
    // Ascending, "Recommended" is less than "Other" and comes first; descending, "Other" is less
    // than "Recommended", and the greater one comes first again.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const bool recommended = text(0) == QLatin1String(kRecommended);
        const bool otherRecommended = other.text(0) == QLatin1String(kRecommended);
        // A group that is not in a tree yet has no header to ask and compares as if ascending.
        const QTreeWidget* tree = treeWidget();
        const bool descending = tree != nullptr && tree->header()->sortIndicatorOrder() == Qt::DescendingOrder;
        return descending ? !recommended && otherRecommended : recommended && !otherRecommended;
    }
};

}  // namespace

// Translates what the drive reports into the feedback ids of kFeedbackNames, so that
// ShowPackageOptions can preselect the drive's own feedback. The number, 0 or 1, selects which
// feedback source of the control configuration is looked up.
int DriveFeedbackKind(const motion::drive::model::DriveModel& model, int primaryCapability, int number)
{
    namespace dm = motion::drive::model;
    constexpr std::int32_t kFeedbackSource = 4;
    // The configuration gives the slot of the device that serves this feedback source, and the
    // model then gives the device in that slot.
    const int slot = model.GetControl().driveConfiguration.FindSource(
        dm::control::ControlSource(kFeedbackSource, number), dm::DriveModel::kDriveLevel);
    const dm::Device* device = model.GetDevice(slot, dm::DriveModel::kDriveLevel);
    // A missing device, or one that is not a digital absolute feedback, counts as 0, the
    // incremental encoder. The capability is consulted for absolute devices only.
    if (device == nullptr || device->GetType() != dm::DeviceType::Feedback ||
        device->GetSubtype() != dm::Device_Feedback::kDigitalAbsolute)
        return 0;
    // Capability codes and feedback ids are two numberings. A drive with capability 2 and an
    // absolute device gives 4, the Endat encoder; an unlisted code gives 0.
    switch (primaryCapability) {
        case 1: return 1;  // Biss-C Serial Encoder
        case 2: return 4;  // Endat 2.2 Serial Encoder
        case 3: return 8;  // Tamagawa Serial Encoder
        case 4: return 6;  // SSI Encoder
        default: return 0;
    }
}

// Reads the firmware name from one of three places, chosen by the drive's protocol index. The
// result is empty when the configuration version or the cache is not there, or when the storage
// structure cannot be read.
std::string ReadStoredFirmwareName(motion::host::HostResources& resources)
{
    std::string name;
    const motion::drive::config::ConfigVersion* version = resources.GetConfigVersion();
    const motion::drive::config::CacheEditor* editor = resources.GetCacheEditor();
    if (version == nullptr || editor == nullptr)
        return name;
    namespace ft = motion::host::FileTransfer;
    // The ranges adjoin without a gap: up to 14 the user data object, from 15 until just below
    // kFirstVer2ProtocolIndex the user storage, and from that index on the shared storage.
    const int index = version->GetProtocolIndex();
    if (index <= kLastUserDataNameIndex) {
        editor->getValue<std::string>(kUserData, kUserDataNameParameter, name);
    } else if (index < ft::kFirstVer2ProtocolIndex) {
        ft::QORDataStorage_User_DataStruct user;
        if (ft::GetUserStorage(*editor, user))
            name = ft::GetText32(user.FirmwareName);
    } else {
        ft::QORSharedStorage_DataStruct shared;
        if (ft::GetSharedStorage(*editor, shared))
            name = shared.FirmwareName.GetText();
    }
    return name;
}

// Takes the name out of the firmware text held in the cache. A drive in its boot loader gives an
// empty name, as does a cache without the text.
std::string ReadFirmwareName(motion::host::HostResources& resources)
{
    const motion::drive::config::ConfigVersion* version = resources.GetConfigVersion();
    const motion::drive::config::CacheEditor* editor = resources.GetCacheEditor();
    std::string text;
    if (version == nullptr || editor == nullptr || version->IsBootloaderMode())
        return text;
    constexpr int kFirmwareTextParameter = 0;
    constexpr int kFirstFirmwareConfig2090Index = 6;
    // Protocol index 6 is the first that uses object kFirmwareConfig2090; an index of 5 or less
    // reads the same parameter from kFirmwareConfig208D.
    const int object = version->GetProtocolIndex() >= kFirstFirmwareConfig2090Index
                           ? motion::drive::config::kFirmwareConfig2090
                           : motion::drive::config::kFirmwareConfig208D;
    if (!editor->getValue<std::string>(object, kFirmwareTextParameter, text))
        return {};
    // "Name 1.2.3.4": the version's numbers begin after the first blank followed by a digit.
    for (std::size_t blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', blank + 1)) {
        if (blank + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[blank + 1])) != 0)
            return text.substr(0, blank);
    }
    // A text without a version number is returned whole as the name.
    return text;
}

// Collects what the dialog shows and what the machine needs to know of the drive. It is used
// before the dialog opens and, through ShowCurrentFirmware, again after a download. Without a
// configuration version only the controller, the folder and the hardware id are filled in.
FirmwareDialogDrive ReadFirmwareDialogDrive(motion::host::DriveController& controller, std::string firmwareFolder,
                                            std::string controlBoardHardwareId,
                                            const motion::drive::model::DriveModel* model)
{
    FirmwareDialogDrive drive;
    drive.controller = &controller;
    drive.firmwareFolder = std::move(firmwareFolder);
    drive.facts.controlBoardHardwareId = std::move(controlBoardHardwareId);
    motion::host::HostResources& resources = controller.GetHostResources();
    const motion::drive::config::ConfigVersion* version = resources.GetConfigVersion();
    if (version == nullptr)
        return drive;
    // The interface the drive reports it talks over (its firmware configuration), not the variant of
    // its object catalogue.
    const int interfaceCode = version->GetCommunicationType();
    // The raw code goes to the machine's facts, while the dialog shows the name that kNetworkNames
    // gives for it.
    drive.facts.communicationInterfaceCode = interfaceCode;
    drive.facts.bootloaderVersionName = version->GetBootloader().name;
    drive.facts.inBootLoader = version->IsBootloaderMode();
    drive.bootloaderVersion = version->GetBootloader().name;
    // A boot loader reports no firmware and no network: its main firmware is what a download brings.
    drive.main1Version = drive.facts.inBootLoader ? "None (boot loader)" : version->GetProtocol().name;
    // Decides whether Analog Feedback starts checked when a chosen package offers it.
    drive.analogDefault = version->GetCapabilityFlag();
    // The model is optional. Without one the feedback kinds keep their initial values, since they
    // can only be worked out from the configured devices.
    if (model != nullptr) {
        for (int number : {0, 1})
            drive.driveFeedback[number] = DriveFeedbackKind(*model, version->GetPrimaryCapability(), number);
    }
    drive.primaryNetwork =
        drive.facts.inBootLoader ? "Not reported" : NameOf(kNetworkNames, interfaceCode).toStdString();

    drive.firmwareName = ReadFirmwareName(resources);
    const motion::drive::IDriveConnector* connector =
        controller.GetConnector(motion::host::FWDownload::FWDownloadSM::kLink);
    // True only when there is both a connector and a channel and the channel is USB. It selects
    // the advice given after a failed reconnect, which is about the cable for USB and about power
    // and connection otherwise.
    drive.usbLink = connector != nullptr && connector->GetChannel() != nullptr &&
                    connector->GetChannel()->GetType() == motion::fieldbus::channel_type::USB;
    return drive;
}

// Questions the caller leaves empty get a message box or file dialog as their default; those the
// caller supplies are kept. After that every question can be called without a check. The rest
// builds the controls, with browsing, downloading and the options disabled until a search has
// listed files.
FirmwareDownload::FirmwareDownload(FirmwareDialogDrive drive, std::function<bool()> hiddenDiagnostics, QWidget* parent,
                                   Questions questions)
    : QDialog(parent), drive_(std::move(drive)), hiddenDiagnostics_(std::move(hiddenDiagnostics)),
      questions_(std::move(questions))
{
    setWindowTitle(QStringLiteral("Firmware Download"));
    if (!questions_.confirmRetry) {
        questions_.confirmRetry = [this](const QString& text) {
            // Cancel has to be confirmed before it counts. Cancel, then Cancel in the second box,
            // returns to the first question, where OK gives true; only Cancel followed by OK gives
            // false. The second box has Cancel as its default, so a hasty Enter does not abort.
            for (;;) {
                if (QMessageBox::critical(this, QStringLiteral("Firmware Download Error"), text,
                                          QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
                    return true;
                if (QMessageBox::warning(this, QStringLiteral("Confirm Abort"),
                                         QStringLiteral("Are you sure you want to abort?\nAborting now will likely "
                                                        "leave the device in an unusable state.\nClick OK to continue "
                                                        "aborting or CANCEL to retry again.\n"),
                                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok)
                    return false;
            }
        };
    }
    if (!questions_.confirmWarning) {
        questions_.confirmWarning = [this](const QString& text) {
            return QMessageBox::question(this, QStringLiteral("Firmware Download"), text) == QMessageBox::Yes;
        };
    }
    if (!questions_.askFolder) {
        questions_.askFolder = [this](const QString& startFolder) {
            return QFileDialog::getExistingDirectory(this, QString(), startFolder);
        };
    }
    if (!questions_.askSaveAndContinue) {
        questions_.askSaveAndContinue = [this](const QString& text) {
            DownloadActionDlg dialog(text, this);
            dialog.exec();
            // The choice is passed as an int, and AskSaveAndContinue compares it with the values
            // of DownloadActionDlg::Choice. Closing the box by other means gives CancelDownload.
            return static_cast<int>(dialog.GetChoice());
        };
    }
    if (!questions_.askProjectFileName) {
        questions_.askProjectFileName = [this] {
            QFileDialog dialog(this);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("qxf"));
            dialog.setNameFilter(QStringLiteral("Project Files (*.qxf);;All Files (*)"));
            // An empty name means that the user cancelled. SaveProjectFile treats it like a failed
            // save.
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().front()
                       : QString();
        };
    }
    if (!questions_.confirmSaveRetry) {
        questions_.confirmSaveRetry = [this] {
            return QMessageBox::critical(this, QStringLiteral("Firmware Download"),
                                         QStringLiteral("Failed to save project file.\n                                "
                                                        "                        Press OK to provide an "
                                                        "alternate location, or CANCEL to abort."),
                                         QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
        };
    }
    if (!questions_.tellOutcome) {
        questions_.tellOutcome = [this](const QString& text) {
            QMessageBox::information(this, QStringLiteral("Firmware Download"), text);
        };
    }

    auto* layout = new QHBoxLayout(this);
    // As large as what it shows and not resizable, as the program's other dialogs: a window manager
    // then draws no resize handle under it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    auto* current = new QGroupBox(QStringLiteral("Current Firmware"), this);
    auto* currentGrid = new QGridLayout(current);
    // A label goes into the given column and its box into the next one, so the two halves of the
    // grid start at columns 0 and 2.
    const auto addCurrent = [&](int row, int column, const QString& label, int id, const std::string& text) {
        currentGrid->addWidget(new QLabel(label, current), row, column);
        currentGrid->addWidget(ReadOnlyBox(current, id, Local(text)), row, column + 1);
    };
    addCurrent(0, 0, QStringLiteral("Firmware Name"), IdFirmwareName, drive_.firmwareName);
    addCurrent(1, 0, QStringLiteral("Primary Network"), IdPrimaryNetworkNow, drive_.primaryNetwork);
    addCurrent(2, 0, QStringLiteral("Secondary Network"), IdSecondaryNetworkNow, "USB");
    addCurrent(0, 2, QStringLiteral("Firmware Main 1"), IdMain1Now, drive_.main1Version);
    addCurrent(1, 2, QStringLiteral("Firmware Main 2"), IdMain2Now, drive_.main2Version);
    addCurrent(2, 2, QStringLiteral("Bootloader"), IdBootloaderNow, drive_.bootloaderVersion);
    left->addWidget(current);

    left->addWidget(new QLabel(QStringLiteral("Select Firmware:"), this));
    fileList_ = new QTreeWidget(this);
    fileList_->setColumnCount(4);
    fileList_->setHeaderLabels({QStringLiteral("Firmware File Name"), QStringLiteral("File Type"),
                                QStringLiteral("Compatible"), QStringLiteral("ID")});
    // The hidden label column repeats the group name, and the hidden id column carries the
    // instance id by which OnFileSelChanged finds the file.
    fileList_->setColumnHidden(ColumnLabel, true);
    fileList_->setColumnHidden(ColumnId, true);
    fileList_->header()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    fileList_->header()->setStretchLastSection(false);
    // The groups are opened by expandAll after each listing, so no expand arrows are needed.
    fileList_->setRootIsDecorated(false);
    // Any column sorts, the sort column marked in the header; names descending at first.
    fileList_->setSortingEnabled(true);
    fileList_->sortByColumn(ColumnName, Qt::DescendingOrder);
    fileList_->setMinimumHeight(fileList_->fontMetrics().lineSpacing() * 8);
    SetControlId(fileList_, IdFileList);
    left->addWidget(fileList_, 1);

    browse_ = new QPushButton(QStringLiteral("Browse Folder ..."), this);
    browse_->setEnabled(false);
    // An auto-default button becomes the dialog's default once it has the focus. With that off,
    // Enter stays with Download.
    browse_->setAutoDefault(false);
    SetControlId(browse_, IdBrowse);
    auto* browseRow = new QHBoxLayout;
    browseRow->addWidget(browse_);
    browseRow->addStretch();
    left->addLayout(browseRow);

    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setMinimumHeight(log_->fontMetrics().lineSpacing() * 5);
    SetControlId(log_, IdLog);
    left->addWidget(log_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    // The range is in percent, matching the clamp in ReportProgress.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    left->addWidget(progress_);
    outcome_ = new QLabel(this);
    outcome_->setObjectName(QStringLiteral("outcome"));
    outcome_->setWordWrap(true);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(outcome_);

    auto* feedback = new QGroupBox(QStringLiteral("Feedback"), this);
    auto* feedbackGrid = new QGridLayout(feedback);
    feedback1_ = OptionList(feedback, IdFeedback1);
    feedback2_ = OptionList(feedback, IdFeedback2);
    analog_ = new QCheckBox(feedback);
    analog_->setEnabled(false);
    SetControlId(analog_, IdAnalog);
    feedbackGrid->addWidget(new QLabel(QStringLiteral("Feedback 1"), feedback), 0, 0);
    feedbackGrid->addWidget(feedback1_, 0, 1);
    feedbackGrid->addWidget(new QLabel(QStringLiteral("Feedback 2"), feedback), 1, 0);
    feedbackGrid->addWidget(feedback2_, 1, 1);
    feedbackGrid->addWidget(new QLabel(QStringLiteral("Analog Feedback"), feedback), 2, 0);
    feedbackGrid->addWidget(analog_, 2, 1);
    right->addWidget(feedback);

    auto* network = new QGroupBox(QStringLiteral("Network"), this);
    auto* networkGrid = new QGridLayout(network);
    primaryNetwork_ = OptionList(network, IdPrimaryNetwork);
    secondaryNetwork_ = OptionList(network, IdSecondaryNetwork);
    networkGrid->addWidget(new QLabel(QStringLiteral("Primary Network"), network), 0, 0);
    networkGrid->addWidget(primaryNetwork_, 0, 1);
    networkGrid->addWidget(new QLabel(QStringLiteral("Secondary Network"), network), 1, 0);
    networkGrid->addWidget(secondaryNetwork_, 1, 1);
    right->addWidget(network);

    auto* summary = new QGroupBox(QStringLiteral("Selection Summary"), this);
    auto* summaryGrid = new QGridLayout(summary);
    selectedMain1Text_ = ReadOnlyBox(summary, IdSelectedMain1);
    selectedMain2Text_ = ReadOnlyBox(summary, IdSelectedMain2);
    selectedUpdaterText_ = ReadOnlyBox(summary, IdSelectedUpdater);
    summaryGrid->addWidget(new QLabel(QStringLiteral("Firmware Main 1"), summary), 0, 0);
    summaryGrid->addWidget(selectedMain1Text_, 0, 1);
    summaryGrid->addWidget(new QLabel(QStringLiteral("Firmware Main 2"), summary), 1, 0);
    summaryGrid->addWidget(selectedMain2Text_, 1, 1);
    summaryGrid->addWidget(new QLabel(QStringLiteral("Bootloader Updater"), summary), 2, 0);
    summaryGrid->addWidget(selectedUpdaterText_, 2, 1);
    right->addWidget(summary);
    right->addStretch();

    closeOnComplete_ = new QCheckBox(QStringLiteral("Close the dialog box when download completes"), this);
    // Applies only to a download that completed without error; ShowOutcome leaves the dialog open
    // in all other cases.
    closeOnComplete_->setChecked(true);
    SetControlId(closeOnComplete_, IdCloseOnComplete);
    download_ = new QPushButton(QStringLiteral("Download"), this);
    download_->setDefault(true);
    download_->setEnabled(false);
    SetControlId(download_, IdDownload);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(closeOnComplete_);
    bottom->addStretch();
    bottom->addWidget(download_);
    right->addLayout(bottom);

    // Keys go to the focused control, not the dialog: the chord is watched for on their way.
    qApp->installEventFilter(this);
    // The filter sits on the application, so it sees the events of other windows as well;
    // eventFilter picks out those of this dialog.
    connect(browse_, &QPushButton::clicked, this, &FirmwareDownload::OnBrowseFolder);
    connect(download_, &QPushButton::clicked, this, &FirmwareDownload::OnDownload);
    connect(fileList_, &QTreeWidget::currentItemChanged, this, &FirmwareDownload::OnFileSelChanged);
    // The activated signal comes only from a choice by the user. Filling the lists and setting
    // their index in ShowPackageOptions therefore does not start an update for each list.
    for (QComboBox* list : {feedback1_, feedback2_, primaryNetwork_})
        connect(list, &QComboBox::activated, this, &FirmwareDownload::OnOptionSelChange);
}

// Waits without limit before the machine is ended, because the worker still uses this object and
// the machine. Both must outlive the worker.
FirmwareDownload::~FirmwareDownload()
{
    // A step of the download cannot be interrupted: the drive must not be left in the middle of it.
    WaitForDownload(std::chrono::milliseconds::max());
    EndMachine();
}

// Returns true once no download is running, and false when the limit passes first. It must be
// called on the dialog's thread.
bool FirmwareDownload::WaitForDownload(std::chrono::milliseconds limit)
{
    if (!downloading_)
        return true;
    // A nested event loop is needed instead of a plain wait: the worker hands its questions and
    // its end to this thread, and blocking here would leave both sides waiting for each other.
    QEventLoop loop;
    connect(this, &FirmwareDownload::DownloadEnded, &loop, &QEventLoop::quit);
    QTimer deadline;
    // The largest value stands for no limit, and the timer is then not started at all.
    if (limit != std::chrono::milliseconds::max()) {
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(limit);
    }
    if (downloading_)
        loop.exec();
    // The loop may have been left by the timer or by the signal, so the flag gives the answer.
    // OnDownloadEnded clears it before it emits the signal.
    return !downloading_;
}

// Runs work on the thread that owns the controls. The machine's callbacks arrive on that thread
// during a search and on the worker during a download. Work that captures references to the
// caller's data must use wait, since posted work can run after the caller has returned.
template <class Work>
void FirmwareDownload::OnDialogThread(Work&& work, bool wait)
{
    // Already on the dialog's thread, the work runs at once and in order. Handing it over and
    // waiting for it here would mean waiting for oneself.
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    if (wait)
        calls_.Call(std::forward<Work>(work));
    else
        calls_.Post(std::forward<Work>(work));
}

// Does nothing while the machine is inside a reaction, because destroying it there would remove
// the object whose code is still running.
void FirmwareDownload::EndMachine()
{
    if (machine_ && !inMachine_) {
        machine_->terminate();
        machine_.reset();
    }
}

// The accept, reject and window close paths of QDialog all come through here, so this one test
// keeps the dialog open during a download.
void FirmwareDownload::done(int result)
{
    if (downloading_) {
        LogMessage("The download cannot be interrupted: the dialog closes once it has ended.");
        return;
    }
    // The machine ends before the dialog does, as its reactions call back into the dialog's
    // controls.
    EndMachine();
    QDialog::done(result);
}

// Hands an event to the machine in one of two ways. When the machine is idle the event is
// processed at once, and anything it triggers runs before Give returns. When it is busy, be it in
// a search or in a download on the worker, the event is queued. Without a machine the event is
// dropped.
template <class Event>
void FirmwareDownload::Give(const Event& event)
{
    if (!machine_)
        return;
    if (inMachine_) {
        // An answer given while the machine asks: it goes on once the question's reaction ends.
        machine_->PostEvent(event);
        return;
    }
    inMachine_ = true;
    try {
        machine_->process_event(event);
    } catch (...) {
        // The flag must be cleared on an exception too; otherwise all later events would only be
        // queued, and OnDownload would refuse to start.
        inMachine_ = false;
        throw;
    }
    inMachine_ = false;
    // Cancel Download asked for a restart during this event. It is carried out only now, when the
    // machine has left its reaction. For a download, OnDownloadEnded does the same.
    if (restartRequested_) {
        restartRequested_ = false;
        RestartMachine();
    }
}

// Starting already runs the first search and may call back into the dialog, so the machine counts
// as busy meanwhile. An exception ends up in the log and the dialog stays open.
void FirmwareDownload::StartMachine()
{
    searchedFolder_ = drive_.firmwareFolder;  // the machine's first search
    inMachine_ = true;
    try {
        machine_->Start();
    } catch (const std::exception& error) {
        LogMessage(std::string("ERROR: ") + error.what());
    }
    inMachine_ = false;
}

void FirmwareDownload::RestartMachine()
{
    StartMachine();
    if (!listedFolder_.empty())
        StartSearch(listedFolder_);
}

// Makes a new machine from the drive's present facts and starts it. OnDownloadEnded also calls it
// for a further download. Any previous machine must have been ended first.
void FirmwareDownload::Start()
{
    setCursor(Qt::WaitCursor);
    // The machine is assigned before it is started, because the listing made during its first
    // search already reads machine_. Without a controller it gets no host resources.
    machine_ = std::make_unique<fw::FWDownloadSM>(
        *this, drive_.controller != nullptr ? &drive_.controller->GetHostResources() : nullptr, drive_.facts,
        drive_.firmwareFolder, hiddenDiagnostics_());
    StartMachine();
    unsetCursor();
}

// Only watches: the event always goes on to the base class, so keys still reach the focused
// control.
bool FirmwareDownload::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // A key the dialog's own window receives; message boxes it opens are windows of their own.
        auto* widget = qobject_cast<QWidget*>(watched);
        // An ignored key press is offered to the parent widgets in turn and can pass here several
        // times. That does no harm, as OnKeyDown sets the same bit again.
        if (widget != nullptr && (widget == this || isAncestorOf(widget)))
            OnKeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

// Keys of the chord may come in any order and need not be held together. Any other key clears what
// was collected.
void FirmwareDownload::OnKeyDown(int key)
{
    const auto& keys = mfcext::mvc::kHiddenFeaturesKeys;
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) {
        hiddenChordState = 0;
        return;
    }
    // The bit is the key's position in the list. If the list had three keys, pressing the first
    // and the third would give 5, and the second would complete it to 7, the value of (1 << 3) -
    // 1.
    hiddenChordState |= 1u << (found - keys.begin());
    // Nothing happens until all the bits are set, nor when hidden diagnostics are already on or
    // the caller gave no way to switch them on.
    if (hiddenChordState != (1u << keys.size()) - 1 || hiddenDiagnostics_() || !switchOnHiddenDiagnostics_)
        return;
    switchOnHiddenDiagnostics_();
    // The listing is made again: hidden diagnostics judge the packages differently.
    if (machine_ && !inMachine_)
        StartSearch(searchedFolder_);
}

// The text is captured by value and posted without waiting, so the worker goes on while the line
// is still to be shown.
void FirmwareDownload::LogMessage(const std::string& text)
{
    OnDialogThread(
        [this, text] {
            log_->appendPlainText(Local(text));
            // Keeps the newest line in view.
            log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
        },
        false);
}

// Whether hidden diagnostics are on is asked when the line is shown, on the dialog's thread, not
// when the machine reports it.
void FirmwareDownload::LogVerbose(const std::string& text)
{
    OnDialogThread(
        [this, text] {
            if (hiddenDiagnostics_())
                LogMessage(text);
        },
        false);
}

void FirmwareDownload::ReportProgress(std::int32_t percent)
{
    // The search before a download reports its step too; the bar shows the download's only, and
    // never goes back (the machine's steps are not in order when an updater runs).
    OnDialogThread(
        [this, percent] {
            // With the bar at 40, a report of 25 leaves it at 40 and a report of 130 moves it to
            // 100. OnDownload sets it back to 0 for the next download.
            if (downloading_)
                progress_->setValue(std::max(progress_->value(), std::clamp(percent, 0, 100)));
        },
        false);
}

// Has the machine search a folder; the result comes back through ClearFirmwareList and
// ShowFirmwareFiles. Browsing is off meanwhile, and those two callbacks enable it again.
void FirmwareDownload::StartSearch(const std::string& folder)
{
    // Kept apart from listedFolder_, which changes only when files are listed. OnKeyDown repeats
    // the search from this one.
    searchedFolder_ = folder;
    browse_->setEnabled(false);
    setCursor(Qt::WaitCursor);
    // The setting may have changed since the machine was made, so it is refreshed before the event
    // that starts the search.
    if (machine_)
        machine_->hiddenDiagnostics = hiddenDiagnostics_();
    Give(fw::Event_SearchUpdated(std::filesystem::path(folder)));
    unsetCursor();
}

void FirmwareDownload::OnBrowseFolder()
{
    // The picker starts in the folder listed now: the one browsed last, else the firmware folder.
    const std::string folder =
        questions_.askFolder(QString::fromStdString(listedFolder_.empty() ? drive_.firmwareFolder : listedFolder_))
            .toStdString();
    if (folder.empty())  // the user cancelled the folder picker: the list stays
        return;
    // Choosing the folder that is already listed does not search again. Names that differ only in
    // letter case count as the same folder.
    if (QString::fromStdString(folder).compare(QString::fromStdString(listedFolder_), Qt::CaseInsensitive) != 0)
        StartSearch(folder);
}

// Waits for the controls to be emptied, so the machine goes on only when the old files are gone
// from the dialog.
void FirmwareDownload::ClearFirmwareList()
{
    OnDialogThread(
        [this] {
            // Clearing the tree changes the current item. With the signals blocked,
            // OnFileSelChanged does not run while rows and listed files disagree.
            const QSignalBlocker quiet(fileList_);
            fileList_->clear();
            listedFiles_.clear();
            ClearSelection();
            DisableOptionControls();
            browse_->setEnabled(!locked_ && !downloading_);
        },
        true);
}

void FirmwareDownload::ShowFirmwareFiles(const std::vector<std::shared_ptr<const fw::IFirmwareFile>>& packages,
                                         const std::string& folder)
{
    // Capturing by reference is right here only because the call waits until the list has been
    // filled.
    OnDialogThread([&] { ListFirmwareFiles(packages, folder); }, true);
}

// Rebuilds the list in two passes: it first sorts the files by kind and finds the best release,
// then adds the rows. The group of each row depends on that release, so no row can be added
// earlier. It must run on the dialog's thread with a machine present.
void FirmwareDownload::ListFirmwareFiles(const std::vector<std::shared_ptr<const fw::IFirmwareFile>>& packages,
                                         const std::string& folder)
{
    listedFolder_ = folder;
    {
        const QSignalBlocker quiet(fileList_);
        fileList_->clear();
    }
    listedFiles_.clear();
    std::vector<std::shared_ptr<const fw::FileFCF>> fcfPackages;
    std::vector<std::shared_ptr<const fw::IFirmwareFile>> imageFiles;
    for (const auto& file : packages) {
        // Kind 0 is a package and kind 1 a single image; files of other kinds are left out. The
        // listed files are kept because a row holds only the instance id.
        if (file->GetKind() == 0) {
            listedFiles_.push_back(file);
            if (auto package = std::dynamic_pointer_cast<const fw::FileFCF>(file))
                fcfPackages.push_back(std::move(package));
        } else if (file->GetKind() == 1) {
            listedFiles_.push_back(file);
            imageFiles.push_back(file);
        }
    }

    if (!fcfPackages.empty()) {
        // The best release among the packages' Main 1 images is recommended, unless it would
        // take the drive back to an older protocol version.
        std::optional<fw::FirmwareVersion> best;
        for (const auto& package : fcfPackages) {
            const auto version = Main1Version(*package);
            if (version && (!best || Greater(*version, *best)))
                best = version;
        }
        bool recommend = false;
        if (best) {
            motion::drive::config::ProtocolVersionDescriptor protocol;
            std::string error;
            // A version that cannot be decoded, or that decodes to a negative index, recommends
            // nothing. The packages are still listed, under "Other".
            if (motion::drive::config::DecodeProtocolVersion(best->Packed(), protocol, error) && protocol.index >= 0) {
                // Without a controller the best version is compared with itself, so the protocol
                // test passes.
                const int present = drive_.controller != nullptr
                                        ? drive_.controller->GetHostResources().GetProtocolIndex()
                                        : protocol.index;
                // An equal index is enough: with the drive at index 12, a best package of index 12
                // or 13 is recommended and one of index 11 is not. With hidden diagnostics on,
                // nothing is recommended.
                recommend = protocol.index >= present && !machine_->hiddenDiagnostics;
            } else {
                LogMessage("Failed to translate firmware version. Please provide an alternate folder.");
                LogVerbose("CSID: " + VersionText(*best).toStdString() + "Error: " + error);
            }
        }
        for (const auto& package : fcfPackages) {
            const auto version = Main1Version(*package);
            // Every package of the best release is marked, so packages differing only in the last
            // version number all go to "Recommended".
            const bool isBest = recommend && version && SameRelease(*version, *best);
            AddFileRow(package, QString::fromLatin1(isBest ? kRecommended : kOther));
        }
    }
    // Single images have no part in the comparison and always go to "Other".
    for (const auto& file : imageFiles)
        AddFileRow(file, QString::fromLatin1(kOther));

    fileList_->expandAll();
    fileList_->resizeColumnToContents(ColumnType);
    // An empty listing has no group to take a child from. Otherwise the group has at least one
    // child, because AddFileRow makes a group only when it has a file to put in it.
    if (fileList_->topLevelItemCount() > 0) {
        // The first file of the first group (recommended files come first) is offered.
        fileList_->setCurrentItem(fileList_->topLevelItem(0)->child(0));
        download_->setEnabled(!locked_ && !downloading_);
    }
    browse_->setEnabled(!locked_ && !downloading_);
}

// Adds a file below the group with the given label and makes the group when its first file
// arrives, so empty groups do not appear.
void FirmwareDownload::AddFileRow(const std::shared_ptr<const fw::IFirmwareFile>& file, const QString& label)
{
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < fileList_->topLevelItemCount(); ++i) {
        if (fileList_->topLevelItem(i)->text(ColumnName) == label)
            group = fileList_->topLevelItem(i);
    }
    if (group == nullptr) {
        group = new FileGroupItem(label);
        // Enabled but not selectable, as a heading is not a file to download.
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = group->font(ColumnName);
        bold.setBold(true);
        group->setFont(ColumnName, bold);
        fileList_->addTopLevelItem(group);
    }
    auto* row = new QTreeWidgetItem(group, {Local(file->GetDescription()),
                                            file->GetKind() == 0 ? QStringLiteral("FCF") : QStringLiteral("IFF"), label,
                                            QString::number(file->GetInstanceId())});
    // This value marks a row as a file. Group rows have none, and OnFileSelChanged rejects them
    // for that reason.
    row->setData(ColumnId, Qt::UserRole, file->GetInstanceId());
}

// Forgetting the package matters for the next choice: OnFileSelChanged does nothing for a file
// that is still the selected one, so going back to the same file would otherwise leave its options
// empty.
void FirmwareDownload::RejectSelection()
{
    selectedPackage_.reset();
    LogMessage("Invalid Firmware File Selection.");
    ClearSelection();
    DisableOptionControls();
    download_->setEnabled(false);
}

// Turns the current row into the selected file and fills the options from it. A row without an id,
// or with an id that is not listed, is rejected.
void FirmwareDownload::OnFileSelChanged()
{
    QTreeWidgetItem* row = fileList_->currentItem();
    // An empty list or no current row is not an error, so it is passed over without a message in
    // the log.
    if (listedFiles_.empty() || row == nullptr)
        return;
    if (!row->data(ColumnId, Qt::UserRole).isValid()) {
        RejectSelection();
        return;
    }
    const int id = row->data(ColumnId, Qt::UserRole).toInt();
    const auto found = std::find_if(listedFiles_.begin(), listedFiles_.end(),
                                    [id](const auto& file) { return file->GetInstanceId() == id; });
    if (found == listedFiles_.end()) {
        RejectSelection();
        return;
    }
    download_->setEnabled(!locked_ && !downloading_);
    // Coming back to the file already selected keeps the options the user has set for it.
    if (*found == selectedPackage_)
        return;
    selectedPackage_ = *found;
    if (const auto package = std::dynamic_pointer_cast<const fw::FileFCF>(selectedPackage_)) {
        ShowPackageOptions(*package);
    } else {
        // A single image sets only the member for its own type in UpdateSelectedImages, so an
        // updater left from the previous file must be dropped here. ClearSelection does that for
        // the two main images.
        selectedUpdater_.reset();
        selectedUpdaterText_->clear();
        ClearSelection();
        DisableOptionControls();
        UpdateSelectedImages();
    }
}

// Fills the options from what the package offers and preselects what fits the drive. The lists are
// cleared first, because Fill appends to them.
void FirmwareDownload::ShowPackageOptions(const fw::FileFCF& package)
{
    ClearSelection();
    DisableOptionControls();
    std::vector<int> primary;
    std::vector<int> secondary;
    // Id 0 goes to the secondary list, ids 1 and 6 are offered in neither, and the rest go to the
    // primary list. A package with 0, 1 and 4 thus offers USB as secondary and EtherCAT as primary
    // network.
    for (const fw::E_IFF_COMM_INFO type : package.GetCommTypes()) {
        const int id = static_cast<int>(type);
        if (id == 0)
            secondary.push_back(id);
        else if (id != 1 && id != 6)
            primary.push_back(id);
    }
    std::vector<int> first;
    std::vector<int> second;
    bool offersAnalog = false;
    // How often a type occurs decides where it is offered: the first time for Feedback 1, the
    // second time for Feedback 2, and further repeats are dropped. Types 0, 4, 4, 3, 0 give {0, 4}
    // for the first list and {4, 0} for the second, and the 3 enables the analog box.
    for (const fw::E_IFF_FEEDBACK_INFO type : package.GetFeedbackTypes()) {
        const int id = static_cast<int>(type);
        if (id == 3) {
            offersAnalog = true;
        } else if (std::find(first.begin(), first.end(), id) == first.end()) {
            first.push_back(id);
        } else if (std::find(second.begin(), second.end(), id) == second.end()) {
            second.push_back(id);
        }
    }
    // The drive's own feedback where the package offers it, else the list's first.
    const auto defaultOf = [](const std::vector<int>& ids, int driveKind) {
        if (ids.empty())
            return 0;
        // With {0, 4} on offer, a drive of kind 4 gets 4, and a drive of kind 1, which is not
        // offered, gets 0.
        return std::find(ids.begin(), ids.end(), driveKind) != ids.end() ? driveKind : ids.front();
    };
    analog_->setEnabled(offersAnalog);
    // Analog feedback is checked only when the package offers it and the drive reports the
    // capability.
    analog_->setChecked(offersAnalog && drive_.analogDefault);
    Fill(feedback1_, first, kFeedbackNames);
    Fill(feedback2_, second, kFeedbackNames);
    // The row is looked up by id because Fill has sorted the list. For {0, 4} the Endat entry
    // comes first, so id 0 is found in row 1. An empty list finds nothing, and the index is then
    // raised from -1 to 0.
    feedback1_->setCurrentIndex(std::max(0, feedback1_->findData(defaultOf(first, drive_.driveFeedback[0]))));
    feedback2_->setCurrentIndex(std::max(0, feedback2_->findData(defaultOf(second, drive_.driveFeedback[1]))));
    Fill(primaryNetwork_, primary, kPackageNetworkNames);
    Fill(secondaryNetwork_, secondary, kPackageNetworkNames);
    primaryNetwork_->setCurrentIndex(primaryNetwork_->count() > 0 ? 0 : -1);
    secondaryNetwork_->setCurrentIndex(secondaryNetwork_->count() > 0 ? 0 : -1);
    // A list with a single entry shows its value but stays disabled, as there is nothing to
    // choose.
    for (QComboBox* list : {feedback1_, feedback2_, primaryNetwork_, secondaryNetwork_})
        list->setEnabled(list->count() > 1);
    // Setting the indexes above does not raise the activated signal, so the images have to be
    // worked out explicitly.
    UpdateSelectedImages();
}

// Works out which images a download would send and shows their versions. A package chooses all
// three from the options; a single image fills just the member for its own type. An absent image
// leaves its box blank.
void FirmwareDownload::UpdateSelectedImages()
{
    selectedMain1Text_->clear();
    selectedMain2Text_->clear();
    selectedUpdaterText_->clear();
    const auto show = [](QLineEdit* box, const std::shared_ptr<const fw::FileIFF>& image) {
        if (image)
            box->setText(Local(image->GetHeader().versionInfo));
    };
    if (const auto package = std::dynamic_pointer_cast<const fw::FileFCF>(selectedPackage_)) {
        const auto dataOf = [](const QComboBox* list) {
            // A list without a current entry is passed to the package as -1, which differs from id
            // 0, a real entry.
            return list->currentIndex() >= 0 ? list->currentData().toInt() : -1;
        };
        // The secondary network is always passed as 0, the only id that ShowPackageOptions puts in
        // that list.
        const fw::SelectedImages images = package->SelectImages(
            dataOf(feedback1_), dataOf(feedback2_), analog_->checkState() == Qt::Checked, dataOf(primaryNetwork_), 0);
        // All three members are overwritten, also with null, so nothing of an earlier option
        // remains.
        selectedMain1_ = images.main1;
        selectedMain2_ = images.main2;
        selectedUpdater_ = images.updater;
        show(selectedUpdaterText_, selectedUpdater_);
        show(selectedMain1Text_, selectedMain1_);
        show(selectedMain2Text_, selectedMain2_);
    } else if (const auto image = std::dynamic_pointer_cast<const fw::FileIFF>(selectedPackage_)) {
        switch (image->GetHeader().fileType.Get()) {
            case fw::UPDATER_D:
                selectedUpdater_ = image;
                show(selectedUpdaterText_, image);
                break;
            case fw::MAIN1:
                selectedMain1_ = image;
                show(selectedMain1Text_, image);
                break;
            case fw::MAIN2:
                selectedMain2_ = image;
                show(selectedMain2Text_, image);
                break;
            // An image of another type sets no member and shows no version.
            default: break;
        }
    }
}

void FirmwareDownload::OnOptionSelChange()
{
    if (selectedPackage_) {
        UpdateSelectedImages();
    } else {
        ClearSelection();
        DisableOptionControls();
    }
}

void FirmwareDownload::ClearSelection()
{
    // The two main images go together with their boxes, so the summary does not show a version
    // that would not be sent.
    selectedMain1_.reset();
    selectedMain2_.reset();
    selectedMain1Text_->clear();
    selectedMain2Text_->clear();
    for (QComboBox* list : {feedback1_, feedback2_, secondaryNetwork_, primaryNetwork_})
        list->clear();
    analog_->setChecked(false);
}

void FirmwareDownload::DisableOptionControls()
{
    for (QComboBox* list : {feedback1_, feedback2_, primaryNetwork_, secondaryNetwork_})
        list->setEnabled(false);
    analog_->setEnabled(false);
}

// Starts the download on a worker thread and returns at once; the end arrives in OnDownloadEnded.
// It does nothing while a download runs, without a machine, or while the machine is in a reaction.
void FirmwareDownload::OnDownload()
{
    if (downloading_ || !machine_ || inMachine_)
        return;
    download_->setEnabled(false);
    browse_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    progress_->setValue(0);
    outcome_->setText(QStringLiteral("Downloading..."));
    // The machine counts as busy for the whole download. Answers from the dialog's thread are
    // therefore queued by Give and not processed beside the worker, and EndMachine leaves the
    // machine alone. Both flags are set before the thread starts.
    inMachine_ = true;
    downloading_ = true;
    LogToDrive("Firmware download started: " + DescribeSelection() +
               (drive_.facts.inBootLoader ? ", into a drive in its boot loader."
                                          : ", into a drive running " + drive_.main1Version + "."));
    // The worker holds its own shared pointers to the package and images, so later changes to the
    // selection do not affect a running download. The assignment needs worker_ to be joined
    // already, which OnDownloadEnded does before another download can start.
    worker_ = std::thread([this, package = std::dynamic_pointer_cast<const fw::FileFCF>(selectedPackage_),
                           main1 = selectedMain1_, main2 = selectedMain2_, updater = selectedUpdater_] {
        std::string error;
        // An exception that left the thread's function would end the program, so all are caught
        // and passed on as text. An exception with an empty message becomes "Unknown exception",
        // because an empty text means no error.
        try {
            machine_->process_event(fw::Event_FirmwareSelected(package, main1, main2, updater));
        } catch (const std::exception& caught) {
            error = *caught.what() != '\0' ? caught.what() : "Unknown exception";
        } catch (...) {
            error = "Unknown exception";
        }
        // The worker's last action. Everything that follows belongs to the dialog's thread.
        calls_.Post([this, error] { OnDownloadEnded(error); });
    });
}

// Runs on the dialog's thread once the worker has posted its end. The thread is joined before the
// flags are cleared, so nobody can use or end the machine while the worker might still be in it.
void FirmwareDownload::OnDownloadEnded(const std::string& error)
{
    worker_.join();
    downloading_ = false;
    inMachine_ = false;
    unsetCursor();
    if (!error.empty())
        LogMessage("ERROR: " + error);
    browse_->setEnabled(!locked_);
    // Cancel Download was chosen during the pre-check. The restart comes before the outcome is
    // read, so the outcome below is then that of the restarted machine.
    if (restartRequested_) {
        restartRequested_ = false;
        RestartMachine();
    }
    // Taken as a value now, since the machine may be replaced below while ShowOutcome still needs
    // it.
    const fw::DownloadOutcome outcome = machine_ ? machine_->Outcome() : fw::DownloadOutcome::NotStarted;
    if (outcome == fw::DownloadOutcome::Complete || outcome == fw::DownloadOutcome::CompleteWithError) {
        progress_->setValue(100);
        // Must come before the machine is replaced and before the outcome is logged, as both use
        // the drive's values that it refreshes.
        ShowCurrentFirmware();
        // The drive now runs the firmware just downloaded: unless the dialog closes, the folder
        // listed is judged again against it, by a machine made for the drive as it is now, and the
        // listing offers the next download.
        const bool closing = outcome == fw::DownloadOutcome::Complete && closeOnComplete_->isChecked();
        if (!closing && !locked_) {
            // A copy is needed because the new machine's first search lists the firmware folder
            // and overwrites listedFolder_. The second search below then brings back the folder
            // the user had browsed to.
            const std::string folder = listedFolder_;
            EndMachine();
            Start();
            if (!folder.empty() && folder != drive_.firmwareFolder)
                StartSearch(folder);
        }
    }
    ShowOutcome(outcome);
    // Comes last, so that whoever waits in WaitForDownload finds the flags cleared and the outcome
    // shown.
    Q_EMIT DownloadEnded();
}

// Puts the outcome in the log, the drive's activity log and the label. A cancelled selection is
// not written to the drive's log, since nothing was tried on the drive.
void FirmwareDownload::ShowOutcome(fw::DownloadOutcome outcome)
{
    QString text;
    switch (outcome) {
        case fw::DownloadOutcome::Selecting:
            text = QStringLiteral("Firmware download cancelled: the drive was not changed.");
            break;
        case fw::DownloadOutcome::NotStarted:
            text = QStringLiteral("Firmware download stopped before the drive was changed.");
            break;
        case fw::DownloadOutcome::Failed:
            text = QStringLiteral("Firmware download failed: the drive may be left in its boot loader.");
            break;
        case fw::DownloadOutcome::NotRunning:
            text = QStringLiteral("Firmware download failed: the drive did not answer in its new firmware.");
            break;
        case fw::DownloadOutcome::Complete: text = QStringLiteral("Firmware download complete."); break;
        case fw::DownloadOutcome::CompleteWithError:
            text = QStringLiteral("Firmware download complete, but the previous project was not restored.");
            break;
    }
    LogMessage(text.toStdString());
    // What the drive runs is known only from a drive that answered in its firmware afterwards.
    if (outcome == fw::DownloadOutcome::Complete || outcome == fw::DownloadOutcome::CompleteWithError)
        LogToDrive(text.toStdString() + " The drive runs " + drive_.main1Version + ".");
    else if (outcome != fw::DownloadOutcome::Selecting)
        LogToDrive(text.toStdString());
    outcome_->setText(text);
    // The text is told in a box first, because the label goes away with the dialog. The dialog
    // closes through reject, so its result is Rejected after a successful download too and does
    // not tell success from cancelling. It can close here because downloading_ is already false.
    if (outcome == fw::DownloadOutcome::Complete && closeOnComplete_->isChecked()) {
        questions_.tellOutcome(text);
        reject();
    }
}

// Without a controller there is no activity log, and the text is dropped.
void FirmwareDownload::LogToDrive(const std::string& text)
{
    if (drive_.controller != nullptr)
        drive_.controller->LogActivity("Firmware Download", text);
}

// Gives the package's description followed by the type and version of each chosen image, in the
// order updater, Main 1, Main 2. Images that are not chosen are left out.
std::string FirmwareDownload::DescribeSelection() const
{
    std::string text = selectedPackage_ ? selectedPackage_->GetDescription() : std::string("no package");
    for (const auto* image : {&selectedUpdater_, &selectedMain1_, &selectedMain2_}) {
        if (*image)
            text += ", " + (*image)->GetHeader().fileType.ToString() + " " + (*image)->GetHeader().versionInfo;
    }
    return text;
}

// Reads the drive again and updates both the boxes and the stored values. The secondary network
// has no entry, as its box shows a fixed text.
void FirmwareDownload::ShowCurrentFirmware()
{
    // The controller reads the restarted drive's versions when it connects again.
    if (drive_.controller == nullptr)
        return;
    const FirmwareDialogDrive now =
        ReadFirmwareDialogDrive(*drive_.controller, drive_.firmwareFolder, drive_.facts.controlBoardHardwareId);
    const std::pair<int, const std::string*> boxes[] = {
        {IdFirmwareName, &now.firmwareName},       {IdPrimaryNetworkNow, &now.primaryNetwork},
        {IdMain1Now, &now.main1Version},           {IdMain2Now, &now.main2Version},
        {IdBootloaderNow, &now.bootloaderVersion},
    };
    for (const auto& [id, text] : boxes) {
        if (auto* box = mfcext::mvc::FindControl<QLineEdit>(this, id))
            box->setText(Local(*text));
    }
    // The stored copies are renewed along with the boxes, since the log texts and the next machine
    // take their values from drive_ and not from the controls.
    drive_.firmwareName = now.firmwareName;
    drive_.primaryNetwork = now.primaryNetwork;
    drive_.main1Version = now.main1Version;
    drive_.main2Version = now.main2Version;
    drive_.bootloaderVersion = now.bootloaderVersion;
    drive_.facts.bootloaderVersionName = now.facts.bootloaderVersionName;
    drive_.facts.communicationInterfaceCode = now.facts.communicationInterfaceCode;
}

void FirmwareDownload::DownloadFinished()
{
    // The end is shown, and the dialog closed when the user asked for it, once the download's
    // thread has returned (ShowOutcome).
}

// The machine waits here until the user has answered, so the answering event is already queued
// when its reaction goes on.
void FirmwareDownload::RequestUserDecision(std::uint32_t decision)
{
    OnDialogThread([this, decision] { AskUserDecision(decision); }, true);
}

// Asks whether to try again after a lost connection and gives the machine the matching event.
// Giving up, or a decision that is not known here, gives no event and locks the dialog.
void FirmwareDownload::AskUserDecision(std::uint32_t decision)
{
    bool retry = false;
    std::string failure;
    if (decision == fw::kDecisionRestart) {
        failure = "Communication Failure During FW Download.";
        retry = questions_.confirmRetry(QString::fromStdString(failure) +
                                        QStringLiteral("\nPower cycle device then press OK\n"));
        if (retry)
            Give(fw::Event_RestartDownload());
    } else if (decision >= fw::kDecisionResumeBootloader && decision <= fw::kDecisionRebootKind2) {
        failure = "Failed to reconnect after reboot.";
        // Only a drive on USB comes back by plugging its cable in again.
        const QString reconnect = drive_.usbLink ? QStringLiteral("Disconnect and Reconnect USB then press OK\n")
                                                 : QStringLiteral("Check the drive's power and its connection to "
                                                                  "this computer, then press OK\n");
        retry = questions_.confirmRetry(QString::fromStdString(failure) + QStringLiteral("\n") + reconnect);
        // The argument tells the machine where to go on: 1 for the boot loader, 0 for the main
        // firmware.
        if (retry && decision == fw::kDecisionResumeBootloader)
            Give(fw::Event_ResumeDownload(1));
        else if (retry && decision == fw::kDecisionResumeMain)
            Give(fw::Event_ResumeDownload(0));
    } else {
        failure = "The download could not go on.";
    }
    LogToDrive("Firmware download attempt failed: " + failure + (retry ? " Trying again." : " The user gave up."));
    if (!retry) {
        // Browse and Download are switched off at once, and the flag keeps them off: every place
        // that would enable them again tests it first.
        locked_ = true;
        browse_->setEnabled(false);
        download_->setEnabled(false);
    }
}

// Waits like RequestUserDecision, so the result of the pre-check is answered before the machine
// leaves its reaction.
void FirmwareDownload::ReportPreCheckResult(std::int32_t failure)
{
    OnDialogThread([this, failure] { AnswerPreCheck(failure); }, true);
}

// A downgrade and the size limit are left to the user; any other failure ends the attempt without
// a question.
void FirmwareDownload::AnswerPreCheck(std::int32_t failure)
{
    if (failure == fw::kPreCheckPassed)
        Give(fw::Event_PreCheckSucceeded());
    else if (failure == fw::kPreCheckDowngrade)
        ConfirmDowngrade();
    else if (failure == fw::kPreCheckMotionComments)
        ConfirmSizeLimit();
    else
        Give(fw::Event_DownloadFailed());
}

// The first time, the user is offered to save the project. Once it has been saved, a plain yes or
// no is enough, and No ends the attempt.
void FirmwareDownload::ConfirmDowngrade()
{
    if (!projectSaved_) {
        AskSaveAndContinue(QStringLiteral("Downgrading firmware can cause some data to not migrate.\nProject File Save "
                                          "is Recommended.\nWould you like to save before continuing?\n"));
        return;
    }
    if (questions_.confirmWarning(
            QStringLiteral("Downgrading firmware can cause some data to not migrate.\nWould you like to continue?")))
        Give(fw::Event_PreCheckSucceeded());
    else
        Give(fw::Event_DownloadFailed());
}

void FirmwareDownload::ConfirmSizeLimit()
{
    // The size of storage area 0 is only shown in the question. The decision that the limit is
    // exceeded was already made by the pre-check.
    const int used =
        drive_.controller != nullptr ? drive_.controller->GetStorageTransfer()->GetStorageAreaDataSize(0) : 0;
    // Follows the same rule as ConfirmDowngrade: offer to save first, and ask only for consent
    // when a project file exists.
    if (!projectSaved_) {
        AskSaveAndContinue(
            QStringLiteral(
                "Due to exceeding new size limits Motion Engine Comments and Labels will not be carried over "
                "with the current firmware change. If desired, please select a location for project file "
                "export to use as a reference for manual data re-entry.\nAllowed size = 2048 : Used "
                "Capactiy = %1\nWould you like to Save your Project and Continue?")
                .arg(used));
        return;
    }
    if (questions_.confirmWarning(
            QStringLiteral("Due to exceeding new size limits Motion Engine Comments and Labels will not be carried "
                           "over with the current firmware change.\nAllowed size = 2048 : Used Capactiy = %1\n"
                           "Would you like to Continue\n")
                .arg(used)))
        Give(fw::Event_PreCheckSucceeded());
    else
        Give(fw::Event_DownloadFailed());
}

// Turns the chosen button into the machine's next step. Choosing to save and then failing ends the
// attempt, so the download does not go on without the file the user asked for.
void FirmwareDownload::AskSaveAndContinue(const QString& text)
{
    switch (questions_.askSaveAndContinue(text)) {
        case DownloadActionDlg::SaveAndContinue:
            if (SaveProjectFile())
                Give(fw::Event_PreCheckSucceeded());
            else
                Give(fw::Event_DownloadFailed());
            break;
        case DownloadActionDlg::ContinueWithoutSaving: Give(fw::Event_PreCheckSucceeded()); break;
        // Cancelling gives no event; the machine is started afresh so that another file can be
        // chosen. During a download inMachine_ is set, and the restart waits for OnDownloadEnded.
        default:
            // The machine cannot be started again from inside its own reaction.
            if (inMachine_)
                restartRequested_ = true;
            else
                RestartMachine();
            break;
    }
}

// Asks for a name and saves, until a save succeeds or the user declines another try. An empty name
// from a cancelled file dialog counts as a failed try and leads to the retry question.
bool FirmwareDownload::SaveProjectFile()
{
    std::string name;
    bool saved = false;
    for (;;) {
        name = questions_.askProjectFileName().toStdString();
        // The tests run from left to right, so the controller is asked to save only when there is
        // a name and a controller.
        if (!name.empty() && drive_.controller != nullptr && drive_.controller->SaveProject(name)) {
            saved = true;
            break;
        }
        if (!questions_.confirmSaveRetry())
            break;
    }
    // The name is that of the last try, so after several failures only the last location is
    // logged.
    LogMessage((saved ? "Successfully saved file to " : "Failed to save file to ") + name);
    // Later warnings in this dialog depend on this flag: after a successful save they no longer
    // offer to save the project.
    projectSaved_ = saved;
    return saved;
}

}  // namespace jov::setup::qor
