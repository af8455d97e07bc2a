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
// sends the key to this program whichever window has the focus. The X server gives a key to one
// client only, so the running instances of the program share it: the one that holds the grab
// names itself in a property of the root window (the key's own atom: the key value, a press count
// and a window of its own) and counts every press there; the others act on each new count, and
// when the holder's window goes (it ended or crashed) they take the key again.
class GlobalHotKey::X11Grab : public QAbstractNativeEventFilter {
public:
    struct Events {
        std::function<void()> pressed;
        // The holder of a shared key is gone: the key is to be taken again.
        std::function<void()> holderGone;
    };
    // Null when the program does not run on an X server.
    static std::unique_ptr<X11Grab> Open(Events events)
    {
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 =
            application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 == nullptr || x11->connection() == nullptr) {
            return nullptr;
        }
        return std::unique_ptr<X11Grab>(new X11Grab(x11->connection(), std::move(events)));
    }
    ~X11Grab() override
    {
        Release();
        xcb_destroy_window(connection_, identity_);
        xcb_flush(connection_);
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
    X11Grab(const X11Grab&) = delete;
    X11Grab& operator=(const X11Grab&) = delete;

    // Grabs the key, or shares it with the instance of the program (`name`) that holds it; empty
    // when either succeeded, else why neither did.
    QString Take(const QString& name, int key, int modifiers)
    {
        Release();
        const xcb_keycode_t code = KeycodeOf(connection_, KeysymOf(key));
        if (code == 0) {
            return QObject::tr("the keyboard has no such key");
        }
        const std::uint16_t mask = ModMaskOf(modifiers);
        keyValue_ = (std::uint32_t(key) << 16) | std::uint32_t(modifiers & 0xFFFF);
        atom_ = Intern(QStringLiteral("%1 %2").arg(name).arg(keyValue_, 0, 16).toUtf8());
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
        if (!refused) {
            keycode_ = code;
            mask_ = mask;
            down_ = false;
            Publish();
            return {};
        }
        // Some of the four may have been taken; the claim on the root window is the holder's.
        Ungrab(code, mask);
        xcb_flush(connection_);
        return ShareWithHolder() ? QString() : QObject::tr("another program holds the key");
    }
    void Release()
    {
        if (keycode_ != 0) {
            Ungrab(keycode_, mask_);
            xcb_delete_property(connection_, root_, atom_);
            keycode_ = 0;
        }
        if (holder_ != 0) {
            const std::uint32_t none = 0;
            std::free(xcb_request_check(
                connection_, xcb_change_window_attributes_checked(connection_, holder_, XCB_CW_EVENT_MASK, &none)));
            holder_ = 0;
        }
        xcb_flush(connection_);
    }
    bool Shared() const { return holder_ != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (holder_ != 0 && change->window == root_ && change->atom == atom_ &&
                change->state == XCB_PROPERTY_NEW_VALUE) {
                const Published now = ReadPublished();
                if (now.valid && now.presses != presses_) {
                    presses_ = now.presses;
                    events_.pressed();
                }
            }
            return false;
        }
        if (type == XCB_DESTROY_NOTIFY) {
            const auto* gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            // Shared until the key is taken again (`Take` lets go of the holder).
            if (holder_ != 0 && gone->window == holder_) {
                events_.holderGone();
            }
            return false;
        }
        if (keycode_ == 0 || (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)) {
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
            ++presses_;
            Publish();
            events_.pressed();
        }
        return true;
    }

