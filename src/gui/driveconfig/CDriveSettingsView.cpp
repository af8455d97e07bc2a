/*
 * Shows and edits a drive's name, second configuration, second gain set, operation mode, Ethernet
 * protocol and PWM frequency. A refresh copies the working model into `data_`, takes the same
 * values as `saved_`, and then fills the controls. User actions go the other way through
 * UpdateFromControls(), which marks the view modified by comparing `data_` with `saved_`. The
 * frequency stays outside that pair: its state is the list's present choice against
 * `initialCode_`. Validate() refuses changes that conflict with the drive's present use, and
 * Apply() puts the data into the working model and has a transaction write the groups.
 */
#include "gui/driveconfig/CDriveSettingsView.h"

#include "app/CQORApp.h"
#include "app/session/FormTransaction.h"
#include "config/cache/ConfigVersion.h"
#include "control/controller/DriveController.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/DriveConfigurationFlags.h"
#include "model/DriveModel.h"
#include "model/control/DriveConfiguration.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;

// Parameter groups the form reads and writes.
constexpr int kCANopenGroup = motion::drive::transfer::kCANOpenGroup;
using motion::drive::transfer::kControlBoardFirmwareGroup;
using motion::drive::transfer::kDriveConfigurationGroup;
using motion::drive::transfer::kNetworkGroup;
using motion::drive::transfer::kPowerBoardGroup;
using motion::drive::transfer::kProcessDataGroup;
using motion::drive::transfer::kServoTimingGroup;
constexpr int kStartupGroup = motion::drive::transfer::kStartupOptionsGroup;
using motion::drive::transfer::kUserParametersGroup;

// Network kinds of the control-board firmware record.
enum NetworkKind : int { kCANopen = 2, kEtherCAT = 3, kPowerLink = 4 };

// Ethernet protocols: their texts and network types.
struct ProtocolChoice {
    const char* text;
    int networkType;
};
// The position in this table is what `Settings::protocol` and the combo box index hold.
// UpdateTitleAndControls() maps network types back to these positions by hand (5 to 0, 7 to 2,
// others to 1), so a reordered or added entry needs that mapping changed too.
constexpr ProtocolChoice kProtocols[] = {{"Ethernet", 5}, {"Ethernet PowerLink", 4}, {"Modbus", 7}};

// Indexed by frequency code. A code above 0 means that many steps of 20 kHz, so code 3 is 60 KHz.
// The last entry is listed only while the hidden features are on.
const char* const kFrequencies[] = {"Default PWM Frequency", "20 KHz", "40 KHz", "60 KHz", "80 KHz", "100 KHz"};

// The protocol-version index from which the drive has a PWM configuration.
constexpr int kFirstFrequencyVersion = 15;
// Sets the input limit, the minimum width of the box and the number in its hints, so that the
// three agree.
constexpr int kMaxNameLength = 32;

}  // namespace

