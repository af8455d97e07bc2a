#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace jov::mfcext::mvc {

// One message box the program wants to show.
struct MessageBoxRequest {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Answers a message box in place of the user (tests install one so that nothing waits for a
// person).
using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;

}  // namespace jov::mfcext::mvc
