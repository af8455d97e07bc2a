/*
 * Builds and runs two form panes that show and edit a drive's connection settings, one for serial
 * and CANopen links and one for Ethernet-based links. Both work through the ConnectionEditor that
 * Rebind installs: InitControls reads the labels and decides what is visible, UpdateControls
 * copies the editor's values into the fields, and a commit or a combo choice goes back through the
 * editor's setters. A change that acts only after a store and a reset sets pendingReset_, which
 * RequiresStore and RequiresReboot report. Without an editor the refresh methods return at once,
 * so the controls can exist before Rebind is called.
 */
#include "gui/network/NetworkPanes.h"

#include "channel/Channel.h"
#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "control/controller/DriveController.h"
#include "framework/IFormSession.h"
#include "framework/Ipv4Address.h"
#include "framework/views/FormMessageBox.h"
#include "framework/views/NumericText.h"
#include "gui/network/ConnectionEditor.h"
#include "gui/network/NumberEdit.h"
#include "model/DriveModel.h"
#include "model/protocol/Protocol.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace channel_type = motion::fieldbus::channel_type;
namespace ipv4 = jov::mfcext::mvc::ipv4;

// An IP-address control: four decimal octets and their dots, nothing else.
QLineEdit* AddressEdit(QWidget* parent)
{
    // Fifteen characters hold the longest dotted address: four octets of three digits and three
    // dots, 4 * 3 + 3 = 15.
    auto* edit = NumberEdit(parent, 15);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}")), edit));
    return edit;
}

// The note a pane shows once a setting it changed acts only after a store and a reset; hidden.
QLabel* ResetNote(QWidget* group)
{
    auto* note = new QLabel(
        QStringLiteral("Updated connection parameters will apply after Store-to-NVM and Reset drive."), group);
    note->setWordWrap(true);
    // An explicit hide keeps the note hidden when its parent is shown; without it Qt would show
    // the note together with the rest of the group.
    note->hide();
    return note;
}

// The network type of the session's reference drive model, -1 without one.
int ReferenceNetworkType(mfcext::mvc::IFormSession* session)
{
    // A missing session and a missing model both end in -1, so callers need no null checks of
    // their own.
    const auto model = session != nullptr ? session->GetDriveModel0() : nullptr;
    return model != nullptr ? model->GetProtocol().network.GetType() : -1;
}

// The type of the channel the session's drive is connected through, -1 when none.
int ConnectedChannelType(mfcext::mvc::IFormSession* session)
{
    // Each link of the chain may be absent, so each is tested before the next is used. Only
    // connector 0 is asked.
    auto* controller = session != nullptr ? session->GetDriveController() : nullptr;
    auto* connector = controller != nullptr ? controller->GetActiveConnector(0) : nullptr;
    auto* channel = connector != nullptr ? connector->GetChannel() : nullptr;
    return channel != nullptr ? channel->GetType() : -1;
}

// Fills the pane with one group box and returns the grid inside it; the box itself comes back
// through group, which the callers need as the parent of their widgets.
QGridLayout* ConnectionGroup(QWidget* pane, QGroupBox*& group)
{
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    group = new QGroupBox(QStringLiteral("Connection"), pane);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    // No single control sits in column 3, so giving it the stretch keeps labels, fields and units
    // together on the left when the pane gets wider.
    grid->setColumnStretch(3, 1);
    return grid;
}

}  // namespace

// --- the fieldbus pane