// Builds the widgets and connects them, but loads no drive values; that happens in
// UpdateTitleAndControls(). The control ids are registered here because the refresh looks controls
// up by id.
CDriveSettingsView::CDriveSettingsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Drive Settings"));
    // One column at the left, as wide as its contents need, however wide the frame.
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    outer->addStretch(1);

    auto* driveGroup = new QGroupBox(QStringLiteral("Drive"), this);
    auto* driveForm = new QFormLayout(driveGroup);
    name_ = new QLineEdit(driveGroup);
    name_->setMaxLength(kMaxNameLength);
    name_->setMinimumWidth(name_->fontMetrics().averageCharWidth() * kMaxNameLength);
    driveForm->addRow(QStringLiteral("&Name:"), name_);
    secondConfiguration_ = new QCheckBox(QStringLiteral("Enable Second &Configuration"), driveGroup);
    secondGainSet_ = new QCheckBox(QStringLiteral("Enable Second &Gain Set"), driveGroup);
    driveForm->addRow(secondConfiguration_);
    driveForm->addRow(secondGainSet_);
    layout->addWidget(driveGroup);

    operationGroup_ = new QGroupBox(QStringLiteral("Drive Operation"), this);
    auto* operation = new QVBoxLayout(operationGroup_);
    networkMode_ = new QRadioButton(QStringLiteral("Network Mode"), operationGroup_);
    standAlone_ = new QRadioButton(QStringLiteral("Stand-Alone Mode"), operationGroup_);
    operation->addWidget(networkMode_);
    operation->addWidget(standAlone_);
    layout->addWidget(operationGroup_);
    // The plain caption is kept because each refresh appends a suffix such as " (EtherCAT)".
    // Appending to the shown text instead would pile up suffixes.
    networkCaption_ = networkMode_->text();

    protocolGroup_ = new QGroupBox(QStringLiteral("Ethernet Protocol"), this);
    auto* protocol = new QVBoxLayout(protocolGroup_);
    protocol_ = new QComboBox(protocolGroup_);
    protocol->addWidget(protocol_);
    layout->addWidget(protocolGroup_);

    advanced_ = new QCheckBox(QStringLiteral("&Advanced"), this);
    layout->addWidget(advanced_);
    frequencyGroup_ = new QGroupBox(QStringLiteral("Switching Frequency (KHz)"), this);
    auto* frequency = new QVBoxLayout(frequencyGroup_);
    frequency_ = new QComboBox(frequencyGroup_);
    frequencyNote_ =
        new QLabel(QStringLiteral("Selected frequency will take effect after Store-to-NVM and Power-Cycling drive."),
                   frequencyGroup_);
    frequencyNote_->setWordWrap(true);
    frequency->addWidget(frequency_);
    frequency->addWidget(frequencyNote_);
    layout->addWidget(frequencyGroup_);
    layout->addStretch(1);

    AddControl(IdName, name_);
    AddControl(IdSecondConfiguration, secondConfiguration_);
    AddControl(IdSecondGainSet, secondGainSet_);
    AddControl(IdOperationGroup, operationGroup_);
    AddControl(IdNetworkMode, networkMode_);
    AddControl(IdStandAlone, standAlone_);
    AddControl(IdProtocolGroup, protocolGroup_);
    AddControl(IdProtocol, protocol_);
    AddControl(IdAdvanced, advanced_);
    AddControl(IdFrequencyGroup, frequencyGroup_);
    AddControl(IdFrequency, frequency_);
    AddControl(IdFrequencyNote, frequencyNote_);
    RegisterEditControls({IdName});
    RegisterControls(
        {IdSecondGainSet, IdSecondConfiguration, IdNetworkMode, IdStandAlone, IdProtocol, IdAdvanced, IdFrequency});
    Controls().BindCommit(IdName, [this] { UpdateFromControls(); });
    // The box takes no more than the drive keeps: typing or pasting up to the limit says so, so
    // that a longer name is not cut without a word.
    name_->setToolTip(QStringLiteral("The drive keeps names of up to %1 characters.").arg(kMaxNameLength));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() >= kMaxNameLength)
            ShowBalloon(IdName, QStringLiteral("Drive Name"),
                        QStringLiteral("The drive keeps names of up to %1 characters.").arg(kMaxNameLength));
    });

    // The connections use `clicked` and `activated`, which Qt emits for user actions but not for
    // setChecked() or setCurrentIndex(). Filling the controls from code therefore does not come
    // back as an edit.
    const auto changed = [this] { UpdateFromControls(); };
    connect(secondConfiguration_, &QCheckBox::clicked, this, changed);
    connect(secondGainSet_, &QCheckBox::clicked, this, changed);
    connect(networkMode_, &QRadioButton::clicked, this, changed);
    connect(standAlone_, &QRadioButton::clicked, this, changed);
    connect(protocol_, &QComboBox::activated, this, changed);
    connect(frequency_, &QComboBox::activated, this, [this] {
        UpdateFromControls();
        UpdateFrequencyNote();
    });
    connect(advanced_, &QCheckBox::clicked, this, [this] {
        UpdateFromControls();
        ShowAdvanced();
        UpdateFrequencyNote();
    });
    // Key events go to the child that has the focus, so the view has to watch its children to see
    // the hidden-features chord. This loop must stay after the last widget is created, since it
    // reaches only the children that exist now.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    advanced_->setChecked(false);
}

