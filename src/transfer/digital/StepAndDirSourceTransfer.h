#pragma once

#include "transfer/SourceTransfer.h"

#include <array>
#include <cstdint>

namespace jov::motion::drive::transfer::digital {

// Step and direction through the drive's counter command input module (object 130): a command
// configuration's gearing becomes the input counts, output counts and conversion gain of the
// triple that belongs to its operating mode. The gain carries the whole ratio in drive units:
// amperes for current mode, radians per count (per 100 microseconds for velocity) otherwise.
class StepAndDirSourceTransfer : public SourceTransfer {
public:
    StepAndDirSourceTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool Exchange(bool wait) override;

    // The editors name the gearing's terms by selector code: item 3 the input counts, item 4 the
    // output.
    const config::FixedPointFormat* GetFormat(int objectId, int parameter) override;
    double GetScale(int objectId, int parameter) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;

    bool NextSource(SourceCursor& source) override;
    void AfterSync() override;
    std::unique_ptr<model::Device> LoadSourceDevice(const SourceCursor& source, int slot, int configuration) override;
    bool StoreSourceDevice(model::Device& device, int slot, const SourceCursor& source, int configuration) override;
    bool ClearSourceDevice(const SourceCursor& source, int configuration) override;
    bool WriteSources(bool wait) override;

    // Drive units per count of the operating mode, from the velocity feedback's counts per turn.
    double ModeScale(int mode) const;

private:
    static constexpr std::array<int, 3> dependencies_{11, 18, 38};

    // The counter module's input counts, output counts and gain of a configuration and mode.
    struct Triple {
        int input;
        int output;
        int gain;
    };
    static Triple TripleFor(int configuration, int mode);
    // Counts per turn of the velocity feedback of copy 0; 0 without one.
    double CountsPerTurn() const;

    bool LoadGearing(int configuration);
    bool StoreGearing(int configuration);
    // Writes and sends the triple; stops at the first failure.
    bool WriteTriple(const Triple& triple, std::uint16_t input, std::int16_t output, double gain);
};

}  // namespace jov::motion::drive::transfer::digital
