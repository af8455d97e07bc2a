#pragma once

#include "transfer/ITransferHost.h"

namespace jov::motion::drive::model {
class DriveModel;
namespace control {
class ControlSource;
}
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer {

// Configuration objects that hold a feedback device's scaling and commutation word.
inline constexpr int kIncrementalFeedbackObject1 = 124;
inline constexpr int kIncrementalFeedbackObject2 = 125;
inline constexpr int kSerialEncoderObject = 126;
inline constexpr int kNoFeedbackObject = 193;

// The feedback device behind one of the drive's control sources: the object that holds it, the
// device's subtype (1 incremental, 2 digital absolute) and its kind (1 incremental encoder, 2 BiSS,
// 3 EnDat 2.2, 4 Tamagawa, 5 SSI; -1 when the source is no feedback).
struct FeedbackObjectRef {
    int objectId = kNoFeedbackObject;
    int deviceType = 0;
    int instance = -1;

    bool IsFeedback() const { return instance != -1; }
    bool operator==(const FeedbackObjectRef& other) const = default;
};

// Which object holds the feedback of drive-level source `sourceIndex` in model copy `model`.
// Source 0 is the incremental encoder of object 125. The drive configuration group is created
// first, so that the sources are known.
FeedbackObjectRef ResolveFeedbackObject(DriveController* drive, int model, int sourceIndex);
// The object the motor group keeps the motor's pole pairs, resistance and inductance in: the
// motor feedback's (drive-level source 6), or the first incremental encoder's when the motor has
// no feedback device (an analog input or nothing yet); kNoFeedbackObject for a feedback port the
// drive does not have.
int MotorDataObject(DriveController* drive, int model);
// The same for a feedback source itself, with the drive-level device that serves it.
FeedbackObjectRef ResolveFeedbackSource(const model::DriveModel& model, const model::control::ControlSource& source);

}  // namespace jov::motion::drive::transfer
