#pragma once

#include "app/session/FormTransaction.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"

namespace jov::setup::qor {

// Writes one group of the working model copy to the drive at once, as the loop-settings forms do
// for every accepted change; the form marks its changes itself when it applies.
inline bool WriteLoopGroupNow(mfcext::mvc::ISessionGroups& session, int group)
{
    mfcext::mvc::FormTransaction::Plan plan = mfcext::mvc::FormTransaction::WriteGroup(group);
    plan.editKinds.clear();
    plan.changedGroups.clear();
    return mfcext::mvc::FormTransaction(session).Apply(plan).Succeeded();
}

// An apply of changes that are on the drive already: the session learns what the parameter cache
// and the drive now hold.
inline void MarkLoopSettingsApplied(mfcext::mvc::IFormSession& session)
{
    session.RefreshGroupState(0);
    session.MarkGroupChanged(2);
    session.MarkGroupChanged(6);
}

// Bit 0 of the drive's functionality: the loop settings are locked.
inline constexpr int kLoopSettingsLocked = 0;

// The protocol-version index of the session's drive; -1 without one.
inline int LoopSettingsProtocol(mfcext::mvc::IFormSession* session)
{
    auto* resources = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    return resources != nullptr ? resources->GetProtocolIndex() : -1;
}

}  // namespace jov::setup::qor
