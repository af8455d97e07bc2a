/*
 * Fills the ziggurat's layer table and the generator's state, and finishes the draws that the
 * inline call operator can't accept at once. The table is built on first use and then shared by
 * the generators, while each keeps a state of its own. Tail gets a level and layer that failed the
 * quick comparison and loops until a value is accepted, so the number of draws it takes varies.
 */
#include "drivesim/motion/GaussianNoise.h"

#include <cmath>

namespace jov::motion::drivesim {

namespace {

// Where the ziggurat's base layer ends and the tail begins, and the area of each layer, for 128
// layers of the standard normal density exp(-x^2 / 2).
constexpr double kTailStart = 3.442619855899;
constexpr double kLayerArea = 9.91256303526217e-3;
constexpr double kLevels = 2147483648.0;  // 2^31

}  // namespace

GaussianNoise::GaussianNoise(std::uint64_t seed)
{
    for (std::uint64_t& word : state_) {
        seed += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        word = z ^ (z >> 31);
    }
}

const GaussianNoise::Layers& GaussianNoise::Table()
{
    static const Layers layers = [] {
        Layers l{};
        double edge = kTailStart;
        double previous = edge;
        const double base = kLayerArea / std::exp(-0.5 * edge * edge);
        // A draw in the base layer is accepted at once only inside kTailStart: 3.4426 of a width
        // of about 3.713, so some 7 percent go to the tail.
        l.within[0] = static_cast<std::uint32_t>(edge / base * kLevels);
        // The innermost layer has no certain part, so its draws always take the wedge test.
        l.within[1] = 0;
        l.width[0] = base / kLevels;
        l.width[kLayers - 1] = edge / kLevels;
        l.height[0] = 1;
        l.height[kLayers - 1] = std::exp(-0.5 * edge * edge);
        for (int i = kLayers - 2; i >= 1; --i) {
            edge = std::sqrt(-2 * std::log(kLayerArea / edge + std::exp(-0.5 * edge * edge)));
            l.within[i + 1] = static_cast<std::uint32_t>(edge / previous * kLevels);
            previous = edge;
            l.height[i] = std::exp(-0.5 * edge * edge);
            l.width[i] = edge / kLevels;
        }
        return l;
    }();
    return layers;
}

double GaussianNoise::Tail(std::int32_t level, int layer)
{
    const Layers& table = *table_;
    for (;;) {
        const double x = level * table.width[layer];
        if (layer == 0) {
            // Beyond the base layer: Marsaglia's exponential method for the tail.
            double tail = 0;
            double y = 0;
            do {
                // Uniform never returns 0, so both logarithms stay finite.
                tail = -std::log(Uniform()) / kTailStart;
                y = -std::log(Uniform());
            } while (y + y < tail * tail);
            return level > 0 ? kTailStart + tail : -kTailStart - tail;
        }
        // Takes a random height between the layer's two edge densities and accepts x when that
        // point lies under the curve.
        if (table.height[layer] + Uniform() * (table.height[layer - 1] - table.height[layer]) < std::exp(-0.5 * x * x))
            return x;
        // Not under the curve: a fresh draw.
        const std::uint64_t bits = Next();
        level = static_cast<std::int32_t>(bits >> 32);
        layer = static_cast<int>((bits >> 8) & (kLayers - 1));
        const std::uint32_t magnitude =
            level < 0 ? 0u - static_cast<std::uint32_t>(level) : static_cast<std::uint32_t>(level);
        if (magnitude < table.within[layer])
            return level * table.width[layer];
    }
}

}  // namespace jov::motion::drivesim
