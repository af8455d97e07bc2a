/*
 * Moves motion points from a queue to a drive and tracks which of them the drive still holds.
 * AddPoint fills the queue; between BeginOutputs and EndOutputs, HasOutput decides whether to
 * send, FillOutput encodes the front point without removing it, and OnCycleDone shifts it to the
 * sent list. ConsumeInputs trims that list to the level the drive reports. The two derived
 * spoolers differ in block layout and level limit.
 */
#include "comm/PVTSpooler.h"

#include "comm/LittleEndian.h"

#include "config/fields/FieldEditor_BitField.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace jov::motion::host::comm {

namespace {

// Buffered time below which the drive is taken to hold nothing.
constexpr double kEmptyBufferTime = 0.05;
// Seconds within which the queued motion counts as covering the look-ahead.
constexpr double kLookAheadTolerance = 0.001;

void PutLow24(std::uint8_t* out, std::int32_t value)
{
    // Going through unsigned keeps the two's complement bits: -2 goes out as FE FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(bits);
    out[1] = static_cast<std::uint8_t>(bits >> 8);
    out[2] = static_cast<std::uint8_t>(bits >> 16);
}

// Truncates towards zero; values beyond the 32-bit range saturate rather
// than overflow.
std::int32_t Truncate(double value)
{
    // std::clamp would hand NaN through, and converting that to an integer is undefined.
    if (std::isnan(value))
        return 0;
    const double clamped = std::clamp(value, -2147483648.0, 2147483647.0);
    return static_cast<std::int32_t>(clamped);
}

}  // namespace

PVTSpooler::PVTSpooler(int versionIndex, const StatusEditor* statusEditor, unsigned levelField, unsigned activeField)
    : versionIndex_(versionIndex), statusEditor_(statusEditor), levelField_(levelField), activeField_(activeField)
{}

bool PVTSpooler::ConsumeInputs(int /*kind*/, const std::uint8_t* data, int length, int* /*context*/)
{
    // A status of another size, or one without a decoder, is still reported as consumed and leaves
    // level and activity as they were.
    if (length != 2 || data == nullptr || statusEditor_ == nullptr)
        return true;
    const auto word = static_cast<unsigned short>(data[0] | (data[1] << 8));
    unsigned short level = 0;
    if (statusEditor_->GetField(levelField_, word, level)) {
        level_ = level;
        // Takes the mutex itself, so this must not run between BeginOutputs and EndOutputs on the
        // same thread.
        TrimSent(level);
        if (level == 0)
            counter_ = 0;
    }
    unsigned short active = 0;
    // A word whose field cannot be decoded counts as inactive.
    active_ = statusEditor_->GetField(activeField_, word, active) && active == 1;
    return true;
}

void PVTSpooler::BeginOutputs()
{
    // The lock outlives this call by sitting in a member. EndOutputs has to run on the same
    // thread, since a mutex is released by its owner.
    outputLock_.emplace(mutex_);
}

bool PVTSpooler::HasOutput()
{
    // Below three points the drive is topped up whatever the look-ahead says, so very long
    // segments cannot leave it with a single point.
    return !queue_.empty() && level_ < LevelLimit() && (lookAhead_ > bufferedTime_ || level_ < 3);
}

void PVTSpooler::EndOutputs()
{
    outputLock_.reset();
}

double PVTSpooler::GetBufferedTime()
{
    // Never returns zero or less, so a drained drive still reports 0.05 s. TrimToLookAhead builds
    // on this value.
    return bufferedTime_ > 0.0 ? bufferedTime_ : kEmptyBufferTime;
}

void PVTSpooler::OnCycleDone()
{
    if (queue_.empty())
        return;
    lastSent_ = queue_.front();
    sent_.push_back(lastSent_);
    bufferedTime_ += lastSent_.time;
    queue_.pop_front();
    // Counts the point at once instead of waiting for the next status, which overwrites the
    // estimate with the drive's own figure.
    level_.fetch_add(1);
    // The drive checks the counter's low byte for lost points: it wraps at 256.
    counter_ = static_cast<std::uint8_t>(counter_.load() + 1);
}

