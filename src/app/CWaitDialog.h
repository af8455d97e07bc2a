#pragma once

#include <QDialog>

class QLabel;

namespace jov::setup::qor {

// The modeless "Please wait: ..." window shown while the drive writes its non-volatile memory.
class CWaitDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IdMessage = 2752 };

    CWaitDialog(const QString& product, const QString& message, QWidget* parent);
    // Replaces the text and shows it at once.
    void SetMessage(const QString& message);

private:
    QLabel* message_;
};

// "Press OK to continue AutoCommutation, when motor is at rest."
class COkToContinueDialog : public QDialog {
    Q_OBJECT
public:
    explicit COkToContinueDialog(QWidget* parent);
};

}  // namespace jov::setup::qor
