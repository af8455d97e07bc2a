#pragma once

#include "app/LocationDialog.h"

namespace jov::mfcext::mvc {
class CJOVApp;
}

namespace jov::setup::qor {

// "Select Motor DB file Location": which motor database file the program uses. The caller stores
// the selected path after OK.
class MotorDbFileLocDlg : public LocationDialog {
    Q_OBJECT
public:
    MotorDbFileLocDlg(const jov::mfcext::mvc::CJOVApp& app, QWidget* parent);

protected:
    void OnChoose() override;
    void OnDefault() override;
};

}  // namespace jov::setup::qor
