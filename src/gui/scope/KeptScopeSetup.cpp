/*
 * Carries a scope's set-up from one window to the next: Of copies the shared settings into a
 * value, keepIn leaves it in the session under a template id, and keptIn fetches it there for
 * restoreInto to write back. A setting that is to survive must be copied in both Of and
 * restoreInto. The channels travel in the value too, but restoreInto leaves them to its caller.
 */
#include "gui/scope/KeptScopeSetup.h"

#include "framework/IFormSession.h"

#include <utility>

namespace jov::setup::qor {

KeptScopeSetup KeptScopeSetup::Of(const ScopeSettings& settings, std::vector<std::int32_t> channels)
{
    KeptScopeSetup kept;
    kept.channels = std::move(channels);
    kept.presetId = settings.presetId;
    kept.timeDivision = settings.timeDivision;
    kept.rateCode = settings.rateCode;
    kept.rollRateCode = settings.rollRateCode;
    kept.trigger = settings.trigger;
    kept.triggerLevel1 = settings.triggerLevel1;
    kept.triggerLevel2 = settings.triggerLevel2;
    kept.triggerBits1 = settings.triggerBits1;
    kept.triggerBits2 = settings.triggerBits2;
    kept.selectedSignal = settings.selectedSignal;
    return kept;
}

void KeptScopeSetup::restoreInto(ScopeSettings& settings) const
{
    settings.presetId = presetId;
    settings.timeDivision = timeDivision;
    settings.rateCode = rateCode;
    settings.rollRateCode = rollRateCode;
    settings.trigger = trigger;
    settings.triggerLevel1 = triggerLevel1;
    settings.triggerLevel2 = triggerLevel2;
    settings.triggerBits1 = triggerBits1;
    settings.triggerBits2 = triggerBits2;
    settings.selectedSignal = selectedSignal;
}

void KeptScopeSetup::keepIn(mfcext::mvc::IFormSession& session, int templateId) const
{
    session.KeptFormState(templateId) = *this;
}

std::optional<KeptScopeSetup> KeptScopeSetup::keptIn(mfcext::mvc::IFormSession& session, int templateId)
{
    // The pointer form of any_cast gives null for an empty slot and for one holding another type,
    // so both count as nothing kept and neither throws.
    if (const auto* kept = std::any_cast<KeptScopeSetup>(&session.KeptFormState(templateId)))
        return *kept;
    return std::nullopt;
}

}  // namespace jov::setup::qor
