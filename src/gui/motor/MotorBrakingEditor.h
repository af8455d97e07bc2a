#pragma once

#include "framework/editors/TransferEditor.h"

namespace jov::motion::drive::model {
struct BrakeControl;
class EventActions;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The data editor of the braking pane: brake control on or off and the two brake delays.
// Switching brake control rewrites the event actions: with it on, events that disable the power
// bridge or apply the dynamic brake apply the motor brake first.
class MotorBrakingEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { kBrakeEnabled = 0, kApplyDelay = 1, kReleaseDelay = 2 };

    explicit MotorBrakingEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // Stores the brake-control group, then the event-actions group; the first failure ends it.
    bool apply() override;
    bool getLabel(int id, QString& text) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool isValid() override;
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}
    int GetTransferIndex(int) override;
    void revertChanges() override;

private:
    motion::drive::model::BrakeControl* brake_ = nullptr;
    motion::drive::model::EventActions* actions_ = nullptr;
};

}  // namespace jov::setup::qor
