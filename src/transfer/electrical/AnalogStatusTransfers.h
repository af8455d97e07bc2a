#pragma once

#include "transfer/ClassTransfer.h"

#include <array>

namespace jov::motion::drive::model {
class Device;
}

namespace jov::motion::drive::transfer::electrical {

// The voltages the drive measures at its analog inputs, put into sensor 0 of every device that an
// input serves (command devices of both configurations and drive-level devices). Read only.
class AnalogStatusTransfer : public ClassTransfer {
public:
    AnalogStatusTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool, bool) override { return false; }
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override {}
    // The input voltages of both copies.
    void TakeLiveValues() override;
    double GetScale(int, int) override { return kVoltsPerUnit; }
    double GetScale2(int, int) override { return kVoltsPerUnit; }
    double GetDisplayValue(int objectId, int parameter, double factor) override;

private:
    // The drive reports input voltages in units of 10 V.
    static constexpr double kVoltsPerUnit = 10.0;
    static constexpr int kInputStateObject = 12;
    static constexpr std::array<int, 1> dependencies_{kAnalogSourceGroup};

    // The voltages of the inputs copy 1 has (a whole object's read waits long for a silent drive).
    std::vector<LiveRead::Access> LiveAccesses() const override;
    // How many inputs have a voltage parameter.
    int ServedInputs(int model) const;
    // The first device of model copy 1 that analog input `input` serves, searched in lists 0-2.
    model::Device* FindInputDevice(int input) const;
};

// The voltages at the drive's analog outputs, put into sensor 0 of the output devices. Only
// drives below protocol-version index 20 report them. Read only.
class AOStatusTransfer : public ClassTransfer {
public:
    AOStatusTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool, bool) override { return false; }
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override {}
    double GetScale(int objectId, int parameter) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;

private:
    static constexpr std::array<int, 1> dependencies_{kAnalogOutputGroup};
};

}  // namespace jov::motion::drive::transfer::electrical
