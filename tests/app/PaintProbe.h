#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "ThreadRunQueue.h"

#include <algorithm>

namespace qortest {

// The longest a window may stay unpainted while a long operation runs behind it.
constexpr qint64 kLongestUnpaintedMs = 100;

// Watches the windows of one kind while they are shown: the longest time the user-interface
// thread's event loop did not run (a timer ticks every few milliseconds whenever it runs; the time
// the thread only waited for a processor on a loaded machine is not counted), how long they were
// shown and how often they painted. A window already shown is watched from the
// probe's start.
template <class Window>
class PaintProbe : public QObject {
public:
    explicit PaintProbe(Window* shown = nullptr)
    {
        clock_.start();
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(5);
        connect(&ticker_, &QTimer::timeout, this, [this] { Ran(); });
        ticker_.start();
        qApp->installEventFilter(this);
        if (shown != nullptr && shown->isVisible())
            Began(shown);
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
            if (auto* window = qobject_cast<Window*>(watched))
                Began(window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Began(Window* window)
    {
        shown_ = window;
        ++showings_;
        shownAt_ = clock_.elapsed();
        standstill_.Tick();
        // A window destroyed while shown sends no hide event its class can still be told by.
        connect(window, &QObject::destroyed, this, [this] { Ended(); });
    }
    void Ran()
    {
        const qint64 stood = standstill_.Tick().count();
        if (shown_ != nullptr)
            longest_ = std::max(longest_, stood);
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
    StandstillClock standstill_;
    qint64 longest_ = 0;
    qint64 shownTotal_ = 0;
    int paints_ = 0;
    int showings_ = 0;
};

}  // namespace qortest
