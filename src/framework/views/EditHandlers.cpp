/*
 * Moves values between form controls and a data editor's parameters. Show operations read a
 * parameter and write it into its control; commit handlers first check that the input changed,
 * then hand it to the editor and report the outcome. An accepted entry ends in a notice, if there
 * is one, and a fresh focus record for the control; a refused text or number brings up the
 * editor's message as an input error. The host kind selects between pane and view behaviour where
 * the two differ, mainly in change detection, combo boxes and messages.
 */
#include "framework/views/EditHandlers.h"

#include "framework/NumberFormatter.h"
#include "framework/editors/JOVDataEditor.h"
#include "framework/views/FormControls.h"
#include "framework/views/FormMessageBox.h"
#include "framework/views/NumericText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace jov::mfcext::mvc {

namespace {

// Whether the value stored differs from the one typed by more than a conversion between units
// leaves behind.
bool IsRounded(double typed, double stored)
{
    // The relative part covers ordinary values and the tiny absolute part covers values near zero.
    // Typed 100 and stored 100.005 differ by 0.005, under the tolerance of about 0.01, so nothing
    // is said; stored 100.02 differs by 0.02 and counts as rounded.
    return std::fabs(stored - typed) > 1e-9 + 1e-4 * std::max(std::fabs(typed), std::fabs(stored));
}

QString RoundedNotice(double stored)
{
    return QStringLiteral("The value was rounded to %1.").arg(FormatPlainDigits(stored, 6));
}

}  // namespace

QString EditHandlers::TakeMessage()
{
    QString message;
    // Needs an editor: callers test editor_ before they get here.
    editor_->takeMessage(message);
    return message;
}

bool EditHandlers::Validated(int control, bool valid)
{
    if (!valid) {
        ShowEditorMessage(control, true);
        return false;
    }
    ShowNotice(control);
    Controls().OnEditSetFocus(control);
    return true;
}

void EditHandlers::ShowEditorMessage(int control, bool focus)
{
    const QString message = TakeMessage();
    if (message.isEmpty()) {
        return;
    }
    FormControls& controls = Controls();
    // The focus moves before the balloon is shown, and only if the control exists and does not
    // have it already.
    if (QWidget* widget = controls.Control(control); focus && widget != nullptr && !widget->hasFocus()) {
        widget->setFocus();
    }
    controls.ShowInputError(control, message);
}

void EditHandlers::ShowStringValue(int id, int control)
{
    QString text;
    // A failed read leaves the old text standing, whereas the numeric show operations clear the
    // control.
    if (editor_ != nullptr && editor_->getStringParam(id, text)) {
        Controls().SetControlText(control, text);
    }
}

void EditHandlers::OnStringEditKillFocus(int id, int control)
{
    if (editor_ == nullptr) {
        return;
    }
    FormControls& controls = Controls();
    QString text;
    if (host_ == Host::Pane) {
        auto* edit = qobject_cast<QLineEdit*>(controls.Control(control));
        text = edit != nullptr ? edit->text() : QString();
        QString present;
        // A pane compares with the value the editor holds now, a view with the text at focus. If
        // the present value cannot be read, the pane goes on and writes.
        if (editor_->getStringParam(id, present) && present == text) {
            controls.ReshowBalloon();
            return;
        }
    } else {
        if (!controls.IsEditTextChanged(control)) {
            controls.ReshowBalloon();
            return;
        }
        text = controls.GetControlText(control);
    }
    if (editor_->setStringParam(id, text)) {
        ShowNotice(control);
        controls.OnEditSetFocus(control);
        return;
    }
    ShowEditorMessage(control, false);
}

void EditHandlers::ShowDoubleValue(int id, int digits, const char* format, int control)
{
    if (editor_ == nullptr) {
        return;
    }
    double value = 0.0;
    if (!editor_->getDoubleParam(id, value)) {
        Controls().SetControlText(control, QString());
        return;
    }
    const double rounded = RoundToSignificant(value, digits);
    // The format has to consume exactly one double. With digits 6 and "%.3f", 1234.5678 is first
    // rounded to 1234.57, printed as 1234.570 and then trimmed to 1234.57.
    QString text = QString::asprintf(format, rounded).trimmed();
    if (host_ == Host::View && text.contains(QLatin1Char('e')) && std::isfinite(rounded)) {
        // A form's own fields take no exponent: the value in plain digits, so that what is shown
        // can be typed back.
        text = FormatPlainDigits(rounded, digits);
    }
    FormatTrimZeros(text);
    NumberFormatter::TrimExponentZeros(text);
    Controls().SetControlText(control, text);
}

