#pragma once

namespace jov::motion::persist {

/// The inputs of the legacy factors, read from schema-1 files.
struct LegacyScaleInputs {
    double switchingFrequency = 0;  ///< R, hertz
    double busVoltage = 0;          ///< Q, volts
    double peakCurrent = 0;         ///< P, amperes
};

/// The divisor of an f64-scaled value of a schema-1 file: such files held these parameters in
/// units of the drive's switching frequency, bus voltage or peak current; 1.0 for the others.
double LegacyScaleFactor(int objectId, int parameterId, const LegacyScaleInputs& inputs);

/// Whether a project file may lack the parameter's key without error: every parameter of
/// objects 176, 175 and 2, parameters 85, 86 and 98 to 103 of object 17, parameter 4 of object 63.
bool IsOptionalKey(int objectId, int parameterId);

}  // namespace jov::motion::persist
