#include "framework/CJOVChildFrame.h"

#include "framework/CJOVDoc.h"

#include <QCloseEvent>
#include <QScrollArea>

namespace jov::mfcext::mvc {

CJOVChildFrame::CJOVChildFrame(QWidget* view) : view_(view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(view);
    setWidget(scroll);
}

void CJOVChildFrame::CloseWithoutAsking()
{
    asked_ = true;
    close();
}

void CJOVChildFrame::closeEvent(QCloseEvent* event)
{
    if (!asked_ && document_ != nullptr && !document_->SaveModified()) {
        event->ignore();
        return;
    }
    // The form sits in a scroll area, which the sub-window closes: the form is told of the close
    // itself, so that it ends its work on the session (a sync, a poll) before the session goes.
    if (view_ != nullptr && !view_->close()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        // The form is gone for the templates at once, not only when the frame is deleted later.
        delete document_;
        document_ = nullptr;
    }
}

}  // namespace jov::mfcext::mvc
