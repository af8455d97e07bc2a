#pragma once

#include "framework/CJOVSaveDlg.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace jov::setup::qor {

// "Save Changes": what to do with the session's unsaved changes (keep them, save the project to a
// file, store them in the drive's non-volatile memory). The application sets the flags before it
// runs the dialog; the controls follow them when the dialog is shown.
class CSessionSaveDlg : public jov::mfcext::mvc::CJOVSaveDlg {
    Q_OBJECT
public:
    enum ControlId {
        IdOk = 1,
        IdCancel = 2,
        IdHeading = 3633,
        IdIcon = 3635,
        IdChangedList = 2684,
        IdKeep = 3624,
        IdSave = 3351,
        IdStore = 3646,
        IdDriveNotice = 3647,
    };

    CSessionSaveDlg(QWidget* parent, bool connected);

    // Sets the controls from the flags (done when the dialog is shown).
    void InitControls();

protected:
    void showEvent(QShowEvent* event) override;
    void ShowDriveState() override;
    void ReadStoreChoice() override;
    void ReadKeepChoice() override;
    void ReadSaveChoice() override;

private:
    void OnKeepClicked();

    QLabel* heading_;
    QListWidget* list_;
    QCheckBox* keep_;
    QCheckBox* save_;
    QCheckBox* store_;
    // What the session said while the question was open (a drive lost under it).
    QLabel* driveNotice_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool initialised_ = false;
};

}  // namespace jov::setup::qor
