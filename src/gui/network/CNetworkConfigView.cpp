/*
 * Builds the station settings form for the session's network and keeps its panes supplied with
 * editors. InitView reads the network type once, creates the matching panes from top to bottom,
 * gives them their editors and subscribes to drive state changes. From then on Monitor replaces
 * the editors while the panes stay. On CANopen two panes share one CAN editor, which the mode pane
 * owns, so the order of replacement matters. Detaching or destruction ends the subscription.
 */
#include "gui/network/CNetworkConfigView.h"

#include "app/FormSession.h"
#include "app/session/FormTransaction.h"
#include "framework/DriveStateNotifier.h"
#include "framework/IFormSession.h"
#include "gui/network/CANPanes.h"
#include "gui/network/CANProtocolEditor.h"
#include "gui/network/ConnectionEditor.h"
#include "gui/network/NetworkPanes.h"
#include "model/protocol/Protocol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace jov::setup::qor {

CNetworkConfigView::CNetworkConfigView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Network Station Settings"));
    // One column at the left, as wide as its panes need, however wide the frame.
    auto* outer = new QHBoxLayout(this);
    column_ = new QVBoxLayout;
    outer->addLayout(column_);
    outer->addStretch(1);
    // The closing stretch keeps the panes at the top; they are inserted by position so that they
    // land above it.
    column_->addStretch(1);
}

CNetworkConfigView::~CNetworkConfigView()
{
    // The base's detaching cannot reach this class any more.
    Unsubscribe();
}

void CNetworkConfigView::InitView()
{
    SetHelpTopic(781, 726);
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (session == nullptr) {
        auto* none = new QLabel(QStringLiteral("No drive session: connect to a drive or open a project."), this);
        column_->insertWidget(0, none);
        return;
    }
    auto* editor = new ConnectionEditor(*session);
    editor->initialize();
    editor->setListener(this);
    // Without a network this is -1, which counts as neither Ethernet-based nor carrying CANopen
    // settings, so only the fieldbus pane appears.
    const int type = editor->NetworkType();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this) {
        // A network without a name would leave a leading space, which trimmed removes, so the
        // title is then just "Settings".
        frame->setWindowTitle(QStringLiteral("%1 Settings").arg(ConnectionEditor::NetworkName(type)).trimmed());
    }

    int position = 0;
    if (!ConnectionEditor::IsEthernetBased(type)) {
        fieldbusPane_ = new CFieldbusConfigPane(this);
        fieldbusPane_->SetEditor(editor, true);
        column_->insertWidget(position++, fieldbusPane_);
        AddOwnedPane(fieldbusPane_);
    } else {
        ipPane_ = new CIPConfigPane(this);
        ipPane_->SetEditor(editor, true);
        column_->insertWidget(position++, ipPane_);
        AddOwnedPane(ipPane_);
    }
    if (ConnectionEditor::CarriesCANopen(type)) {
        auto* canEditor = new CANProtocolEditor(*session);
        canEditor->initialize();
        canEditor->setListener(this);
        modePane_ = new CCANModeConfigPane(this);
        modePane_->SetEditor(canEditor, true);
        column_->insertWidget(position++, modePane_);
        AddOwnedPane(modePane_);
        if (type == motion::drive::model::NetworkType::CANOpen) {
            nodeGuardPane_ = new CCANConfigPane(this);
            // Passed as not owned: the mode pane already owns this editor, and a second owner
            // would delete it twice.
            nodeGuardPane_->SetEditor(canEditor, false);
            column_->insertWidget(position++, nodeGuardPane_);
            AddOwnedPane(nodeGuardPane_);
        }
    }
    mfcext::mvc::DriveStateNotifier::Instance().Subscribe(this);
    subscribed_ = true;
}

CFieldbusConfigPane* CNetworkConfigView::FieldbusPane() const
{
    return fieldbusPane_;
}

CIPConfigPane* CNetworkConfigView::IpPane() const
{
    return ipPane_;
}

CCANModeConfigPane* CNetworkConfigView::ModePane() const
{
    return modePane_;
}

CCANConfigPane* CNetworkConfigView::NodeGuardPane() const
{
    return nodeGuardPane_;
}

mfcext::mvc::DriveSession* CNetworkConfigView::GetSession() const
{
    // A form session of another class, like none at all, yields null, so callers must expect that.
    auto* session = dynamic_cast<FormSession*>(GetFormSession());
    return session != nullptr ? &session->Session() : nullptr;
}

void CNetworkConfigView::Monitor(bool /*on*/)
{
    // The flag is ignored: a call renews the editors whether it is on or off.
    BindEditors();
}

void CNetworkConfigView::BindEditors()
{
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (session == nullptr) {
        return;
    }
    // The panes keep their kind; only their editors change.
    const auto connection = [&] {
        // Made afresh at each call because the pane that receives it becomes its owner. The lambda
        // is called only for a pane that still exists, so no editor is left without an owner.
        auto* editor = new ConnectionEditor(*session);
        editor->initialize();
        editor->setListener(this);
        return editor;
    };
    if (!fieldbusPane_.isNull()) {
        fieldbusPane_->Rebind(connection());
    }
    if (!ipPane_.isNull()) {
        ipPane_->Rebind(connection());
    }
    if (!modePane_.isNull()) {
        auto* canEditor = new CANProtocolEditor(*session);
        canEditor->initialize();
        canEditor->setListener(this);
        // The node-guard pane lets go of the old editor before its owner deletes it.
        if (!nodeGuardPane_.isNull()) {
            nodeGuardPane_->Rebind(canEditor);
        }
        modePane_->Rebind(canEditor);
    }
}

void CNetworkConfigView::Unsubscribe()
{
    // The flag lets both the detaching and the destructor call this, the second call doing
    // nothing. It also covers a view that had no session and so never subscribed.
    if (subscribed_) {
        mfcext::mvc::DriveStateNotifier::Instance().Unsubscribe(this);
        subscribed_ = false;
    }
}

void CNetworkConfigView::OnPanesDetached()
{
    Unsubscribe();
}

void CNetworkConfigView::OnPanesReverted()
{
    // Discards the CANopen group and the network group together, whichever panes the form shows.
    if (mfcext::mvc::IFormSession* session = GetFormSession())
        mfcext::mvc::FormTransaction(*session).Discard(
            std::array{jov::motion::drive::transfer::kCANOpenGroup, jov::motion::drive::transfer::kNetworkGroup});
}

}  // namespace jov::setup::qor
