#include "framework/views/FormControls.h"

#include "framework/ControlId.h"
#include "framework/views/FormBalloon.h"
#include "framework/views/ButtonAccessibility.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include <algorithm>

namespace jov::mfcext::mvc {

FormControls::FormControls(QWidget* owner) : QObject(owner), owner_(owner)
{
    InstallButtonAccessibility();
    balloon_.shown = std::chrono::steady_clock::now();
}

void FormControls::Add(int id, QWidget* control)
{
    SetControlId(control, id);
    controls_[id] = control;
    if (IsTrackedEdit(id)) {
        control->installEventFilter(this);
    }
}

QWidget* FormControls::Control(int id) const
{
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second.data() : nullptr;
}

void FormControls::RegisterControls(std::initializer_list<int> ids)
{
    enabled_.insert(enabled_.end(), ids.begin(), ids.end());
}

void FormControls::RegisterEditControls(std::initializer_list<int> ids)
{
    for (int id : ids) {
        tracked_.push_back(id);
        enabled_.push_back(id);
        if (QWidget* control = Control(id)) {
            control->installEventFilter(this);
        }
    }
}

bool FormControls::IsTrackedEdit(int id) const
{
    return std::find(tracked_.begin(), tracked_.end(), id) != tracked_.end();
}

void FormControls::BindCommit(int id, std::function<void()> handler)
{
    commits_[id] = std::move(handler);
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) {
        // Only what the user types: a text the form shows (a value put back or reformatted) is
        // no edit.
        connect(edit, &QLineEdit::textEdited, this, [this, id] {
            if (changed_ && !settingText_) {
                changed_(id);
            }
        });
    }
}

int FormControls::TrackedIdOf(const QObject* object) const
{
    for (int id : tracked_) {
        if (Control(id) == object) {
            return id;
        }
    }
    return -1;
}

int FormControls::FocusedTrackedEdit() const
{
    return TrackedIdOf(QApplication::focusWidget());
}

void FormControls::OnEditSetFocus(int id)
{
    // A new start of the edit, or a value it committed: what typing marked stays.
    typedMark_ = -1;
    if (id >= 0 && IsTrackedEdit(id)) {
        focusedEdit_ = id;
        focusText_ = GetControlText(id);
    } else {
        focusedEdit_ = -1;
        focusText_.clear();
    }
}

void FormControls::Commit(int id)
{
    const auto found = commits_.find(id);
    if (found == commits_.end() || committing_ == id) {
        return;
    }
    // A commit may move the focus (an error puts it back): that must not commit again.
    committing_ = id;
    // The balloon of an earlier commit of the edit goes; this commit shows its own, if any.
    if (balloon_.control == id && QToolTip::isVisible()) {
        QToolTip::hideText();
    }
    // Typed back to the text it had: nothing changed (what the handler shows afterwards may be
    // the new value, so the texts are compared before it runs).
    const bool typedBack = typedMark_ == id && GetControlText(id) == focusText_;
    found->second();
    committing_ = -1;
    if (typedBack) {
        DropTypedMark(id);
    }
}

void FormControls::DropTypedMark(int id)
{
    if (typedMark_ != id) {
        return;
    }
    typedMark_ = -1;
    if (unmark_) {
        unmark_(id);
    }
}

bool FormControls::CommitFocusedEdit()
{
    int id = FocusedTrackedEdit();
    if (id < 0) {
        id = focusedEdit_;
    }
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (edit == nullptr) {
        return false;
    }
    edit->deselect();
    Commit(id);
    edit->selectAll();
    OnEditSetFocus(id);
    return true;
}

QString FormControls::GetControlText(int id) const
{
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text().trimmed();
    }
    return control != nullptr ? control->property("text").toString().trimmed() : QString();
}

