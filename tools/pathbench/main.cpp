// Times the S-curve path solver on random feasible moves and, in the same run, the trapezoidal
// solver on the same moves as the reference. A measurement run by hand, not a test. Every move
// that fails, or plans off target or beyond a limit, is printed whole at full precision.
//
//   pathbench [--moves N] [--seed S]

#include "analysis/path/AccelDecelSolver.h"
#include "analysis/path/SCurveSolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using jov::motion::analysis::path::AccelDecelSolver;
using jov::motion::analysis::path::Path;
using jov::motion::analysis::path::PathPoint;
using jov::motion::analysis::path::PathSolver;
using jov::motion::analysis::path::SCurveSolver;

struct Move {
    double velocity, acceleration, deceleration, jerk, target;
};

// Moves as the motion forms make them: limits over two decades, jerk no more than the forms allow
// (J V / (A + D)^2 at most 1000), targets from a fraction of the ramp distances to far beyond them.
std::vector<Move> RandomMoves(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Move> moves;
    while (static_cast<int>(moves.size()) < count) {
        Move m{};
        m.velocity = 1 + 99 * unit(random);
        m.acceleration = 10 + 990 * unit(random);
        m.deceleration = 10 + 990 * unit(random);
        m.jerk = std::max(m.acceleration, m.deceleration) * (1 + 50 * unit(random));
        if (m.jerk * m.velocity / ((m.acceleration + m.deceleration) * (m.acceleration + m.deceleration)) > 1000)
            continue;
        const double ramp = m.velocity * m.velocity / std::min(m.acceleration, m.deceleration);
        m.target = (unit(random) * 2 - 1) * 20 * ramp;
        moves.push_back(m);
    }
    return moves;
}

// Plans every move from rest; seconds taken and the moves that failed.
template <class MakeSolver>
double Run(const std::vector<Move>& moves, MakeSolver makeSolver, std::vector<Move>& failed)
{
    failed.clear();
    Path path;
    path.reserve(64);
    const auto start = std::chrono::steady_clock::now();
    for (const Move& move : moves) {
        const auto solver = makeSolver(move);
        path.assign(1, {0, 0, 0, 0});
        if (!solver.MoveTo(path, move.target))
            failed.push_back(move);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What is wrong with a planned move: empty when it ends at rest on target and every segment keeps
// the limits. Checked apart from the timed rounds.
std::string CheckPlan(const Path& path, const Move& m, bool jerkLimited)
{
    const PathPoint& end = path.back();
    if (std::fabs(end.position - m.target) > 1e-9 * (1 + std::fabs(m.target)))
        return "ends at " + std::to_string(end.position);
    if (end.velocity != 0.0 || end.acceleration != 0.0)
        return "does not end at rest";
    const double slack = 1 + 1e-6;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const PathPoint& p = path[i - 1];
        const PathPoint& k = path[i];
        const double dt = k.time - p.time;
        if (dt < -1e-12)
            return "time runs backward at knot " + std::to_string(i);
        if (std::fabs(k.velocity) > m.velocity * slack ||
            std::fabs(k.acceleration) > std::max(m.acceleration, m.deceleration) * slack)
            return "knot " + std::to_string(i) + " exceeds a limit";
        if (jerkLimited && dt > 1e-12 && std::fabs(k.acceleration - p.acceleration) / dt > m.jerk * slack)
            return "segment " + std::to_string(i) + " exceeds the jerk";
    }
    return {};
}

template <class MakeSolver>
int PrintWrongPlans(const char* name, const std::vector<Move>& moves, MakeSolver makeSolver, bool jerkLimited)
{
    int wrong = 0;
    Path path;
    for (const Move& m : moves) {
        path.assign(1, {0, 0, 0, 0});
        if (!makeSolver(m).MoveTo(path, m.target))
            continue;
        if (const std::string fault = CheckPlan(path, m, jerkLimited); !fault.empty()) {
            ++wrong;
            std::printf("%s planned wrongly (%s): v=%.17g a=%.17g d=%.17g j=%.17g target=%.17g\n", name, fault.c_str(),
                        m.velocity, m.acceleration, m.deceleration, m.jerk, m.target);
        }
    }
    std::printf("%s moves planned but off target or beyond a limit: %d\n", name, wrong);
    return wrong;
}

// Each failed move whole, at full precision, so that it can be planned again by hand.
void PrintFailed(const char* solver, const std::vector<Move>& failed)
{
    for (const Move& m : failed)
        std::printf("%s failed: v=%.17g a=%.17g d=%.17g j=%.17g target=%.17g\n", solver, m.velocity, m.acceleration,
                    m.deceleration, m.jerk, m.target);
}

}  // namespace

int main(int argc, char** argv)
{
    int count = 10000;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--moves") == 0 && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            std::printf("usage: pathbench [--moves N] [--seed S]\n");
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    const std::vector<Move> moves = RandomMoves(count, seed);
    const auto scurve = [](const Move& m) { return SCurveSolver(m.velocity, m.acceleration, m.deceleration, m.jerk); };
    const auto trapezoid = [](const Move& m) { return AccelDecelSolver(m.velocity, m.acceleration, m.deceleration); };

    // One warm-up round each, then the measured rounds.
    std::vector<Move> scurveFailed, trapezoidFailed;
    Run(moves, scurve, scurveFailed);
    Run(moves, trapezoid, trapezoidFailed);
    const double scurveSeconds = Run(moves, scurve, scurveFailed);
    const double trapezoidSeconds = Run(moves, trapezoid, trapezoidFailed);

    std::printf("moves: %d (seed %u)\n", count, seed);
    std::printf("S-curve solver:     %.0f moves/s, %zu failed\n", count / scurveSeconds, scurveFailed.size());
    std::printf("trapezoidal solver: %.0f moves/s, %zu failed\n", count / trapezoidSeconds, trapezoidFailed.size());
    std::printf("S-curve time per move relative to the trapezoidal solver: %.1f\n", scurveSeconds / trapezoidSeconds);
    PrintFailed("S-curve", scurveFailed);
    PrintFailed("trapezoidal", trapezoidFailed);
    const int wrong =
        PrintWrongPlans("S-curve", moves, scurve, true) + PrintWrongPlans("trapezoidal", moves, trapezoid, false);
    const bool met = scurveFailed.empty() && trapezoidFailed.empty() && wrong == 0;
    std::printf("goal: every move planned, at rest on target within its limits: %s\n", met ? "met" : "not met");
    return scurveFailed.empty() && trapezoidFailed.empty() && wrong == 0 ? 0 : 1;
}
