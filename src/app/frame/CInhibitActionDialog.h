#pragma once

#include <QDialog>

#include <functional>

class QButtonGroup;
class QKeySequenceEdit;
class QLabel;

namespace jov::setup::qor {

class GlobalHotKey;

// "Hot Key Settings": chooses one function key, F2 to F11, as the disable hot key and whether it
// disables the drive's bridge ("Software Disable") or stops motion ("Software Stop").
class CInhibitActionDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IdSoftwareDisable = 3081,
        IdSoftwareStop = 3083,
        IdHotKey = 2491,
        IdCorresponds = 3091,
        IdPrompt = 3135,
    };

    // `accessState`: the session's access (OK is offered only with read/write, 0).
    CInhibitActionDialog(GlobalHotKey& hotKey, int accessState, QWidget* parent = nullptr);

    // The key now in the key control, as a stored key (code, modifiers); code 0 for none and -1
    // for a key that is not a function key.
    void KeyInControl(int& key, int& modifiers) const;
    void SetKeyInControl(int key, int modifiers);

    // Message boxes go through this (the program's DoMessageBox in use).
    using MessageBox = std::function<void(const QString& text, const QString& caption)>;
    void SetMessageBox(MessageBox box) { box_ = std::move(box); }

    void accept() override;

private:
    GlobalHotKey& hotKey_;
    QButtonGroup* action_;
    QKeySequenceEdit* key_;
    QLabel* prompt_;
    int previousKey_ = 0;
    int previousModifiers_ = 0;
    MessageBox box_;
};

}  // namespace jov::setup::qor
