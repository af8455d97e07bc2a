#pragma once

#include "transfer/SourceTransfer.h"

#include <array>
#include <string>

namespace jov::motion::drive::model {
class Device_Simple_CommutationSensor;
}

namespace jov::motion::drive::transfer::digital {

// The Hall sensors of the commutation feedback's port: in the model a commutation sensor with its
// Hall mask and eight Hall angles; in the drive the mask inside the commutation word of the
// incremental feedback object (124 or 125) and the angles in its parameter 9, in counts of a full
// turn.
class PolePhaseSourceTransfer : public SourceTransfer {
public:
    PolePhaseSourceTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // The feedback group reads the objects: nothing is read here.
    bool Exchange(bool) override { return true; }
    // Degrees per count of a parameter with a format; 1.0 for the others.
    double GetScale(int objectId, int parameter) override;

    bool NextSource(SourceCursor& source) override;
    std::unique_ptr<model::Device> LoadSourceDevice(const SourceCursor& source, int slot, int configuration) override;
    bool StoreSourceDevice(model::Device& device, int slot, const SourceCursor& source, int configuration) override;
    bool ClearSourceDevice(const SourceCursor& source, int configuration) override;
    bool WriteSources(bool wait) override;

private:
    static constexpr std::array<int, 2> dependencies_{18, 30};

    // False when the commutation word does not read or carries no Hall data of its kind.
    bool LoadHallData(model::Device_Simple_CommutationSensor& sensor, int objectId);
    // `velocityFeedback`: the Halls feed the velocity loop (a sinusoidal word then says so).
    bool StoreHallData(const model::Device_Simple_CommutationSensor& sensor, int objectId, bool velocityFeedback);
    bool ClearHallData(int objectId);
    bool WriteAngle(int objectId, int state, double degrees);
    void Report(const std::string& text, const char* what);
};

}  // namespace jov::motion::drive::transfer::digital
