#pragma once

#include <cmath>
#include <cstdint>

namespace jov::motion::drivesim {

struct CosSin {
    double cosine = 1;
    double sine = 0;
};

// The cosine and sine of an angle (rad) from one reduction to a quarter turn, within an ulp or so
// of the library's: the drive needs both of the rotor's and the commutation angle every cycle, and
// the library's sine and cosine cost more than the rest of the cycle's rotations together. Angles
// beyond 100,000 rad (or not finite) go to the library.
inline CosSin CosSinOf(double angle)
{
    if (!(std::fabs(angle) < 1e5))
        return {std::cos(angle), std::sin(angle)};
    // The nearest quarter turn, and what is left of the angle beyond it: pi / 2 in three parts of
    // 33 bits each, so that each product with the quarter turns (below 2^17) is exact.
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double kQuarter1 = 1.57079632673412561417e+00;
    constexpr double kQuarter2 = 6.07710050630396597660e-11;
    constexpr double kQuarter3 = 2.02226624871116645580e-21;
    constexpr double kRound = 0x1.8p52;  // adding and taking it away rounds to the nearest integer
    const double quarters = (angle * kTwoOverPi + kRound) - kRound;
    const double r = ((angle - quarters * kQuarter1) - quarters * kQuarter2) - quarters * kQuarter3;
    // Minimax polynomials of the sine and cosine on [-pi/4, pi/4].
    const double z = r * r;
    const double sine = r + r * z *
                                (-1.66666666666666324348e-01 +
                                 z * (8.33333333332248946124e-03 +
                                      z * (-1.98412698298579493134e-04 +
                                           z * (2.75573137070700676789e-06 +
                                                z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const double even = z * z *
                        (4.16666666666666019037e-02 +
                         z * (-1.38888888888741095749e-03 +
                              z * (2.48015872894767294178e-05 +
                                   z * (-2.75573143513906633035e-07 +
                                        z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
    const double half = 0.5 * z;
    const double w = 1 - half;
    const double cosine = w + (((1 - w) - half) + even);
    switch (static_cast<std::int64_t>(quarters) & 3) {
        case 0: return {cosine, sine};
        case 1: return {-sine, cosine};
        case 2: return {-cosine, -sine};
        default: return {sine, -cosine};
    }
}

}  // namespace jov::motion::drivesim
