/*
 * Builds a message box with three buttons and records which one was pressed. Each button's handler
 * stores its choice before it closes the box, so the caller can read the choice as soon as exec()
 * returns.
 */
#include "gui/firmware/DownloadActionDlg.h"

#include "framework/ControlId.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

DownloadActionDlg::DownloadActionDlg(const QString& message, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Download Firmware"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(message, this);
    QFont font = text->font();
    font.setPointSize(12);
    text->setFont(font);
    text->setWordWrap(true);
    // The width is measured after the 12 point font is set, so it fits about 72 average characters
    // of that font.
    text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 72);
    mfcext::mvc::SetControlId(text, IdMessage);
    layout->addWidget(text);

    auto* buttons = new QDialogButtonBox(this);
    const auto add = [this, buttons](const QString& label, int id, Choice choice, QDialogButtonBox::ButtonRole role) {
        QPushButton* button = buttons->addButton(label, role);
        mfcext::mvc::SetControlId(button, id);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            choice_ = choice;
            choice == CancelDownload ? reject() : accept();
        });
        return button;
    };
    // The doubled ampersand shows as one; a single one would mark a keyboard shortcut. Enter
    // presses this button by default.
    add(QStringLiteral("Save && Continue"), IdSave, SaveAndContinue, QDialogButtonBox::AcceptRole)->setDefault(true);
    add(QStringLiteral("Don't Save && Continue"), IdDontSave, ContinueWithoutSaving, QDialogButtonBox::AcceptRole);
    add(QStringLiteral("Cancel Download"), IdCancel, CancelDownload, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
}

}  // namespace jov::setup::qor
