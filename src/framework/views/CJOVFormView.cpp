/*
 * Implements the behaviour shared by forms: set-up, the modified mark, the edit permission and the
 * Apply Changes sequence. Edits and data events meet in MarkModified, which updates the view, its
 * document, the main window and the frame title together. Applying goes through validation, a
 * question if the drive must store, the panes, the store and finally the reset, and each step runs
 * only if the one before it allowed it.
 */
#include "framework/views/CJOVFormView.h"

#include "framework/CJOVApp.h"
#include "framework/CJOVChildFrame.h"
#include "framework/CJOVDoc.h"
#include "framework/CJOVMainFrame.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>

namespace jov::mfcext::mvc {

namespace {

IFormSession* CurrentSession()
{
    CJOVApp* app = CJOVApp::Instance();
    return app != nullptr ? app->CurrentFormSession() : nullptr;
}

// The wait cursor, ended on every way out.
class WaitCursor {
public:
    // Override cursors form a stack in Qt, so each set needs exactly one restore; copying is
    // deleted because a copy would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// The session is chosen once, here, and later changes of the application's current session do not
// reach the view. It can still be null.
CJOVFormView::CJOVFormView(int templateId, int kind, IFormSession* session, QWidget* parent)
    : QWidget(parent), templateId_(templateId), session_(session != nullptr ? session : CurrentSession()), kind_(kind)
{}

CJOVFormView::~CJOVFormView() = default;

void CJOVFormView::OnInitialUpdate()
{
    // The resets precede InitView, so a help topic or mark set while the view is built is kept.
    modified_ = false;
    lastApplySucceeded_ = true;
    helpTopic_ = 0;
    helpContext_ = 0;
    // Holds back painting until the controls are complete.
    setUpdatesEnabled(false);
    InitView();
    setUpdatesEnabled(true);
    UpdateTitleAndControls();
}

void CJOVFormView::OnActivateView(bool active)
{
    // The help pane is the main window's; a view only names its topic.
    CJOVApp* app = CJOVApp::Instance();
    if (active && app != nullptr && app->MainFrame() != nullptr) {
        app->MainFrame()->OnFormActivated(*this);
    }
}

void CJOVFormView::SetHelpTopic(int topic, int context)
{
    helpTopic_ = topic;
    helpContext_ = context;
}

CJOVDoc* CJOVFormView::Document() const
{
    // The search starts at the parent, so a view not yet placed in a frame finds nothing and
    // callers must expect null.
    for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<CJOVChildFrame*>(widget)) {
            return frame->Document();
        }
    }
    return nullptr;
}

QWidget* CJOVFormView::TitleWindow() const
{
    for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<CJOVChildFrame*>(widget)) {
            return frame;
        }
    }
    // For a view without a parent this is the view itself.
    return window();
}

void CJOVFormView::UpdateTitleAndControls()
{}

void CJOVFormView::SetModified(bool modified)
{
    modified_ = modified;
    if (CJOVDoc* document = Document()) {
        document->StoreModifiedFlag(modified);
    }
}

void CJOVFormView::MarkModified(bool modified)
{
    // A view that opts out keeps its flag, count and title unchanged.
    if (!TracksModified()) {
        return;
    }
    // Counts calls, not transitions: marking twice and then clearing leaves modified_ false and
    // marks_ raised by 2.
    if (modified)
        ++marks_;
    SetModified(modified);
    if (CJOVApp* app = CJOVApp::Instance(); app != nullptr && app->MainFrame() != nullptr) {
        app->MainFrame()->OnFormModified();
    }
    QWidget* frame = TitleWindow();
    if (frame == nullptr) {
        return;
    }
    QString title = frame->windowTitle();
    if (title.isEmpty()) {
        return;
    }
    // "Limits" becomes "Limits*" and a second mark adds nothing; clearing strips all trailing
    // stars, so "Limits**" also ends as "Limits".
    if (modified && !title.contains(QLatin1Char('*'))) {
        frame->setWindowTitle(title + QLatin1Char('*'));
    } else if (!modified && title.contains(QLatin1Char('*'))) {
        while (title.endsWith(QLatin1Char('*'))) {
            title.chop(1);
        }
        frame->setWindowTitle(title);
    }
}

void CJOVFormView::ApplyPanes()
{
    Apply();
}

bool CJOVFormView::ValidateAll()
{
    // A valid result also wipes out an earlier failed apply, so the check after ApplyPanes in
    // OnApplyChanges sees only the current run.
    lastApplySucceeded_ = Validate();
    return lastApplySucceeded_;
}

bool CJOVFormView::IsEditAllowed()
{
    // Without a session the view counts as read-write. With one, a state such as 2 passes only
    // after AddAllowedState(2), and IsEditable can still refuse it.
    const int state = session_ != nullptr ? session_->GetAccessState() : IFormSession::ReadWrite;
    const bool allowed = state == IFormSession::ReadWrite ||
                         std::find(allowedStates_.begin(), allowedStates_.end(), state) != allowedStates_.end();
    return allowed && IsEditable();
}

void CJOVFormView::OnApplyChanges()
{
    WaitCursor wait;
    if (!ValidateAll()) {
        return;
    }
    const bool connected = session_ != nullptr && session_->IsConnected();
    // Without a connection there is no drive to store to, so the changes are applied without a
    // question and RequiresStore is not asked.
    if (!connected || !RequiresStore()) {
        ApplyPanes();
        return;
    }
    // Asked before anything is applied: after Cancel, or when CanStore refuses, the edits are
    // still pending and the modified mark stands.
    const auto answer = FormMessageBox(
        QStringLiteral("Applying these changes requires drive parameters to be stored to non-volatile "
                       "memory.\n\nPress OK to store drive parameters to non-volatile memory."),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question, QStringLiteral("Store to NVM Required"));
    CJOVApp* app = CJOVApp::Instance();
    if (answer != QMessageBox::Ok || app == nullptr || !app->CanStore(false)) {
        return;
    }
    ApplyPanes();
    // Storing or resetting a drive whose changes were applied only in part would keep (or
    // restart with) a mixture: both run only after every pane applied.
    if (!lastApplySucceeded_) {
        return;
    }
    // The reset waits for a successful store, since a restart would lose parameters that had not
    // reached non-volatile memory.
    if (app->DoStore() && RequiresReboot()) {
        app->ResetDrive();
    }
}

void CJOVFormView::CloseView()
{
    // Set before close(), so handlers that run during the close already see IsClosing() as true.
    closing_ = true;
    if (QWidget* frame = TitleWindow()) {
        frame->close();
    }
}

bool CJOVFormView::event(QEvent* event)
{
    if (static_cast<int>(event->type()) == kDataModifiedEvent) {
        // WParam 1 sets the mark; any other value clears it.
        MarkModified(static_cast<FormEvent*>(event)->WParam() == 1);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace jov::mfcext::mvc
