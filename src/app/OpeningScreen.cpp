/*
 * Shows one line of text above three buttons built from a table. A click goes through Choose(),
 * which stores the button's choice and closes the dialog as accepted; a new dialog dismissed any
 * other way still answers NoChoice.
 */
#include "app/OpeningScreen.h"

#include "app/AppIcons.h"
#include "framework/ControlId.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

using jov::mfcext::mvc::SetControlId;

OpeningScreen::OpeningScreen(QWidget* parent, const QString& product, const QIcon& icon) : QDialog(parent)
{
    setWindowTitle(product);
    setWindowIcon(icon);

    auto* heading = new QLabel(tr("Start a new project, open a project file or connect to a drive."));

    struct ButtonSpec {
        int id;
        QString text;
        QString toolTip;
        const char* bundled;
        int choice;
    };
    // The row order is the order of the buttons on screen; the numbers of the choices play no part
    // in it.
    const ButtonSpec specs[] = {
        {IdNew, tr("&New"), tr("Click to create a new project"), "new", New},
        {IdOpen, tr("&Open"), tr("Click to open an existing project file"), "open", Open},
        {IdConnect, tr("&Connect"), tr("Click to connect to a drive"), "connect", Connect},
    };
    auto* buttons = new QHBoxLayout;
    for (const ButtonSpec& spec : specs) {
        auto* button = new QToolButton;
        SetControlId(button, spec.id);
        button->setText(spec.text);
        button->setToolTip(spec.toolTip);
        button->setIcon(BundledIcon(spec.bundled));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(QSize(96, 72));
        button->setAutoRaise(false);
        // Copied out because the lambda runs long after spec and the table are gone.
        const int choice = spec.choice;
        connect(button, &QToolButton::clicked, this, [this, choice] { Choose(choice); });
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(buttons);
    // Keeps the dialog at its layout's preferred size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void OpeningScreen::Choose(int choice)
{
    // Set before accept(), so that code reacting to the closing already reads the new choice.
    choice_ = choice;
    accept();
}

}  // namespace jov::setup::qor
