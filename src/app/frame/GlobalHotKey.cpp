#include "app/frame/GlobalHotKey.h"

#include "framework/Settings.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace jov::setup::qor {

namespace {

const QString kStoredKey = QStringLiteral("Settings/DisableHotKey");
constexpr int kF1 = 0x70;
constexpr int kF24 = 0x87;

// The X keysym of a stored key: F1 is 0xFFBE, digits are themselves, letters their lower case.
xcb_keysym_t KeysymOf(int key)
{
    if (key >= kF1 && key <= kF24) {
        return xcb_keysym_t(0xFFBE + (key - kF1));
    }
    if (key >= '0' && key <= '9') {
        return xcb_keysym_t(key);
    }
    if (key >= 'A' && key <= 'Z') {
        return xcb_keysym_t(key - 'A' + 'a');
    }
    return 0;
}

// The first key code of the keyboard that produces the keysym; 0 when none does.
xcb_keycode_t KeycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, xcb_keycode_t(first), std::uint8_t(count)), nullptr);
    if (mapping == nullptr) {
        return 0;
    }
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perKey = mapping->keysyms_per_keycode;
    xcb_keycode_t found = 0;
    for (int code = 0; code < count && found == 0; ++code) {
        for (int i = 0; i < perKey; ++i) {
            if (keysyms[code * perKey + i] == keysym) {
                found = xcb_keycode_t(first + code);
                break;
            }
        }
    }
    std::free(mapping);
    return found;
}

// The X modifier mask of stored modifier flags.
std::uint16_t ModMaskOf(int modifiers)
{
    return std::uint16_t((modifiers & GlobalHotKey::kShift ? XCB_MOD_MASK_SHIFT : 0) |
                         (modifiers & GlobalHotKey::kCtrl ? XCB_MOD_MASK_CONTROL : 0) |
                         (modifiers & GlobalHotKey::kAlt ? XCB_MOD_MASK_1 : 0));
}

// Caps Lock and Num Lock (Mod2 on every common keymap) must not keep the key from acting.
constexpr std::uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The modifiers a press is compared on.
constexpr std::uint16_t kCompared = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

}  // namespace

// A passive grab of one key on the root window of the program's X connection: the X server then
// sends the key to this program whichever window has the focus.
class GlobalHotKey::X11Grab : public QAbstractNativeEventFilter {
public:
    // Null when the program does not run on an X server.
    static std::unique_ptr<X11Grab> Open(std::function<void()> pressed)
    {
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 =
            application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 == nullptr || x11->connection() == nullptr) {
            return nullptr;
        }
        return std::unique_ptr<X11Grab>(new X11Grab(x11->connection(), std::move(pressed)));
    }
    ~X11Grab() override
    {
        Release();
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
    X11Grab(const X11Grab&) = delete;
    X11Grab& operator=(const X11Grab&) = delete;

    // Grabs the key; empty when it is grabbed, else why it is not.
    QString Take(int key, int modifiers)
    {
        Release();
        const xcb_keycode_t code = KeycodeOf(connection_, KeysymOf(key));
        if (code == 0) {
            return QObject::tr("the keyboard has no such key");
        }
        const std::uint16_t mask = ModMaskOf(modifiers);
        std::vector<xcb_void_cookie_t> cookies;
        for (const std::uint16_t lock : kLockVariants) {
            cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, std::uint16_t(mask | lock), code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        bool refused = false;
        for (const xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                refused = true;
                std::free(error);
            }
        }
        keycode_ = code;
        mask_ = mask;
        if (refused) {
            Release();
            return QObject::tr("another program holds the key");
        }
        down_ = false;
        return {};
    }
    void Release()
    {
        if (keycode_ == 0) {
            return;
        }
        for (const std::uint16_t lock : kLockVariants) {
            xcb_ungrab_key(connection_, keycode_, root_, std::uint16_t(mask_ | lock));
        }
        xcb_flush(connection_);
        keycode_ = 0;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (keycode_ == 0 || eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7F;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
            return false;
        }
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (key->detail != keycode_ || key->event != root_) {
            return false;
        }
        if (type == XCB_KEY_RELEASE) {
            // Whatever modifiers are still down: the key is up.
            down_ = false;
            releasedAt_ = key->time;
            return true;
        }
        if ((key->state & kCompared) != mask_) {
            return false;
        }
        // A key held down repeats: as presses alone, or as a release and a press of one time.
        const bool repeat = down_ || key->time == releasedAt_;
        down_ = true;
        if (!repeat) {
            pressed_();
        }
        return true;
    }

private:
    X11Grab(xcb_connection_t* connection, std::function<void()> pressed)
        : connection_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          pressed_(std::move(pressed))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::function<void()> pressed_;
    xcb_keycode_t keycode_ = 0;
    std::uint16_t mask_ = 0;
    bool down_ = false;
    xcb_timestamp_t releasedAt_ = 0;
};

GlobalHotKey::GlobalHotKey(QWidget& window, QString company, QString product, std::function<void()> pressed)
    : QObject(&window), window_(window), company_(std::move(company)), product_(std::move(product)),
      pressed_(std::move(pressed))
{
    // The press comes inside the X event dispatch: the command runs after it, as a shortcut's does.
    x11_ = X11Grab::Open([this] {
        QMetaObject::invokeMethod(
            this, [this] { Pressed(); }, Qt::QueuedConnection);
    });
    if (x11_ == nullptr) {
        localReason_ = tr("this desktop offers no system-wide key");
    }
}

GlobalHotKey::~GlobalHotKey() = default;

void GlobalHotKey::Pressed()
{
    pressed_();
}

QString GlobalHotKey::StatusText() const
{
    if (systemWide_ || currentText_.isEmpty()) {
        return currentText_;
    }
    return tr("%1 (only while this program has the focus: %2)").arg(currentText_, localReason_);
}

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
    if (x11_ != nullptr) {
        x11_->Release();
    }
    systemWide_ = false;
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
    shortcut_ = nullptr;
    if (x11_ != nullptr) {
        localReason_ = x11_->Take(key, modifiers);
    }
    systemWide_ = x11_ != nullptr && localReason_.isEmpty();
    if (!systemWide_) {
        shortcut_ = new QShortcut(sequence, &window_);
        shortcut_->setContext(Qt::ApplicationShortcut);
        shortcut_->setAutoRepeat(false);
        connect(shortcut_, &QShortcut::activated, this, [this] { Pressed(); });
    }
    currentText_ = KeyText(key, modifiers);
    // The key in use is the key stored, the default F4 included.
    auto profile = jov::mfcext::mvc::UserProfile(company_, product_);
    profile->setValue(kStoredKey, (unsigned(key) << 16) | unsigned(modifiers & 0xFFFF));
    jov::mfcext::mvc::Flush(*profile);
    return true;
}

}  // namespace jov::setup::qor
