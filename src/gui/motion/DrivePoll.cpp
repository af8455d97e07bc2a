/*
 * Runs one callback on a worker thread and then another on the object's own thread, with one read
 * out at a time. Poll starts the worker, the worker posts Land when it is done, and Land joins it
 * before calling back. The flags and the read number are used on the object's thread only and need
 * no lock; the count of finished reads is atomic because the worker raises it.
 */
#include "gui/motion/DrivePoll.h"

#include "framework/BackgroundWork.h"

#include <QTimer>

namespace jov::setup::qor::indexing {

DrivePoll::DrivePoll(int periodMs, std::function<void()> read, std::function<void()> land, QObject* parent)
    : QObject(parent), read_(std::move(read)), land_(std::move(land)), timer_(new QTimer(this))
{
    timer_->setInterval(periodMs);
    connect(timer_, &QTimer::timeout, this, &DrivePoll::Poll);
}

DrivePoll::~DrivePoll()
{
    // The worker uses this object's members, so it is joined before they go; destroying a
    // std::thread that is still joinable would also terminate the program.
    Finish();
}

void DrivePoll::Start()
{
    if (!timer_->isActive())
        timer_->start();
}

void DrivePoll::Stop()
{
    timer_->stop();
    Finish();
}

bool DrivePoll::IsActive() const
{
    return timer_->isActive();
}

void DrivePoll::SetPeriod(int periodMs)
{
    timer_->setInterval(periodMs);
}

void DrivePoll::Poll()
{
    if (readOut_ || mfcext::mvc::BackgroundWork::IsRunning())
        return;
    if (arm_)
        arm_();
    readOut_ = true;
    const unsigned read = ++readCount_;
    reader_ = std::thread([this, read] {
        try {
            read_();
        } catch (...) {
            // A thread must not end by an exception; the landing acts on what the model holds.
        }
        ++readsFinished_;
        landings_.Post([this, read] { Land(read); });
    });
}

void DrivePoll::Supersede()
{
    // With no read out there is nothing to drop, and the mark stays down so that the next read
    // lands normally.
    superseded_ = readOut_;
}

void DrivePoll::Finish()
{
    if (reader_.joinable())
        reader_.join();
    // Its landing, still queued, finds no read out and is dropped.
    readOut_ = false;
    superseded_ = false;
}

void DrivePoll::Land(unsigned read)
{
    // The number tells a stale landing from the current one. If Stop joined read 4 and Poll then
    // started read 5, the queued landing of 4 finds a read out but 4 != 5, and returns without
    // joining the running worker.
    if (!readOut_ || read != readCount_)
        return;
    reader_.join();
    readOut_ = false;
    if (superseded_) {
        // Poll starts nothing while background work runs; the repeat then waits for a later tick.
        superseded_ = false;
        Poll();
        return;
    }
    ++landed_;
    land_();
}

}  // namespace jov::setup::qor::indexing
