#include "framework/BackgroundWork.h"
#include "framework/QtTestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using jov::mfcext::mvc::BackgroundWork;

// A work that holds on until the user-interface thread lets it go: what the program does while it
// runs is seen before it ends, without a fixed wait.
class Gate {
public:
    void Open()
    {
        std::lock_guard lock(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// The work runs on a thread of its own while the window is modal and the event loop runs on (a
// timer of the user-interface thread decides when the work may end); the window takes neither
// Escape nor a close nor a click on its own controls, and its modality comes back afterwards.
TEST(BackgroundWorkTest, RunsOffTheUserInterfaceThreadBehindAModalWindow)
{
    qortest::EnsureApplication();
    QDialog window;
    auto* button = new QPushButton(QStringLiteral("Connect"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    const auto click = [button] {
        const QPointF at(button->rect().center());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
    };
    const std::thread::id ui = std::this_thread::get_id();
    std::thread::id worker;
    Gate gate;
    bool modalWhileRunning = false;
    bool runningSeen = false;
    bool stillShown = false;
    QTimer::singleShot(10, [&] {
        runningSeen = BackgroundWork::IsRunning();
        modalWhileRunning = QApplication::activeModalWidget() == &window && window.isVisible();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &escape);
        click();
        window.close();
        stillShown = window.isVisible();
        gate.Open();
    });

    const bool result = BackgroundWork::Run(&window, [&] {
        worker = std::this_thread::get_id();
        gate.Wait();
        return true;
    });

    EXPECT_TRUE(result);
    EXPECT_NE(worker, ui);
    EXPECT_TRUE(runningSeen);
    EXPECT_TRUE(modalWhileRunning);
    EXPECT_TRUE(stillShown) << "neither Escape nor a close ends the window of a running work";
    EXPECT_EQ(clicks, 0) << "the window's own controls wait for the work";
    click();
    EXPECT_EQ(clicks, 1) << "and take input again once it ended";
    EXPECT_FALSE(BackgroundWork::IsRunning());
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
}

// A report of the work reaches the view on the user-interface thread while the work runs (the
// work goes on once it was shown); a work's result and its exception come back to the caller.
TEST(BackgroundWorkTest, ReportsProgressAndHandsBackResultAndFailure)
{
    qortest::EnsureApplication();
    const std::thread::id ui = std::this_thread::get_id();
    Gate shownGate;
    std::vector<int> shown;
    QString text;
    bool onUiThread = true;
    const bool result = BackgroundWork::Run(
        nullptr,
        [&shownGate](const BackgroundWork::Progress& report) {
            report(50, "Half of the objects read");
            shownGate.Wait();
            return false;
        },
        [&](int percent, const QString& shownText) {
            onUiThread = onUiThread && std::this_thread::get_id() == ui;
            shown.push_back(percent);
            text = shownText;
            shownGate.Open();
        });
    EXPECT_FALSE(result);
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(shown, std::vector<int>{50});
    EXPECT_EQ(text, QStringLiteral("Half of the objects read"));

    EXPECT_THROW(BackgroundWork::Run(nullptr, []() -> bool { throw std::runtime_error("link lost"); }),
                 std::runtime_error);
    EXPECT_FALSE(BackgroundWork::IsRunning());
}

// The window of a work blocks the program's other windows only while the work runs: the main
// window takes a click once the work's window, parented to a form of it and shown only for the
// work, is gone (a window whose modality went back while it showed left every other window blocked
// for good), and a window that was shown before the work shows on afterwards.
TEST(BackgroundWorkTest, TheOtherWindowsTakeClicksAgainOnceTheWorkEnded)
{
    qortest::EnsureApplication();
    QWidget main;
    auto* button = new QPushButton(QStringLiteral("Tools"), &main);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore);
        {
            QDialog window(&main);
            if (shownBefore)
                window.show();
            BackgroundWork::Run(&window, [] { return true; });
            EXPECT_EQ(window.isVisible(), shownBefore);
            EXPECT_EQ(window.windowModality(), Qt::NonModal);
        }
        // As the window system delivers it, through the program's check of blocked windows.
        clicks = 0;
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        EXPECT_EQ(clicks, 1);
    }
}

}  // namespace
