/*
 * Drives a set of panes and the view's own controls as one form. Track enters a pane in the lists,
 * makes the view its edit tracker, initialises it and sets its enabled state; committing,
 * validating, applying, reverting and refreshing then walk the tracked list in the order of
 * adding. Ownership is a second list that decides deletion and the store and reboot answers. Both
 * lists hold weak pointers, so a pane destroyed elsewhere is passed over.
 */
#include "framework/views/CJOVSetupView.h"

#include "framework/views/CJOVSetupPane.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "framework/views/NumericText.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace jov::mfcext::mvc {

CJOVSetupView::CJOVSetupView(int templateId, int kind, IFormSession* session, QWidget* parent)
    : CJOVFormView(templateId, kind, session, parent), controls_(this)
{
    controls_.SetChangeHandler([this](int id) { OnEditChange(id); });
    controls_.SetUnmarkHandler([this](int) { MarkModified(false); });
}

CJOVSetupView::~CJOVSetupView()
{
    // Done while the panes still exist, so their OnDetached can run. OnPanesDetached called from
    // this destructor resolves to this class's version; a derived override is reached only if
    // DetachPanes ran before.
    DetachPanes();
    for (const auto& pane : ownedPanes_) {
        // Deleting a child widget also takes it out of its parent's list, so QWidget does not
        // delete it again.
        delete pane.data();
    }
}

void CJOVSetupView::CollectGroups(std::vector<int>& groups)
{
    for (const auto& pane : trackedPanes_) {
        if (!pane.isNull()) {
            pane->CollectGroups(groups);
        }
    }
}

void CJOVSetupView::ApplyPanes()
{
    try {
        for (const auto& pane : trackedPanes_) {
            if (pane.isNull() || pane->Apply()) {
                continue;
            }
            // Posted, not sent, so the event waits for the event loop; Qt then owns and frees it,
            // which is why it is allocated with new.
            QCoreApplication::postEvent(this, new FormEvent(kDataModifiedEvent, 1, 0));
            MarkModified(true);
            SetLastApplySucceeded(false);
            // What failed is said with it: the engineer has to know which value the drive kept.
            QString reason = pane->TakeApplyFailure();
            // With reason A and outcome B the box shows the failure line, a blank line, then A and
            // B on separate lines; when both are empty only the failure line remains.
            if (const QString done = AfterFailedApply(); !done.isEmpty())
                reason += (reason.isEmpty() ? QString() : QStringLiteral("\n")) + done;
            FormMessageBox(QStringLiteral("Apply Changes Failed.") +
                               (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason),
                           QMessageBox::Ok);
            return;
        }
        MarkModified(false);
        SetLastApplySucceeded(true);
        Apply();
    } catch (const std::exception& error) {
        const QString done = AfterFailedApply();
        FormMessageBox(
            QStringLiteral("Apply changes failed on exception: %1").arg(QString::fromLocal8Bit(error.what())) +
                (done.isEmpty() ? QString() : QStringLiteral("\n\n") + done),
            QMessageBox::Ok);
    }
}

bool CJOVSetupView::ValidateAll()
{
    CommitFocusedEdit();
    bool valid = true;
    for (const auto& pane : trackedPanes_) {
        if (!pane.isNull()) {
            // Validate stands left of &&, so a pane after a failed one is still validated; with
            // the operands swapped the first failure would skip the rest.
            valid = pane->Validate() && valid;
        }
    }
    valid = Validate() && valid;
    SetLastApplySucceeded(valid);
    return valid;
}

bool CJOVSetupView::CommitFocusedEdit()
{
    if (controls_.FocusedTrackedEdit() >= 0) {
        return controls_.CommitFocusedEdit();
    }
    for (const auto& pane : trackedPanes_) {
        if (!pane.isNull() && pane->Controls().FocusedTrackedEdit() >= 0) {
            return pane->CommitFocusedEdit();
        }
    }
    return false;
}

bool CJOVSetupView::RequiresStore()
{
    // Asks owned panes only: one added just through AddPane does not influence the answer.
    return std::any_of(ownedPanes_.begin(), ownedPanes_.end(),
                       [](const auto& pane) { return !pane.isNull() && pane->RequiresStore(); });
}

bool CJOVSetupView::RequiresReboot()
{
    return std::any_of(ownedPanes_.begin(), ownedPanes_.end(),
                       [](const auto& pane) { return !pane.isNull() && pane->RequiresReboot(); });
}

void CJOVSetupView::UpdateTitleAndControls()
{
    CJOVFormView::UpdateTitleAndControls();
    UpdateControlsEnabled();
}

void CJOVSetupView::DiscardChanges()
{
    RevertPanes();
    OnPanesReverted();
}

