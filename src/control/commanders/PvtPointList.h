#pragma once

#include "comm/PVTSpooler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jov::motion::host {
class DriveController;
}

namespace jov::motion::host::control {

// The points a motion form edits for a PVT stream: checked against what the
// drive's channel can carry, and fed into the PVT commander's spooler so that
// it always holds a bounded amount of motion time.
class PVTPointList {
public:
    // Results of AddPoint.
    enum AddResult { kAdded = 0, kPositionOutOfRange = 1, kVelocityOutOfRange = 2, kTimeOutOfRange = 3 };

    // Limits by the type of the controller's channel and the drive's
    // position-loop rate.
    PVTPointList(DriveController* controller, comm::IPointSource* source);

    // time in milliseconds; a point at rest may take any time.
    int AddPoint(double position, double velocity, std::int32_t time);
    void Clear();
    void SetLoop(bool loop) { loop_ = loop; }
    // The first and the last point stand at the same position.
    bool IsClosed() const;
    // Every point has been given to the spooler (never while looping).
    bool AllFed() const { return !loop_ && cursor_ >= points_.size(); }
    // The next feed starts again at the first point (a profile run again).
    void Rewind();
    // Gives the spooler the next points while it holds less than the
    // look-ahead (seconds) of motion; false once there is nothing to feed.
    bool Feed(double lookAhead);

    std::size_t Size() const { return points_.size(); }
    double MaximumTime() const { return maxTime_; }
    double MinimumTime() const { return minTime_; }

private:
    comm::IPointSource* source_;
    double maxPosition_ = 0;
    double minPosition_ = 0;
    double maxVelocity_ = 0;
    double minVelocity_ = 0;
    double maxTime_ = 0;  // ms
    double minTime_ = 0;  // ms
    std::int32_t loopRate_ = 0;
    bool loop_ = false;
    std::vector<comm::PvtPoint> points_;
    std::int32_t nextIndex_ = 0;
    std::size_t cursor_ = 0;  // points_.size(): none left
    double longestSegment_ = 0;
};

}  // namespace jov::motion::host::control
