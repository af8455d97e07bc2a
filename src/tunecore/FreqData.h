#pragma once

#include "tunecore/Sequence.h"

namespace jov::Simulation::SystemID {

// A measured frequency response: three sequences of equal length.
struct FreqData {
    Sequence frequencies;  // Hz
    Sequence magnitudes;
    Sequence phases;
    bool magnitudeInDb = false;   // magnitudes in dB rather than linear
    bool phaseInDegrees = false;  // phases in degrees rather than radians

    // The complex response, one value per frequency.
    ComplexSequence response() const
    {
        return fromMagnitudePhase(magnitudes, phases, magnitudeInDb ? MagnitudeUnit::Decibel : MagnitudeUnit::Linear,
                                  phaseInDegrees ? PhaseUnit::Degrees : PhaseUnit::Radians);
    }
};

}  // namespace jov::Simulation::SystemID
