#pragma once

#include "framework/editors/TransferEditor.h"

namespace jov::motion::drive::model {
class DriveConfiguration;
}

namespace jov::setup::qor {

// The data editor of the "Feedback" form: which feedback capability serves the velocity loop and
// which the position loop, and each loop's counting direction, in the working copy.
class FeedbackEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { kVelocitySource = 0, kPositionSource = 1, kVelocityDirection = 2, kPositionDirection = 3 };

    explicit FeedbackEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // The drive configuration and feedback first (the first failure ends it), then the
    // commutation that follows the motor feedback and the loops.
    bool apply() override;
    bool isValid() override;
    bool discardChanges() override;
    int GetTransferIndex(int) override;
    bool getLabel(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;

    // The capability id of a side, set without choosing it (Halls, analog and interface inputs,
    // which the view binds itself).
    void SetCapabilityId(int id, int capabilityId);

private:
    void ReadCapabilities();
    void AdjustCommutation();

    motion::drive::model::DriveConfiguration* configuration_ = nullptr;
    int velocityCapability_ = -1;
    int positionCapability_ = -1;
};

}  // namespace jov::setup::qor
