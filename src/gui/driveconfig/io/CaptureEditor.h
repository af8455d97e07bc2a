#pragma once

#include "framework/editors/TransferEditor.h"

namespace jov::motion::drive::model {
class Device_HighSpeedCapture;
}

namespace jov::setup::qor {

// The capture settings of one digital input wired to a high-speed capture unit (group 8): on an
// edge of the input the drive captures the value of the chosen signal. 0 the captured signal's id
// (0 none), 1 the trigger edge (1 rising, 2 falling, 3 both), 2 the trigger mode (0 single,
// 1 continuous), 3 the captured value as the drive reports it, 4 that value in the user's units
// (those the signal catalogue names for the captured signal).
class CaptureEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { Signal = 0, Edge = 1, Mode = 2, CapturedValue = 3, ScaledValue = 4 };
    enum TriggerEdge : int { Rising = 1, Falling = 2, Both = 3 };
    enum TriggerMode : int { Single = 0, Continuous = 1 };
    static constexpr int kCaptureClass = 78;

    // `deviceType` is the capture unit (0 to 2).
    CaptureEditor(mfcext::mvc::IFormSession& session, int deviceType);

    int DeviceType() const { return deviceType_; }
    // Loads the unit's record from the cache when the working copy has none; false while it has
    // none after that.
    bool initialize() override;
    bool apply() override;
    void revertChanges() override;
    bool requiresParameter(int) override { return true; }
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getEnumParam(int id, int& value) override;
    bool getIntParam(int id, int& value) override;
    // A signal and an edge: what the drive needs to capture anything.
    bool isValid() override;
    // Takes the captured values the last read of the capture group brought into the model; it
    // reads nothing from the drive itself (the capture pane's poll reads it off the user-interface
    // thread and calls this when the read lands, so a new capture shows at the next poll).
    bool updateValues() override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    // The scaled value from the drive's units (radians, drive positions and velocities, degrees
    // Celsius) into the units the catalogue shows for the captured signal.
    double toDisplayUnits(int id, double value) override;
    int GetTransferIndex(int) override;
    int GetParamClassId(int) override { return kCaptureClass; }

private:
    motion::drive::model::Device_HighSpeedCapture* Record() const;

    int deviceType_;
};

}  // namespace jov::setup::qor
