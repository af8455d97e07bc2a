/*
 * Keeps the settings of a trigger configuration in memory, so that the getters answer without
 * reaching the drive. Derived classes pass their type number to the constructor and supply the
 * transfer; RealTriggerConfig passes 1.
 */
#pragma once

#include "daq/trigger/ITriggerConfig.h"

namespace jov::motion::host::DataAcquisition {

// The host-side state every trigger configuration keeps, with its setters and checks.
class TriggerConfigBase : public ITriggerConfig {
public:
    std::int32_t GetType() const override { return type_; }
    E_TriggerCombination GetTriggerCombination() const override { return E_TriggerCombination{combination_}; }
    void SetTriggerCombination(E_TriggerCombination combination) override;
    double GetTriggerPosition() const override { return position_; }
    void SetTriggerPosition(double percent) override;
    // Refers to the stored definition itself, so a later SetTrigger1 or SetTriggerCombination
    // shows through it; copy it to keep the present state.
    const SignalHandle& GetTrigger1() const override { return trigger1_; }
    void SetTrigger1(const SignalHandle& trigger) override;
    const SignalHandle& GetTrigger2() const override { return trigger2_; }
    void SetTrigger2(const SignalHandle& trigger) override;
    SignalList GetTraceSignals() const override;
    void SetTraceSignals(const SignalRefs& signals) override;
    void SetSelectedSignals(const SignalRefs& signals, const SignalScaling& scaling) override;
    SignalList GetSelectedSignals() const override;
    // Every trigger the combination uses must have a signal; throws code 2 otherwise.
    void WriteConfig(comm::IMessageExecutor* requester) override;

protected:
    explicit TriggerConfigBase(std::int32_t type) : type_(type) {}

    // Gives derived classes the stored list without cloning it; the signals stay owned here.
    const SignalList& TraceSignals() const { return traceSignals_; }

private:
    static void SetTrigger(SignalHandle& stored, const SignalHandle& trigger);

    std::int32_t type_;
    // In percent of the record, so a new configuration triggers in its middle.
    double position_ = 50.0;
    std::uint16_t combination_ = 0;
    SignalHandle trigger1_;
    SignalHandle trigger2_;
    // What is recorded; it may hold more signals than were selected.
    SignalList traceSignals_;
    SignalList selectedSignals_;
};

}  // namespace jov::motion::host::DataAcquisition
