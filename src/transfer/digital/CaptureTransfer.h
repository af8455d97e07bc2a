#pragma once

#include "transfer/ISignalUnits.h"
#include "transfer/OptionTransfer.h"

#include <array>

namespace jov::motion::drive::model {
class Device_HighSpeedCapture;
}

namespace jov::motion::drive::transfer::digital {

// The drive's three high-speed capture units (drive options 0 to 2): each enabled unit is a
// capture device of the drive level with its edge configuration, trigger and captured signal,
// kept in object 78 up to protocol-version index 16; later drives keep them elsewhere and this
// group leaves them alone. The captured values come from object 79 and are shown in the units of
// the captured signal through the drive's signals group.
class CaptureTransfer : public OptionTransfer, public ISignalUnitsUser {
public:
    CaptureTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // Shows the values the drive reported at the previous call and asks for fresh ones without
    // waiting. Always true.
    bool Exchange(bool wait) override;
    // The captured values read last into the capture devices of copy 1.
    void TakeLiveValues() override;

    bool NextOption(OptionCursor& options) override;
    std::unique_ptr<model::Device> LoadOptionDevice(const OptionCursor& options) override;
    // False when a parameter of the unit could not be written.
    bool StoreOptionDevice(model::Device& device, const OptionCursor& options) override;
    bool ClearOption(const OptionCursor& options) override;
    bool WriteOptions(bool wait) override;
    void SetSignalUnits(ISignalUnits* signals) override { signals_ = signals; }

private:
    static constexpr std::array<int, 2> dependencies_{11, 45};
    ISignalUnits* signals_ = nullptr;

    std::vector<LiveRead::Access> LiveAccesses() const override;
    // Copy 1's device of the unit while it captures a signal; null otherwise.
    model::Device_HighSpeedCapture* CapturingUnit(int unit) const;
    void TakeCapturedValue(int unit, model::Device_HighSpeedCapture& capture) const;
    // Object 78 holds the configuration before this protocol-version index.
    bool HasConfiguration() const;
    bool WriteUnit(int unit, unsigned short edge, unsigned short trigger, unsigned short low, unsigned short high);
};

}  // namespace jov::motion::drive::transfer::digital
