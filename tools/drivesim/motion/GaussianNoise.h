#pragma once

#include <cstdint>

namespace jov::motion::drivesim {

// Standard normal numbers from a seed, the same sequence for the same seed: the measurement noise
// the drive adds to its current readings every cycle. A xoshiro256+ generator (seeded through
// splitmix64) and Marsaglia and Tsang's ziggurat: nearly every number costs one draw, a multiply
// and a comparison, a fraction of what the standard library's Mersenne twister and normal
// distribution cost a cycle.
class GaussianNoise {
public:
    explicit GaussianNoise(std::uint64_t seed);

    double operator()()
    {
        const std::uint64_t bits = Next();
        const auto level = static_cast<std::int32_t>(bits >> 32);  // signed, a layer's position
        const auto layer = static_cast<int>((bits >> 8) & (kLayers - 1));
        const std::uint32_t magnitude =
            level < 0 ? 0u - static_cast<std::uint32_t>(level) : static_cast<std::uint32_t>(level);
        if (magnitude < table_->within[layer])
            return level * table_->width[layer];
        return Tail(level, layer);
    }

private:
    static constexpr int kLayers = 128;
    struct Layers {
        std::uint32_t within[kLayers];  // below this, a point lies under the curve for certain
        double width[kLayers];          // the layer's width per unit of the 32-bit level
        double height[kLayers];         // the density at the layer's edge
    };
    static const Layers& Table();

    std::uint64_t Next()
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
        return result;
    }
    // Uniform on (0, 1], from the generator's 53 highest bits.
    double Uniform() { return static_cast<double>((Next() >> 11) + 1) * 0x1.0p-53; }
    // The rare draws beyond a layer's certain part: the wedge's test, or the tail beyond the last layer.
    double Tail(std::int32_t level, int layer);

    const Layers* table_ = &Table();
    std::uint64_t state_[4];
};

}  // namespace jov::motion::drivesim
