#pragma once

#include <QDialog>

class QIcon;

namespace jov::mfcext::mvc {
class AppConfig;
}

namespace jov::setup::qor {

// The about box: the program's icon, version and build date, and the company.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IdVersion = 1893, IdBuildDate = 2606, IdIcon = 3039, IdVersionLabel = 3041, IdCompany = 3878 };

    CAboutDlg(const jov::mfcext::mvc::AppConfig& config, const QIcon& icon, QWidget* parent);

    // "1.2024.2" from "1.2024.2.1062", with the release kind appended when there is one (and the
    // build number for "Alpha" and "Internal" builds).
    static QString VersionText(const QString& version, const QString& releaseKind);
};

}  // namespace jov::setup::qor
