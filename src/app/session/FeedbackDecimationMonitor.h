#pragma once

#include "transfer/ITransferSubscriber.h"

#include <memory>

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::setup::qor {

// Watches the feedback (group 23) and working-units (57) groups of a drive whose velocity-loop
// feedback is an absolute digital encoder, whose velocity and position counts may stand for
// different travel. It accepts every change. User-interface thread only.
class FeedbackDecimationMonitor : public jov::motion::drive::transfer::ITransferSubscriber {
public:
    // Whether the model's velocity-loop feedback (drive-level source 4) is such an encoder.
    static bool IsNeeded(const jov::motion::drive::model::DriveModel& reference);

    explicit FeedbackDecimationMonitor(jov::mfcext::mvc::DriveSession& session);
    ~FeedbackDecimationMonitor() override;
    FeedbackDecimationMonitor(const FeedbackDecimationMonitor&) = delete;
    FeedbackDecimationMonitor& operator=(const FeedbackDecimationMonitor&) = delete;

    // Makes sure the drive configuration and working units exist and registers with the
    // session's present transfer set.
    void Subscribe();

    bool OnTransferChanged(int) override { return true; }
    bool OnTransferredToCache(int) override { return true; }
    bool OnTransferredFromCache(int) override { return true; }

private:
    jov::mfcext::mvc::DriveSession& session_;
};

}  // namespace jov::setup::qor