void FormControls::SetControlText(int id, const QString& text)
{
    // A value shown by the program is no edit of the user's: the focused edit takes it as its
    // focus text, and no change is reported.
    settingText_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) {
        edit->setText(text);
    } else if (QWidget* control = Control(id)) {
        control->setProperty("text", text);
    }
    settingText_ = false;
    if (id == focusedEdit_) {
        focusText_ = GetControlText(id);
    }
}

bool FormControls::IsEditTextChanged(int id) const
{
    return id == focusedEdit_ && GetControlText(id) != focusText_;
}

namespace {
// The tip of the balloon shown last, by any form.
QString& ShownBalloonTip()
{
    static QString tip;
    return tip;
}
}  // namespace

bool FormBalloonShown()
{
    return QToolTip::isVisible() && !ShownBalloonTip().isEmpty() && QToolTip::text() == ShownBalloonTip();
}

void DismissFormBalloon()
{
    ShownBalloonTip().clear();
    QToolTip::hideText();
}

void FormControls::ShowBalloon(int id, const QString& title, const QString& text)
{
    QWidget* control = Control(id);
    if (text.isEmpty() || control == nullptr || !IsTrackedEdit(id)) {
        return;
    }
    balloon_.control = id;
    balloon_.title = title;
    balloon_.text = text;
    balloon_.shown = std::chrono::steady_clock::now();
    const QString tip = QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    AfterFocusChange([control = QPointer<QWidget>(control), tip] {
        if (!control.isNull()) {
            ShownBalloonTip() = tip;
            QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())), tip, control);
        }
    });
}

void FormControls::AfterFocusChange(std::function<void()> action)
{
    if (!leaving_) {
        action();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void FormControls::ReshowBalloon()
{
    using namespace std::chrono;
    if (balloon_.text.isEmpty() || steady_clock::now() - balloon_.shown >= milliseconds(250)) {
        return;
    }
    if (QWidget* control = Control(balloon_.control)) {
        if (!leavingByClick_) {
            AfterFocusChange([control = QPointer<QWidget>(control)] {
                if (!control.isNull()) {
                    control->setFocus();
                }
            });
        }
        ShowBalloon(balloon_.control, balloon_.title, balloon_.text);
    }
}

void FormControls::ShowInputError(int id, const QString& message)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (edit == nullptr || !IsTrackedEdit(id)) {
        return;
    }
    edit->setText(focusText_);
    DropTypedMark(id);
    // The user clicked another field: what they type next belongs there, so the focus stays
    // where they put it and the balloon says what the field left refused.
    if (!leavingByClick_) {
        AfterFocusChange([edit = QPointer<QLineEdit>(edit)] {
            if (!edit.isNull()) {
                edit->setFocus();
                edit->selectAll();
            }
        });
    }
    if (!message.isEmpty()) {
        ShowBalloon(id, QStringLiteral("Input Error"), message);
    }
}

bool FormControls::eventFilter(QObject* watched, QEvent* event)
{
    const int id = TrackedIdOf(watched);
    if (id < 0) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::FocusIn: {
            // The focus back from a question, a pop-up or another window continues the edit that
            // was left there: what was typed before it is still to be committed.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if ((reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) || focusedEdit_ != id) {
                OnEditSetFocus(id);
            }
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A pop-up, a tool tip or another window taking the focus is not leaving the field.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && focusedEdit_ == id) {
                leaving_ = true;
                leavingByClick_ = reason == Qt::MouseFocusReason;
                Commit(id);
                leaving_ = false;
                leavingByClick_ = false;
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                // The key commits the edit and goes no further (no default button, no closing).
                if (focusedEdit_ != id) {
                    OnEditSetFocus(id);
                }
                auto* edit = qobject_cast<QLineEdit*>(Control(id));
                if (edit != nullptr) {
                    edit->deselect();
                }
                Commit(id);
                if (edit != nullptr) {
                    edit->selectAll();
                }
                OnEditSetFocus(id);
                return true;
            }
            break;
        }
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace jov::mfcext::mvc
