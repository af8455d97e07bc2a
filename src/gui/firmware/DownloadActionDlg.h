#pragma once

#include <QDialog>

namespace jov::setup::qor {

// "Download Firmware": before a download that may lose data, offers to save the project first.
class DownloadActionDlg : public QDialog {
    Q_OBJECT
public:
    enum Choice : int { SaveAndContinue = 0, ContinueWithoutSaving = 1, CancelDownload = 2 };
    static constexpr int kTemplateId = 1144;
    enum ControlIds : int { IdMessage = 4214, IdSave = 4287, IdDontSave = 3550, IdCancel = 2 };

    DownloadActionDlg(const QString& message, QWidget* parent);

    // The button chosen; CancelDownload also when the box was closed otherwise.
    Choice GetChoice() const { return choice_; }

private:
    Choice choice_ = CancelDownload;
};

}  // namespace jov::setup::qor
