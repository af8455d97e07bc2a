#pragma once

#include <QMessageBox>
#include <QString>

namespace jov::mfcext::mvc {

// A message box of a form: through the application (CJOVApp::DoMessageBox) when there is one,
// so that it has the program's owner and caption and tests can answer it.
QMessageBox::StandardButton FormMessageBox(const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::Icon icon = QMessageBox::NoIcon,
                                           const QString& title = QString());

}  // namespace jov::mfcext::mvc
