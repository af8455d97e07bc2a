#pragma once

#include <QDialog>

class QIcon;

namespace jov::setup::qor {

// The start screen: begin a new project, open one or connect to a drive. It only returns the
// choice; the application turns it into the command.
class OpeningScreen : public QDialog {
    Q_OBJECT
public:
    enum Choice { NoChoice = 0, Open = 1, Connect = 2, New = 3 };
    enum ControlId { IdNew = 3376, IdOpen = 3374, IdConnect = 3375 };

    OpeningScreen(QWidget* parent, const QString& product, const QIcon& icon);

    int GetChoice() const { return choice_; }

private:
    void Choose(int choice);

    int choice_ = NoChoice;
};

}  // namespace jov::setup::qor