void EditHandlers::OnDoubleEditKillFocus(int id, int control)
{
    if (editor_ == nullptr) {
        return;
    }
    FormControls& controls = Controls();
    if (!NumericEditChanged(control, nullptr)) {
        controls.ReshowBalloon();
        return;
    }
    double value = 0.0;
    ReadLeadingNumber(controls.GetControlText(control), value);
    if (editor_->setDoubleParam(id, value)) {
        // Preset to the typed value and read back after the write, because the editor may accept
        // an entry yet store a slightly different number.
        double stored = value;
        const bool readBack = editor_->getDoubleParam(id, stored);
        ShowEntryNotice(control, value, readBack, stored);
        return;
    }
    ShowEditorMessage(control, false);
}

void EditHandlers::OnIntEditKillFocus(int id, int control, const char* format)
{
    if (editor_ == nullptr) {
        return;
    }
    FormControls& controls = Controls();
    if (!NumericEditChanged(control, format)) {
        controls.ReshowBalloon();
        return;
    }
    const bool hexadecimal = format != nullptr && QLatin1String(format) == QLatin1String("%x");
    int value = 0;
    double typed = 0.0;
    if (!ReadIntegerText(controls.GetControlText(control), hexadecimal, value)) {
        // A decimal text the gate let through as a real number: its whole part.
        ReadLeadingNumber(controls.GetControlText(control), typed);
        // For 12.7 typed is 12.7 and value 12. Once 12 is stored and read back, ShowEntryNotice
        // sees a difference of 0.7 and reports the rounding, which is why typed keeps the
        // fraction.
        value = static_cast<int>(typed);
    } else {
        typed = value;
    }
    if (editor_->setIntParam(id, value)) {
        int stored = value;
        const bool readBack = editor_->getIntParam(id, stored);
        ShowEntryNotice(control, typed, readBack, stored);
        return;
    }
    ShowEditorMessage(control, false);
}

bool EditHandlers::ValidateDoubleEdit(int id, int control)
{
    // Without an editor the answer is false and no message appears, since && stops before
    // Validated.
    return editor_ != nullptr && Validated(control, editor_->validateDoubleParam(id));
}

bool EditHandlers::ValidateIntEdit(int id, int control)
{
    return editor_ != nullptr && Validated(control, editor_->validateIntParam(id));
}

void EditHandlers::ShowIntValue(int id, int control, const char* format)
{
    if (editor_ == nullptr) {
        return;
    }
    int value = 0;
    if (!editor_->getIntParam(id, value)) {
        Controls().SetControlText(control, QString());
        return;
    }
    Controls().SetControlText(control, QString::asprintf(format != nullptr ? format : "%d", value).trimmed());
}

void EditHandlers::FillEnumCombo(int id, int control, int order)
{
    auto* combo = qobject_cast<QComboBox*>(Controls().Control(control));
    if (editor_ == nullptr || combo == nullptr) {
        return;
    }
    // Clearing and filling change the current index; with signals on, that would look like a
    // choice made by the user.
    const QSignalBlocker quiet(combo);
    combo->clear();
    JOVDataEditor::EnumEntries entries;
    editor_->getEnumEntries(id, entries);
    for (const auto& entry : entries) {
        int position = combo->count();
        if (order == 1) {
            for (int i = 0; i < combo->count(); ++i) {
                // Inserts before the first larger value, so equal values keep the editor's order.
                // Values 3, 1, 2 arrive at positions 0, 0 and 1 and end as 1, 2, 3.
                if (combo->itemData(i).toInt() > entry.value) {
                    position = i;
                    break;
                }
            }
        } else if (order != 0) {
            for (int i = 0; i < combo->count(); ++i) {
                if (combo->itemText(i).compare(entry.text, Qt::CaseInsensitive) > 0) {
                    position = i;
                    break;
                }
            }
        }
        combo->insertItem(position, entry.text, entry.value);
        if (host_ == Host::Pane && entry.selected) {
            // Entries inserted above this one later do not lose the selection: QComboBox moves its
            // current index along with the item.
            combo->setCurrentIndex(position);
        }
    }
    if (host_ == Host::Pane) {
        // A pane leaves a single entry enabled if the control may be; a view disables a list of
        // fewer than two and otherwise keeps the state as it was.
        combo->setEnabled(!entries.empty() && MayEnable(control));
    } else if (entries.size() < 2) {
        combo->setEnabled(false);
    }
}

