#pragma once

#include "tunecore/FreqData.h"
#include "tunecore/TransferFunction.h"

// Fits of small plant models to a measured frequency response.
namespace jov::Simulation::SystemID {

// K times a second-order low-pass of natural frequency f0 (Hz) and damping zeta.
struct CurrentID {
    double K;
    double f0;
    double zeta;
    TF::TransferFunction transferFunction;
};

// K times a first-order low-pass of time constant tau (s); for the position
// loop followed by an integrator.
struct FirstOrderID {
    double K;
    double tau;
    TF::TransferFunction transferFunction;
};
using VelocityID = FirstOrderID;
using PositionID = FirstOrderID;

CurrentID IdentifyCurrent(const FreqData& measured, std::int64_t sampleTimeNs);
VelocityID IdentifyVelocity(const FreqData& measured, std::int64_t sampleTimeNs);
PositionID IdentifyPosition(const FreqData& measured, std::int64_t sampleTimeNs);

// The models the fits use, from their parameter vectors.
TF::TransferFunction currentModel(double K, double f0, double zeta, std::int64_t sampleTimeNs);
TF::TransferFunction velocityModel(double K, double cornerHz, std::int64_t sampleTimeNs);
TF::TransferFunction positionModel(double K, double cornerHz, std::int64_t sampleTimeNs);

}  // namespace jov::Simulation::SystemID