// True if the session has a transfer for this parameter group. A true result also means that the
// session and its transfer set are not null, which callers rely on when they use the session
// without another check.
bool CDriveSettingsView::HasGroup(int transfer) const
{
    auto* session = GetFormSession();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    return transfers != nullptr && transfers->GetTransfer(transfer) != nullptr;
}

// Gives -1 without a session, host resources or a configuration version. As that is below every
// version limit tested here, an unknown drive is treated like one without a PWM configuration.
int CDriveSettingsView::ProtocolIndex() const
{
    auto* session = GetFormSession();
    auto* resources = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    return resources != nullptr && resources->GetConfigVersion() != nullptr
               ? resources->GetConfigVersion()->GetProtocolIndex()
               : -1;
}

bool CDriveSettingsView::HiddenFeatures() const
{
    const CQORApp* app = CQORApp::GetApplication();
    return app != nullptr && app->HiddenFeatures() != 0;
}

// Ties each control to the group that stores its value, so a missing transfer locks just the
// controls that depend on it. Ids without a case, such as the group boxes, count as editable.
bool CDriveSettingsView::IsControlEditable(int id)
{
    switch (id) {
        case IdName: return HasGroup(kUserParametersGroup);
        case IdSecondConfiguration:
        case IdSecondGainSet:
        case IdNetworkMode:
        case IdStandAlone: return HasGroup(kDriveConfigurationGroup);
        case IdProtocol: return HasGroup(kNetworkGroup);
        case IdAdvanced:
        case IdFrequency: return HasGroup(kServoTimingGroup);
        default: return true;
    }
}

void CDriveSettingsView::InitView()
{
    SetModified(false);
    SetHelpTopic(705, 712);
}

void CDriveSettingsView::ShowAdvanced()
{
    // isHidden() tests whether the check box itself was hidden. isVisible() would also be false
    // while the whole form is not yet on screen, and the group would then stay hidden.
    frequencyGroup_->setVisible(advanced_->isChecked() && !advanced_->isHidden());
}

// The code comes from the item's data and not from its position. An empty list or a list without a
// choice gives -1, the same value `initialCode_` has when the drive's code is not listed.
int CDriveSettingsView::FrequencySelection() const
{
    return frequency_->currentIndex() >= 0 ? frequency_->currentData().toInt() : -1;
}

bool CDriveSettingsView::IsFrequencyNoteShown() const
{
    return !frequencyNote_->isHidden();
}

// Rebuilds the list from the reference model and selects the code the drive has now. A choice the
// user has not applied is lost by this, so a caller that wants to keep it must save and restore
// it, as eventFilter() does.
void CDriveSettingsView::BuildFrequencyList()
{
    // Reset first, so that -1 remains on each path where the drive's code cannot be shown.
    initialCode_ = -1;
    if (ProtocolIndex() < kFirstFrequencyVersion || !HasGroup(kPowerBoardGroup) || !HasGroup(kServoTimingGroup)) {
        advanced_->hide();
        frequencyGroup_->hide();
        return;
    }
    advanced_->show();
    // The HasGroup() tests above have already established that there is a session.
    auto* session = GetFormSession();
    const auto reference = session->GetDriveModel0();
    const double defaultPeriod = reference->GetElectrical().GetPowerBoard().GetDefaultPwmPeriod();
    const auto& timing = reference->GetElectrical().GetServoTiming();
    // A period of zero means no known frequency and must not be divided by; the frequency is then
    // 0. A default period of 0.00005 s gives 20000 Hz.
    defaultFrequency_ = defaultPeriod > 0.0 ? 1.0 / defaultPeriod : 0.0;
    presentFrequency_ = timing.GetPwmPeriod() > 0.0 ? std::trunc(1.0 / timing.GetPwmPeriod()) : 0.0;
    const int present = timing.GetPwmSelection();

    const QSignalBlocker quiet(frequency_);
    frequency_->clear();
    // Normally codes 0 to 4 are listed, and code 5 joins them with the hidden features on.
    const int count = HiddenFeatures() ? kHiddenFrequencyCode + 1 : kHiddenFrequencyCode;
    for (int code = 0; code < count; ++code) {
        frequency_->addItem(QString::fromLatin1(kFrequencies[code]), code);
    }
    // findData() gives -1 for a code that is not listed, for example 5 while the hidden features
    // are off. The box then shows no choice and `initialCode_` stays -1, so the untouched list
    // does not count as a change.
    const int index = frequency_->findData(present);
    frequency_->setCurrentIndex(index);
    if (index >= 0) {
        initialCode_ = present;
    }
    UpdateFrequencyNote();
}

