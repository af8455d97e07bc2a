#pragma once

namespace jov::motion::drivesim {

// The drive's waveform generator: a periodic command (square, sawtooth, sine)
// or a constant one, around an offset, in the units of the loop it commands.
// The symmetry is the share of the period spent on the first half of the
// wave: the high part of a square, the rising part of a sawtooth; a sine
// ignores it.
class WaveformGenerator {
public:
    enum class Shape { Off = 0, Square = 1, Sawtooth = 2, Sine = 3, Constant = 4 };

    struct Settings {
        Shape shape = Shape::Off;
        double period = 1;  // s
        double symmetry = 0.5;
        double amplitude = 0;
        double offset = 0;
    };

    void Configure(const Settings& settings) { settings_ = settings; }
    const Settings& GetSettings() const { return settings_; }
    bool On() const { return settings_.shape != Shape::Off; }

    // The command a time (s) after the wave's start.
    double Output(double time) const;

private:
    Settings settings_;
};

}  // namespace jov::motion::drivesim
