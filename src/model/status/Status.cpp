/*
 * Copies and compares the status records of a drive model and lists the events that are both
 * active and given an action. The records copy themselves by their own rules: the signal table
 * keeps its use counts and the trace keeps its collected samples. The waveform is owned through a
 * pointer, so it is cloned and compared by value.
 */
#include "model/status/Status.h"

namespace jov::motion::drive::model {

Status& Status::operator=(const Status& other)
{
    if (this == &other) {
        return *this;
    }
    currentIndication = other.currentIndication;
    eventActions = other.eventActions;
    events = other.events;
    positionIndication = other.positionIndication;
    signalTable = other.signalTable;
    trace = other.trace;
    temperatureIndication = other.temperatureIndication;
    velocityIndication = other.velocityIndication;
    voltageIndication = other.voltageIndication;
    SetWaveform(other.waveform_.get());
    return *this;
}

bool Status::operator==(const Status& other) const
{
    // Two absent waveforms are equal, one absent and one present are not; the pointers are tested
    // before either is dereferenced.
    const bool sameWaveform =
        (!waveform_ && !other.waveform_) || (waveform_ && other.waveform_ && *waveform_ == *other.waveform_);
    return currentIndication == other.currentIndication && eventActions == other.eventActions &&
           events == other.events && positionIndication == other.positionIndication &&
           signalTable == other.signalTable && temperatureIndication == other.temperatureIndication &&
           trace == other.trace && velocityIndication == other.velocityIndication &&
           voltageIndication == other.voltageIndication && sameWaveform;
}

void Status::SetWaveform(const status::Waveform* waveform)
{
    if (waveform == nullptr) {
        waveform_.reset();
        return;
    }
    // The copy is finished before the old waveform is released, so passing this object's own
    // waveform works.
    std::unique_ptr<status::Waveform> copy = status::CreateWaveform(waveform->GetType());
    copy->Assign(*waveform);
    waveform_ = std::move(copy);
}

void Status::ListEnabledEvents(std::vector<std::int32_t>& events) const
{
    ListEnabledEvents(this->events, events);
}

void Status::ListEnabledEvents(const Events& states, std::vector<std::int32_t>& events) const
{
    events.clear();
    // The loop ends at the 80 events that have actions; events 80 to 127 are not listed even when
    // active.
    for (std::size_t event = 0; event < EventActions::kEventCount; ++event) {
        if (eventActions.GetActions()[event].GetAction() != EventActionCode::NoAction && states.At(event).active) {
            events.push_back(static_cast<std::int32_t>(event));
        }
    }
}

}  // namespace jov::motion::drive::model