// Shows the note when the chosen code does not match the frequency the drive runs at now. Code 0
// is compared with the power board's default, the other codes with a multiple of the step, and no
// choice is never a mismatch.
void CDriveSettingsView::UpdateFrequencyNote()
{
    const int code = FrequencySelection();
    bool mismatch = false;
    if (code == 0) {
        // Compared in whole hertz: the default comes from a period and is rarely an exact integer.
        mismatch = std::round(presentFrequency_) != std::round(defaultFrequency_);
    } else if (code > 0) {
        // With the drive at 40000 Hz the division gives 2: choosing code 2 hides the note and
        // choosing code 3 shows it.
        mismatch = code != static_cast<int>(std::trunc(presentFrequency_ / kFrequencyStep));
    }
    frequencyNote_->setVisible(advanced_->isChecked() && mismatch);
}

// Reloads the whole form from the models. The order matters: the lists are filled before
// ShowData() selects in them, and the data is read and copied to `saved_` before the controls
// change, so that the form starts out unmodified.
void CDriveSettingsView::UpdateTitleAndControls()
{
    // While this is set UpdateFromControls() returns at once. Without it, a commit raised during
    // the refresh could read half-filled controls back into `data_`.
    refreshing_ = true;
    ShowAdvanced();
    BuildFrequencyList();
    {
        // clear() and addItem() change the current index, and the blocker keeps those steps from
        // being signalled.
        const QSignalBlocker quiet(protocol_);
        protocol_->clear();
        for (const ProtocolChoice& choice : kProtocols) {
            protocol_->addItem(QString::fromLatin1(choice.text), choice.networkType);
        }
    }

    auto* session = GetFormSession();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    const auto working = session != nullptr ? session->GetDriveModel1() : nullptr;
    // Stays 0, meaning no known network, when the firmware group cannot be transferred. The suffix
    // is then empty, the operation group is hidden and its buttons are disabled.
    networkKind_ = 0;
    if (transfers != nullptr && transfers->GetTransfer(kControlBoardFirmwareGroup) != nullptr) {
        networkKind_ = working->GetDigital().GetFunctionality().firmwareValue;
    }
    QString suffix;
    switch (networkKind_) {
        case kCANopen: suffix = QStringLiteral(" (CANopen)"); break;
        case kEtherCAT: suffix = QStringLiteral(" (EtherCAT)"); break;
        case kPowerLink: suffix = QStringLiteral(" (PowerLink)"); break;
        default: break;
    }
    const bool networked = !suffix.isEmpty();
    networkMode_->setText(networkCaption_ + suffix);
    operationGroup_->setVisible(networked);
    protocolGroup_->setVisible(networkKind_ == kPowerLink);

    // Starts from the defaults so that a group that is not available leaves no value from an
    // earlier refresh. The protocol default of -1 matters most, as Apply() then leaves the network
    // groups alone.
    data_ = Settings{};
    if (working != nullptr && HasGroup(kUserParametersGroup)) {
        data_.name = QString::fromLocal8Bit(working->GetApplication().userParameters.driveName.c_str());
    }
    if (working != nullptr && HasGroup(kDriveConfigurationGroup)) {
        const auto& configuration = working->GetControl().driveConfiguration;
        data_.secondConfiguration = configuration.GetFlag(kSecondConfigurationFlag) != 0;
        data_.secondGainSet = configuration.GetFlag(kSecondGainSetFlag) != 0;
        data_.operationMode = configuration.GetFlag(kStandAloneFlag) != 0 ? 1 : 0;
    }
    if (working != nullptr && networkKind_ == kPowerLink && HasGroup(kNetworkGroup) && HasGroup(kCANopenGroup)) {
        const int type = working->GetProtocol().network.GetType();
        // Turns the network type into a position in `kProtocols`. Type 5 selects "Ethernet" and 7
        // "Modbus"; 4 and any type the table does not know select "Ethernet PowerLink".
        data_.protocol = type == 5 ? 0 : type == 7 ? 2 : 1;
    }
    SaveCopies();
    CJOVSetupView::UpdateTitleAndControls();
    ShowData();
    EnableControls(true);
    for (int id : {IdName, IdSecondConfiguration, IdSecondGainSet, IdNetworkMode, IdStandAlone, IdProtocol}) {
        // A group this build cannot transfer says so where its control would be edited.
        Control(id)->setToolTip(IsControlEditable(id) ? QString()
                                                      : QStringLiteral("Not available in this version of QOR."));
    }
    // Done after EnableControls(true), because this is a further restriction: IsControlEditable()
    // looks only at the group and would let these buttons be used on a drive without a known
    // network.
    if (!networked) {
        networkMode_->setEnabled(false);
        standAlone_->setEnabled(false);
    }
    refreshing_ = false;
}