CFieldbusConfigPane::CFieldbusConfigPane(QWidget* parent) : CJOVEditPane(parent)
{
    // The widgets below get the group or the pane as parent, so Qt deletes them with the pane and
    // the raw member pointers need no cleanup.
    QGroupBox* group = nullptr;
    QGridLayout* grid = ConnectionGroup(this, group);
    auto* networkLabel = new QLabel(QStringLiteral("Network:"), group);
    networkName_ = new QLabel(group);
    addressLabel_ = new QLabel(QStringLiteral("&Address:"), group);
    address_ = NumberEdit(group, 5);
    addressLabel_->setBuddy(address_);
    rateLabel_ = new QLabel(QStringLiteral("&Baud Rate:"), group);
    rate_ = new QComboBox(group);
    rateLabel_->setBuddy(rate_);
    rateUnits_ = new QLabel(QStringLiteral("bits/s"), group);
    serialTypeLabel_ = new QLabel(QStringLiteral("&Serial Type:"), group);
    serialType_ = new QComboBox(group);
    serialTypeLabel_->setBuddy(serialType_);
    resetNote_ = ResetNote(group);

    grid->addWidget(networkLabel, 0, 0);
    grid->addWidget(networkName_, 0, 1, 1, 2);
    grid->addWidget(addressLabel_, 1, 0);
    grid->addWidget(address_, 1, 1);
    grid->addWidget(rateLabel_, 2, 0);
    grid->addWidget(rate_, 2, 1);
    grid->addWidget(rateUnits_, 2, 2);
    grid->addWidget(serialTypeLabel_, 3, 0);
    grid->addWidget(serialType_, 3, 1);
    grid->addWidget(resetNote_, 4, 0, 1, 4);

    AddControl(IdGroup, group);
    AddControl(IdNetworkLabel, networkLabel);
    AddControl(IdNetworkName, networkName_);
    AddControl(IdAddressLabel, addressLabel_);
    AddControl(IdAddress, address_);
    AddControl(IdRateLabel, rateLabel_);
    AddControl(IdRate, rate_);
    AddControl(IdRateUnits, rateUnits_);
    AddControl(IdSerialTypeLabel, serialTypeLabel_);
    AddControl(IdSerialType, serialType_);
    AddControl(IdResetNote, resetNote_);
    RegisterEditControls({IdAddress});
    RegisterControls({IdRate, IdSerialType});
    Controls().BindCommit(IdAddress, [this] { OnAddressCommit(); });
    // activated is emitted only when the user picks an entry, so filling the combos and selecting
    // values from code does not come back here as a change.
    connect(rate_, &QComboBox::activated, this, [this] { OnRateChanged(); });
    connect(serialType_, &QComboBox::activated, this, [this] { OnSerialTypeChanged(); });
}

// The cast is unchecked. It holds because Rebind, which accepts nothing but a ConnectionEditor,
// installs the editor; setting another kind of editor through the base class would break it. A
// null editor stays null.
ConnectionEditor* CFieldbusConfigPane::Editor() const
{
    return static_cast<ConnectionEditor*>(GetEditor());
}

void CFieldbusConfigPane::Rebind(ConnectionEditor* editor)
{
    // The editor has to be in place first, as InitControls reads the labels, lists and values from
    // it.
    SetEditor(editor, true);
    InitControls();
}

// isHidden() tells whether the note itself was hidden, so the answer also holds while the pane is
// not on the screen; isVisible() would depend on the parents too.
bool CFieldbusConfigPane::IsResetNoteShown() const
{
    return !resetNote_->isHidden();
}

// Sets the texts and fills the combo lists before UpdateControls selects the values, because a
// combo can select only an entry it already has.
void CFieldbusConfigPane::InitControls()
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return;
    }
    QString name;
    editor->getLabel(ConnectionEditor::kNetworkName, name);
    networkName_->setText(name);
    QString label;
    editor->getLabel(ConnectionEditor::kAddress, label);
    // The ampersand makes the first letter the keyboard shortcut: a label "Node ID " becomes
    // "&Node ID:". A blank label falls back to the default text.
    addressLabel_->setText(label.trimmed().isEmpty() ? QStringLiteral("&Address:")
                                                     : QStringLiteral("&%1:").arg(label.trimmed()));
    FillEnumCombo(ConnectionEditor::kRate, IdRate, 1);
    FillEnumCombo(ConnectionEditor::kSerialType, IdSerialType, 1);
    UpdateControls();
    const bool serial = editor->CarriesSerialLink();
    serialTypeLabel_->setVisible(serial);
    serialType_->setVisible(serial);
    // The CANopen wording hangs on the editor's exact network name. On a link that is neither
    // serial nor named so, the rate texts stay as they are.
    if (serial) {
        rateLabel_->setText(QStringLiteral("&Baud Rate:"));
        rateUnits_->setText(QStringLiteral("bits/s"));
    } else if (name == QLatin1String("CANopen")) {
        rateLabel_->setText(QStringLiteral("&Bit Rate:"));
        rateUnits_->setText(QStringLiteral("kbits/s"));
    }
}

