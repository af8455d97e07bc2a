#pragma once

#include "gui/scope/CChannelListPane.h"
#include "gui/scope/ScopeEditor.h"

#include <memory>

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::setup::qor {

// The signals the classic scope records: those of the working model copy's trace, in order.
// The model is kept alive by its holder; each call reads the trace anew.
class TraceActiveSignals : public CChannelListPane::IActiveSignals, public ScopeEditor::IActiveSignals {
public:
    // The trace holds at most this many slots of signals.
    static constexpr std::uint32_t kMaxTraceWidth = 7;

    explicit TraceActiveSignals(std::shared_ptr<motion::drive::model::DriveModel> model) : model_(std::move(model)) {}

    // CChannelListPane::IActiveSignals: ids are numbers of the model's scope signal table.
    bool AddSignal(std::int32_t signalId) override;
    bool RemoveSignal(std::int32_t signalId) override;
    bool HasSignal(std::int32_t signalId) override;
    bool CanAddMore() override;
    bool IsDataAcquisition() override { return false; }
    // ScopeEditor::IActiveSignals
    std::int32_t signalAt(int position) const override;
    int positionOf(std::int32_t signalId) const override;
    bool isValid() const override { return model_ != nullptr; }
    int count() const override;

private:
    std::shared_ptr<motion::drive::model::DriveModel> model_;
};

}  // namespace jov::setup::qor
