// The disable hot key on a real X server (an Xvfb of this test's own): grabbed system-wide, it
// disables the simulated drive's bridge while another X client has the focus; when another
// client already holds the key, it falls back to the program's own shortcut and says so.

#include "AppFixture.h"
#include "WaitUntil.h"

#include "app/frame/DriveCommands.h"
#include "app/frame/GlobalHotKey.h"
#include "app/session/SessionOperations.h"
#include "channel/EthernetChannel.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/FaultLogObjects.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/DriveStateNotifier.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QShortcut>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using jov::mfcext::mvc::DriveSession;
using jov::setup::qor::GlobalHotKey;
namespace drivesim = jov::motion::drivesim;

// Starts an Xvfb on a display number the server picks itself (no clash with other tests or
// people's displays) before the first test makes the application, which then runs on it.
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // The server ends with the test, also when the test dies before its tear-down.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string display;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            display += c;
        }
        close(fds[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start (scripts/setup installs it)";
        qputenv("DISPLAY", QByteArray(":") + display.c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

::testing::Environment* const xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// A program the test starts ends with the test, also when the test dies before its tear-down:
// left running, it would hold the test's output open, and ctest would wait for it to its time-out.
void EndWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Another program on the same X server: one window of its own, which it can give the focus.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr))
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 600, 400, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~OtherClient() { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool Connected() const { return xcb_connection_has_error(connection_) == 0; }
    void TakeFocus()
    {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    bool HasFocus()
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        const bool ours = reply != nullptr && reply->focus == window_;
        std::free(reply);
        return ours;
    }
    // Holds F4 system-wide itself, as a desktop's own shortcut would.
    bool GrabKey(xcb_keycode_t code)
    {
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_grab_key_checked(connection_, 1, root_, 0, code, XCB_GRAB_MODE_ASYNC,
                                                                XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

    // Whether an instance of the program holds F4 and has named itself on the root window.
    bool SeesAnInstanceHoldingF4()
    {
        const char name[] = "QOR Hotkey 730000";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, sizeof(name) - 1, name), nullptr);
        const xcb_atom_t id = atom != nullptr ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        if (id == XCB_ATOM_NONE) {
            return false;
        }
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, id, XCB_ATOM_CARDINAL, 0, 3), nullptr);
        const bool held = property != nullptr && xcb_get_property_value_length(property) == 12;
        std::free(property);
        return held;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
};

// Presses and releases a key on the X server as a keyboard does (through the XTEST extension).
bool PressKey(const char* key)
{
    QProcess xdotool;
    EndWithTheTest(xdotool);
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
    return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

class HotKeyX11Test : public qortest::AppFixture {
protected:
    enum class F4 { Free, HeldByAnotherProgram, HeldByAnotherInstance };
    explicit HotKeyX11Test(F4 f4 = F4::Free) : f4_(f4) {}
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(other.Connected());
        if (f4_ == F4::HeldByAnotherProgram) {
            ASSERT_TRUE(other.GrabKey(F4Code()));
        }
        if (f4_ == F4::HeldByAnotherInstance) {
            // A second QOR of its own profile, left at its start screen.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), otherProfile.path());
            otherInstance.setProcessEnvironment(environment);
            // What it reports (a failed start) is read with the test's own output.
            otherInstance.setProcessChannelMode(QProcess::ForwardedChannels);
            EndWithTheTest(otherInstance);
            otherInstance.start(QStringLiteral(QOR_PROGRAM), {});
            ASSERT_TRUE(otherInstance.waitForStarted(30000));
            ASSERT_TRUE(
                qortest::WaitUntil([this] { return other.SeesAnInstanceHoldingF4(); }, std::chrono::seconds(60)));
        }
        ASSERT_TRUE(Start());
        Settle();
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        auto session = UploadedSession(channel);
        ASSERT_NE(session, nullptr);
        app_.Sessions().SetSession(std::move(session));
        Frame().SetSession(app_.CurrentSession());
        jov::mfcext::mvc::DriveStateNotifier::Instance().Refresh(app_.CurrentSession());
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    }
    void TearDown() override
    {
        // A set-up that failed before the program started left no frame.
        if (app_.Frame() != nullptr) {
            Frame().SetSession(nullptr);
        }
        AppFixture::TearDown();
        if (otherInstance.state() != QProcess::NotRunning) {
            otherInstance.kill();
            otherInstance.waitForFinished(30000);
        }
    }
    DriveSession& Session() { return *app_.CurrentSession(); }
    static xcb_keycode_t F4Code()
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, xcb_keycode_t(first), std::uint8_t(count)), nullptr);
        xcb_keycode_t code = 0;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int i = 0; i < count * mapping->keysyms_per_keycode && code == 0; ++i) {
            if (keysyms[i] == 0xFFC1) {  // F4
                code = xcb_keycode_t(first + i / mapping->keysyms_per_keycode);
            }
        }
        std::free(mapping);
        xcb_disconnect(connection);
        return code;
    }
    bool DriveBridgeOn()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }
    // Lets the program take the X events in until the bridge is off.
    bool BridgeGoesOff()
    {
        return qortest::WaitUntil(
            [this] {
                QApplication::processEvents();
                return !DriveBridgeOn();
            },
            std::chrono::seconds(20));
    }

    F4 f4_;
    OtherClient other;
    QTemporaryDir otherProfile;
    QProcess otherInstance;
    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{[this] {
                                           drivesim::CatalogueDriveSettings settings;
                                           drivesim::MovingDrive::Prepare(settings, motion);
                                           return settings;
                                       }(),
                                       log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::FaultLogObjects faultLog{moving.Store(), catalogue.Dictionary()};
    drivesim::RunningUdpDrive served{faultLog, "127.0.0.1", 0};
    jov::motion::fieldbus::EthernetChannel channel;
};

