#include "app/frame/GlobalHotKey.h"

#include "framework/Settings.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace jov::setup::qor {

namespace {

const QString kStoredKey = QStringLiteral("Settings/DisableHotKey");
constexpr int kF1 = 0x70;
constexpr int kF24 = 0x87;

}  // namespace

GlobalHotKey::GlobalHotKey(QWidget& window, QString company, QString product, std::function<void()> pressed)
    : QObject(&window), window_(window), company_(std::move(company)), product_(std::move(product)),
      pressed_(std::move(pressed))
{}

QKeySequence GlobalHotKey::Sequence(int key, int modifiers)
{
    int qtKey = 0;
    if (key >= kF1 && key <= kF24) {
        qtKey = Qt::Key_F1 + (key - kF1);
    } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        qtKey = key;
    } else {
        return {};
    }
    Qt::KeyboardModifiers mods;
    if (modifiers & kShift) {
        mods |= Qt::ShiftModifier;
    }
    if (modifiers & kCtrl) {
        mods |= Qt::ControlModifier;
    }
    if (modifiers & kAlt) {
        mods |= Qt::AltModifier;
    }
    return QKeySequence(QKeyCombination(mods, Qt::Key(qtKey)));
}

QString GlobalHotKey::KeyText(int key, int modifiers)
{
    QString text;
    if (modifiers & kCtrl) {
        text += QStringLiteral("Ctrl+");
    }
    if (modifiers & kAlt) {
        text += QStringLiteral("Alt+");
    }
    if (modifiers & kShift) {
        text += QStringLiteral("Shift+");
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        return text + QLatin1Char(' ') + QChar(key);
    }
    if (key >= kF1 && key <= kF24) {
        return text + QStringLiteral("F%1").arg(key - kF1 + 1);
    }
    return text;
}

void GlobalHotKey::ReadSaved(int& key, int& modifiers) const
{
    auto profile = jov::mfcext::mvc::UserProfile(company_, product_);
    bool ok = false;
    const unsigned value = profile->value(kStoredKey).toUInt(&ok);
    if (ok) {
        key = int(value >> 16);
        modifiers = int(value & 0xFFFF);
    }
}

void GlobalHotKey::Install()
{
    int key = 0;
    int modifiers = 0;
    ReadSaved(key, modifiers);
    if (key != 0 && RegisterKey(key, modifiers)) {
        return;
    }
    RegisterKey(kF4, 0);
}

bool GlobalHotKey::ChangeKey(int key, int modifiers)
{
    Remove();
    return RegisterKey(key, modifiers);
}

void GlobalHotKey::Remove()
{
    delete shortcut_;
    shortcut_ = nullptr;
    currentText_.clear();
}

bool GlobalHotKey::RegisterKey(int key, int modifiers)
{
    const QKeySequence sequence = Sequence(key, modifiers);
    if (sequence.isEmpty()) {
        return false;
    }
    // A key another command of the window answers to cannot be the hot key as well.
    const QList<QAction*> actions = window_.findChildren<QAction*>();
    for (const QAction* action : actions) {
        if (action->shortcuts().contains(sequence)) {
            return false;
        }
    }
    delete shortcut_;
    shortcut_ = new QShortcut(sequence, &window_);
    shortcut_->setContext(Qt::ApplicationShortcut);
    shortcut_->setAutoRepeat(false);
    connect(shortcut_, &QShortcut::activated, this, [this] { pressed_(); });
    currentText_ = KeyText(key, modifiers);
    // The key in use is the key stored, the default F4 included.
    auto profile = jov::mfcext::mvc::UserProfile(company_, product_);
    profile->setValue(kStoredKey, (unsigned(key) << 16) | unsigned(modifiers & 0xFFFF));
    jov::mfcext::mvc::Flush(*profile);
    return true;
}

}  // namespace jov::setup::qor