void CDriveSettingsView::SaveCopies()
{
    saved_ = data_;
}

void CDriveSettingsView::ShowData()
{
    const QSignalBlocker quietName(name_);
    name_->setText(data_.name);
    Controls().OnEditSetFocus(name_->hasFocus() ? IdName : -1);
    secondConfiguration_->setChecked(data_.secondConfiguration);
    secondGainSet_->setChecked(data_.secondGainSet);
    // Qt ignores unchecking the checked button of an exclusive pair, so it is the call with `true`
    // that switches the two. With mode 1 the first call may do nothing, and the second checks
    // stand-alone and clears network mode.
    networkMode_->setChecked(data_.operationMode == 0);
    standAlone_->setChecked(data_.operationMode == 1);
    const QSignalBlocker quietProtocol(protocol_);
    // An index of -1 leaves the box without a choice, and UpdateFromControls() reads the same -1
    // back, so the "no protocol" state survives the round trip.
    protocol_->setCurrentIndex(data_.protocol);
}

void CDriveSettingsView::UpdateFromControls()
{
    if (refreshing_) {
        return;
    }
    // Outer blanks are dropped here, so neither the comparison with `saved_` nor the drive sees
    // them.
    data_.name = name_->text().trimmed();
    data_.secondConfiguration = secondConfiguration_->isChecked();
    data_.secondGainSet = secondGainSet_->isChecked();
    data_.operationMode = standAlone_->isChecked() ? 1 : 0;
    data_.protocol = protocol_->currentIndex();
    // The frequency is not a member of `Settings`, so the comparison of `data_` with `saved_`
    // cannot notice it.
    const bool frequencyChanged = FrequencySelection() != initialCode_;
    MarkModified(!(data_ == saved_) || frequencyChanged);
}

