#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace jov::setup::qor {

// The common layout of the two location dialogs: an explanation, the chosen location, "Choose
// Location" and "Default" buttons, OK and Cancel.
class LocationDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IdShown = 4211, IdChoose = 4212, IdDefault = 4213, IdExplanation = 4214 };

    const QString& Selected() const { return selected_; }

protected:
    LocationDialog(QWidget* parent, const QString& title, const QString& explanation);

    void SetSelected(const QString& location);
    QPushButton* DefaultButton() const { return default_; }
    virtual void OnChoose() = 0;
    virtual void OnDefault() = 0;

private:
    QString selected_;
    QLineEdit* shown_;
    QPushButton* default_;
};

}  // namespace jov::setup::qor
