// The program's long drive operations over the simulated drive on a paced serial line: each runs
// off the user-interface thread behind its window, which keeps painting while the event loop
// runs on; store and restore tell the user how they ended.

#include "AppFixture.h"

#include "app/CSynchronizeDataDialog.h"
#include "app/CWaitDialog.h"
#include "app/frame/DriveStatusBar.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionConnect.h"
#include "config/cache/CacheEditor.h"
#include "control/ControlTestSupport.h"
#include "framework/CommandIds.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace {

namespace cmd = jov::mfcext::mvc::cmd;
namespace host = jov::motion::host;
namespace cfg = jov::motion::drive::config;
using jov::mfcext::mvc::DriveSession;
using jov::setup::qor::drive::HostDriveSession;
using jov::setup::qor::drive::SessionConnect;

// Watches the windows of one kind while they are shown: the longest time the user-interface
// thread's event loop did not run (a timer ticks every few milliseconds whenever it runs), how
// long they were shown and how often they painted.
template <class Window>
class PaintProbe : public QObject {
public:
    PaintProbe()
    {
        clock_.start();
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(5);
        connect(&ticker_, &QTimer::timeout, this, [this] { Ran(); });
        ticker_.start();
        qApp->installEventFilter(this);
    }
    ~PaintProbe() override { qApp->removeEventFilter(this); }

    qint64 LongestGapMs() const { return longest_; }
    qint64 ShownMs() const { return shownTotal_; }
    int Paints() const { return paints_; }
    int Showings() const { return showings_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (shown_ != nullptr && watched == shown_ && event->type() == QEvent::Hide) {
            Ended();
        } else if (event->type() == QEvent::Paint && shown_ != nullptr) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->window() == shown_)
                ++paints_;
        } else if (event->type() == QEvent::Show && shown_ == nullptr) {
            if (auto* window = qobject_cast<Window*>(watched)) {
                shown_ = window;
                ++showings_;
                shownAt_ = clock_.elapsed();
                last_ = shownAt_;
                // A window destroyed while shown sends no hide event its class can still be told by.
                connect(window, &QObject::destroyed, this, [this] { Ended(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Ran()
    {
        const qint64 now = clock_.elapsed();
        if (shown_ != nullptr)
            longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    void Ended()
    {
        if (shown_ == nullptr)
            return;
        Ran();
        shownTotal_ += clock_.elapsed() - shownAt_;
        disconnect(shown_, &QObject::destroyed, this, nullptr);
        shown_ = nullptr;
    }

    QTimer ticker_;
    QElapsedTimer clock_;
    QObject* shown_ = nullptr;
    qint64 shownAt_ = 0;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 shownTotal_ = 0;
    int paints_ = 0;
    int showings_ = 0;
};

constexpr qint64 kLongestUnpaintedMs = 100;

class LongOperationTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        app_.Connector().SetConnectDialog([this](HostDriveSession& session) {
            SessionConnect::DialogAnswer answer;
            std::string error;
            answer.accepted =
                session.ConnectDrive(served.Channel(), 1, error) && session.SetAccessMode(DriveSession::kReadWrite);
            EXPECT_TRUE(answer.accepted) << error;
            return answer;
        });
    }
    void TearDown() override
    {
        if (app_.CurrentSession() != nullptr && app_.CurrentSession()->IsConnected())
            app_.CurrentSession()->Disconnect();
        AppFixture::TearDown();
    }

    std::int16_t DriveValue()
    {
        std::int16_t value = 0;
        EXPECT_TRUE(served.Catalogue().Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::int16_t>(94, 1, value); }));
        return value;
    }
    void SetDriveValue(std::int16_t value)
    {
        ASSERT_TRUE(served.Catalogue().Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.setValue<std::int16_t>(94, 1, value); }));
    }
    std::int16_t CachedValue()
    {
        std::int16_t value = 0;
        EXPECT_TRUE(app_.CurrentSession()->GetCacheEditor()->getValue<std::int16_t>(94, 1, value));
        return value;
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : boxes_)
            texts << box.text;
        return texts;
    }

    // The drive keeps what it stores in a file of the sandbox.
    std::filesystem::path MemoryFile() const { return sandbox_.Path(QStringLiteral("drive.nvm")).toStdString(); }
    jov::motion::drivesim::CatalogueDriveSettings DriveSettings() const
    {
        jov::motion::drivesim::CatalogueDriveSettings settings;
        settings.memory.file = MemoryFile();
        return settings;
    }

    host::testing::ServedDrive served{host::testing::Line::PseudoTerminal, DriveSettings()};
};

