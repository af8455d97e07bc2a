/*
 * Clears the way for a commutation mode: a running bridge goes off once the user agrees, then the
 * transfer set is asked about the drive-configuration change, and a refusal there switches the
 * bridge on again.
 */
#include "gui/motor/CommutationModeCheck.h"

#include "control/modes/BridgeControllers.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

std::optional<bool> PrepareCommutationMode(mfcext::mvc::IFormSession& session,
                                           motion::host::control::BridgeController* bridge, const QString& question)
{
    // The flags stay false without a controller, so a null bridge counts as off and brings no
    // question.
    bool bridgeWasOn = false;
    bool positive = false;
    bool negative = false;
    if (bridge != nullptr)
        bridge->ReadBridgeState(bridgeWasOn, positive, negative);
    if (bridgeWasOn) {
        if (mfcext::mvc::FormMessageBox(question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning,
                                        QStringLiteral("Disable Bridge Confirmation")) != QMessageBox::Ok)
            return std::nullopt;
        bridge->SetEnable(false);
    }
    auto* transfers = session.GetTransferSet();
    if (transfers != nullptr && !transfers->NotifyChanged(motion::drive::transfer::kDriveConfigurationGroup)) {
        if (bridgeWasOn)
            bridge->SetEnable(true);
        return std::nullopt;
    }
    // An optional holding false still means go ahead; test has_value() before the value.
    return bridgeWasOn;
}

}  // namespace jov::setup::qor
