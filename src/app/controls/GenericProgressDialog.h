#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace jov::setup::qor {

// A modal progress dialog with a title, a text, a bar from 0 to 100 and Cancel. The procedure
// that runs behind it advances it with SetProgress (or a progress event, wParam the percentage);
// 100 or more closes it with OK, Cancel closes it with Cancel.
class GenericProgressDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 311;
    enum ControlIds : int { IdCancel = 2, IdProgress = 1985, IdText = 4398 };

    GenericProgressDialog(const QString& title, const QString& text, QWidget* parent = nullptr);

    void SetProgress(int percent);
    int Progress() const;

protected:
    bool event(QEvent* event) override;

private:
    QLabel* text_;
    QProgressBar* progress_;
};

}  // namespace jov::setup::qor
