#include "tunecore/FrequencyGrids.h"

namespace jov::Simulation::FrequencyGrids {

// Every grid is built on its first use: a program that links the library but never tunes (the
// commissioning program at its start) pays nothing for them.
const Sequence& logarithmic()
{
    static const Sequence grid = logspace(1.0, 10000.0, 10000, Endpoint::Included);
    return grid;
}

const Sequence& integer()
{
    static const Sequence grid = arange(1.0, 1000.0, 1.0);
    return grid;
}

const Sequence& linear500()
{
    static const Sequence grid = linspace(1.0, 500.0, 500, Endpoint::Included);
    return grid;
}

}  // namespace jov::Simulation::FrequencyGrids
