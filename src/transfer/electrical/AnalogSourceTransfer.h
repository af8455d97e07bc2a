#pragma once

#include "transfer/SourceTransfer.h"

#include <array>

namespace jov::motion::drive::transfer::electrical {

// The analog inputs (control sources of kind 1) as command sources of configurations 0 and 1 and
// as drive-level sources: a device per use whose calibration turns the input voltage into what
// the use needs, and per input and configuration a scaling block in object 21 (below
// protocol-version index 10 an offset and a scale factor there and a deadband in object 82).
//
// Scale, format and display operations take a selector code in place of a parameter: item the
// value (0 deadband, 1 offset, 2 gain), channel the role (1 current or drive-level source 1,
// 2 position, 3 drive-level source 2, 4 velocity, 5 commutation), mode the device class
// (0 command, 1 feedback, 2 sensor), unit the configuration and index the input.
class AnalogSourceTransfer : public SourceTransfer {
public:
    // A scaling block as the drive holds it, in model terms.
    struct Scaling {
        bool ok = false;
        double gain = 0.0;
        double offset = 0.0;
        double deadband = 0.0;
    };

    AnalogSourceTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // Reads the group's objects from the drive.
    bool Exchange(bool wait) override;
    void GetScaledLimits(int objectId, int code, double& step, double& min, double& max) override;
    double GetScale(int objectId, int code) override;
    const config::FixedPointFormat* GetFormat(int objectId, int code) override;
    double GetScale2(int objectId, int code) override;
    double GetDisplayValue(int objectId, int code, double factor) override;

    bool NextSource(SourceCursor& source) override;
    std::unique_ptr<model::Device> LoadSourceDevice(const SourceCursor& source, int slot, int configuration) override;
    bool StoreSourceDevice(model::Device& device, int slot, const SourceCursor& source, int configuration) override;
    bool ClearSourceDevice(const SourceCursor&, int) override { return true; }
    // Writes the scaling blocks, and the storage records when a store changed the analog
    // feedback kept there.
    bool WriteSources(bool wait) override;

    // The block of input n and configuration c for device class d and role r; the store writes
    // gain g, offset o and deadband w and answers with the values as the drive now holds them.
    // The first pair serves protocol-version index 10 and above, the legacy pair the older drives.
    Scaling ReadInputScaling(int n, int c, int d, int r);
    Scaling StoreInputScaling(int n, int c, int d, int r, double g, double o, double w);
    Scaling ReadLegacyScaling(int n, int c, int d, int r);
    Scaling StoreLegacyScaling(int n, int c, int d, int r, double g, double o, double w);

    static int Code(int value, int role, int deviceClass, int configuration, int input);

private:
    static constexpr std::array<int, 5> dependencies_{11, 18, 30, 57, 59};

    bool NewLayout() const;
    bool IsReadOnly(int objectId) const;
    Scaling ReadScaling(int n, int c, int d, int r);
    Scaling StoreScaling(int n, int c, int d, int r, double g, double o, double w);
    // Base-unit gain of the command loop's calibration of configuration c, 0 without one.
    double CommandLoopGain(int configuration);
    // Base-unit gain of the command device's calibration of input n in list c.
    double CommandDeviceGain(int input, int configuration);
    std::unique_ptr<model::Device> LoadCommandDevice(int input, int configuration);
    std::unique_ptr<model::Device> LoadSensorDevice(int input, int slot);
    std::unique_ptr<model::Device> LoadFeedbackDevice(int input, int slot);
    // From protocol index 15 the storage record names the analog feedback of the position and the
    // velocity slot; a store writes it only when it changes.
    std::int32_t StoredFeedbackSubtype(int slot) const;
    bool StoreFeedbackSubtype(int slot, std::int32_t subtype);

    // The command device under construction, for GetScale; null otherwise.
    model::Device* loadingDevice_ = nullptr;
    // A store changed the storage record, which WriteSources then sends.
    bool recordChanged_ = false;
};

}  // namespace jov::motion::drive::transfer::electrical
