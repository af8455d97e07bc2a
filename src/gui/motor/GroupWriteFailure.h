#pragma once

#include "app/session/FormTransaction.h"
#include "transfer/TransferGroups.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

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

// After a failed apply of a motor form: puts back what the apply wrote before its failure (the
// write-back taken before it, then let go) and says what the drive refused and what it holds now;
// empty without a write-back, and when the apply had changed nothing yet.
inline QString PutBackFailedApply(std::unique_ptr<mfcext::mvc::FormTransaction::WriteBack>& writeBack)
{
    if (writeBack == nullptr)
        return {};
    const bool restored = writeBack->Restore();
    QStringList refused;
    for (const std::string& refusal : writeBack->Refusals())
        refused << QString::fromStdString(refusal);
    const bool changed = writeBack->FoundChanges();
    writeBack.reset();
    if (restored && !changed && refused.isEmpty())
        return {};
    const QString answer =
        refused.isEmpty() ? QString() : QStringLiteral("Refused by the drive: %1.\n").arg(refused.join(u"; "));
    return answer +
           (restored ? QStringLiteral("The drive keeps the values it had: what this apply wrote before was put back.")
                     : QStringLiteral("What this apply wrote before could not all be put back: the drive may hold "
                                      "a part of the new values."));
}

}  // namespace jov::setup::qor
