#pragma once

#include "app/LocationDialog.h"

namespace jov::mfcext::mvc {
class AppConfig;
class CJOVApp;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor {

// "Select Log file Location": where the application log is written. OK stores a changed folder
// in the user's profile itself.
class LogFileLocDlg : public LocationDialog {
    Q_OBJECT
public:
    LogFileLocDlg(jov::mfcext::mvc::CJOVApp& app, QWidget* parent);

    void accept() override;
    // Selects a folder as "Choose Location" does after the user picked it.
    void ChooseFolder(const QString& folder) { SetSelected(folder); }

protected:
    void OnChoose() override;
    void OnDefault() override;

private:
    jov::mfcext::mvc::CJOVApp& app_;
    QString defaultFolder_;
    QString initialFolder_;
};

}  // namespace jov::setup::qor
