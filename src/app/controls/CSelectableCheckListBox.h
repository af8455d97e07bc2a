#pragma once

#include <QListWidget>

namespace jov::setup::qor {

// A check list whose entries are check-box items or plain entries: a plain entry has no check
// box and is drawn as grey text, but can still be selected and is then highlighted.
class CSelectableCheckListBox : public QListWidget {
    Q_OBJECT
public:
    static const QColor kPlainTextColour;

    explicit CSelectableCheckListBox(QWidget* parent = nullptr);

    QListWidgetItem* AddCheckItem(const QString& text, bool checked);
    QListWidgetItem* AddPlainItem(const QString& text);
    // An entry without check data.
    static bool IsPlain(const QListWidgetItem& item);
};

}  // namespace jov::setup::qor
