#include "gui/tuning/GainsSync.h"

#include "framework/BackgroundWork.h"
#include "framework/views/FormMessageBox.h"

#include <QMetaObject>
#include <QPointer>

namespace jov::setup::qor {

SyncOutcome Combined(SyncOutcome first, SyncOutcome second)
{
    if (first == SyncOutcome::Failed || second == SyncOutcome::Failed)
        return SyncOutcome::Failed;
    if (first == SyncOutcome::Reached || second == SyncOutcome::Reached)
        return SyncOutcome::Reached;
    return SyncOutcome::NothingSent;
}

GainsSync::GainsSync(std::function<SyncOutcome()> work, std::function<void(bool)> landed, QObject* parent)
    : QObject(parent), work_(std::move(work)), landed_(std::move(landed))
{
    timer_.setInterval(kPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &GainsSync::Tick);
}

GainsSync::~GainsSync()
{
    timer_.stop();
    // The work uses the form's editors: it ends before they go.
    Join();
}

void GainsSync::SetConnection(std::function<bool()> connected, std::function<void()> lost)
{
    connected_ = std::move(connected);
    lostAction_ = std::move(lost);
}

void GainsSync::Start()
{
    if (!halted_ && !lost_)
        timer_.start();
}

void GainsSync::Stop()
{
    timer_.stop();
}

void GainsSync::Join()
{
    if (worker_.joinable())
        worker_.join();
}

void GainsSync::Defer(std::function<void()> action)
{
    if (halted_)
        return;
    if (inFlight_)
        deferred_.push_back(std::move(action));
    else
        action();
}

void GainsSync::Tick()
{
    // A drive operation of the form's own (a preset) has the drive meanwhile.
    if (inFlight_ || messageOpen_ || mfcext::mvc::BackgroundWork::IsRunning())
        return;
    Join();
    inFlight_ = true;
    worker_ = std::thread([this] {
        SyncOutcome outcome = SyncOutcome::Failed;
        try {
            outcome = work_();
        } catch (...) {
            // A thread must not end by an exception; a sync that threw failed.
            outcome = SyncOutcome::Failed;
        }
        result_ = outcome;
        calls_.Post([this, outcome] { Land(outcome); });
    });
}

void GainsSync::Finish()
{
    Join();
    if (inFlight_)
        Land(result_);
}

void GainsSync::Halt()
{
    halted_ = true;
    timer_.stop();
    Join();
    // The landing still queued finds nothing in flight and does nothing. The changes that waited
    // for the sync were made while the form was open (a discard's revert among them): they reach
    // the model while its session is still there.
    inFlight_ = false;
    RunDeferred();
    SendPending();
}

void GainsSync::SendPending()
{
    const auto connected = [this] { return !connected_ || connected_(); };
    if (lost_ || !pending_ || !pending_() || !connected())
        return;
    SyncOutcome outcome = SyncOutcome::Failed;
    mfcext::mvc::BackgroundWork::Run(nullptr, [this, &outcome] {
        try {
            outcome = work_();
        } catch (...) {
            outcome = SyncOutcome::Failed;
        }
        return true;
    });
    ++completed_;
    // A drive that went away meanwhile has been told of by the session.
    if (outcome != SyncOutcome::Failed || !connected())
        return;
    mfcext::mvc::FormMessageBox(QStringLiteral("The gains changed on the form did not reach the drive: the drive "
                                               "keeps its previous gains."),
                                QMessageBox::Ok, QMessageBox::Warning, QStringLiteral("Communication Error"));
}

void GainsSync::RunDeferred()
{
    std::vector<std::function<void()>> deferred;
    deferred.swap(deferred_);
    for (const auto& action : deferred)
        action();
}

void GainsSync::Land(SyncOutcome outcome)
{
    // Landed already by Finish.
    if (!inFlight_)
        return;
    Join();
    inFlight_ = false;
    ++completed_;
    RunDeferred();
    if (landed_)
        landed_(outcome != SyncOutcome::Failed);
    if (connected_ && !connected_()) {
        lost_ = true;
        timer_.stop();
        if (lostAction_)
            lostAction_();
        return;
    }
    if (outcome == SyncOutcome::Reached)
        failureShown_ = false;
    if (outcome != SyncOutcome::Failed || failureShown_)
        return;
    failureShown_ = true;
    messageOpen_ = true;
    const QPointer<GainsSync> alive(this);
    mfcext::mvc::FormMessageBox(QStringLiteral("Failed to Sync gains."), QMessageBox::Ok, QMessageBox::Warning,
                                QStringLiteral("Communication Error"));
    if (alive)
        messageOpen_ = false;
}

}  // namespace jov::setup::qor
