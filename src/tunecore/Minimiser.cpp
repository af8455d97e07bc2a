/*
 * Wraps an NLopt optimiser behind a private implementation. The objective and the constraints are
 * stored together with their gradient step, and NLopt gets a pointer to the stored element plus
 * one shared callback, which calls the function and, on request, builds its gradient. Bounds,
 * objective, constraints and tolerances have to be set before minimise() runs.
 */
#include "tunecore/Minimiser.h"

#include <nlopt.hpp>

#include <limits>
#include <list>

namespace jov::Simulation::SystemID {

// Outside the anonymous namespace: Minimiser::Implementation holds a list of them.
struct DifferentiableFunction {
    Minimiser::Function value;
    // An absolute step, the same for every parameter, so parameters should be of a comparable
    // scale.
    double gradientStep;
};

namespace {

// NLopt passes an empty gradient when it needs none. Otherwise one call costs n + 1 evaluations
// for n parameters.
double evaluate(const std::vector<double>& x, std::vector<double>& gradient, void* data)
{
    const auto& function = *static_cast<const DifferentiableFunction*>(data);
    const double value = function.value(x);
    if (!gradient.empty()) {
        Sequence shifted = x;
        for (std::size_t j = 0; j < x.size(); ++j) {
            // The shifted point can lie one step above an upper bound, so the function must cope
            // with that. For x^2 at 3 with a step of 1e-8 the quotient is about 6.
            shifted[j] = x[j] + function.gradientStep;
            gradient[j] = (function.value(shifted) - value) / function.gradientStep;
            // Restored from x rather than by subtracting the step, which could leave a rounding
            // error in the later components.
            shifted[j] = x[j];
        }
    }
    return value;
}

nlopt::algorithm nloptAlgorithm(Minimiser::Algorithm algorithm)
{
    return algorithm == Minimiser::Algorithm::MMA ? nlopt::LD_MMA : nlopt::LN_COBYLA;
}

}  // namespace

struct Minimiser::Implementation {
    nlopt::opt optimiser;
    // The optimiser keeps pointers to these; a list never moves its elements.
    std::list<DifferentiableFunction> functions;
    // By default no finite minimum is at or below this limit, so a round-off-limited end is
    // rethrown.
    double roundoffObjectiveLimit = -std::numeric_limits<double>::infinity();
};

Minimiser::Minimiser(Algorithm algorithm, std::size_t dimension)
    : implementation_(new Implementation{nlopt::opt(nloptAlgorithm(algorithm), static_cast<unsigned>(dimension)), {}})
{}

// Defined here because unique_ptr needs the complete Implementation to delete it.
Minimiser::~Minimiser() = default;

void Minimiser::setBounds(const Sequence& lower, const Sequence& upper)
{
    // Both sequences need one entry per dimension; NLopt throws std::invalid_argument on another
    // length.
    implementation_->optimiser.set_lower_bounds(lower);
    implementation_->optimiser.set_upper_bounds(upper);
}

void Minimiser::setObjective(Function objective, double gradientStep)
{
    // The function is stored first, so that the pointer given to NLopt refers to the list element
    // and stays valid until the Minimiser is destroyed.
    DifferentiableFunction& function =
        implementation_->functions.emplace_back(DifferentiableFunction{std::move(objective), gradientStep});
    implementation_->optimiser.set_min_objective(evaluate, &function);
}

void Minimiser::addInequalityConstraint(Function constraint, double tolerance, double gradientStep)
{
    DifferentiableFunction& function =
        implementation_->functions.emplace_back(DifferentiableFunction{std::move(constraint), gradientStep});
    implementation_->optimiser.add_inequality_constraint(evaluate, &function, tolerance);
}

void Minimiser::setRelativeParameterTolerance(double tolerance)
{
    implementation_->optimiser.set_xtol_rel(tolerance);
}

void Minimiser::setRelativeObjectiveTolerance(double tolerance)
{
    implementation_->optimiser.set_ftol_rel(tolerance);
}

void Minimiser::acceptRoundoffLimitedEnd(double objectiveLimit)
{
    implementation_->roundoffObjectiveLimit = objectiveLimit;
}

Sequence Minimiser::minimise(Sequence start)
{
    double minimum = 0.0;
    try {
        implementation_->optimiser.optimize(start, minimum);
    } catch (const nlopt::roundoff_limited&) {
        // The optimiser has left its best point in `start` and its value in `minimum`.
        if (!(minimum <= implementation_->roundoffObjectiveLimit))
            throw;
    }
    return start;
}

}  // namespace jov::Simulation::SystemID