// Builds the text from the action and the editor's message: "Getting" and the message "no answer"
// give "Getting Address failed." and, on the next line, "Editor error: 'no answer'." The second
// line is left out when the message is empty.
QString CFieldbusConfigPane::TakeAccessFailure(const char* action)
{
    QString message;
    if (GetEditor() != nullptr) {
        GetEditor()->takeMessage(message);
    }
    const QString detail = message.isEmpty() ? QString() : QStringLiteral("\nEditor error: '%1'.").arg(message);
    // Both texts go in with a single arg call, so a percent sign with a digit inside the editor's
    // message is not taken for a placeholder.
    return QStringLiteral("%1 Address failed.%2").arg(QLatin1String(action), detail);
}

void CFieldbusConfigPane::ShowAccessFailure(const char* action)
{
    mfcext::mvc::FormMessageBox(TakeAccessFailure(action), QMessageBox::Ok, QMessageBox::Critical);
}

void CFieldbusConfigPane::UpdateControls()
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return;
    }
    SelectEnumValue(ConnectionEditor::kSerialType, IdSerialType);
    int address = 0;
    // A failed read is reported and shown as 0, and the rate after it is still refreshed.
    if (!editor->getIntParam(ConnectionEditor::kAddress, address)) {
        address = 0;
        ShowAccessFailure("Getting");
    }
    Controls().SetControlText(IdAddress, QString::number(address));
    SelectEnumValue(ConnectionEditor::kRate, IdRate);
}

// Raises the flag that RequiresStore and RequiresReboot return, and shows the note. The pane has
// no step that lowers the flag again, so it stays set across a later Rebind.
void CFieldbusConfigPane::MarkPendingReset()
{
    pendingReset_ = true;
    resetNote_->show();
}

void CFieldbusConfigPane::OnAddressCommit()
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return;
    }
    // An unchanged entry is not written, so merely leaving the field neither calls the editor nor
    // marks a reset as pending.
    if (!IsNumericEditChanged(IdAddress, nullptr)) {
        ReshowBalloon();
        return;
    }
    const QString text = GetControlText(IdAddress);
    int number = 0;
    // Text that does not read as an integer is taken by its leading number and cut towards zero:
    // 12.7 becomes 12. If no number is found, value keeps its 0.0 and the editor is offered 0,
    // which it may refuse.
    if (!mfcext::mvc::ReadIntegerText(text, false, number)) {
        double value = 0.0;
        mfcext::mvc::ReadLeadingNumber(text, value);
        number = static_cast<int>(value);
    }
    if (editor->setIntParam(ConnectionEditor::kAddress, number)) {
        MarkPendingReset();
        // Starts the edit over as if the field had just received the focus, so later entries are
        // measured against the accepted number.
        OnEditSetFocus(IdAddress);
        return;
    }
    // The refused number goes; the address the model keeps comes back, and the field keeps the
    // focus with the reason in its balloon, as for any refused input, whether it was left or
    // Return was pressed.
    QString reason;
    if (GetEditor() != nullptr)
        GetEditor()->takeMessage(reason);
    ShowInputError(IdAddress, reason.isEmpty() ? QStringLiteral("The drive takes no such address.") : reason);
}

void CFieldbusConfigPane::OnRateChanged()
{
    MarkPendingReset();
    OnEnumSelChange(ConnectionEditor::kRate, IdRate);
}

// Reads the type before and after the base class has handled the choice. Picking the same entry
// again, or a choice the editor did not take, shows as no difference and ends here.
void CFieldbusConfigPane::OnSerialTypeChanged()
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return;
    }
    int before = 0;
    editor->getEnumParam(ConnectionEditor::kSerialType, before);
    OnEnumSelChange(ConnectionEditor::kSerialType, IdSerialType);
    // Starting from the old value makes a failed read count as no change.
    int after = before;
    editor->getEnumParam(ConnectionEditor::kSerialType, after);
    if (after == before) {
        return;
    }
    // The line type is a connection parameter as well: it takes effect after the store and reset.
    MarkPendingReset();
    int rate = 0;
    // With type 0 the rate may not exceed kHighestSerialRs232Rate, so a higher one is lowered to
    // that limit in the editor before the list is shown again.
    if (after == 0 && editor->getEnumParam(ConnectionEditor::kRate, rate) &&
        rate > ConnectionEditor::kHighestSerialRs232Rate) {
        editor->setEnumParam(ConnectionEditor::kRate, ConnectionEditor::kHighestSerialRs232Rate);
    }
    // The rate list is filled anew for the new type, and UpdateControls then selects the rate,
    // which may just have been lowered.
    FillEnumCombo(ConnectionEditor::kRate, IdRate, 1);
    UpdateControls();
}

