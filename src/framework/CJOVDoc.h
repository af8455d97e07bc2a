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
    // Asked before the form closes: true when it may. Unmodified documents always may; a
    // modified one asks its view when the view has a close check.
    bool SaveModified();
    // The frame's title: the document name, followed by "*" while modified.
    QString Title() const;

private:
    CJOVDocTemplate& docTemplate_;
    QPointer<QWidget> view_;
    CJOVChildFrame& frame_;
    bool modified_ = false;
};

}  // namespace jov::mfcext::mvc
