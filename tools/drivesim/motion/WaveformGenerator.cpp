#include "drivesim/motion/WaveformGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jov::motion::drivesim {

double WaveformGenerator::Output(double time) const
{
    const Settings& s = settings_;
    if (s.shape == Shape::Off)
        return 0;
    if (s.shape == Shape::Constant || !(s.period > 0))
        return s.offset;
    const double phase = std::fmod(std::max(time, 0.0), s.period) / s.period;  // 0 to 1
    const double symmetry = std::clamp(s.symmetry, 0.0, 1.0);
    switch (s.shape) {
        case Shape::Square: return s.offset + (phase < symmetry ? s.amplitude : -s.amplitude);
        case Shape::Sawtooth: {
            // From -amplitude up to +amplitude over the symmetry's share, back down over the rest.
            const double shape =
                phase < symmetry ? -1 + 2 * phase / symmetry : 1 - 2 * (phase - symmetry) / (1 - symmetry);
            return s.offset + s.amplitude * shape;
        }
        case Shape::Sine: return s.offset + s.amplitude * std::sin(2 * std::numbers::pi * phase);
        default: return s.offset;
    }
}

}  // namespace jov::motion::drivesim
