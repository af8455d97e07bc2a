/*
 * Translates the scope's trigger settings into trigger configurations for the acquisition engine.
 * Index n is 0 for trigger 1 and anything else for trigger 2. The setters copy the engine's
 * current handle, change the copy and hand it back through WriteConfig; a change of source goes
 * through ApplyTriggerConfig, which also updates the trigger combination. The level is remembered
 * in levelRef, so it carries over when SetSource or SetAggregateSource puts in another signal.
 * Without an engine the setters answer false.
 */
#include "gui/scope/TriggerConfigurator.h"

#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/SignalFactory.h"
#include "config/support/DebugLog.h"
#include "gui/scope/ScopeSettings.h"

#include <cmath>
#include <sstream>

namespace jov::setup::qor {

namespace daq = motion::host::DataAcquisition;

namespace {

constexpr std::uint16_t kNoTrigger = 0;
constexpr std::uint16_t kTrigger1Only = 1;
constexpr std::uint16_t kTrigger1And2 = 4;

daq::BitfieldSignal* AsBits(daq::ISignal* signal)
{
    return dynamic_cast<daq::BitfieldSignal*>(signal);
}

std::string Described(const daq::SignalHandle& config)
{
    std::ostringstream text;
    text << config;
    return text.str();
}

}  // namespace

// Has no engine check of its own, so callers must have made it.
void TriggerConfigurator::WriteConfig(int n, const daq::SignalHandle& config)
{
    if (n == 0)
        engine_->SetTrigger1(config);
    else
        engine_->SetTrigger2(config);
}

double TriggerConfigurator::GetLevel(int n)
{
    const daq::SignalHandle& config = engine_->GetTrigger(n != 0);
    const daq::ISignal* signal = config.GetSignal();
    // Id 0 counts as unassigned, just like a missing signal; otherwise the engine's value replaces
    // the remembered level.
    if (!signal || signal->GetId() == 0)
        throw daq::DataAcquisitionException("Trigger Signal is not assigned.", 2);
    levelRef(n) = signal->GetValue();
    return levelRef(n);
}

bool TriggerConfigurator::SetLevel(int n, double level)
{
    if (!engine_)
        return false;
    // Differences under 0.001 count as no change: with 2.0 remembered, 2.0005 writes nothing and
    // still answers true.
    if (std::fabs(levelRef(n) - level) < 0.001)
        return true;
    levelRef(n) = level;
    daq::SignalHandle config = engine_->GetTrigger(n != 0);
    daq::ISignal* signal = config.GetSignal();
    if (!signal)
        return false;
    if (AsBits(signal) && daq::SnapToBit(levelRef(n)))
        ScopeSettings::Instance().setTriggerLevel(n, levelRef(n));
    signal->SetValue(levelRef(n));
    WriteConfig(n, config);
    return true;
}

bool TriggerConfigurator::SetSlope(int n, std::int32_t slope)
{
    if (!engine_)
        return false;
    const std::uint8_t type = LevelTriggerType(n, slope);
    const daq::SignalHandle& current = engine_->GetTrigger(n != 0);
    // Only a different type is written, so choosing the same slope again leaves the engine alone.
    if (current.triggerType != type) {
        daq::SignalHandle config = current;
        config.triggerType = type;
        config.polarity = 0;
        WriteConfig(n, config);
    }
    return true;
}

std::uint8_t TriggerConfigurator::LevelTriggerType(int n, std::int32_t slope)
{
    // The two triggers use different types for the same slope: slope 0 gives kAtOrAbove for
    // trigger 2 but kRising for trigger 1.
    if (n != 0)
        return slope == 0 ? kAtOrAbove : kAtOrBelow;
    return slope == 0 ? kRising : kFalling;
}

bool TriggerConfigurator::SetQualifier(int n, std::int32_t kind)
{
    if (!engine_)
        return false;
    const daq::SignalHandle& current = engine_->GetTrigger(n != 0);
    // A qualifier is accepted only for a data match trigger; with another type the call ends
    // before anything is changed.
    if (current.triggerType != kDataMatchAll)
        return false;
    daq::SignalHandle config = current;
    daq::BitfieldSignal* bits = AsBits(config.GetSignal());
    if (!bits)
        return false;
    bits->SetTriggerOption(static_cast<std::uint8_t>(kind));
    WriteConfig(n, config);
    return true;
}

bool TriggerConfigurator::SetSource(int n)
{
    if (!engine_)
        return false;
    daq::SignalHandle config = engine_->GetTrigger(n != 0);
    ScopeSettings& settings = ScopeSettings::Instance();
    const std::int32_t source = settings.triggerSource(n);
    // No source is chosen: the engine's signal, if it has one, is left as it is.
    if (source == 0)
        return config.GetSignal() != nullptr;
    const std::int32_t engineId = daq::ToHiResSignalId(source);
    // A signal that already has the right id is reused; a new one is made only when the id differs
    // or there is none. A failure here returns before the engine is written.
    if (!config.GetSignal() || config.GetSignal()->GetId() != engineId) {
        daq::SignalPtr signal;
        if (engineId == ScopeSettings::kAggregateSignal)
            signal = daq::CreateAggregateTrigger(settings.triggerBits(n));
        else
            signal = daq::CreateSignal(engineId, engine_->GetSignalScaling());
        // A value the host computes from others cannot be compared on the drive.
        if (!signal || !signal->IsFirmwareSignal())
            return false;
        config.SetSignal(std::move(signal));
    }
    daq::ISignal* signal = config.GetSignal();
    daq::BitfieldSignal* bits = AsBits(signal);
    if (bits) {
        daq::SnapToBit(levelRef(n));
        bits->SetTriggerOption(
            static_cast<std::uint8_t>(n == 0 ? settings.trigger.triggerWindow1 : settings.trigger.triggerWindow2));
    }
    try {
        signal->SetValue(levelRef(n));
    } catch (const std::exception&) {
        // A level the signal refuses is replaced by 0, in the remembered value too, so that both
        // agree.
        levelRef(n) = 0.0;
        signal->SetValue(0.0);
    }
    const std::int32_t slope = n == 0 ? settings.trigger.triggerSlope1 : settings.trigger.triggerSlope2;
    config.triggerType = bits ? kDataMatchAll : LevelTriggerType(n, slope);
    config.polarity = 0;
    motion::drive::config::debugLog("!! SetTriggerSource() Set trigger Config to  " + Described(config) + ".\n");
    ApplyTriggerConfig(n, config);
    return true;
}

void TriggerConfigurator::ApplyTriggerConfig(int n, const daq::SignalHandle& config)
{
    std::uint16_t combination = static_cast<std::uint16_t>(engine_->GetTriggerCombination().Get());
    // Setting trigger 2 from kNoTrigger takes both steps, 0 to 1 and then 1 to 4; a combination
    // already at 4 stays, even when trigger 1 is set.
    if (combination == kNoTrigger)
        combination = kTrigger1Only;
    if (n != 0 && combination == kTrigger1Only)
        combination = kTrigger1And2;
    engine_->SetTriggerCombination(daq::E_TriggerCombination{combination});
    WriteConfig(n, config);
}

bool TriggerConfigurator::SetAggregateSource(int n, const std::set<std::int32_t>& bits)
{
    if (!engine_ || bits.empty())
        return false;
    ScopeSettings& settings = ScopeSettings::Instance();
    // Saved before the comparison, so the settings name the aggregate even when the call ends
    // early with false because the bits are unchanged.
    settings.setTriggerSource(n, ScopeSettings::kAggregateSignal);
    if (IsSameAggregate(n, bits))
        return false;
    daq::SignalHandle config = engine_->GetTrigger(n != 0);
    config.SetSignal(daq::CreateAggregateTrigger(bits));
    // SetSource rebuilds the aggregate from these saved bits.
    settings.setTriggerBits(n, bits);
    daq::SnapToBit(levelRef(n));
    config.GetSignal()->SetValue(levelRef(n));
    config.triggerType = kDataMatchAll;
    config.polarity = 0;
    ApplyTriggerConfig(n, config);
    motion::drive::config::debugLog(
        "!! SetTriggerSource() of an aggregateBitfieldTrigger: trigger Config values:  " + Described(config) + ".\n");
    return true;
}

bool TriggerConfigurator::IsSameAggregate(int n, const std::set<std::int32_t>& bits) const
{
    if (!engine_ || bits.empty())
        return false;
    // A trigger without a signal casts to null and so answers false.
    const auto* aggregate = dynamic_cast<const daq::AggregateBitfieldTrigger*>(engine_->GetTrigger(n != 0).GetSignal());
    return aggregate && aggregate->HasSameInputs(bits);
}

}  // namespace jov::setup::qor