// Gives one answer for the whole pane, whichever control is asked about.
bool CFieldbusConfigPane::IsControlEnabled(int /*id*/)
{
    mfcext::mvc::IFormSession* session = GetEditor() != nullptr ? GetEditor()->GetSession() : nullptr;
    // With no drive connected there is no link to cut, so everything may be edited.
    if (session == nullptr || !session->IsConnected()) {
        return true;
    }
    const int network = ReferenceNetworkType(session);
    const int channel = ConnectedChannelType(session);
    // The drive's own link settings are not changed over that same link.
    if (network == model::NetworkType::CANOpen && channel == channel_type::CAN) {
        return false;
    }
    // A serial or USB drive reached over RS232 or RS485 has its settings locked. Reached over
    // another channel, or with no channel known (-1), it keeps them editable.
    if (network == model::NetworkType::Serial || network == model::NetworkType::USB) {
        return channel != channel_type::RS232 && channel != channel_type::RS485;
    }
    return true;
}

// --- the IP pane

CIPConfigPane::CIPConfigPane(QWidget* parent) : CJOVEditPane(parent)
{
    QGroupBox* group = nullptr;
    QGridLayout* grid = ConnectionGroup(this, group);
    auto* networkLabel = new QLabel(QStringLiteral("Network:"), group);
    networkName_ = new QLabel(group);
    addressLabel_ = new QLabel(QStringLiteral("Station Alias:"), group);
    address_ = NumberEdit(group, 5);
    addressLabel_->setBuddy(address_);
    ipLabel_ = new QLabel(QStringLiteral("&IP:"), group);
    ipAddress_ = AddressEdit(group);
    ipLabel_->setBuddy(ipAddress_);
    maskLabel_ = new QLabel(QStringLiteral("IP &Mask:"), group);
    ipMask_ = AddressEdit(group);
    maskLabel_->setBuddy(ipMask_);
    gatewayLabel_ = new QLabel(QStringLiteral("IP &Gateway:"), group);
    ipGateway_ = AddressEdit(group);
    gatewayLabel_->setBuddy(ipGateway_);

    grid->addWidget(networkLabel, 0, 0);
    grid->addWidget(networkName_, 0, 1, 1, 2);
    grid->addWidget(addressLabel_, 1, 0);
    grid->addWidget(address_, 1, 1);
    grid->addWidget(ipLabel_, 2, 0);
    grid->addWidget(ipAddress_, 2, 1);
    grid->addWidget(maskLabel_, 3, 0);
    grid->addWidget(ipMask_, 3, 1);
    grid->addWidget(gatewayLabel_, 4, 0);
    grid->addWidget(ipGateway_, 4, 1);
    // Unlike the reset note, this one gets no control id but an object name. UpdateControls gives
    // it its text and shows it only when that text is not empty.
    powerLinkNote_ = new QLabel(group);
    powerLinkNote_->setObjectName(QStringLiteral("PowerLinkNote"));
    powerLinkNote_->setWordWrap(true);
    powerLinkNote_->hide();
    grid->addWidget(powerLinkNote_, 5, 0, 1, 3);
    resetNote_ = ResetNote(group);
    grid->addWidget(resetNote_, 6, 0, 1, 3);

    AddControl(IdGroup, group);
    AddControl(IdNetworkLabel, networkLabel);
    AddControl(IdNetworkName, networkName_);
    AddControl(IdAddressLabel, addressLabel_);
    AddControl(IdAddress, address_);
    AddControl(IdIpLabel, ipLabel_);
    AddControl(IdIpAddress, ipAddress_);
    AddControl(IdMaskLabel, maskLabel_);
    AddControl(IdIpMask, ipMask_);
    AddControl(IdGatewayLabel, gatewayLabel_);
    AddControl(IdIpGateway, ipGateway_);
    AddControl(IdResetNote, resetNote_);
    RegisterEditControls({IdAddress, IdIpAddress, IdIpMask, IdIpGateway});
    // The base class handles the integer entry. The pane is then refreshed as a whole, since on
    // Ethernet Powerlink the IP address follows the node ID.
    Controls().BindCommit(IdAddress, [this] {
        OnIntEditKillFocus(ConnectionEditor::kAddress, IdAddress);
        UpdateControls();
    });
    for (QLineEdit* edit : {ipAddress_, ipMask_, ipGateway_}) {
        const int control = edit == ipAddress_ ? IdIpAddress : edit == ipMask_ ? IdIpMask : IdIpGateway;
        connect(edit, &QLineEdit::textEdited, this, [this, control] { TakeAddress(control, GetControlText(control)); });
        Controls().BindCommit(control, [this, control] {
            const QString typed = GetControlText(control);
            const auto address = ipv4::Parse(typed);
            if (!address) {
                // Refused as any input is: said, the field back at the address it had, the editor
                // too (typing took the whole addresses it passed on the way), and the form no
                // longer marked modified by it (the refusal drops the mark: the editor is put back
                // first).
                TakeAddress(control, Controls().FocusText());
                Controls().ShowInputError(control,
                                          QStringLiteral("%1 is not an IP address: four numbers from 0 to 255, "
                                                         "separated by dots.")
                                              .arg(typed.isEmpty() ? QStringLiteral("An empty field") : typed));
            } else {
                TakeAddress(control, typed);
                // The comparison is with the text the field had at the start of the edit, not with
                // the editor, which already holds the typed address by now. Parsed values are
                // compared, so a mere difference in spelling does not raise the note.
                if (address != ipv4::Parse(Controls().FocusText())) {
                    // The drive keeps answering at its present address until it is stored and reset.
                    pendingReset_ = true;
                    resetNote_->show();
                    OnEditSetFocus(control);
                }
            }
            // Runs after an accepted and a refused entry alike, so the fields end up showing what
            // the editor holds.
            UpdateControls();
        });
    }
}

