#pragma once

#include "transfer/ITransferHost.h"

namespace jov::motion::drive::transfer {

// Objects that hold the scaling of a feedback device.
inline constexpr int kIncrementalFeedbackObject0 = 124;
inline constexpr int kIncrementalFeedbackObject1 = 125;
inline constexpr int kSerialEncoderObject = 126;
inline constexpr int kNoFeedbackObject = 193;

// The configuration object that holds the scaling of a feedback device, the device's type (1
// incremental encoder, 2 serial encoder) and the object's instance.
struct FeedbackObjectRef {
    int objectId = kNoFeedbackObject;
    int deviceType = 0;
    int instance = -1;

    bool operator==(const FeedbackObjectRef&) const = default;
};

// Which configuration object holds the scaling of the feedback device behind drive-level source
// sourceIndex of model copy 0 or 1. Makes sure the drive's configuration is loaded first. A field
// the rules leave alone keeps its value in `given`. Throws std::out_of_range when the source names
// a feedback port the drive's functionality record does not hold.
FeedbackObjectRef ResolveFeedbackObject(DriveController* drive, int model, int sourceIndex,
                                        FeedbackObjectRef given = {});

}  // namespace jov::motion::drive::transfer
