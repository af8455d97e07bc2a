// Times the S-curve path solver on random feasible moves and, in the same run, the trapezoidal
// solver on the same moves as the reference. A measurement run by hand, not a test.
//
//   pathbench [--moves N] [--seed S]

#include "analysis/path/AccelDecelSolver.h"
#include "analysis/path/SCurveSolver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using jov::motion::analysis::path::AccelDecelSolver;
using jov::motion::analysis::path::Path;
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

// Plans every move from rest; seconds taken and the number of moves that failed.
template <class MakeSolver>
double Run(const std::vector<Move>& moves, MakeSolver makeSolver, int& failed)
{
    failed = 0;
    Path path;
    path.reserve(64);
    const auto start = std::chrono::steady_clock::now();
    for (const Move& move : moves) {
        const auto solver = makeSolver(move);
        path.assign(1, {0, 0, 0, 0});
        if (!solver.MoveTo(path, move.target))
            ++failed;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    int failed = 0;
    Run(moves, scurve, failed);
    Run(moves, trapezoid, failed);
    int scurveFailed = 0, trapezoidFailed = 0;
    const double scurveSeconds = Run(moves, scurve, scurveFailed);
    const double trapezoidSeconds = Run(moves, trapezoid, trapezoidFailed);

    std::printf("moves: %d (seed %u)\n", count, seed);
    std::printf("S-curve solver:     %.0f moves/s, %d failed\n", count / scurveSeconds, scurveFailed);
    std::printf("trapezoidal solver: %.0f moves/s, %d failed\n", count / trapezoidSeconds, trapezoidFailed);
    std::printf("S-curve time per move relative to the trapezoidal solver: %.1f\n", scurveSeconds / trapezoidSeconds);
    return scurveFailed == 0 && trapezoidFailed == 0 ? 0 : 1;
}
