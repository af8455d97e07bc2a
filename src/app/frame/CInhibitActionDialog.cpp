/*
 * Edits the hot key and its action, converting between the Qt key sequence in the control and the
 * stored pair of key code and modifier bits. The constructor keeps the saved key in previousKey_
 * and previousModifiers_, and accept falls back on them whenever the new choice is empty or
 * refused. SetKeyInControl and KeyInControl are the two directions of the conversion. The dialog
 * closes with OK only after GlobalHotKey has taken the key.
 */
#include "app/frame/CInhibitActionDialog.h"

#include "app/frame/GlobalHotKey.h"
#include "framework/ControlId.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

using jov::mfcext::mvc::SetControlId;

CInhibitActionDialog::CInhibitActionDialog(GlobalHotKey& hotKey, int accessState, QWidget* parent)
    : QDialog(parent), hotKey_(hotKey), action_(new QButtonGroup(this)), key_(new QKeySequenceEdit), prompt_(new QLabel)
{
    setObjectName(QStringLiteral("HotKeySettings"));
    setWindowTitle(tr("Hot Key Settings"));
    auto* disable = new QRadioButton(tr("Software &Disable"));
    auto* stop = new QRadioButton(tr("Software &Stop"));
    SetControlId(disable, IdSoftwareDisable);
    SetControlId(stop, IdSoftwareStop);
    // The button ids are the action values themselves, so accept can pass checkedId straight to
    // SetAction.
    action_->addButton(disable, GlobalHotKey::SoftwareDisable);
    action_->addButton(stop, GlobalHotKey::SoftwareStop);
    // Any action other than SoftwareStop selects the disable button, so one button is checked from
    // the start and checkedId has a real id to return.
    action_
        ->button(hotKey.Action() == GlobalHotKey::SoftwareStop ? GlobalHotKey::SoftwareStop
                                                               : GlobalHotKey::SoftwareDisable)
        ->setChecked(true);
    auto* function = new QGroupBox(tr("Function"));
    auto* functionLayout = new QVBoxLayout(function);
    functionLayout->addWidget(disable);
    functionLayout->addWidget(stop);

    SetControlId(key_, IdHotKey);
    auto* corresponds = new QLabel(tr("Hot Key corresponds to"));
    SetControlId(corresponds, IdCorresponds);
    corresponds->setBuddy(key_);
    SetControlId(prompt_, IdPrompt);
    prompt_->setWordWrap(true);

    // Must run before the control is filled; accept also needs these two values later.
    hotKey.ReadSaved(previousKey_, previousModifiers_);
    SetKeyInControl(previousKey_, previousModifiers_);
    prompt_->setText(tr("Type a function key (F2 through F11) to assign a hot key to the selected function. "
                        "(Currently %1)")
                         .arg(hotKey.CurrentText()));

    auto* note = new QLabel(tr("The key acts while a window of this program has the focus, and only on the drive "
                               "this program is connected to."));
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(accessState == 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* keyRow = new QFormLayout;
    keyRow->addRow(corresponds, key_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(function);
    layout->addWidget(prompt_);
    layout->addLayout(keyRow);
    layout->addWidget(note);
    layout->addWidget(buttons);

    // The default box. MessageBox takes the text first and QMessageBox::warning the caption first,
    // hence the swap.
    box_ = [this](const QString& text, const QString& caption) { QMessageBox::warning(this, caption, text); };
}

void CInhibitActionDialog::SetKeyInControl(int key, int modifiers)
{
    key_->setKeySequence(key == 0 ? QKeySequence() : GlobalHotKey::Sequence(key, modifiers));
}

void CInhibitActionDialog::KeyInControl(int& key, int& modifiers) const
{
    key = 0;
    modifiers = 0;
    const QKeySequence sequence = key_->keySequence();
    if (sequence.isEmpty()) {
        return;
    }
    // A key sequence can hold several combinations; only the first one counts.
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    // The Meta key has its own bit so that a combination with it is not taken for the bare
    // function key.
    modifiers = (mods & Qt::ShiftModifier ? GlobalHotKey::kShift : 0) |
                (mods & Qt::ControlModifier ? GlobalHotKey::kCtrl : 0) |
                (mods & Qt::AltModifier ? GlobalHotKey::kAlt : 0) | (mods & Qt::MetaModifier ? 8 : 0);
    const int qtKey = combination.key();
    // F1 to F24 become 0x70 to 0x87; F4, for example, is 0x70 + 3 = 0x73. Other keys give -1 and
    // not 0, because accept reads 0 as no key typed.
    key = qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24 ? 0x70 + (qtKey - Qt::Key_F1) : -1;
}

void CInhibitActionDialog::accept()
{
    hotKey_.SetAction(action_->checkedId());
    int key = 0;
    int modifiers = 0;
    KeyInControl(key, modifiers);
    // The key must be F2 to F11 without modifiers: F1, F12 and Shift+F4 are all refused. An empty
    // control passes this test and is handled below.
    const bool functionKey = key >= GlobalHotKey::kF2 && key <= GlobalHotKey::kF11 && modifiers == 0;
    if (!functionKey && key != 0) {
        box_(tr("Function keys (F2 through F11) are the only keys available for hot key assignment.  Please make "
                "another selection."),
             tr("Invalid Hot Key Assignment Error"));
        SetKeyInControl(previousKey_, previousModifiers_);
        return;
    }
    // No key at all keeps the key in effect: the drive must always have a disable key.
    if (key == 0) {
        // With no saved key either, F4 without modifiers is used.
        key = previousKey_ != 0 ? previousKey_ : GlobalHotKey::kF4;
        modifiers = previousKey_ != 0 ? previousModifiers_ : 0;
    }
    if (!hotKey_.ChangeKey(key, modifiers)) {
        // After a refusal the previous key, or F4 if none was saved, is requested again, and the
        // dialog stays open for another choice.
        hotKey_.ChangeKey(previousKey_ != 0 ? previousKey_ : GlobalHotKey::kF4, previousModifiers_);
        box_(tr("Could not register the selected hot key.  Please make another selection."),
             tr("Hot Key Registration Error"));
        SetKeyInControl(previousKey_, previousModifiers_);
        return;
    }
    // Reached only with a key in effect; the returns above skip it, which keeps the dialog open.
    QDialog::accept();
}

}  // namespace jov::setup::qor