// Checks the changes that switch something off while it is still in use, then announces the change
// of the drive configuration. Each conflict test needs the setting to be on in `saved_` and off in
// `data_`, so leaving a setting off or turning it on is never refused by them.
bool CDriveSettingsView::Validate()
{
    UpdateFromControls();
    // Set to false up front so that each early return below leaves the apply marked as failed;
    // only the two successful exits set it to true.
    SetLastApplySucceeded(false);
    auto* session = GetFormSession();
    if (session == nullptr || !HasGroup(kDriveConfigurationGroup)) {
        SetLastApplySucceeded(true);
        return true;
    }
    auto* transfers = session->GetTransferSet();
    const auto reference = session->GetDriveModel0();
    const auto& configuration = reference->GetControl().driveConfiguration;

    // Remains 0 when the drive is offline, the link is closed or the status cannot be read. The
    // conflict below is therefore reported only if the drive itself answers that configuration 1
    // is active.
    int activeConfiguration = 0;
    if (session->IsConnected()) {
        auto* resources = motion::host::HostResources::Find(session->GetDriveController());
        auto* link = resources != nullptr ? resources->GetLink(1) : nullptr;
        motion::host::ModeConfiguration status;
        int mode = 0;
        std::uint16_t supervisorStatus = 0;
        if (link != nullptr && link->IsOpen() &&
            link->GetModeController().ReadSupervisorStatus(status, mode, supervisorStatus)) {
            activeConfiguration = status.f0;
        }
    }
    if (!data_.secondConfiguration && saved_.secondConfiguration && activeConfiguration == 1) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Configuration 0 must be activated before this change can be made."),
                                    QMessageBox::Ok, QMessageBox::Warning, QStringLiteral("Status Conflict"));
        return false;
    }
    // The drive would otherwise start in a configuration that no longer exists. This test needs no
    // connection, because it reads the startup options from the reference model.
    if (!data_.secondConfiguration && saved_.secondConfiguration && HasGroup(kStartupGroup) &&
        reference->GetControl().startupOptions.sequenceField1 == 1) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Drive is set to use Configuration 1 on startup."), QMessageBox::Ok,
                                    QMessageBox::Warning, QStringLiteral("Configuration Conflict"));
        return false;
    }
    // Configuration 1 counts only if it stays enabled. If it alone uses gain set 1 and both check
    // boxes are cleared together, the change is accepted.
    if (!data_.secondGainSet && saved_.secondGainSet &&
        (configuration.GetConfiguration(0).GetGainSetSelect() == 1 ||
         (data_.secondConfiguration && configuration.GetConfiguration(1).GetGainSetSelect() == 1))) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Gain Set 1 is used in a configuration."), QMessageBox::Ok,
                                    QMessageBox::Warning, QStringLiteral("Configuration Conflict"));
        return false;
    }
    if (!transfers->NotifyChanged(kDriveConfigurationGroup)) {
        return false;
    }
    SetLastApplySucceeded(true);
    return true;
}

