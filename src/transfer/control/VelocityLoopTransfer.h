#pragma once

#include "transfer/FeedbackObject.h"
#include "transfer/control/ControlTransfer.h"

#include <array>

namespace jov::motion::drive::model {
struct VelocityLoop;
}

namespace jov::motion::drive::transfer::control {

// From this protocol index the velocity loop has a second set of objects (gain set 2).
inline constexpr int kSecondVelocityLoopVersion = 22;

// The velocity-loop settings outside the gain sets: the feedback filter (kept in the drive as a
// filter coefficient, in the model as a cutoff frequency and an enabled flag), the integrator
// decay rate, the quick-stop deceleration of velocity mode, and, when the velocity feedback is an
// incremental encoder, the encoder object's torque constant over inertia and velocity-sense flag.
// The loop objects are 31 before protocol-version index 22, then 179 and 180.
class VelocityLoopTransfer : public ControlTransfer {
public:
    VelocityLoopTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // True when the two copies' records differ afterwards.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;

    // The cutoff frequency of a filter coefficient, at the selected copy's velocity-loop rate:
    // 0 for a coefficient of 1 or more (no filtering).
    double CutoffFromCoefficient(double coefficient) const;
    // The filter coefficient of the working copy's cutoff; 1.0 (no filtering) while its filter is
    // disabled.
    double CoefficientFromCutoff() const;

private:
    static constexpr std::array<int, 4> dependencies_{18, 30, 38, 59};

    model::VelocityLoop& Loop(int copy) const;
    // The incremental-encoder object of the velocity feedback, when it is one.
    FeedbackObjectRef EncoderObject(int model) const;
    bool SecondLoopObjects() const;
    // The count factor of the velocity feedback that scales the torque constant over inertia.
    double FeedbackCountFactor() const;
    // Writes the filter coefficient and, when each parameter goes at once and the cutoff changed,
    // sends it. Both copies then hold the cutoff the cache holds.
    bool StoreFilter(int objectId);
    bool StoreVelocitySense(int encoderObject);
};

}  // namespace jov::motion::drive::transfer::control
