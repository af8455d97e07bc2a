#include "control/commanders/PvtPointList.h"

#include "channel/Channel.h"
#include "comm/IDriveConnector.h"
#include "control/commanders/UsableLoopRate.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/TransferSet.h"
#include "transfer/electrical/ServoTimingTransfer.h"

#include <cmath>

namespace jov::motion::host::control {

namespace {

constexpr int kShortBlockVersion = comm::JOVPVTSpooler::kShortBlockVersion;

}  // namespace

PVTPointList::PVTPointList(DriveController* controller, comm::IPointSource* source) : source_(source)
{
    // The servo timing as the drive's cache holds it: a group made just now has not filled the model yet.
    drive::transfer::TransferSet* transfers = drive::transfer::TransferSet::Get(controller);
    transfers->EnsureTransfer(drive::transfer::kServoTimingGroup);
    transfers->TransferFromCache(drive::transfer::kServoTimingGroup, 0);
    const auto model = drive::model::GetDriveModel(controller, 0);
    loopRate_ =
        model != nullptr
            ? static_cast<std::int32_t>(UsableLoopRate(model->GetElectrical().GetServoTiming().GetPositionLoopRate()))
            : 0;
    drive::IDriveConnector* connector = controller->GetActiveConnector(1);
    const fieldbus::Channel* channel = connector != nullptr ? connector->GetChannel() : nullptr;
    if (channel != nullptr && channel->GetType() == fieldbus::channel_type::CAN) {
        maxPosition_ = maxVelocity_ = 8388607.0;
        minPosition_ = minVelocity_ = -8388607.0;
        maxTime_ = 255;
        minTime_ = 2;
    } else {
        maxPosition_ = 2147483647.0;
        minPosition_ = -2147483648.0;
        maxVelocity_ = loopRate_ * 32767.99999;
        minVelocity_ = -maxVelocity_;
        maxTime_ = loopRate_ > 0 ? 65535000 / loopRate_ : 0;
        minTime_ = loopRate_ > 0 ? 16000 / loopRate_ : 0;
        // The short point block of newer drives carries whole milliseconds in a byte.
        if (controller->GetHostResources().GetProtocolIndex() >= kShortBlockVersion && maxTime_ > 255)
            maxTime_ = 255;
    }
    cursor_ = points_.size();
}

int PVTPointList::AddPoint(double position, double velocity, std::int32_t time)
{
    // Written as "inside the range" so that a NaN, which compares false, is refused too.
    if (!(position >= minPosition_ && position <= maxPosition_))
        return kPositionOutOfRange;
    if (!(velocity >= minVelocity_ && velocity <= maxVelocity_))
        return kVelocityOutOfRange;
    if ((time > maxTime_ || time < minTime_) && velocity != 0.0)
        return kTimeOutOfRange;
    comm::PvtPoint point;
    // The stream sends the second position; the first carries the same, so
    // that a drive set to take the first gets the path too.
    point.position = position;
    point.position2 = position;
    point.velocity = velocity;
    point.time = time / 1000.0;
    const bool first = points_.empty();
    const bool cursorAtEnd = cursor_ >= points_.size();
    points_.push_back(point);
    if (first)
        cursor_ = 0;
    else if (cursorAtEnd)
        cursor_ = points_.size();  // stays at the end
    if (point.time > longestSegment_) {
        longestSegment_ = point.time;
        if (source_ != nullptr)
            source_->SetLookAhead(3 * longestSegment_);
    }
    return kAdded;
}

void PVTPointList::Clear()
{
    points_.clear();
    nextIndex_ = 0;
    cursor_ = 0;
}

void PVTPointList::Rewind()
{
    nextIndex_ = 0;
    cursor_ = 0;
}

bool PVTPointList::IsClosed() const
{
    return !points_.empty() && points_.front().position2 == points_.back().position2;
}

bool PVTPointList::Feed(double lookAhead)
{
    if (source_ == nullptr)
        return false;
    const auto count = static_cast<std::int32_t>(points_.size());
    const std::int32_t held = source_->GetQueuedCount();
    const bool atEnd = cursor_ >= points_.size();
    if (held >= count || (!loop_ && atEnd))
        return false;
    if (held < 2) {
        // The motion the spooler still holds, from its oldest point up to the cursor.
        std::int32_t n = nextIndex_ - held;
        if (n < 0)
            n += count;
        const auto end = static_cast<std::int32_t>(atEnd ? points_.size() : cursor_);
        double sum = 0;
        for (std::int32_t k = 0; k < count && n != end; ++k) {
            sum += points_[static_cast<std::size_t>(n)].time;
            if (sum > lookAhead)
                return false;
            n = (n + 1) % count;
        }
    }
    if (atEnd || !source_->NeedsPoints())
        return true;
    for (;;) {
        comm::PvtPoint point = points_[cursor_];
        ++cursor_;
        ++nextIndex_;
        bool last = false;
        if (cursor_ == points_.size()) {
            if (loop_) {
                cursor_ = points_.size() > 1 ? 1 : 0;
                nextIndex_ = 1;
            } else {
                last = true;
            }
        }
        point.repeat = 0;
        source_->AddPoint(point);
        if (last || !source_->NeedsPoints())
            break;
    }
    return true;
}

}  // namespace jov::motion::host::control
