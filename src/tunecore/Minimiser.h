#pragma once

#include "tunecore/Sequence.h"

#include <functional>
#include <memory>

namespace jov::Simulation::SystemID {

// A bounded minimisation with NLopt. Failures of the optimiser come back as
// its exceptions (std::runtime_error, std::invalid_argument, std::bad_alloc).
class Minimiser {
public:
    enum class Algorithm {
        MMA,     // gradient-based; gradients by forward differences
        COBYLA,  // derivative-free
    };
    using Function = std::function<double(const Sequence&)>;

    Minimiser(Algorithm algorithm, std::size_t dimension);
    Minimiser(const Minimiser&) = delete;
    Minimiser& operator=(const Minimiser&) = delete;
    ~Minimiser();

    void setBounds(const Sequence& lower, const Sequence& upper);
    // A gradient-based algorithm gets forward differences of the objective
    // with the step `gradientStep`.
    void setObjective(Function objective, double gradientStep = 1e-8);
    // Demands constraint(x) <= 0 within `tolerance`.
    void addInequalityConstraint(Function constraint, double tolerance, double gradientStep = 1e-8);
    void setRelativeParameterTolerance(double tolerance);
    void setRelativeObjectiveTolerance(double tolerance);
    // Counts an end the optimiser calls round-off-limited as success when the
    // objective there is at or below `objectiveLimit`; any other such end
    // stays the optimiser's error. Without this every such end is an error.
    void acceptRoundoffLimitedEnd(double objectiveLimit);

    // Runs one optimisation from `start` and returns the optimum.
    Sequence minimise(Sequence start);

private:
    struct Implementation;
    std::unique_ptr<Implementation> implementation_;
};

}  // namespace jov::Simulation::SystemID