void PVTSpooler::TrimSent(std::uint16_t level)
{
    std::lock_guard lock(mutex_);
    // With a drained buffer the loop below empties the list, so the last point sent is saved first
    // as the current one.
    if (!sent_.empty() && level == 0)
        current_ = sent_.back();
    // The oldest points leave first. With three sent points of 0.01 s and a reported level of 1,
    // two are dropped, the buffered time falls by 0.02 s and the third becomes current.
    while (sent_.size() > level) {
        bufferedTime_ -= sent_.front().time;
        sent_.pop_front();
    }
    if (!sent_.empty())
        current_ = sent_.front();
}

bool PVTSpooler::SetPosition(double position)
{
    // Refused while the drive reports an active stream, so the stored positions are not replaced
    // under a running motion.
    if (IsActive())
        return false;
    std::lock_guard lock(mutex_);
    lastSent_.position2 = position;
    current_.position2 = position;
    return true;
}

std::uint16_t PVTSpooler::GetQueuedCount()
{
    std::lock_guard lock(mutex_);
    return static_cast<std::uint16_t>(std::min<std::size_t>(queue_.size(), 0xFFFF));
}

bool PVTSpooler::NeedsPoints()
{
    std::lock_guard lock(mutex_);
    const double queued =
        std::accumulate(queue_.begin(), queue_.end(), 0.0, [](double sum, const PvtPoint& p) { return sum + p.time; });
    // Counts unsent points only: with a look-ahead of 0.1 s more are wanted until 0.3 s is queued.
    return 3.0 * lookAhead_ > queued;
}

void PVTSpooler::AddPoint(const PvtPoint& point)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(point);
    // The copy is a full point of its own: it takes its own counter value and adds its time again.
    if (point.repeat != 0)
        queue_.push_back(point);
}

bool PVTSpooler::GetCurrentPoint(PvtPoint& point)
{
    std::lock_guard lock(mutex_);
    point = current_;
    return true;
}

bool PVTSpooler::ContainsPoint(std::int32_t id)
{
    std::lock_guard lock(mutex_);
    const auto carries = [id](const PvtPoint& p) { return p.id == id; };
    // Turns false once the drive's reported level shows the point has left its buffer.
    return std::any_of(queue_.begin(), queue_.end(), carries) || std::any_of(sent_.begin(), sent_.end(), carries);
}

void PVTSpooler::TrimToLookAhead()
{
    // What the drive holds already covers the look-ahead, so nothing queued is needed. Clear locks
    // for itself, hence the call before the lock below.
    if (lookAhead_ == 0.0 || GetBufferedTime() - lookAhead_ > -kLookAheadTolerance) {
        Clear();
        return;
    }
    std::lock_guard lock(mutex_);
    // Keep the queued points the drive needs to hold the look-ahead; the
    // motion side re-plans from the last one kept.
    double total = GetBufferedTime();
    auto cut = queue_.begin();
    // The point that reaches the look-ahead is kept. With a look-ahead of 0.1 s, 0.04 s buffered
    // and queued points of 0.03 s, the total goes 0.07, 0.10 and two points stay.
    while (cut != queue_.end()) {
        total += cut->time;
        ++cut;
        if (total - lookAhead_ > -kLookAheadTolerance)
            break;
    }
    queue_.erase(cut, queue_.end());
    lastQueued_ = queue_.empty() ? lastSent_ : queue_.back();
}

bool PVTSpooler::TruncateAfter(std::int32_t id)
{
    std::lock_guard lock(mutex_);
    // Everything queued comes after the last point sent, so a match here empties the queue.
    // Earlier sent points are not searched, and an unknown id leaves the queue untouched.
    if (lastSent_.id == id) {
        queue_.clear();
        lastQueued_ = lastSent_;
        return true;
    }
    const auto found = std::find_if(queue_.begin(), queue_.end(), [id](const PvtPoint& p) { return p.id == id; });
    if (found == queue_.end())
        return false;
    queue_.erase(std::next(found), queue_.end());
    lastQueued_ = queue_.back();
    return true;
}

