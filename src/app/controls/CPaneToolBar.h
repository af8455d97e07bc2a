#pragma once

#include <QToolBar>

#include <vector>

namespace jov::setup::qor {

// A toolbar at the top of a pane: it takes the first place in the pane's layout, so that the
// pane's other controls move down to make room, and lets the pane enable its buttons. Each
// button's action carries its command id.
class CPaneToolBar : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        int commandId;
        QString text;
        QIcon icon;
    };

    explicit CPaneToolBar(QWidget* pane);

    // Creates the buttons in the pane's top row; false when the pane has no layout to put it in.
    bool CreatePaneToolBar(int toolbarId, const std::vector<Button>& buttons);
    // True when the button's enabled state changed.
    bool EnableButton(int commandId, bool enable);
    QAction* ActionOf(int commandId) const;
};

}  // namespace jov::setup::qor
