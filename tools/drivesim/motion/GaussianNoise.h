#pragma once

#include <cmath>
#include <cstdint>

namespace jov::motion::drivesim {

// Standard normal numbers from a seed, the same sequence for the same seed: the measurement noise
// the drive adds to its current readings every cycle. A xoshiro256+ generator (seeded through
// splitmix64) and Marsaglia's polar method, which gives two numbers for one logarithm; a fraction
// of what the standard library's Mersenne twister and normal distribution cost a cycle.
class GaussianNoise {
public:
    explicit GaussianNoise(std::uint64_t seed)
    {
        for (std::uint64_t& word : state_) {
            seed += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }

    double operator()()
    {
        if (saved_) {
            saved_ = false;
            return second_;
        }
        double x = 0;
        double y = 0;
        double r = 0;
        do {
            x = Uniform();
            y = Uniform();
            r = x * x + y * y;
        } while (r >= 1 || r == 0);
        const double scale = std::sqrt(-2 * std::log(r) / r);
        second_ = x * scale;
        saved_ = true;
        return y * scale;
    }

private:
    // Uniform on [-1, 1), from the generator's 53 highest bits.
    double Uniform()
    {
        std::uint64_t* s = state_;
        const std::uint64_t result = s[0] + s[3];
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = (s[3] << 45) | (s[3] >> 19);
        return static_cast<double>(result >> 11) * 0x1.0p-52 - 1;
    }

    std::uint64_t state_[4];
    double second_ = 0;
    bool saved_ = false;
};

}  // namespace jov::motion::drivesim
