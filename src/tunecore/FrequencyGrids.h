#pragma once

#include "tunecore/Sequence.h"

// Frequency grids shared read-only by all computations, built once.
namespace jov::Simulation::FrequencyGrids {

// 10,000 logarithmically spaced frequencies from 1 Hz to 10,000 Hz (bandwidth).
const Sequence& logarithmic();
// The integers 1 to 1,000 Hz (resonance peaks).
const Sequence& integer();
// 1 to 500 Hz in steps of 1 Hz (first resonance).
const Sequence& linear500();

}  // namespace jov::Simulation::FrequencyGrids