void EditHandlers::SelectEnumValue(int id, int control)
{
    auto* combo = qobject_cast<QComboBox*>(Controls().Control(control));
    if (editor_ == nullptr || combo == nullptr) {
        return;
    }
    const QSignalBlocker quiet(combo);
    // Cleared first, so a value that cannot be read or is not in the list shows as no selection
    // instead of the previous one.
    combo->setCurrentIndex(-1);
    if (combo->count() == 0) {
        combo->setEnabled(false);
        return;
    }
    int value = 0;
    if (!editor_->getEnumParam(id, value)) {
        return;
    }
    const int index = combo->findData(value);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        // One entry leaves nothing to choose. The request goes through the host's EnableControl,
        // which can still refuse it.
        EnableControl(control, combo->count() > 1);
    }
}

void EditHandlers::OnEnumSelChange(int id, int control)
{
    auto* combo = qobject_cast<QComboBox*>(Controls().Control(control));
    if (editor_ == nullptr || combo == nullptr || combo->currentIndex() < 0) {
        return;
    }
    const int value = combo->currentData().toInt();
    if (host_ == Host::Pane) {
        if (editor_->setEnumParam(id, value)) {
            ShowNotice(control);
        }
        return;
    }
    int present = 0;
    // Choosing the entry already in force writes nothing in a view; a pane writes without this
    // comparison.
    if (editor_->getEnumParam(id, present) && present == value) {
        return;
    }
    if (!editor_->setEnumParam(id, value)) {
        const QString message = TakeMessage();
        if (!message.isEmpty()) {
            FormMessageBox(message, QMessageBox::Ok, QMessageBox::Critical);
        }
    }
    ShowNotice(control);
}

void EditHandlers::ShowCheckBox(int id, int control)
{
    auto* box = qobject_cast<QAbstractButton*>(Controls().Control(control));
    if (editor_ == nullptr || box == nullptr) {
        return;
    }
    int value = 0;
    const QSignalBlocker quiet(box);
    // Only a readable value of exactly 1 shows as checked.
    box->setChecked(editor_->getIntParam(id, value) && value == 1);
}

void EditHandlers::OnCheckBoxClicked(int id, int control)
{
    auto* box = qobject_cast<QAbstractButton*>(Controls().Control(control));
    if (editor_ == nullptr || box == nullptr) {
        return;
    }
    const bool checked = box->isChecked();
    // Both steps have to succeed, and the second is not tried if the first is refused.
    if (editor_->acceptIntParam(id, checked ? 1 : 0) && editor_->markAccepted(id)) {
        ShowNotice(control);
        Controls().OnEditSetFocus(control);
        return;
    }
    const QString message = TakeMessage();
    if (message.isEmpty()) {
        return;
    }
    // Puts the box back to its state before the click, with signals blocked so that this is not
    // taken for another change. Without a message the box stays as clicked.
    const QSignalBlocker quiet(box);
    box->setChecked(!checked);
    if (host_ == Host::Pane) {
        FormMessageBox(message, QMessageBox::Ok, QMessageBox::Critical);
    }
}

void EditHandlers::ShowEditorError(const QString& title, int control)
{
    if (editor_ != nullptr) {
        Controls().ShowBalloon(control, title, TakeMessage());
    }
}

void EditHandlers::ShowEntryNotice(int control, double typed, bool readBack, double stored)
{
    FormControls& controls = Controls();
    // A value the parameter cannot hold is stored as the nearest one it can: say so, as any other
    // adjustment of an entry is told, in a form's own fields and in its panes alike.
    if (readBack && !editor_->hasNotice() && IsRounded(typed, stored)) {
        controls.ShowBalloon(control, QStringLiteral("Data Modified"), RoundedNotice(stored));
    } else {
        ShowNotice(control);
    }
    // Comes last, so that the next comparison starts from the text as it stands after the entry.
    controls.OnEditSetFocus(control);
}

void EditHandlers::ShowNotice(int control)
{
    if (editor_ == nullptr) {
        return;
    }
    if (!editor_->hasNotice()) {
        if (host_ == Host::View) {
            Controls().ReshowBalloon();
        }
        return;
    }
    // A notice is taken as a sign that data changed, so the editor is marked modified along with
    // showing it.
    editor_->setModified(true);
    Controls().ShowBalloon(control, QStringLiteral("Data Modified"), editor_->takeNotice());
}

}  // namespace jov::mfcext::mvc