ConnectionEditor* CIPConfigPane::Editor() const
{
    return static_cast<ConnectionEditor*>(GetEditor());
}

void CIPConfigPane::Rebind(ConnectionEditor* editor)
{
    SetEditor(editor, true);
    InitControls();
}

// Any id other than the address and the mask maps to the gateway, so callers may pass only the
// three IP controls.
int CIPConfigPane::ParameterOf(int control)
{
    switch (control) {
        case IdIpAddress: return ConnectionEditor::kIpAddress;
        case IdIpMask: return ConnectionEditor::kIpMask;
        default: return ConnectionEditor::kIpGateway;
    }
}

void CIPConfigPane::InitControls()
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return;
    }
    QString text;
    editor->getLabel(ConnectionEditor::kNetworkName, text);
    networkName_->setText(text);
    editor->getLabel(ConnectionEditor::kAddress, text);
    addressLabel_->setText(text.trimmed() + QLatin1Char(':'));
    const bool address = editor->requiresParameter(ConnectionEditor::kAddress);
    address_->setVisible(address);
    addressLabel_->setVisible(address);
    if (!address) {
        address_->setEnabled(false);
        addressLabel_->setEnabled(false);
    }
    const bool ip = editor->requiresParameter(ConnectionEditor::kIpAddress);
    // The mask and the gateway appear only where an IP address is required too. The answer for the
    // mask also decides for the gateway, which is not asked about separately.
    const bool subnet = ip && editor->requiresParameter(ConnectionEditor::kIpMask);
    ipAddress_->setVisible(ip);
    ipLabel_->setVisible(ip);
    if (!ip) {
        ipAddress_->setEnabled(false);
    }
    for (QWidget* widget : {static_cast<QWidget*>(ipMask_), static_cast<QWidget*>(maskLabel_),
                            static_cast<QWidget*>(ipGateway_), static_cast<QWidget*>(gatewayLabel_)}) {
        widget->setVisible(subnet);
    }
    UpdateControls();
}

