#include "framework/LivePoll.h"

#include "framework/BackgroundWork.h"
#include "framework/IFormSession.h"
#include "transfer/TransferSet.h"
#include "framework/views/FormMessageBox.h"

#include <QPointer>

namespace jov::mfcext::mvc {

namespace {

// Whether a poll of the program has told a failed read since the last read that succeeded (the
// user-interface thread's alone): a drive that stops answering fails every form's reads at once.
bool failureTold = false;

}  // namespace

LivePoll::LivePoll(int periodMs, Prepare prepare, Land land, QObject* parent)
    : QObject(parent), prepare_(std::move(prepare)), land_(std::move(land))
{
    timer_.setInterval(periodMs);
    connect(&timer_, &QTimer::timeout, this, &LivePoll::Tick);
}

LivePoll::~LivePoll()
{
    timer_.stop();
    // The worker posts its outcome to this poll: it ends first, and its landing is dropped.
    Join();
}

std::function<bool()> LivePoll::GroupRead(IFormSession* session, int group)
{
    if (session == nullptr || !session->IsConnected() || session->GetTransferSet() == nullptr)
        return nullptr;
    auto read = std::make_shared<motion::drive::transfer::LiveRead>(session->GetTransferSet()->PrepareLiveRead(group));
    return [read] { return read->Run(); };
}

void LivePoll::Start()
{
    if (!timer_.isActive())
        timer_.start();
}

void LivePoll::Stop()
{
    timer_.stop();
    // The landing of a read still out finds another number and is dropped.
    ++readCount_;
}

void LivePoll::Join()
{
    if (worker_.joinable())
        worker_.join();
}

void LivePoll::Tick()
{
    if (inFlight_ || telling_ || BackgroundWork::IsRunning())
        return;
    std::function<bool()> read = prepare_ ? prepare_() : nullptr;
    if (!read)
        return;
    Join();
    inFlight_ = true;
    const unsigned number = ++readCount_;
    worker_ = std::thread([this, read = std::move(read), number] {
        bool succeeded = false;
        try {
            succeeded = read();
        } catch (...) {
            // A thread must not end by an exception; a read that threw failed.
            succeeded = false;
        }
        landings_.Post([this, number, succeeded] { Finish(number, succeeded); });
    });
}

void LivePoll::Finish(unsigned read, bool succeeded)
{
    // The worker has posted its last: it ends at once.
    Join();
    inFlight_ = false;
    if (read != readCount_)
        return;
    ++landed_;
    const QPointer<LivePoll> alive(this);
    if (land_)
        land_(succeeded);
    if (!alive)
        return;
    if (succeeded) {
        failureTold = false;
        return;
    }
    if (failureTold || !connected_ || !connected_())
        return;
    failureTold = true;
    telling_ = true;
    FormMessageBox(QStringLiteral("Failed to read the drive's live values."), QMessageBox::Ok, QMessageBox::Warning,
                   QStringLiteral("Communication Error"));
    if (alive)
        telling_ = false;
}

}  // namespace jov::mfcext::mvc