// Copies the data into the working model and lists one step for each group that has to be written.
// The groups are independent: one without a transfer is neither changed in the model nor added to
// the plan.
void CDriveSettingsView::Apply()
{
    UpdateFromControls();
    auto* session = GetFormSession();
    if (session == nullptr || session->GetTransferSet() == nullptr) {
        return;
    }
    // The settings go into the working copy; the session writes the groups in this order.
    using Step = mfcext::mvc::FormTransaction::Step;
    mfcext::mvc::FormTransaction::Plan plan;
    plan.editKinds = {0, 1};
    plan.changedGroups = {2, 6, 9};
    const auto working = session->GetDriveModel1();
    if (HasGroup(kUserParametersGroup)) {
        working->GetApplication().userParameters.driveName = data_.name.toLocal8Bit().toStdString();
        plan.steps.push_back({Step::Kind::Write, kUserParametersGroup, true});
    }
    if (HasGroup(kDriveConfigurationGroup)) {
        auto& configuration = working->GetControl().driveConfiguration;
        configuration.SetFlag(kSecondConfigurationFlag, data_.secondConfiguration ? 1 : 0);
        // Switching the second configuration off also removes its command source, so that a
        // disabled configuration does not keep one.
        if (!data_.secondConfiguration) {
            configuration.GetConfiguration(1).SetSource(0, model::control::ControlSource::NoSource());
        }
        configuration.SetFlag(kSecondGainSetFlag, data_.secondGainSet ? 1 : 0);
        configuration.SetFlag(kStandAloneFlag, data_.operationMode == 1 ? 1 : 0);
        plan.steps.push_back({Step::Kind::Write, kDriveConfigurationGroup, false, false, true});
    }
    // The index test guards the table access below: without a protocol choice the index is -1.
    const bool network = data_.protocol >= 0 && HasGroup(kNetworkGroup) && HasGroup(kCANopenGroup);
    if (network) {
        const int type = kProtocols[data_.protocol].networkType;
        working->GetProtocol().network.SetType(type);
        plan.steps.push_back({Step::Kind::Write, kNetworkGroup});
        // The network type decides which process data the drive has.
        plan.steps.push_back({Step::Kind::Reload, kProcessDataGroup});
        // `kPowerLink` is a network kind, but its value 4 is also the network type of "Ethernet
        // PowerLink" in `kProtocols`. The CANopen group is thus written for types 5 and 7 only.
        if (type != kPowerLink) {
            working->GetProtocol().canopenSettings.SetProtocolWord(255);
            plan.steps.push_back({Step::Kind::Write, kCANopenGroup});
        }
    }
    // The frequency is written only if the user chose another code. With 2 on the drive and 2
    // still selected, the servo timing is left out of the plan.
    const int selection = FrequencySelection();
    const bool frequency = selection != initialCode_ && selection >= 0 && HasGroup(kServoTimingGroup);
    if (frequency) {
        working->GetElectrical().GetServoTiming().SetPwmConfig(static_cast<std::uint16_t>(selection));
        plan.steps.push_back({Step::Kind::Write, kServoTimingGroup});
    }

    const auto outcome = mfcext::mvc::FormTransaction(*session).Apply(plan);
    // Returns before SaveCopies(), so `saved_` keeps the earlier values and the user's edits still
    // count as changes to be applied.
    if (outcome.Failed(kDriveConfigurationGroup)) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to apply drive configuration."), QMessageBox::Ok,
                                    QMessageBox::Warning, QStringLiteral("DriveSettings Configuration"));
        MarkModified(true);
        SetLastApplySucceeded(false);
        return;
    }
    if (network && (outcome.Failed(kNetworkGroup) || outcome.Failed(kUserParametersGroup))) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to save Network parameters."), QMessageBox::Ok,
                                    QMessageBox::Warning, QStringLiteral("Network Config Failure"));
    }
    // The new code becomes the starting point only when its write went through. After a failure
    // the old one remains, so the selection still differs and the next apply tries again.
    if (frequency && !outcome.Failed(kServoTimingGroup)) {
        initialCode_ = selection;
    }
    SaveCopies();
    SetLastApplySucceeded(outcome.Succeeded());
    MarkModified(!outcome.Succeeded());
}

void CDriveSettingsView::DiscardChanges()
{
    if (auto* session = GetFormSession()) {
        mfcext::mvc::FormTransaction(*session).Discard(
            std::array<int, 2>{kUserParametersGroup, kDriveConfigurationGroup});
    }
}

// Watches the children's key events for the chord and passes each event on to the base class, so
// typing is not affected.
bool CDriveSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // The hidden-features chord (Ctrl+Shift+E) also shows the hidden frequency.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto chord = Qt::ControlModifier | Qt::ShiftModifier;
        auto* app = CQORApp::GetApplication();
        if (key->key() == Qt::Key_E && (key->modifiers() & chord) == chord && app != nullptr &&
            app->HiddenFeatures() == 0) {
            // Qt may send a ShortcutOverride before the KeyPress for one keystroke. The test for 0
            // above makes the second event do nothing, so the list is rebuilt once.
            app->SetHiddenFeatures(1);
            const int selection = FrequencySelection();
            BuildFrequencyList();
            // Puts back the choice that the rebuild replaced with the drive's own code. If nothing
            // was selected because the drive has code 5, the rebuild has just found that code and
            // its selection stays.
            if (selection >= 0) {
                frequency_->setCurrentIndex(frequency_->findData(selection));
            }
        }
    }
    return CJOVSetupView::eventFilter(watched, event);
}

}  // namespace jov::setup::qor
