/*
 * Runs a view's editor through validation, apply and discard, and turns the outcome into the
 * modified mark and message boxes. A successful apply marks the editor's parameter groups as
 * changed in the session and queues an event that clears the mark; a failed one ends in a message
 * box, not in an exception to the caller. Notices for controls arrive as events and go to
 * EditHandlers.
 */
#include "framework/views/CJOVEditView.h"

#include "framework/IFormSession.h"
#include "framework/editors/JOVDataEditor.h"
#include "framework/editors/TransferEditor.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"

#include <QCoreApplication>

#include <stdexcept>

namespace jov::mfcext::mvc {

CJOVEditView::CJOVEditView(int templateId, int kind, IFormSession* session, QWidget* parent)
    : CJOVSetupView(templateId, kind, session, parent), EditHandlers(Host::View)
{}

CJOVEditView::~CJOVEditView() = default;

void CJOVEditView::SetEditor(std::unique_ptr<JOVDataEditor> editor)
{
    // The view takes ownership, while EditHandlers gets only a raw pointer, which must be replaced
    // whenever the editor is.
    editor_ = std::move(editor);
    SetEditorPointer(editor_.get());
}

void CJOVEditView::CollectGroups(std::vector<int>& groups)
{
    if (editor_ != nullptr) {
        editor_->collectGroups(groups);
    }
    CJOVSetupView::CollectGroups(groups);
}

void CJOVEditView::Apply()
{
    if (editor_ == nullptr) {
        return;
    }
    try {
        if (!editor_->apply()) {
            // The mark stays set so that the user can apply again, and the cleared success flag
            // stops OnApplyChanges from storing or resetting the drive. The throw lands in the
            // catch below, so a refusal and an exception share one message path.
            MarkModified(true);
            SetLastApplySucceeded(false);
            throw std::runtime_error(TakeMessage().toStdString());
        }
        editor_->markSessionPending();
        std::vector<int> groups;
        editor_->collectGroups(groups);
        if (IFormSession* session = GetFormSession()) {
            for (int group : groups) {
                session->MarkGroupChanged(group);
            }
        }
        // WParam 0 makes CJOVFormView::event clear the modified mark. Being posted, it runs only
        // once control is back in the event loop, after the current apply; Qt deletes the event.
        QCoreApplication::postEvent(this, new FormEvent(kDataModifiedEvent, 0, 0));
    } catch (const std::exception& error) {
        const QString text =
            error.what()[0] != '\0' ? QString::fromUtf8(error.what()) : QStringLiteral("Unknown exception");
        // A form that puts back what its apply wrote says what the drive holds now, in place of
        // the advice to reboot.
        if (const QString done = AfterFailedApply(); !done.isEmpty())
            FormMessageBox(QStringLiteral("Applying data failed.\n\nError:\n%1\n%2").arg(text, done), QMessageBox::Ok,
                           QMessageBox::Critical);
        else
            FormMessageBox(QStringLiteral("Applying data failed.\nPlease reboot the drive as the data could be saved "
                                          "partially.\n\nError:\n%1")
                               .arg(text),
                           QMessageBox::Ok, QMessageBox::Critical);
    }
}

bool CJOVEditView::Validate()
{
    // Unlike a pane, a view without an editor fails validation.
    if (editor_ == nullptr) {
        return false;
    }
    if (editor_->isValid()) {
        return true;
    }
    const QString message = TakeMessage();
    if (!message.isEmpty()) {
        FormMessageBox(message, QMessageBox::Ok, QMessageBox::Critical);
    }
    return false;
}

void CJOVEditView::DropEdits()
{
    // The mark goes only if discardChanges reports true; otherwise the view still counts as
    // modified.
    if (editor_ != nullptr && editor_->discardChanges()) {
        MarkModified(false);
    }
}

void CJOVEditView::DiscardChanges()
{
    CJOVSetupView::DiscardChanges();
    // Editors of another type, or none at all, give null here and are not reverted.
    if (auto* editor = dynamic_cast<TransferEditor*>(editor_.get())) {
        editor->revertChanges();
    }
    // Comes last, so a mark set during the reverts does not survive them.
    MarkModified(false);
}

bool CJOVEditView::event(QEvent* event)
{
    if (static_cast<int>(event->type()) == kShowNoticeEvent) {
        ShowNotice(static_cast<int>(static_cast<FormEvent*>(event)->WParam()));
        return true;
    }
    return CJOVSetupView::event(event);
}

}  // namespace jov::mfcext::mvc
