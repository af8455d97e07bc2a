/*
 * Keeps one group of settings in step with the form around it. Typing in the focused edit is
 * compared with the text it held at focus; a difference goes to the edit tracker or, without one,
 * as an event to the parent widget, and dropped edits are reported by the same route. Numeric
 * edits pass NumericGate before old and new input are compared. Enabling combines the caller's
 * request, the pane's flag and a per-control answer.
 */
#include "framework/views/CJOVSetupPane.h"

#include "framework/IEditTracker.h"
#include "framework/views/CJOVSetupView.h"
#include "framework/views/FormEvents.h"
#include "framework/views/NumericText.h"

#include <QCoreApplication>

#include <algorithm>

namespace jov::mfcext::mvc {

CJOVSetupPane::CJOVSetupPane(QWidget* parent) : QWidget(parent), controls_(this)
{
    controls_.SetChangeHandler([this](int id) { OnEditChanged(id); });
    controls_.SetUnmarkHandler([this](int) {
        if (tracker_ != nullptr) {
            tracker_->OnEditsDropped();
        } else if (parentWidget() != nullptr) {
            // The event NotifyModified sends, with 0 in place of 1 because edits are dropped here,
            // not made.
            FormEvent event(kDataModifiedEvent, 0, 0);
            QCoreApplication::sendEvent(parentWidget(), &event);
        }
    });
}

CJOVSetupPane::~CJOVSetupPane() = default;

void CJOVSetupPane::InitializePane()
{
    if (!initialized_) {
        // Set before InitControls, so a call that comes back here from inside it does not run it
        // twice.
        initialized_ = true;
        InitControls();
    }
}

void CJOVSetupPane::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // True even when the pane is being disabled: EnableControl combines it with enabled_, so this
    // recomputes the registered controls from the new flag.
    EnableControls(true);
}

void CJOVSetupPane::EnableControls(bool on)
{
    for (int id : controls_.EnabledControls()) {
        EnableControl(id, on);
    }
}

void CJOVSetupPane::EnableControl(int id, bool on)
{
    if (QWidget* control = controls_.Control(id)) {
        control->setEnabled(on && enabled_ && IsControlEnabled(id));
    }
}

void CJOVSetupPane::OnEditChanged(int id)
{
    if (id == controls_.FocusedEdit() && controls_.IsEditTextChanged(id)) {
        const auto* host = qobject_cast<const CJOVFormView*>(HostView());
        // Asked before NotifyModified, which can itself lead to the form being marked. Typing into
        // a form that was already modified is not noted as the cause of the mark.
        if (host != nullptr && !host->IsMarkedModified()) {
            controls_.NoteTypedMark(id);
        }
        NotifyModified();
    }
}

void CJOVSetupPane::NotifyModified()
{
    if (tracker_ != nullptr) {
        tracker_->OnEdited();
    } else if (parentWidget() != nullptr) {
        FormEvent event(kDataModifiedEvent, 1, 0);
        QCoreApplication::sendEvent(parentWidget(), &event);
    }
}

QWidget* CJOVSetupPane::HostView() const
{
    for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<CJOVSetupView*>(widget) != nullptr)
            return widget;
    }
    return parentWidget();
}

bool CJOVSetupPane::NumericGate(int id, const char* format, bool& valid)
{
    valid = false;
    if (id != controls_.FocusedEdit()) {
        return false;
    }
    const QString text = controls_.GetControlText(id);
    // A field left empty as it was holds no input to refuse (a value not given yet).
    if (text.isEmpty() && controls_.FocusText().isEmpty()) {
        // valid stays false on this path too, so CheckNumericEdit answers false here without a
        // balloon.
        return false;
    }
    const bool hexadecimal = format != nullptr && QLatin1String(format) == QLatin1String("%x");
    if (format == nullptr) {
        valid = IsNumericText(text);
    } else {
        // An integer in the format's base: "%x" hexadecimal, any other decimal.
        valid = IsIntegerText(text, hexadecimal);
    }
    if (!valid) {
        controls_.ShowInputError(id, InvalidNumberMessage(text));
        return false;
    }
    return true;
}

bool CJOVSetupPane::IsNumericEditChanged(int id, const char* format)
{
    bool valid = false;
    if (!NumericGate(id, format, valid)) {
        return false;
    }
    const QString text = controls_.GetControlText(id);
    if (format != nullptr) {
        // Integers are compared as text, so another spelling of the same number counts as a
        // change; reals below are compared by value, so 1.50 typed over 1.5 does not.
        return text != controls_.FocusText();
    }
    double typed = 0.0;
    double before = 0.0;
    ReadLeadingNumber(text, typed);
    if (!ReadLeadingNumber(controls_.FocusText(), before)) {
        return true;
    }
    return typed != before;
}

bool CJOVSetupPane::CheckNumericEdit(int id, const char* format)
{
    bool valid = false;
    NumericGate(id, format, valid);
    return valid;
}

bool CJOVSetupPane::IsControlTextNumeric(int id) const
{
    return IsNumericText(controls_.GetControlText(id));
}

bool CJOVSetupPane::IsIntegerEditText(int id, bool hexadecimal) const
{
    return IsIntegerText(controls_.GetControlText(id), hexadecimal);
}

void CJOVSetupPane::AddChildPane(CJOVSetupPane* pane)
{
    if (std::find(childPanes_.begin(), childPanes_.end(), pane) == childPanes_.end()) {
        childPanes_.emplace_back(pane);
    }
}

void CJOVSetupPane::UpdateChildPanes()
{
    for (const auto& pane : childPanes_) {
        // QPointer turns null once its pane is deleted, so a dead child is skipped.
        if (!pane.isNull()) {
            pane->UpdateControls();
        }
    }
}

}  // namespace jov::mfcext::mvc
