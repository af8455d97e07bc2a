#pragma once

#include "transfer/control/ControlTransfer.h"

#include <array>

namespace jov::motion::drive::model {
struct GainSet;
}

namespace jov::motion::drive::transfer::control {

// Where one gain set lives in the drive's configuration objects at a protocol version. The
// velocity part moves to objects 179 and 180 at version index 22, the position part to object
// 187 at 24; the direction flags are bit field `set` of a 16-bit parameter.
struct GainSetLayout {
    int velocityObject = 0;      // 31, or 179 from version 22
    int velocityFlagObject = 0;  // 31, or 180 from version 22 (parameter 0)
    int limitsObject = 0;        // 51, or 180 from version 22: sent and read with the set
    int positionObject = 0;      // 1, or 187 from version 24
    int velocityGain1 = 0;
    int velocityGain2 = 0;
    int velocityGain3 = 0;
    int velocityAccelerationFeedForward = 0;
    int velocityFlagParameter = 0;
    int positionGain1 = 0;
    int positionGain2 = 0;
    int positionGain3 = 0;
    int positionVelocityFeedForward = 0;
    int positionAccelerationFeedForward = 0;
    int positionFlagParameter = 0;
    unsigned flagField = 0;  // the gain set's number

    // The layout of gain set `set` (0 or 1) at the protocol-version index.
    static GainSetLayout For(int versionIndex, int set);
};

// The two gain sets of the velocity and position loops (groups 62 and 63). This base knows the
// scales that turn the drive's gain words into model units, their limits and display values, and
// how the set's objects are read; the gain-set classes load and store the values.
//
// The scales come from the selected copy: the power board's rated peak current, the loop rates
// of the servo timing, the feedback ratio of the velocity feedback and the operating mode of the
// command configuration that selects this set.
class GainSetTransfer : public ControlTransfer {
public:
    GainSetTransfer(DriveController* drive, int gainSet, ITransferHost* host);

    int GetGainSet() const { return gainSet_; }

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // Reads the velocity object, the limits object and the position object of the drive's version,
    // stopping at the first failure.
    bool Exchange(bool wait) override;
    // Copies the set's record of copy 0 into copy 1.
    void Sync() override;
    // The base limits; a gain is never negative, so its minimum is 0.
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    // The working copy's value of the set that the parameter holds, rounded for display; 0.0 for a
    // parameter without a format or without a value of this set.
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;

    // The operating mode of the command configuration that uses this set: configuration 0 when it
    // selects this set, else configuration 1.
    int GetLoopMode() const;
    GainSetLayout Layout() const { return GainSetLayout::For(GetVersionIndex(), gainSet_); }

protected:
    model::GainSet& GetGainSetModel0() const { return GainSetOf(0); }
    model::GainSet& GetGainSetModel1() const { return GainSetOf(1); }

    // The cached value times the scale. The value is scaled whether or not the read succeeded.
    bool ReadScaled(int objectId, int parameter, double& value);
    // A direction flag: 1 when the field is non-zero, else 0.
    bool ReadFlag(int objectId, int parameter, unsigned field, int& value);
    // Writes the field (1 for a value of 1, else 0) and sends its parameter to the drive at once.
    bool WriteFlag(int objectId, int parameter, unsigned field, int value);
    // The store-if-changed step of a gain, refused (false, nothing written) while the scale is 0
    // or not finite: dividing by it would put the format's extreme into the drive.
    bool StoreGain(double model::GainSet::*field, int objectId, int parameter);

private:
    static constexpr std::array<int, 2> dependencies_{30, 18};

    model::GainSet& GainSetOf(int copy) const;
    // The member of the record that the parameter holds; null when none of this set's does.
    const double* ValueOf(const model::GainSet& record, int objectId, int parameter) const;

    int gainSet_;
};

}  // namespace jov::motion::drive::transfer::control
