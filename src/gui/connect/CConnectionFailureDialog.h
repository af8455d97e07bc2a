#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace jov::setup::qor {

// After an automatic commutation has moved the motor back and forth: did it travel the expected
// distance? Two large buttons carry the two answers, formatted with the travel (revolutions for a
// rotary motor, a distance in the motor's length unit for a linear one). Accepted: the motor moved
// as expected; rejected: it did not and the motor data must be edited.
class CConnectionFailureDialog : public QDialog {
    Q_OBJECT
public:
    explicit CConnectionFailureDialog(QWidget* parent = nullptr);

    void SetLinear(bool linear) { linear_ = linear; }
    void SetRevolutions(double revolutions) { revolutions_ = revolutions; }
    void SetDistance(double distance) { distance_ = distance; }
    void SetUnits(const QString& units) { units_ = units; }

    // The answers as the buttons show them (formed when the dialog is shown).
    QString ConfirmText() const;
    QString DenyText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString units_;
    bool linear_ = false;
    double revolutions_ = 0;
    double distance_ = 0;
    QPushButton* confirm_;
    QPushButton* deny_;
};

}  // namespace jov::setup::qor
