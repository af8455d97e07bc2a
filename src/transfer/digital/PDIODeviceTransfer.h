#pragma once

#include "transfer/ClassTransfer.h"

#include <array>
#include <cstdint>

namespace jov::motion::drive::model {
class Device_PDIO;
class DriveModel;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::digital {

// The programmable digital inputs and outputs: the drive's per-function masks (objects 18 and 17)
// turned into per-pin devices of the drive level with their active level, event codes and
// function codes, and back; and the pins' live states (objects 22 and 23).
class PDIODeviceTransfer : public ClassTransfer {
public:
    PDIODeviceTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // Writes the masks that differ from the cache, each sent to the drive at once; stops at the
    // first failure. Copy 0 is reloaded from the cache in any case.
    bool ToCache(bool writeEachParameter, bool wait) override;
    // Rebuilds the copy's pin devices from the masks; true when the copies now differ.
    bool FromCache(int model) override;
    // Reads the live input and output states into copy 0's devices; false while disconnected.
    bool Exchange(bool wait) override;
    void Sync() override;
    // The live states read last into copy 0's devices.
    void TakeLiveValues() override;

private:
    static constexpr std::array<int, 2> dependencies_{11, 18};

    // The copy's device of digital input (output) i; created when `create` and missing.
    model::Device_PDIO* Pin(model::DriveModel& model, bool output, int i, bool create) const;
    int PinCount(bool output) const;
    bool PinsEqual() const;
    bool HasMask(int objectId, int parameter) const;

    // Reads one mask and adds the code to the list of every pin whose bit is set.
    void LoadCodes(int objectId, int parameter, std::uint32_t code, int list, bool output);
    void LoadLevels(bool output);
    // Writes the mask when it differs from the cached one and sends it; false when either fails.
    bool StoreMask(int objectId, int parameter, std::uint16_t mask);
    std::uint16_t BuildCodeMask(std::uint32_t code, int list, bool output);
    bool StoreCodeMasks(int list, bool output);
    bool StoreLevels(bool output);
    // The parameter that holds the inputs' (outputs') states.
    LiveRead::Access StatesOf(bool output) const;
    std::vector<LiveRead::Access> LiveAccesses() const override;
    // The cached states into copy 0's devices; false when the cache holds none.
    bool TakeStates(bool output);
};

}  // namespace jov::motion::drive::transfer::digital
