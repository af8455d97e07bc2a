#pragma once

#include "framework/CallQueue.h"

#include <QObject>

#include <functional>
#include <thread>

class QTimer;

namespace jov::setup::qor::indexing {

// A poll of the drive on a timer: each tick reads the drive on a worker thread, so that a drive
// that answers slowly never stands the window still, and what was read is acted on by a queued
// call on the user-interface thread. A tick that comes while a read is out is dropped; a long
// drive operation (BackgroundWork) has the drive meanwhile and no read starts.
class DrivePoll : public QObject {
    Q_OBJECT
public:
    // `read` runs on the worker thread, `land` afterwards on this object's thread.
    DrivePoll(int periodMs, std::function<void()> read, std::function<void()> land, QObject* parent = nullptr);
    ~DrivePoll() override;

    void Start();
    // Stops the timer and waits for a read still out; its landing is dropped.
    void Stop();
    bool IsActive() const;
    void SetPeriod(int periodMs);
    // One read now, as a tick makes it.
    void Poll();
    // How many reads have landed (tests wait on it).
    unsigned Landed() const { return landed_; }

private:
    void Land(unsigned read);
    void Finish();

    std::function<void()> read_;
    std::function<void()> land_;
    QTimer* timer_;
    std::thread reader_;
    unsigned readCount_ = 0;
    bool readOut_ = false;
    unsigned landed_ = 0;
    mfcext::mvc::CallQueue landings_;
};

}  // namespace jov::setup::qor::indexing
