#pragma once

#include "transfer/ClassTransfer.h"

#include <array>
#include <cstdint>
#include <string>

namespace jov::motion::drive::model {
class Functionality;
class SignalSet;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::digital {

// Group indexes of the hardware-description transfers and of the groups they pull in.

// "major.minor" of a 16-bit hardware identifier: bits 6-15 and bits 0-5 in decimal (0x0141 is "5.1").
std::string FormatHardwareId(std::uint16_t id);

// The control board's identity texts, signal counts, storage sizes and the signals its
// functionality table offers, built into the model's signal set, and the drive's current sensor.
// Read-only: nothing goes back.
class ControlBoardTransfer : public ClassTransfer {
public:
    ControlBoardTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool, bool) override { return false; }
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

private:
    static constexpr std::array<int, 2> dependencies_{kControlBoardFirmwareGroup, kPowerBoardGroup};
    model::SignalSet& Signals(int copy) const;
};

// The firmware's version texts and the features it lacks, read into the model's functionality
// record. Read-only: nothing goes back.
class ControlBoardFirmwareTransfer : public ClassTransfer {
public:
    ControlBoardFirmwareTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool, bool) override { return false; }
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

    // The firmware object of the drive's version: 44 before version index 6, 135 from then on.
    int FirmwareObject() const;

private:
    static constexpr std::array<int, 1> dependencies_{kUserParametersGroup};
    model::Functionality& Record(int copy) const;
};

}  // namespace jov::motion::drive::transfer::digital
