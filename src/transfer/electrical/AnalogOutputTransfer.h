#pragma once

#include "transfer/ISignalUnits.h"

#include "transfer/OptionTransfer.h"

#include <array>

namespace jov::motion::drive::model {
class Device_Simple_AnalogOutput;
}

namespace jov::motion::drive::transfer {}

namespace jov::motion::drive::transfer::electrical {

// Drive options 8 and 9 are the analog outputs 0 and 1.
inline constexpr int kFirstOutputOption = 8;
// An output's offset and limits are in units of 20 V.
inline constexpr double kOutputVoltsPerUnit = 20.0;

// The drive's two analog outputs (drive options 8 and 9): each puts one drive signal out as a
// voltage through a fixed-point multiplier (object 20: signal codes, offset, gain and right
// shift). Below protocol-version index 15 the signal id of each output is kept in the setup data
// (object 36), at 15 and 16 in the user storage record; from 17 on the group neither reads nor
// writes the outputs.
class AnalogOutputTransfer : public OptionTransfer, public ISignalUnitsUser {
public:
    AnalogOutputTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool Exchange(bool wait) override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetScale(int objectId, int parameter) override;
    const config::FixedPointFormat* GetFormat(int objectId, int parameter) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;

    bool NextOption(OptionCursor& options) override;
    std::unique_ptr<model::Device> LoadOptionDevice(const OptionCursor& options) override;
    bool StoreOptionDevice(model::Device& device, const OptionCursor& options) override;
    bool ClearOption(const OptionCursor& options) override;
    bool WriteOptions(bool wait) override;

    // The signal units of the drive's signals group; without them a signal count is its own unit.
    void SetSignalUnits(ISignalUnits* signals) override { signals_ = signals; }

    // The multiplier of an output as the drive holds it: raw gain (volts per count ÷ the gain
    // scale) and the right shift that brings its magnitude to 1 or above (at most 15).
    double GetRawGain(int option);
    int GetGainShift(int option);
    static int GainShiftOf(double rawGain);

private:
    static constexpr std::array<int, 3> dependencies_{11, 18, 45};

    model::Device_Simple_AnalogOutput* OutputDevice(int option) const;
    // The output (0 or 1) whose five parameters hold the parameter; -1 for none.
    static int OutputOfParameter(int parameter);
    // Signal id of the output's device; 0 without a signal.
    static int SignalOf(const model::Device_Simple_AnalogOutput& device);
    double UserUnitsPerCount(int signalId);
    double ExtraFactor(int signalId);
    double GainScale(int signalId);

    ISignalUnits* signals_ = nullptr;
};

}  // namespace jov::motion::drive::transfer::electrical
