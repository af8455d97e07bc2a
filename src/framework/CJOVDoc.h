#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QWidget>

namespace jov::mfcext::mvc {

class CJOVChildFrame;
class CJOVDocTemplate;

// The document of one opened form. It holds no data (the form's data lives in the drive model and
// the parameter cache): it ties the form's one view to its frame and carries the modified flag
// that puts the "*" into the frame title. It belongs to its frame and dies with it.
class CJOVDoc : public QObject {
    Q_OBJECT
public:
    CJOVDoc(CJOVDocTemplate& docTemplate, QWidget* view, CJOVChildFrame& frame);

    CJOVDocTemplate& Template() const { return docTemplate_; }
    QWidget* FirstView() const { return view_; }
    CJOVChildFrame& Frame() const { return frame_; }

    bool IsModified() const { return modified_; }
    // Stores the flag and shows it in the frame title ("Motor*").
    void SetModifiedFlag(bool modified);
    // Stores the flag only (a form view keeps its frame title itself).
    void StoreModifiedFlag(bool modified) { modified_ = modified; }
    // Asked before the form closes: true when it may. Unmodified documents always may. A form
    // view's modified document asks what to do with the changes (unless auto apply decides), then
    // validates and applies them, saves and stores as chosen and resets the drive when the view
    // needs it; other views are asked through their close check.
    bool SaveModified();
    // Set by the application's save-all pass just before it asks the document to save.
    void SetClosing(bool closing) { closing_ = closing; }
    // Applies the view's changes; the view's result.
    bool DoSave();
    // The frame's title: the document name, followed by "*" while modified.
    QString Title() const;

private:
    CJOVDocTemplate& docTemplate_;
    QPointer<QWidget> view_;
    CJOVChildFrame& frame_;
    bool modified_ = false;
    bool closing_ = false;
};

}  // namespace jov::mfcext::mvc