void CIPConfigPane::UpdateControls()
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return;
    }
    int value = 0;
    // A value the editor cannot give leaves the field empty, without the message box the fieldbus
    // pane shows.
    Controls().SetControlText(
        IdAddress, editor->getIntParam(ConnectionEditor::kAddress, value) ? QString::asprintf("%d", value) : QString());
    // The editor keeps an address as a signed int, so one with its top bit set is negative: the
    // bits C0A86405h read as -1062706171. The cast gives back the same 32 bits for formatting.
    for (int control : {IdIpAddress, IdIpMask, IdIpGateway}) {
        Controls().SetControlText(control, editor->getIntParam(ParameterOf(control), value)
                                               ? ipv4::Format(static_cast<std::uint32_t>(value))
                                               : QString());
    }
    const QString note = PowerLinkNote();
    powerLinkNote_->setText(note);
    powerLinkNote_->setVisible(!note.isEmpty());
}

QString CIPConfigPane::PowerLinkNote() const
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr || editor->NetworkType() != model::NetworkType::PowerLink)
        return {};
    QString note = QStringLiteral("On Ethernet Powerlink the IP address follows the Node ID: 192.168.100.<Node ID>, "
                                  "Node ID 1 to 254.");
    int shown = 0;
    const bool hasAddress = editor->getIntParam(ConnectionEditor::kIpAddress, shown);
    mfcext::mvc::IFormSession* session = editor->GetSession();
    auto* controller = session != nullptr && session->IsConnected() ? session->GetDriveController() : nullptr;
    auto* connector = controller != nullptr ? controller->GetActiveConnector(0) : nullptr;
    // The cast yields null for a channel of another kind as well as for no channel, and the second
    // sentence is then left out.
    const auto* ethernet = connector != nullptr
                               ? dynamic_cast<const motion::fieldbus::EthernetChannel*>(connector->GetChannel())
                               : nullptr;
    if (ethernet != nullptr && (!hasAddress || static_cast<std::uint32_t>(shown) != ethernet->GetAddress()))
        note += QStringLiteral(" The program reaches the drive at %1.").arg(ipv4::Format(ethernet->GetAddress()));
    return note;
}

// Returns true only when the editor took a new address. A half-typed text, an address equal to the
// present one and a pane without an editor all give false and write nothing.
bool CIPConfigPane::TakeAddress(int control, const QString& text)
{
    ConnectionEditor* editor = Editor();
    if (editor == nullptr) {
        return false;
    }
    const auto typed = ipv4::Parse(text);
    int present = 0;
    // The present address blocks the write only if it could be read; after a failed read the typed
    // address is written.
    if (!typed ||
        (editor->getIntParam(ParameterOf(control), present) && static_cast<std::uint32_t>(present) == *typed)) {
        return false;
    }
    return editor->setIntParam(ParameterOf(control), static_cast<int>(*typed));
}

bool CIPConfigPane::IsControlEnabled(int id)
{
    ConnectionEditor* editor = Editor();
    switch (id) {
        case IdIpAddress:
        case IdIpMask:
        case IdIpGateway: {
            // The three IP fields can be edited on these network types alone. On others, Ethernet
            // Powerlink among them, an address is shown but cannot be typed.
            const int type = editor != nullptr ? editor->NetworkType() : -1;
            return type == model::NetworkType::Ethernet || type == model::NetworkType::EthernetIP ||
                   type == model::NetworkType::Modbus;
        }
        case IdAddress: return editor != nullptr && editor->requiresParameter(ConnectionEditor::kAddress);
        default: return true;
    }
}

bool CIPConfigPane::Validate()
{
    if (!CJOVEditPane::Validate()) {
        return false;
    }
    ConnectionEditor* editor = Editor();
    // The subnet check is for EtherNet/IP only; other networks pass with the checks of the base
    // class.
    if (editor == nullptr || editor->NetworkType() != model::NetworkType::EthernetIP) {
        return true;
    }
    const auto address = ipv4::Parse(GetControlText(IdIpAddress));
    const auto mask = ipv4::Parse(GetControlText(IdIpMask));
    if (!address || !mask) {
        return false;
    }
    // CheckHostAddress answers with the reason for a refusal, and an empty text means the address
    // is accepted.
    const QString refusal = ipv4::CheckHostAddress(*address, *mask);
    if (!refusal.isEmpty()) {
        mfcext::mvc::FormMessageBox(refusal, QMessageBox::Ok);
        return false;
    }
    return true;
}

}  // namespace jov::setup::qor
