#pragma once

#include "transfer/SourceTransfer.h"

#include <array>

namespace jov::motion::drive::transfer::electrical {

// The PWM command input (control source kind 5, number 0) of command configurations 0 and 1:
// invert flags, scale factor and offset of each configuration in object 86. Drives from
// protocol-version index 17 on have no such object, and the group does nothing there.
//
// Scale, format and display operations take a selector code in place of a parameter: item 1 the
// offset, item 2 the scale factor; channel the loop the configuration's command enters; unit the
// configuration.
class PWMSourceTransfer : public SourceTransfer {
public:
    PWMSourceTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool Exchange(bool wait) override;
    void GetScaledLimits(int objectId, int code, double& step, double& min, double& max) override;
    double GetScale(int objectId, int code) override;
    const config::FixedPointFormat* GetFormat(int objectId, int code) override;
    double GetScale2(int objectId, int code) override;
    double GetDisplayValue(int objectId, int code, double factor) override;

    bool NextSource(SourceCursor& source) override;
    std::unique_ptr<model::Device> LoadSourceDevice(const SourceCursor& source, int slot, int configuration) override;
    bool StoreSourceDevice(model::Device& device, int slot, const SourceCursor& source, int configuration) override;
    bool ClearSourceDevice(const SourceCursor& source, int configuration) override;
    bool WriteSources(bool wait) override;

    // The selector code of a value (1 offset, 2 scale factor) of a configuration.
    int ValueCode(int item, int configuration) const;

private:
    static constexpr std::array<int, 4> dependencies_{11, 18, 30, 38};

    bool HasObject() const;
};

// The live PWM readings (object 87): the input value and the measured value, put into the PWM
// devices of both configurations. Read only.
class PWMStatusTransfer : public ClassTransfer {
public:
    PWMStatusTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool, bool) override { return false; }
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override {}
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

private:
    static constexpr std::array<int, 1> dependencies_{kPWMSourceGroup};
};

}  // namespace jov::motion::drive::transfer::electrical
