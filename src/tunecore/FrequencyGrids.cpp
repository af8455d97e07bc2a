#include "tunecore/FrequencyGrids.h"

namespace jov::Simulation::FrequencyGrids {

namespace {

// The two grids every call may need are built when the library is loaded, so
// no computation pays for them; the third is built on its first use.
const Sequence logarithmicGrid = logspace(1.0, 10000.0, 10000, Endpoint::Included);
const Sequence integerGrid = arange(1.0, 1000.0, 1.0);

}  // namespace

const Sequence& logarithmic()
{
    return logarithmicGrid;
}

const Sequence& integer()
{
    return integerGrid;
}

const Sequence& linear500()
{
    static const Sequence grid = linspace(1.0, 500.0, 500, Endpoint::Included);
    return grid;
}

}  // namespace jov::Simulation::FrequencyGrids
