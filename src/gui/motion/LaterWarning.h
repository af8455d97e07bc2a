#pragma once

#include <QMessageBox>
#include <QString>

class QObject;

namespace jov::setup::qor::indexing {

// Shows a warning of a motion page after the call that found it, once no other modal window is
// open: a box opened from inside a poll's landing would let the next landings open more, and the
// message that came first (the link's own, telling that it disconnects) is read first. Nothing is
// shown when `owner` is gone by then.
void WarnLater(QObject* owner, const QString& text, const QString& title = QString(),
               QMessageBox::Icon icon = QMessageBox::Warning);

}  // namespace jov::setup::qor::indexing