private:
    struct Published {
        bool valid = false;
        std::uint32_t presses = 0;
        xcb_window_t holder = 0;
    };

    X11Grab(xcb_connection_t* connection, Events events)
        : connection_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          identity_(xcb_generate_id(connection)), events_(std::move(events))
    {
        // A window of this instance's own, never shown: the others watch it to learn that it is gone.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, identity_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The root window's property changes, beside the events the toolkit already takes from it.
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, root_), nullptr);
        const std::uint32_t mask =
            (attributes != nullptr ? attributes->your_event_mask : 0u) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    void Ungrab(xcb_keycode_t code, std::uint16_t mask)
    {
        for (const std::uint16_t lock : kLockVariants) {
            xcb_ungrab_key(connection_, code, root_, std::uint16_t(mask | lock));
        }
    }
    xcb_atom_t Intern(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    void Publish()
    {
        const std::uint32_t values[] = {keyValue_, presses_, identity_};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom_, XCB_ATOM_CARDINAL, 32, 3, values);
        xcb_flush(connection_);
    }
    Published ReadPublished()
    {
        Published published;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, atom_, XCB_ATOM_CARDINAL, 0, 3), nullptr);
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 12) {
            const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            published = {values[0] == keyValue_, values[1], values[2]};
        }
        std::free(reply);
        return published;
    }
    // True when an instance of the program holds the key and is watched from now on.
    bool ShareWithHolder()
    {
        const Published published = ReadPublished();
        if (!published.valid || published.holder == 0 || published.holder == identity_) {
            return false;
        }
        const std::uint32_t watch = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, published.holder,
                                                                                XCB_CW_EVENT_MASK, &watch));
        if (error != nullptr) {
            // The holder ended in the meantime and left its claim behind.
            std::free(error);
            return false;
        }
        holder_ = published.holder;
        presses_ = published.presses;
        return true;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_window_t identity_;
    Events events_;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    std::uint32_t keyValue_ = 0;
    std::uint32_t presses_ = 0;
    xcb_window_t holder_ = 0;
    xcb_keycode_t keycode_ = 0;
    std::uint16_t mask_ = 0;
    bool down_ = false;
    xcb_timestamp_t releasedAt_ = 0;
};

GlobalHotKey::GlobalHotKey(QWidget& window, QString company, QString product, std::function<void()> pressed)
    : QObject(&window), window_(window), company_(std::move(company)), product_(std::move(product)),
      pressed_(std::move(pressed))
{
    // X events come inside the toolkit's event dispatch: what they start runs after it.
    X11Grab::Events events;
    events.pressed = [this] {
        QMetaObject::invokeMethod(
            this, [this] { Pressed(); }, Qt::QueuedConnection);
    };
    events.holderGone = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!currentText_.isEmpty()) {
                    RegisterKey(key_, modifiers_);
                }
            },
            Qt::QueuedConnection);
    };
    x11_ = X11Grab::Open(std::move(events));
    if (x11_ == nullptr) {
        localReason_ = tr("this desktop offers no system-wide key");
    }
}

GlobalHotKey::~GlobalHotKey() = default;

void GlobalHotKey::Pressed()
{
    pressed_();
}

bool GlobalHotKey::IsShared() const
{
    return systemWide_ && x11_ != nullptr && x11_->Shared();
}

QString GlobalHotKey::SharedKeyText()
{
    return tr("The currently assigned Hot Key function key will affect all open instances of the setup "
              "software.\nIf already assigned for one instance, it is not necessary to re-assign the Hot Key.");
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
        localReason_ = x11_->Take(QStringLiteral("%1 Hotkey").arg(product_), key, modifiers);
    }
    systemWide_ = x11_ != nullptr && localReason_.isEmpty();
    key_ = key;
    modifiers_ = modifiers;
    if (systemWide_ && x11_->Shared() && !sharedNoticeShown_ && sharedNotice_) {
        sharedNoticeShown_ = true;
        QMetaObject::invokeMethod(
            this, [this] { sharedNotice_(SharedKeyText()); }, Qt::QueuedConnection);
    }
    if (!systemWide_) {
        shortcut_ = new QShortcut(sequence, &window_);
        shortcut_->setContext(Qt::ApplicationShortcut);
        shortcut_->setAutoRepeat(false);
        connect(shortcut_, &QShortcut::activated, this, [this] { Pressed(); });
    }
    currentText_ = KeyText(key, modifiers);
    // The key in use is the key stored, the default F4 included. The settings file is written
    // only when that changes: a write is flushed to the disk, which at every start costs the user
    // a wait of several milliseconds for nothing.
    auto profile = jov::mfcext::mvc::UserProfile(company_, product_);
    const unsigned stored = (unsigned(key) << 16) | unsigned(modifiers & 0xFFFF);
    bool known = false;
    if (profile->value(kStoredKey).toUInt(&known) != stored || !known) {
        profile->setValue(kStoredKey, stored);
        jov::mfcext::mvc::Flush(*profile);
    }
    return true;
}

}  // namespace jov::setup::qor
