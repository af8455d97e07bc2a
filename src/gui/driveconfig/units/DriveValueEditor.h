#pragma once

#include "framework/editors/TransferEditor.h"

namespace jov::setup::qor {

// A transfer editor whose parameter rows name drive objects by their class column: the ranges
// and resolutions come from the transfer's description of the object where the transfer keeps
// no model value of that id.
class DriveValueEditor : public mfcext::mvc::TransferEditor {
public:
    using TransferEditor::TransferEditor;

    bool getParamRange(int id, double& min, double& max) override;
    bool validateDoubleRange(int id, double value) override;

protected:
    // Step, minimum and maximum of the parameter in model units; false when undefined.
    bool ValueInfo(int id, double& step, double& min, double& max);
    // A value in model units as the drive holds it: the nearest whole step of the parameter's
    // resolution, so that what is checked and kept is what the field then shows. Unchanged
    // without a resolution.
    double ToResolution(int id, double value);
};

}  // namespace jov::setup::qor
