#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QListWidget;
class QTabWidget;

namespace jov::setup::qor {

// "Customize": chooses which commands each of the main window's toolbars shows. One page a
// toolbar lists the commands a toolbar may carry, checked where the toolbar shows them; Reset
// puts the page's toolbar back to its default buttons. New toolbars cannot be made here.
class ToolbarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    struct Bar {
        QString title;
        QList<int> shown;     // the command ids the toolbar shows now, in order
        QList<int> defaults;  // its buttons as the program starts
    };

    // `commands`: the commands offered, in the order a toolbar shows them; each action's data is
    // its command id.
    ToolbarCustomizeDialog(QList<Bar> bars, QList<QAction*> commands, QWidget* parent = nullptr);

    // The command ids chosen for the toolbar of that page, in the offered order.
    QList<int> Chosen(int bar) const;
    QTabWidget& Pages() const { return *pages_; }
    QListWidget& List(int bar) const;
    // Checks exactly the default buttons of the current page's toolbar.
    void ResetCurrent();

private:
    void Check(int bar, const QList<int>& commands);

    QList<Bar> bars_;
    QList<QAction*> commands_;
    QTabWidget* pages_;
    QList<QListWidget*> lists_;
};

}  // namespace jov::setup::qor
