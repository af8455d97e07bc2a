#pragma once

#include <QString>

#include <optional>

namespace jov::motion::host::control {
class BridgeController;
}
namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// Before a form puts the drive into its commutation mode, which changes the drive's configuration:
// a bridge that is on goes off first, after the user's OK to `question` (caption "Disable Bridge
// Confirmation"), and then the program's check of a drive-configuration change is asked (which
// would otherwise turn the bridge off "to apply changes"). Nothing when the user or the check
// refused, the bridge as it was; else whether the bridge was on.
std::optional<bool> PrepareCommutationMode(mfcext::mvc::IFormSession& session,
                                           motion::host::control::BridgeController* bridge, const QString& question);

}  // namespace jov::setup::qor
