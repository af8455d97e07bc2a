/*
 * Completes typed text in an editable combo box from its list, which a subclass may refill on each
 * edit. A key press first passes the event filter, which decides whether completion is wanted; the
 * line edit then changes its text, and its textEdited signal runs the completion. Texts set by the
 * code do not emit textEdited, so completion does not trigger itself.
 */
#include "app/controls/CComboCompletion.h"

#include "persist/motordb/SearchTrie.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace jov::setup::qor {

CComboCompletion::CComboCompletion(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's built-in completer would otherwise complete the same text as well.
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CComboCompletion::OnEditUpdate);
}

bool CComboCompletion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        complete_ = key != Qt::Key_Delete && key != Qt::Key_Backspace;
    }
    return QComboBox::eventFilter(watched, event);
}

void CComboCompletion::OnEditUpdate(const QString& typed)
{
    if (!complete_) {
        return;
    }
    QLineEdit* edit = lineEdit();
    const int n = static_cast<int>(typed.size());
    // Caret and selection are read before the list is refilled, because refilling rewrites the
    // text and moves the caret.
    const int selectionStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int selectionEnd =
        edit->hasSelectedText() ? selectionStart + static_cast<int>(edit->selectedText().size()) : selectionStart;
    {
        // Refilling changes the current index; blocking the combo box's signals hides these steps
        // from its listeners.
        const QSignalBlocker quiet(this);
        FillList();
    }
    // Read again, since FillList may have trimmed what was typed.
    const QString text = edit->text();
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        edit->setText(text);
        edit->setSelection(selectionStart, selectionEnd - selectionStart);
        return;
    }
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(found);
    }
    edit->setText(itemText(found));
    if (selectionEnd < n) {
        // The user edits inside the text: the old selection stays.
        edit->setSelection(selectionStart, selectionEnd - selectionStart);
    } else {
        // Typing "ab" with the entry "ABC-1" shows "ABC-1" and selects 3 characters from position
        // 2.
        edit->setSelection(static_cast<int>(text.size()), static_cast<int>(itemText(found).size() - text.size()));
    }
}

void MDBComboCompletion::FillList()
{
    QLineEdit* edit = lineEdit();
    const QString trimmed = edit->text().trimmed();
    clear();
    // Clearing the list also empties the line edit, so the text is put back at once, before the
    // early returns below.
    edit->setText(trimmed);
    if (trie_ == nullptr) {
        return;
    }
    const std::string prefix = trimmed.toStdString();
    if (!trie_->HasPrefix(prefix)) {
        return;
    }
    for (const std::string& completion : trie_->FindCompletions(prefix)) {
        addItem(QString::fromStdString(completion));
    }
    // The first item added to an empty combo box becomes current and lands in the line edit, so
    // the typed text is restored again.
    edit->setText(trimmed);
}

}  // namespace jov::setup::qor