void CJOVSetupView::DetachPanes()
{
    if (detached_) {
        return;
    }
    // Set first, so a pane that calls back into DetachPanes from OnDetached causes no second
    // round.
    detached_ = true;
    for (const auto& pane : trackedPanes_) {
        if (!pane.isNull()) {
            pane->OnDetached();
        }
    }
    OnPanesDetached();
}

void CJOVSetupView::RevertPanes()
{
    for (const auto& pane : trackedPanes_) {
        if (!pane.isNull()) {
            pane->RevertChanges();
        }
    }
}

bool CJOVSetupView::StateAllowsEditing()
{
    return IsEditAllowed();
}

void CJOVSetupView::EnableControls(bool on)
{
    for (int id : controls_.EnabledControls()) {
        EnableControl(id, on);
    }
}

void CJOVSetupView::EnableControl(int id, bool on)
{
    if (QWidget* control = controls_.Control(id)) {
        control->setEnabled(on && StateAllowsEditing() && IsControlEditable(id));
    }
}

void CJOVSetupView::EnableAllControls()
{
    for (int id : controls_.EnabledControls()) {
        if (QWidget* control = controls_.Control(id)) {
            control->setEnabled(true);
        }
    }
}

bool CJOVSetupView::UpdateControlsEnabled()
{
    bool unchanged = true;
    const bool allowed = StateAllowsEditing();
    for (int id : controls_.EnabledControls()) {
        QWidget* control = controls_.Control(id);
        // Only a control that is enabled now and may no longer be counts as a change. One that is
        // already disabled stays so even when editing is allowed; EnableControls can turn it on
        // again.
        if (control != nullptr && control->isEnabled() && !(allowed && IsControlEditable(id))) {
            control->setEnabled(false);
            unchanged = false;
        }
    }
    for (const auto& pane : trackedPanes_) {
        if (!pane.isNull()) {
            pane->SetEnabled(allowed && IsPaneEditable(pane.data()));
            pane->UpdateControls();
        }
    }
    return unchanged;
}

void CJOVSetupView::Track(CJOVSetupPane* pane, bool owned)
{
    if (pane == nullptr) {
        return;
    }
    // The two lists are checked separately, so a pane first added by AddPane can become owned
    // later without being tracked twice.
    if (owned && std::find(ownedPanes_.begin(), ownedPanes_.end(), pane) == ownedPanes_.end()) {
        ownedPanes_.emplace_back(pane);
    }
    if (std::find(trackedPanes_.begin(), trackedPanes_.end(), pane) == trackedPanes_.end()) {
        trackedPanes_.emplace_back(pane);
    }
    // A pane already placed in the view's layout keeps its place.
    if (!isAncestorOf(pane)) {
        pane->setParent(this);
    }
    pane->SetEditTracker(this);
    // InitControls runs before SetEnabled, so the enabled state is settled last, on controls
    // already filled.
    pane->InitializePane();
    pane->SetEnabled(IsEditAllowed() && IsPaneEditable(pane));
}

void CJOVSetupView::AddOwnedPane(CJOVSetupPane* pane)
{
    Track(pane, true);
}

void CJOVSetupView::AddPane(CJOVSetupPane* pane)
{
    Track(pane, false);
}

void CJOVSetupView::RemovePane(CJOVSetupPane* pane)
{
    const auto found = std::find(trackedPanes_.begin(), trackedPanes_.end(), pane);
    if (found == trackedPanes_.end()) {
        return;
    }
    // Only tracking ends here: an owned pane stays in ownedPanes_ and is still deleted with the
    // view.
    trackedPanes_.erase(found);
    if (detachNotification_ && pane != nullptr) {
        pane->OnDetached();
    }
}

bool CJOVSetupView::IsRegisteredEdit(int id) const
{
    if (controls_.IsTrackedEdit(id)) {
        return true;
    }
    return std::any_of(trackedPanes_.begin(), trackedPanes_.end(),
                       [id](const auto& pane) { return !pane.isNull() && pane->Controls().IsTrackedEdit(id); });
}

void CJOVSetupView::OnEditChange(int id)
{
    if (id == controls_.FocusedEdit() && controls_.IsEditTextChanged(id) && ChangeMarksModified(id)) {
        // Asked before MarkModified(true), since afterwards this typing could not be told from an
        // earlier modification.
        if (!IsMarkedModified()) {
            controls_.NoteTypedMark(id);
        }
        MarkModified(true);
    }
}

bool CJOVSetupView::CheckChangedNumber(int id)
{
    // Compared as text: 1.50 typed over 1.5 passes as changed here, while the pane's gate for real
    // numbers treats it as unchanged.
    if (id != controls_.FocusedEdit() || controls_.GetControlText(id) == controls_.FocusText()) {
        return false;
    }
    if (!IsNumericText(controls_.GetControlText(id))) {
        controls_.ShowInputError(id, InvalidNumberMessage(controls_.GetControlText(id)));
        return false;
    }
    return true;
}

}  // namespace jov::mfcext::mvc
