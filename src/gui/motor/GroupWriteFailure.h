#pragma once

#include "app/session/FormTransaction.h"
#include "framework/views/FailedApply.h"
#include "transfer/TransferGroups.h"

#include <QString>

namespace jov::setup::qor {

// What the motor forms say when a group of theirs was not written: the first group the drive
// refused, by what it holds; empty when every group was written.
inline QString GroupWriteFailure(const mfcext::mvc::FormTransaction::Outcome& outcome)
{
    namespace transfer = motion::drive::transfer;
    if (outcome.failed.empty())
        return {};
    switch (outcome.failed.front()) {
        case transfer::kMotorGroup: return QStringLiteral("The drive refused the motor data.");
        case transfer::kDriveConfigurationGroup:
            return QStringLiteral("The drive refused the feedback source assignment.");
        case transfer::kFeedbackGroup:
            return QStringLiteral("The drive refused the encoder settings (polarities, resolution, index).");
        case transfer::kCommutationGroup: return QStringLiteral("The drive refused the commutation settings.");
        case transfer::kPolePhaseSourceGroup: return QStringLiteral("The drive refused the Hall sensor settings.");
        case transfer::kStartupOptionsGroup: return QStringLiteral("The drive refused the start-up options.");
        default: return QStringLiteral("The drive refused the values of group %1.").arg(outcome.failed.front());
    }
}

}  // namespace jov::setup::qor
