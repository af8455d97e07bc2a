#pragma once

#include "transfer/ClassTransfer.h"

#include <array>
#include <cstdint>
#include <string>

namespace jov::motion::drive::config {
class CommutationConfigBase;
}

namespace jov::motion::drive::model::electrical {
class Commutation;
}

namespace jov::motion::drive::transfer::electrical {

// Roles of the motor-feedback object's parameters this group uses.
namespace CommutationRole {
inline constexpr int Word = 0;
inline constexpr int FirstAngle = 2;
inline constexpr int SecondAngle = 3;
inline constexpr int OffsetAngle = 4;
inline constexpr int ChannelParameter0 = 7;
inline constexpr int ChannelParameter1 = 8;
}  // namespace CommutationRole

// The parameter of the motor-feedback object (124, 125 or 126) that plays a role; -1 when that
// object has none.
int CommutationParameter(int objectId, int role);

// The motor's commutation: its type follows the commutation word of the motor-feedback object
// (drive-level source 6) on loading; the registration angles and limits of an incremental
// commutation and the null-torque angle of an absolute one go back. The word itself is written
// by the motor and feedback groups. Angles are kept in radians, sent in counts of a full turn.
class CommutationTransfer : public ClassTransfer {
public:
    CommutationTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    // The feedback groups read the objects: nothing is read here.
    bool Exchange(bool) override { return false; }
    void Sync() override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    // Degrees per count of the angle parameters; 1.0 for the rest.
    double GetScale(int objectId, int parameter) override;

private:
    static constexpr std::array<int, 2> dependencies_{18, 30};

    bool LoadIncremental(model::electrical::Commutation& commutation, const config::CommutationConfigBase& config,
                         int objectId);
    bool LoadByType(model::electrical::Commutation& commutation, const config::CommutationConfigBase& config);
    // A 16-bit angle or limit of the feedback object; false when it does not read.
    bool ReadScaled(int objectId, int role, double& value);
    // value / scale rounded into 16 bits; false when it is not a number or the write fails.
    bool WriteScaled(int objectId, int role, double value);
    void Report(const std::string& text, const char* what);
};

}  // namespace jov::motion::drive::transfer::electrical
