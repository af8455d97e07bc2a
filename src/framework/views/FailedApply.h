#pragma once

#include "app/session/FormTransaction.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace jov::mfcext::mvc {

// After a failed apply of a form: puts back what the apply wrote before its failure (the
// write-back taken before it, then let go) and says what the drive refused and what it holds now;
// empty without a write-back, and when the apply had changed nothing yet.
inline QString PutBackFailedApply(std::unique_ptr<FormTransaction::WriteBack>& writeBack)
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

}  // namespace jov::mfcext::mvc
