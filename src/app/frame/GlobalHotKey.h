#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QShortcut;
class QWidget;

namespace jov::setup::qor {

// The disable hot key: one function key (F4 unless the user chose another) that disables the
// bridge of, or stops, this program's connected drive. It is a safety key, so on X11 it is grabbed
// system-wide: it acts whichever window has the focus. Where no such grab can be had (another
// platform, or another client holds the key) it falls back to an application-wide shortcut that
// acts only while a window of this program has the focus, and `StatusText` says so. Running
// instances share one key: the one that holds it passes every press on to the others. The key is kept
// in the profile value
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
    // True while the key acts whatever window has the focus.
    bool IsSystemWide() const { return systemWide_; }
    // True while another running instance holds the key and passes its presses on.
    bool IsShared() const;
    // Told once, with `SharedKeyText`, when the key is first shared with another instance.
    void SetSharedNotice(std::function<void(const QString&)> notice) { sharedNotice_ = std::move(notice); }
    static QString SharedKeyText();
    // The key as the status bar names it: the key alone while it is system-wide, else the key and
    // why it acts only while this program has the focus.
    QString StatusText() const;
    static QString KeyText(int key, int modifiers);
    // The key as Qt names it; empty for a key this program cannot bind.
    static QKeySequence Sequence(int key, int modifiers);

    int Action() const { return action_; }
    void SetAction(int action) { action_ = action; }
    QShortcut* Shortcut() const { return shortcut_; }

    ~GlobalHotKey() override;

    class X11Grab;

private:
    bool RegisterKey(int key, int modifiers);
    void Pressed();

    QWidget& window_;
    QString company_;
    QString product_;
    std::function<void()> pressed_;
    QShortcut* shortcut_ = nullptr;
    QString currentText_;
    std::unique_ptr<X11Grab> x11_;
    bool systemWide_ = false;
    int key_ = 0;
    int modifiers_ = 0;
    std::function<void(const QString&)> sharedNotice_;
    bool sharedNoticeShown_ = false;
    QString localReason_;
    int action_ = SoftwareDisable;
};

}  // namespace jov::setup::qor
