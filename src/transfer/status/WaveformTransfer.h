#pragma once

#include "transfer/ClassTransfer.h"

namespace jov::motion::drive::model::status {
class Waveform;
}

namespace jov::motion::drive::transfer::status {

// The drive's waveform generator (object 46): the wave's type, period, symmetry, amplitude,
// offset and, below protocol-version index 9, its two shape values, converted between the
// model's physical values and the drive's words with scales that depend on the wave's target and
// on the velocity-loop rate. No wave in a model copy means the generator is off.
class WaveformTransfer : public ClassTransfer {
public:
    WaveformTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetScale(int objectId, int parameter) override;
    const config::FixedPointFormat* GetFormat(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

    // The target with "the active configuration's command" resolved: 2 in position mode, 1 in
    // velocity mode, else 0.
    int ResolvedTarget() const;

private:
    model::status::Waveform* Wave(int copy) const;
};

}  // namespace jov::motion::drive::transfer::status
