/*
 * Connects a pane to its data editor and lets ownership decide who validates, applies and reports.
 * SetEditor comes first: it records the ownership and hands the pointer to EditHandlers, from
 * which the other methods fetch it through GetEditor. Radio groups map a parameter id to controls
 * and their values, used in one direction to show the parameter and in the other to commit a
 * click.
 */
#include "framework/views/CJOVEditPane.h"

#include "framework/editors/JOVDataEditor.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"

#include <QAbstractButton>

namespace jov::mfcext::mvc {

CJOVEditPane::CJOVEditPane(QWidget* parent) : CJOVSetupPane(parent), EditHandlers(Host::Pane)
{}

// Defined here because the header only forward-declares JOVDataEditor, and unique_ptr needs the
// complete type to delete it.
CJOVEditPane::~CJOVEditPane() = default;

void CJOVEditPane::SetEditor(JOVDataEditor* editor, bool owns)
{
    // Deletes an editor owned before; a borrowed one leaves this pointer empty, so the pane never
    // deletes it.
    ownedEditor_.reset(owns ? editor : nullptr);
    ownsEditor_ = owns;
    SetEditorPointer(editor);
}

bool CJOVEditPane::Validate()
{
    JOVDataEditor* editor = GetEditor();
    // A missing or borrowed editor counts as valid, so such a pane does not hold up its view.
    if (editor == nullptr || !ownsEditor_ || editor->isValid()) {
        return true;
    }
    const QString message = TakeMessage();
    if (!message.isEmpty()) {
        FormMessageBox(message, QMessageBox::Ok, QMessageBox::Critical);
    }
    return false;
}

void CJOVEditPane::CollectGroups(std::vector<int>& groups)
{
    if (GetEditor() != nullptr) {
        GetEditor()->collectGroups(groups);
    }
}

bool CJOVEditPane::Apply()
{
    return ownsEditor_ && GetEditor() != nullptr ? GetEditor()->apply() : true;
}

QString CJOVEditPane::TakeApplyFailure()
{
    QString text;
    if (ownsEditor_ && GetEditor() != nullptr) {
        GetEditor()->takeMessage(text);
    }
    return text;
}

void CJOVEditPane::ShowRadioGroup(int id)
{
    JOVDataEditor* editor = GetEditor();
    int value = 0;
    if (editor == nullptr || !editor->getIntParam(id, value)) {
        return;
    }
    // With control 10 standing for 0 and control 11 for 2, a parameter value of 2 checks 11 and
    // unchecks 10. An id without buttons gives an empty group and no work.
    for (const auto& [control, buttonValue] : radioGroups_[id]) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(control))) {
            // setChecked emits toggled; blocking it keeps a mere display of the value from looking
            // like a user's change.
            const QSignalBlocker quiet(button);
            button->setChecked(buttonValue == value);
        }
    }
}

void CJOVEditPane::OnRadioClicked(int id, int control)
{
    JOVDataEditor* editor = GetEditor();
    if (editor == nullptr) {
        return;
    }
    for (const auto& [buttonControl, buttonValue] : radioGroups_[id]) {
        auto* button = qobject_cast<QAbstractButton*>(Control(buttonControl));
        if (button == nullptr) {
            continue;
        }
        const QSignalBlocker quiet(button);
        if (buttonControl == control) {
            button->setChecked(true);
            if (editor->acceptIntParam(id, buttonValue)) {
                editor->markAccepted(id);
            }
        } else {
            button->setChecked(false);
        }
    }
    // Runs whether the editor took the value or refused it.
    ShowNotice(control);
}

bool CJOVEditPane::event(QEvent* event)
{
    if (static_cast<int>(event->type()) == kShowNoticeEvent) {
        ShowNotice(static_cast<int>(static_cast<FormEvent*>(event)->WParam()));
        return true;
    }
    return CJOVSetupPane::event(event);
}

}  // namespace jov::mfcext::mvc