// Connecting uploads the drive's configuration over the serial line, about as long as an engineer
// waits for it; store and restore wait for the drive's memory. All that time the window painting
// says what is going on, and the rest of the program is inert but paints as well.
TEST_F(LongOperationTest, UploadStoreAndRestoreKeepTheirWindowsPainting)
{
    {
        PaintProbe<jov::setup::qor::CSynchronizeProgress> probe;
        app_.OnConnectCommand();
        ASSERT_NE(app_.CurrentSession(), nullptr);
        ASSERT_TRUE(app_.CurrentSession()->IsConnected());
        EXPECT_TRUE(app_.CurrentSession()->IsGroupCurrent(DriveSession::kDriveNonVolatile)) << "uploaded";
        EXPECT_EQ(probe.Showings(), 1);
        EXPECT_GT(probe.ShownMs(), 3 * kLongestUnpaintedMs) << "a long upload";
        EXPECT_LT(probe.LongestGapMs(), kLongestUnpaintedMs);
        EXPECT_GE(probe.Paints(), 2);
    }
    EXPECT_EQ(CachedValue(), DriveValue());

    // What the drive runs now goes into its memory; the user is told when that is done.
    SetDriveValue(5);
    boxes_.clear();
    {
        PaintProbe<jov::setup::qor::CWaitDialog> probe;
        app_.OnSessionCommand(cmd::StoreToDrive);
        EXPECT_EQ(probe.Showings(), 1);
        EXPECT_LT(probe.LongestGapMs(), kLongestUnpaintedMs);
        EXPECT_GE(probe.Paints(), 2);
    }
    EXPECT_EQ(BoxTexts(), QStringList{"The drive's settings are stored in its non-volatile memory."});
    EXPECT_TRUE(app_.CurrentSession()->IsGroupCurrent(DriveSession::kDriveNonVolatile));
    Settle();
    EXPECT_TRUE(Frame().StatusPanes().IsPolling(jov::setup::qor::DriveStatusBar::DriveTimer))
        << "the drive is polled again once the store is done";

    // The restore brings it back into the drive and into the program.
    SetDriveValue(9);
    app_.CurrentSession()->MarkProjectSaved();  // nothing to save first
    boxes_.clear();
    {
        PaintProbe<jov::setup::qor::CWaitDialog> probe;
        app_.OnSessionCommand(cmd::RestoreFromDrive);
        EXPECT_EQ(probe.Showings(), 1);
        EXPECT_LT(probe.LongestGapMs(), kLongestUnpaintedMs);
        EXPECT_GE(probe.Paints(), 2);
    }
    EXPECT_EQ(BoxTexts(), (QStringList{"Press OK to restore drive parameters to the value in non-volatile memory.",
                                       "The drive's settings were restored from its non-volatile memory."}));
    EXPECT_EQ(DriveValue(), 5);
    EXPECT_EQ(CachedValue(), 5);
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
}

// A store the drive refuses (its memory cannot be written) ends with a word to the user, and the
// drive's memory counts as behind.
TEST_F(LongOperationTest, AFailedStoreSaysSo)
{
    app_.OnConnectCommand();
    ASSERT_NE(app_.CurrentSession(), nullptr);
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    SetDriveValue(5);
    app_.CurrentSession()->RefreshGroupState(DriveSession::kDriveParameters);
    ASSERT_TRUE(std::filesystem::create_directory(MemoryFile()));
    boxes_.clear();

    app_.OnSessionCommand(cmd::StoreToDrive);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_TRUE(BoxTexts().contains("Storing the drive's settings in its non-volatile memory failed: the drive keeps "
                                    "what it stored before.\nThe application log says why."))
        << BoxTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(boxes_.back().icon, QMessageBox::Critical);
    EXPECT_FALSE(app_.CurrentSession()->IsGroupCurrent(DriveSession::kDriveNonVolatile));
}

}  // namespace