TEST_F(HotKeyX11Test, TheKeyDisablesTheBridgeWhileAnotherProgramHasTheFocus)
{
    EXPECT_TRUE(Frame().HotKey().IsSystemWide());
    EXPECT_EQ(Frame().HotKey().Shortcut(), nullptr) << "no second, window-bound binding of the key";
    EXPECT_EQ(Frame().HotKey().StatusText().toStdString(), "F4");

    other.TakeFocus();
    ASSERT_TRUE(qortest::WaitUntil([this] { return other.HasFocus(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());
    ASSERT_TRUE(PressKey("F4"));
    EXPECT_TRUE(BridgeGoesOff());
    EXPECT_TRUE(other.HasFocus()) << "the key did not take the focus from the other program";

    // With Num Lock on, and after the key was changed in the hot key dialog.
    ASSERT_TRUE(Frame().HotKey().ChangeKey(GlobalHotKey::kF4 + 3, GlobalHotKey::kCtrl));
    ASSERT_TRUE(Frame().HotKey().IsSystemWide());
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(PressKey("F4"));
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(DriveBridgeOn()) << "the old key no longer acts";
    ASSERT_TRUE(PressKey("Num_Lock"));
    ASSERT_TRUE(PressKey("ctrl+F7"));
    EXPECT_TRUE(BridgeGoesOff());
    ASSERT_TRUE(PressKey("Num_Lock"));
}

class HotKeyHeldElsewhereTest : public HotKeyX11Test {
protected:
    HotKeyHeldElsewhereTest() : HotKeyX11Test(F4::HeldByAnotherProgram) {}
};

TEST_F(HotKeyHeldElsewhereTest, TheProgramsOwnShortcutActsAndTheStatusBarSaysSo)
{
    EXPECT_FALSE(Frame().HotKey().IsSystemWide());
    ASSERT_NE(Frame().HotKey().Shortcut(), nullptr);
    EXPECT_EQ(Frame().HotKey().StatusText().toStdString(),
              "F4 (only while this program has the focus: another program holds the key)");

    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());
    // The other program's grab takes F4 first; the program still has the key in its own reach
    // through a key of its own choosing.
    ASSERT_TRUE(Frame().HotKey().ChangeKey(GlobalHotKey::kF4 + 1, 0));
    EXPECT_TRUE(Frame().HotKey().IsSystemWide()) << "F5 is free: it is grabbed";
    ASSERT_TRUE(Frame().HotKey().ChangeKey(GlobalHotKey::kF4, 0));
    ASSERT_FALSE(Frame().HotKey().IsSystemWide());
    QTest::keyClick(&Frame(), Qt::Key_F4);
    EXPECT_TRUE(BridgeGoesOff());
}

// Two instances of the program share the key: the one that started first holds it and passes each
// press on, so the key disables this one's drive too while a third program has the focus; when the
// first ends, this one takes the key itself.
class HotKeySharedTest : public HotKeyX11Test {
protected:
    HotKeySharedTest() : HotKeyX11Test(F4::HeldByAnotherInstance) {}
    int SharingNotices() const
    {
        return int(std::count_if(boxes_.begin(), boxes_.end(),
                                 [](const auto& box) { return box.text == GlobalHotKey::SharedKeyText(); }));
    }
};

TEST_F(HotKeySharedTest, TheInstancesShareOneKeyAndTheLastOneTakesItOver)
{
    EXPECT_TRUE(Frame().HotKey().IsShared());
    EXPECT_TRUE(Frame().HotKey().IsSystemWide());
    EXPECT_EQ(Frame().HotKey().Shortcut(), nullptr);
    EXPECT_EQ(Frame().HotKey().StatusText().toStdString(), "F4");
    Settle();
    EXPECT_EQ(SharingNotices(), 1) << "the sharing is told once";

    other.TakeFocus();
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(PressKey("F4"));
    EXPECT_TRUE(BridgeGoesOff()) << "the other instance passed the press on";

    otherInstance.kill();
    ASSERT_TRUE(otherInstance.waitForFinished(30000));
    ASSERT_TRUE(qortest::WaitUntil(
        [this] {
            QApplication::processEvents();
            return !Frame().HotKey().IsShared() && Frame().HotKey().IsSystemWide();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(Frame().HotKey().Shortcut(), nullptr);
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(PressKey("F4"));
    EXPECT_TRUE(BridgeGoesOff()) << "this instance holds the key now";
    EXPECT_EQ(SharingNotices(), 1);
}

}  // namespace
