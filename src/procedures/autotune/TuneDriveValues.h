#pragma once

namespace jov::motion::host {
class HostResources;
}

namespace jov::motion::host::AutoTune {

// The drive values the tuning engines and machines scale gains with, from the
// drive's working model and its protocol version.
struct TuneDriveValues {
    double busVoltage = 0;        // V, nominal
    double fullScaleCurrent = 0;  // A
    double velocityLoopRate = 0;  // Hz
    int protocolIndex = 0;
};

// AutoTuneException code 2 without a drive.
TuneDriveValues ReadTuneDriveValues(HostResources* drive);

// From this protocol index on the integral gains cross as corner frequencies
// in hertz (the position loop around the velocity loop from kIntegralAsFrequencyAroundVelocity).
inline constexpr int kIntegralAsFrequency = 22;
inline constexpr int kIntegralAsFrequencyAroundVelocity = 24;
inline constexpr double kTwoPi = 6.283185307179586;

// The drive's form of an integral gain given as a corner frequency, and back.
double IntegralToDrive(double proportional, double cornerHz, int protocolIndex, int fromIndex = kIntegralAsFrequency);
double IntegralFromDrive(double proportional, double integral, int protocolIndex, int fromIndex = kIntegralAsFrequency);

// The tuning library reads velocity feedback raw: counts a velocity-loop cycle
// with 16 fraction bits. This is how many of those make one count a second,
// the model's velocity unit; std::runtime_error for a rate that is not positive.
double RawVelocityPerCountPerSecond(double velocityLoopRate);

}  // namespace jov::motion::host::AutoTune
