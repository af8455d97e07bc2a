/*
 * Edits and queries the signal list of the drive model's trace for the channel list and the scope
 * editor. Nothing is cached: the calls fetch the trace through TraceOf, and without a model they
 * answer false or 0. Positions count from 1, which leaves 0 free for "none".
 */
#include "gui/scope/TraceSignals.h"

#include "model/DriveModel.h"
#include "model/status/Trace.h"

namespace jov::setup::qor {

namespace model = motion::drive::model;

namespace {

model::status::Trace* TraceOf(const std::shared_ptr<model::DriveModel>& drive)
{
    return drive ? &drive->GetStatus().trace : nullptr;
}

}  // namespace

bool TraceActiveSignals::AddSignal(std::int32_t signalId)
{
    model::status::Trace* trace = TraceOf(model_);
    // The range test must come before the table is indexed below; a signal already in the trace is
    // refused rather than added twice.
    if (!trace || signalId < 0 || static_cast<std::size_t>(signalId) >= model::ScopeSignalTable::kSignalCount ||
        trace->HasSignal(signalId))
        return false;
    return trace->AddSignal(model_->GetStatus().signalTable[static_cast<std::size_t>(signalId)]);
}

bool TraceActiveSignals::RemoveSignal(std::int32_t signalId)
{
    model::status::Trace* trace = TraceOf(model_);
    if (!trace || !trace->HasSignal(signalId))
        return false;
    trace->RemoveSignal(signalId);
    return true;
}

bool TraceActiveSignals::HasSignal(std::int32_t signalId)
{
    const model::status::Trace* trace = TraceOf(model_);
    return trace && trace->HasSignal(signalId);
}

bool TraceActiveSignals::CanAddMore()
{
    const model::status::Trace* trace = TraceOf(model_);
    // Compares the total width, not the number of signals: 6 still leaves room, 7 does not.
    // AddSignal does not ask this itself.
    return trace && trace->GetTotalSignalWidth() < kMaxTraceWidth;
}

std::int32_t TraceActiveSignals::signalAt(int position) const
{
    const model::status::Trace* trace = TraceOf(model_);
    // With signals 25 and 15 in the trace, position 2 gives 15 and position 3 gives 0.
    if (!trace || position < 1 || position > static_cast<int>(trace->GetSignals().size()))
        return 0;
    return trace->GetSignals()[static_cast<std::size_t>(position - 1)].number;
}

int TraceActiveSignals::positionOf(std::int32_t signalId) const
{
    const model::status::Trace* trace = TraceOf(model_);
    if (!trace)
        return 0;
    const auto& signals = trace->GetSignals();
    for (std::size_t i = 0; i < signals.size(); ++i)
        if (signals[i].number == signalId)
            return static_cast<int>(i) + 1;
    return 0;
}

int TraceActiveSignals::count() const
{
    const model::status::Trace* trace = TraceOf(model_);
    return trace ? static_cast<int>(trace->GetSignals().size()) : 0;
}

}  // namespace jov::setup::qor
