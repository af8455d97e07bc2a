#pragma once

#include <QListWidget>

namespace jov::setup::qor {

// A list whose items are centred, shown inverted when selected and framed in red when focused.
class CColorChangeListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CColorChangeListBox(QWidget* parent = nullptr);
};

}  // namespace jov::setup::qor
