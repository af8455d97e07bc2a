/*
 * Shows a message through the application object when one exists and otherwise in its own modal
 * box over the active window, returning the chosen button either way.
 */
#include "framework/views/FormMessageBox.h"

#include "framework/CJOVApp.h"

#include <QApplication>

namespace jov::mfcext::mvc {

QMessageBox::StandardButton FormMessageBox(const QString& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon, const QString& title)
{
    if (CJOVApp* app = CJOVApp::Instance()) {
        return app->DoMessageBox(text, buttons, icon, title);
    }
    // NoIcon becomes Warning here; the application path receives it unchanged.
    QMessageBox box(icon == QMessageBox::NoIcon ? QMessageBox::Warning : icon, title, text, buttons,
                    QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace jov::mfcext::mvc
