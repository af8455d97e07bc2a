#pragma once

#include "transfer/ITransferHost.h"

namespace jov::motion::drive::transfer {

// Configuration objects that hold the scaling of a feedback device.
inline constexpr int kMotorEncoderObject = 124;
inline constexpr int kSecondEncoderObject = 125;
inline constexpr int kSerialEncoderObject = 126;
// No configuration object: the source is no feedback device.
inline constexpr int kNoFeedbackObject = 193;

// Where the scaling of the feedback device behind a control source lives: the configuration object,
// the device type (1 incremental, 2 serial encoder) and the object's instance.
struct FeedbackObjectRef {
    int objectId = kNoFeedbackObject;
    int deviceType = 0;
    int instance = 0;

    bool operator==(const FeedbackObjectRef& other) const = default;
};

// The feedback object of drive-level source `sourceIndex` in model copy `model` (0 or 1); source 0
// always names the second encoder's object. `given` supplies the device type and instance that
// the look-up leaves as they are (a source that is no feedback keeps the device type, a serial
// encoder outside 1-4 keeps the instance). Makes sure the drive configuration is loaded first.
// Throws std::out_of_range for a feedback channel that the firmware record does not know.
FeedbackObjectRef ResolveFeedbackObject(DriveController* drive, int model, int sourceIndex,
                                        FeedbackObjectRef given = {});

}  // namespace jov::motion::drive::transfer
