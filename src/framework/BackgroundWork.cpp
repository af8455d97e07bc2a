#include "framework/BackgroundWork.h"

#include "framework/CallQueue.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <exception>
#include <thread>

namespace jov::mfcext::mvc {

namespace {

std::atomic<int> backgroundWorks{0};

// Keeps the window open and inert while the work runs: neither the window manager's close nor
// Escape ends it, and its own controls (a dialog that runs its work behind itself) take no input
// (the work cannot be abandoned half done, nor started twice). It watches the whole application,
// for the window's controls have their events first.
class BackgroundWindowGuard : public QObject {
public:
    explicit BackgroundWindowGuard(QWidget* window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (IsInput(event->type())) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->window() == window_)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool IsInput(QEvent::Type type)
    {
        switch (type) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::ContextMenu: return true;
            default: return false;
        }
    }

    QWidget* window_;
};

// Shows the window modal for the time of the work, and gives it its own modality back afterwards:
// a window that was hidden is hidden again, one that was shown is shown again. The program's other
// windows are blocked while a modal window shows and take input again only when it is hidden while
// still modal: a window whose modality goes back while it shows would leave them blocked for good
// (no click reaches the main window any more) once it is destroyed.
class ModalShowing {
public:
    explicit ModalShowing(QWidget* window) : window_(window), guard_(window)
    {
        if (window_ == nullptr)
            return;
        modality_ = window_->windowModality();
        wasVisible_ = window_->isVisible();
        if (modality_ != Qt::ApplicationModal) {
            // A visible window takes a new modality only when shown again.
            if (wasVisible_)
                window_->hide();
            window_->setWindowModality(Qt::ApplicationModal);
        }
        qApp->installEventFilter(&guard_);
        window_->show();
        window_->raise();
    }
    ~ModalShowing()
    {
        qApp->removeEventFilter(&guard_);
        if (window_ == nullptr || modality_ == Qt::ApplicationModal)
            return;
        window_->hide();
        window_->setWindowModality(modality_);
        if (wasVisible_)
            window_->show();
    }
    ModalShowing(const ModalShowing&) = delete;
    ModalShowing& operator=(const ModalShowing&) = delete;

private:
    QPointer<QWidget> window_;
    BackgroundWindowGuard guard_;
    Qt::WindowModality modality_ = Qt::NonModal;
    bool wasVisible_ = false;
};

}  // namespace

bool BackgroundWork::Run(QWidget* window, const std::function<bool()>& work)
{
    return Run(
        window, [&work](const Progress&) { return work(); }, ProgressView());
}

bool BackgroundWork::Run(QWidget* window, const std::function<bool(const Progress&)>& work, const ProgressView& view)
{
    QEventLoop loop;
    // Reports and the end reach the loop through the queue, which drops the reports still waiting
    // when the work has ended.
    CallQueue calls;
    std::atomic<bool> done{false};
    bool result = false;
    std::exception_ptr failure;
    const Progress report = [&calls, &view](int percent, const std::string& text) {
        if (!view)
            return;
        calls.Post([&view, percent, shown = QString::fromStdString(text)] { view(percent, shown); });
    };

    ++backgroundWorks;
    {
        const ModalShowing showing(window);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::thread worker([&] {
            try {
                result = work(report);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            calls.Post([&loop] { loop.quit(); });
        });
        // The quit the worker posts is taken by this loop even when the work ended before it ran.
        if (!done)
            loop.exec();
        worker.join();
        QApplication::restoreOverrideCursor();
    }
    --backgroundWorks;
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

bool BackgroundWork::IsRunning()
{
    return backgroundWorks > 0;
}

void BackgroundWork::WhenIdle(QObject* context, std::function<void()> call)
{
    constexpr int kIdleRetryMs = 20;
    QTimer::singleShot(IsRunning() ? kIdleRetryMs : 0, context, [context, call = std::move(call)]() mutable {
        if (IsRunning())
            WhenIdle(context, std::move(call));
        else
            call();
    });
}

}  // namespace jov::mfcext::mvc
