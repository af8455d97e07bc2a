#pragma once

#include "transfer/control/ControlTransfer.h"

#include <array>
#include <optional>

namespace jov::motion::drive::transfer::control {

// A read-only group of the drive's live loop states: Exchange reads the state object, FromCache
// always loads copy 0 (whatever copy it is given), ToCache writes nothing and fails.
class StatusTransfer : public ControlTransfer {
public:
    bool ToCache(bool, bool) override { return false; }
    // True when copy 0's values then differ from copy 1's.
    bool FromCache(int model) override;
    bool Exchange(bool wait) override { return TransferObject(stateObject_, kDirectionRead, wait); }
    // Copy 0's value that the parameter feeds, rounded for display; 0.0 without a format or value.
    double GetDisplayValue(int objectId, int parameter, double factor) override;

protected:
    StatusTransfer(DriveController* drive, int groupId, int stateObject, ITransferHost* host)
        : ControlTransfer(drive, groupId, host), stateObject_(stateObject)
    {}

    int StateObject() const { return stateObject_; }
    // Loads copy 0 from the cache; the caller has selected copy 0.
    virtual void Load() = 0;
    virtual bool CopiesDiffer() const = 0;
    // Copy 0's value fed by the state object's parameter; none when it feeds none.
    virtual std::optional<double> ValueOf(int parameter) const = 0;
    // The cached double of the state object's parameter times its scale; false, and the value
    // unchanged, when it does not read.
    bool LoadValue(int parameter, double& value);

private:
    int stateObject_;
};

// The current loop's currents (object 2; its layout changes at protocol-version index 8), in
// amperes of the current-sense calibration.
class CurrentStatusTransfer final : public StatusTransfer {
public:
    CurrentStatusTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    void Sync() override;
    double GetScale(int objectId, int parameter) override;
    // The phase angles' second factor, so that their scale ratio turns counts into degrees.
    double GetScale2(int objectId, int parameter) override;

protected:
    void Load() override;
    bool CopiesDiffer() const override;
    std::optional<double> ValueOf(int parameter) const override;

private:
    static constexpr std::array<int, 1> dependencies_{38};
};

// The velocity loop's velocities (object 50), in counts per second.
class VelocityStatusTransfer final : public StatusTransfer {
public:
    VelocityStatusTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    void Sync() override;
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

protected:
    void Load() override;
    bool CopiesDiffer() const override;
    std::optional<double> ValueOf(int parameter) const override;

private:
    static constexpr std::array<int, 2> dependencies_{18, 59};
};

// The position loop's positions (object 59, signed 32-bit counts), through the position feedback's
// calibration.
class PositionStatusTransfer final : public StatusTransfer {
public:
    PositionStatusTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    void Sync() override;
    double GetScale(int objectId, int parameter) override;

protected:
    void Load() override;
    bool CopiesDiffer() const override;
    std::optional<double> ValueOf(int parameter) const override;

private:
    static constexpr std::array<int, 1> dependencies_{18};
};

// The power bridge's voltages (object 7): the DC bus in volts, the phase outputs as fractions of
// the DC bus.
class PowerBridgeStatusTransfer final : public StatusTransfer {
public:
    PowerBridgeStatusTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    void Sync() override;
    double GetScale(int objectId, int parameter) override;

protected:
    void Load() override;
    bool CopiesDiffer() const override;
    std::optional<double> ValueOf(int parameter) const override;

private:
    static constexpr std::array<int, 1> dependencies_{38};
};

}  // namespace jov::motion::drive::transfer::control
