#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QShortcut;
class QWidget;

namespace jov::setup::qor {

// The disable hot key: one function key (F4 unless the user chose another) that disables the
// bridge of, or stops, this program's connected drive. Linux desktops offer programs no global
// key grab, so the key is an application-wide shortcut: it acts while any window of this program
// has the focus, and never on another program's drives. The key is kept in the profile value
// "Settings/DisableHotKey": the key code in the upper 16 bits, the modifiers in the lower 16
// (Windows virtual-key codes, F1 = 0x70, so that stored profiles keep their meaning).
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    enum Action : int { SoftwareDisable = 0, SoftwareStop = 1 };
    static constexpr int kF2 = 0x71;
    static constexpr int kF4 = 0x73;
    static constexpr int kF11 = 0x7A;
    // Modifier flags of a stored key.
    static constexpr int kShift = 1;
    static constexpr int kCtrl = 2;
    static constexpr int kAlt = 4;

    GlobalHotKey(QWidget& window, QString company, QString product, std::function<void()> pressed);

    // Takes the stored key, or F4 when none is stored or it cannot be taken. Every key taken is
    // stored, the default too.
    void Install();
    // Drops the current key and takes the new one. False when another command of the window
    // already uses the key (the old key is then gone too).
    bool ChangeKey(int key, int modifiers);
    void Remove();
    // The stored key; the outputs stay as they are when nothing is stored.
    void ReadSaved(int& key, int& modifiers) const;
    QString CurrentText() const { return currentText_; }
    static QString KeyText(int key, int modifiers);
    // The key as Qt names it; empty for a key this program cannot bind.
    static QKeySequence Sequence(int key, int modifiers);

    int Action() const { return action_; }
    void SetAction(int action) { action_ = action; }
    QShortcut* Shortcut() const { return shortcut_; }

private:
    bool RegisterKey(int key, int modifiers);

    QWidget& window_;
    QString company_;
    QString product_;
    std::function<void()> pressed_;
    QShortcut* shortcut_ = nullptr;
    QString currentText_;
    int action_ = SoftwareDisable;
};

}  // namespace jov::setup::qor
