#pragma once

#include "app/CSessionSaveDlg.h"
#include "app/CSynchronizeDataDialog.h"

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace qortest {

// Answers the modal windows the program opens while a command runs, as a user would: it looks for
// a modal window every few milliseconds and hands each one once to the answer for its kind.
class ModalAnswerer : public QObject {
public:
    ModalAnswerer()
    {
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Look);
        timer_.start(10);
    }
    std::function<void(jov::setup::qor::CSynchronizeDataDialog&)> synchronize;
    std::function<void(jov::setup::qor::CSessionSaveDlg&)> sessionSave;
    // Any other modal window (a dialog of a higher layer, which the answer casts to).
    std::function<void(QWidget&)> other;
    QStringList seen;

    // An answer for `other` that accepts every dialog but a progress window of the kind given,
    // which the run it shows closes itself.
    template <class Progress>
    static std::function<void(QWidget&)> AcceptAllBut()
    {
        return [](QWidget& modal) {
            if (qobject_cast<Progress*>(&modal) == nullptr)
                if (auto* dialog = qobject_cast<QDialog*>(&modal))
                    dialog->accept();
        };
    }

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->property("answered").toBool())
            return;
        modal->setProperty("answered", true);
        seen << QString::fromLatin1(modal->metaObject()->className());
        if (auto* dialog = qobject_cast<jov::setup::qor::CSynchronizeDataDialog*>(modal);
            dialog != nullptr && synchronize)
            synchronize(*dialog);
        else if (auto* save = qobject_cast<jov::setup::qor::CSessionSaveDlg*>(modal); save != nullptr && sessionSave)
            sessionSave(*save);
        else if (other)
            other(*modal);
    }

    QTimer timer_;
};

}  // namespace qortest
