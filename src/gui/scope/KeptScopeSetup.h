#pragma once

#include "gui/scope/ScopeSettings.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// A scope's set-up as its window closed, left in its session for the next scope window of that
// session: the channels in their order, the time base and sample rate, the mode and both
// triggers. A reconnect closes the project's windows; the scope opened again records as before.
// The classic scope keeps the same under its own template: of the triggers, its trace takes the
// first one's source, level, slope and location.
// The shared settings are no scope's own: the high-resolution scope puts its time base back to the
// defaults when it closes, and a scope opened with nothing kept starts on the first preset (the
// next scope may be another session's, or the other kind).
struct KeptScopeSetup {
    std::vector<std::int32_t> channels;
    std::int32_t presetId = 0;
    ScopeSettings::TimeDivision timeDivision;
    std::int32_t rateCode = 1;
    std::int32_t rollRateCode = ScopeSettings::kDefaultRollRateCode;
    ScopeSettings::TriggerSettings trigger;
    double triggerLevel1 = 0.0;
    double triggerLevel2 = 0.0;
    std::set<std::int32_t> triggerBits1;
    std::set<std::int32_t> triggerBits2;
    std::int32_t selectedSignal = 25;

    // The settings as they stand, with the channels the scope records.
    static KeptScopeSetup Of(const ScopeSettings& settings, std::vector<std::int32_t> channels);
    void restoreInto(ScopeSettings& settings) const;

    // Left in the session for the scope of that template, replacing what an earlier one left.
    void keepIn(mfcext::mvc::IFormSession& session, int templateId) const;
    // What a scope of that template left in the session; none when nothing was left.
    static std::optional<KeptScopeSetup> keptIn(mfcext::mvc::IFormSession& session, int templateId);
};

}  // namespace jov::setup::qor