void PVTSpooler::GetLastQueuedPoint(PvtPoint& point)
{
    std::lock_guard lock(mutex_);
    point = lastQueued_;
}

void PVTSpooler::Clear()
{
    std::lock_guard lock(mutex_);
    ClearLocked();
}

void PVTSpooler::ClearLocked()
{
    // The caller holds the mutex. Points already sent cannot be recalled, so the stream now ends
    // at the last of them.
    queue_.clear();
    lastQueued_ = lastSent_;
}

void PVTSpooler::ClearSent()
{
    std::lock_guard lock(mutex_);
    sent_.clear();
}

int CANOpenPVTSpooler::GetDataSize(int kind)
{
    if (kind == kPointKind)
        return kPointBlockSize;
    if (kind == kStatusKind)
        return 2;
    return 0;
}

bool CANOpenPVTSpooler::FillOutput(void* /*context*/, int /*kind*/, std::uint8_t* buffer, int capacity, int* written)
{
    const PvtPoint* point = FrontPoint();
    if (point == nullptr || !HasOutput() || capacity != kPointBlockSize || buffer == nullptr)
        return false;
    PutLow24(buffer, Truncate(point->position2));
    PutLow24(buffer + 3, Truncate(point->velocity));
    buffer[6] = static_cast<std::uint8_t>(Truncate(point->time * 1000.0));
    // Filling does not advance the counter; OnCycleDone does, so encoding the same point again
    // gives the same block.
    buffer[7] = GetCounter();
    if (written != nullptr)
        *written = kPointBlockSize;
    return true;
}

}  // namespace jov::motion::host::comm

namespace jov::motion::host::comm {

JOVPVTSpooler::JOVPVTSpooler(int versionIndex, const StatusEditor* statusEditor, unsigned levelField,
                             unsigned activeField, double rate, bool selectSecond)
    : PVTSpooler(versionIndex, statusEditor, levelField, activeField), rate_(rate), selectSecond_(selectSecond)
{}

int JOVPVTSpooler::GetDataSize(int kind)
{
    if (kind == kStatusKind)
        return 2;
    // The larger size is announced for both layouts; FillOutput reports the length really used.
    if (kind == kPointKind)
        return kPointBlockCapacity;
    return 0;
}

bool JOVPVTSpooler::FillOutput(void* /*context*/, int /*kind*/, std::uint8_t* buffer, int capacity, int* written)
{
    const PvtPoint* point = FrontPoint();
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones, before the division below.
    if (point == nullptr || capacity != kPointBlockCapacity || buffer == nullptr || !(rate_ > 0))
        return false;
    const double position = selectSecond_ ? point->position2 : point->position;
    Messages::PutU32(buffer, static_cast<std::uint32_t>(Truncate(position)));
    // At a rate of 20000, a velocity of 10000 is half a count per cycle and goes out as 32768.
    Messages::PutU32(buffer + 4, static_cast<std::uint32_t>(Truncate(point->velocity * 65536.0 / rate_)));
    int length = kPointBlockCapacity;
    if (IsProtocolBefore(kShortBlockVersion)) {
        Messages::PutU16(buffer + 8, static_cast<std::uint16_t>(Truncate(rate_ * point->time)));
        Messages::PutU16(buffer + 10, static_cast<std::uint16_t>(GetCounter()));
        Messages::PutU32(buffer + 12, 3);
    } else {
        // The segment time in whole milliseconds: a byte of loop cycles would
        // hold only a few milliseconds of motion.
        buffer[8] = static_cast<std::uint8_t>(Truncate(point->time * 1000.0));
        buffer[9] = GetCounter();
        // Zeroed although they lie beyond the reported ten bytes, so no stale data stays next to
        // the block.
        buffer[10] = buffer[11] = 0;
        length = kShortBlockSize;
    }
    if (written != nullptr)
        *written = length;
    return true;
}

}  // namespace jov::motion::host::comm
