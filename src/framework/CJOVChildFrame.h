#pragma once

#include <QMdiSubWindow>

namespace jov::mfcext::mvc {

class CJOVDoc;

// The frame of every opened form: one tab of a tab group, holding the form's view. It has no
// system menu, and its title is the document's (the document name, "*" while modified). Closing
// it asks the document first and then destroys frame, view and document together. The view sits
// in a scroll area: a form larger than the room the window leaves it scrolls instead of squeezing
// below its minimum size; with room enough it fills the frame as before.
class CJOVChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CJOVChildFrame(QWidget* view);

    QWidget* View() const { return view_; }

    void SetDocument(CJOVDoc* document) { document_ = document; }
    CJOVDoc* Document() const { return document_; }
    // Closes the form without asking its document (the caller asked already, or discards it).
    void CloseWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* view_;
    CJOVDoc* document_ = nullptr;
    bool asked_ = false;
};

}  // namespace jov::mfcext::mvc
