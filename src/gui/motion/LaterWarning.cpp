/*
 * Puts a message box off by timer until no modal window is open, trying again every 200 ms. The
 * owner is held weakly and is also the timer's context, so its end cancels the wait.
 */
#include "gui/motion/LaterWarning.h"

#include "framework/views/FormMessageBox.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace jov::setup::qor::indexing {

namespace {

constexpr int kRetryMs = 200;

void ShowWhenFree(QPointer<QObject> owner, const QString& text, const QString& title, QMessageBox::Icon icon,
                  int delayMs)
{
    if (owner == nullptr)
        return;
    QTimer::singleShot(delayMs, owner.data(), [owner, text, title, icon] {
        // Text, title and icon are captured by copy, because the caller's references may be gone
        // when this runs.
        if (QApplication::activeModalWidget() != nullptr) {
            ShowWhenFree(owner, text, title, icon, kRetryMs);
            return;
        }
        mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, icon, title);
    });
}

}  // namespace

void WarnLater(QObject* owner, const QString& text, const QString& title, QMessageBox::Icon icon)
{
    // A notice posted by the link's worker (a disconnect) is shown before.
    ShowWhenFree(owner, text, title, icon, kRetryMs);
}

}  // namespace jov::setup::qor::indexing
