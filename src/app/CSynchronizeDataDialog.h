#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QToolButton;

namespace jov::setup::qor {

// After connecting to a drive while a project is open: does the project go into the drive
// (download) or does the drive's configuration replace the project (upload)? When the project
// does not fit the drive, the download button disconnects instead and a warning line says why
// (the dialog of a fitting project has no such line at all).
// Accepted when a choice was made; rejected when the user disconnects or closes the dialog.
class CSynchronizeDataDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IdDownload = 3383, IdUpload = 3384, IdIncompatible = 2797 };
    enum Choice { kNone = 0, kDownload = 1, kUpload = 2 };

    CSynchronizeDataDialog(bool compatible, QWidget* parent);

    bool IsCompatible() const { return compatible_; }
    Choice GetChoice() const { return choice_; }

private:
    void OnDownload();
    void OnUpload();

    const bool compatible_;
    Choice choice_ = kNone;
    QToolButton* download_;
    QToolButton* upload_;
    QLabel* incompatible_ = nullptr;  // only when the project does not fit
};

// The window shown while the drive's configuration is uploaded or the project downloaded. The
// transfer reports no steps: the bar only shows that work is going on.
class CSynchronizeProgress : public QDialog {
    Q_OBJECT
public:
    CSynchronizeProgress(const QString& what, QWidget* parent);

private:
    QLabel* text_;
    QProgressBar* bar_;
};

}  // namespace jov::setup::qor
