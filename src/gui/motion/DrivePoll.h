#pragma once

#include "framework/CallQueue.h"

#include <QObject>

#include <atomic>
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

    // Runs on this object's thread just before each read starts: what the read needs of the drive
    // model is copied for the worker there, since the model belongs to this thread.
    void SetArm(std::function<void()> arm) { arm_ = std::move(arm); }

    void Start();
    // Stops the timer and waits for a read still out; its landing is dropped.
    void Stop();
    bool IsActive() const;
    // A read is out (or has finished and waits to land).
    bool IsReading() const { return readOut_; }
    void SetPeriod(int periodMs);
    // One read now, as a tick makes it.
    void Poll();
    // The page has just commanded the drive: a read still out may have taken the drive's state
    // before the drive acted, so its landing is dropped and a new read is made in its place.
    void Supersede();
    // How many reads have landed (tests wait on it).
    unsigned Landed() const { return landed_; }
    // How many reads have finished on the worker, landed or not (tests wait on it).
    unsigned ReadsFinished() const { return readsFinished_.load(); }

private:
    void Land(unsigned read);
    void Finish();

    std::function<void()> arm_;
    std::function<void()> read_;
    std::function<void()> land_;
    QTimer* timer_;
    std::thread reader_;
    unsigned readCount_ = 0;
    bool readOut_ = false;
    bool superseded_ = false;  // the read out predates a command
    unsigned landed_ = 0;
    std::atomic<unsigned> readsFinished_{0};
    mfcext::mvc::CallQueue landings_;
};

}  // namespace jov::setup::qor::indexing
