#pragma once

#include <cstdint>

namespace jov::motion::drivesim {

// The drive's current-loop test generator: a sine of fixed frequency or a
// linear chirp from the first to the second frequency, with an amplitude and
// a bias (fractions of the bus voltage), after a dwell. A chirp runs for the
// test period, as many times as the repeat count says (at least once); a sine
// of one frequency runs until it is stopped. While it runs the drive adds its
// output to the torque axis's voltage: with the torque current loop opened
// (its test gains zeroed) that is the open-loop current test; with the loop
// closed in the open-loop test supervisor the waveform generator commands the
// loop's current, the closed-loop current test.
class TestGenerator {
public:
    enum class Mode : std::uint16_t { ConstantFrequency = 0, Chirp = 1 };

    struct Settings {
        Mode mode = Mode::ConstantFrequency;
        int repeats = 1;
        double amplitude = 0;  // of the bus voltage
        double bias = 0;
        double firstFrequency = 1;  // Hz
        double secondFrequency = 1;
        double dwell = 0;   // s
        double period = 0;  // s, of a chirp
    };

    void Configure(const Settings& settings) { settings_ = settings; }
    const Settings& GetSettings() const { return settings_; }

    void Start(double now);
    void Stop() { running_ = false; }
    bool Running() const { return running_; }

    // The output at a time (fraction of the bus voltage); stops the generator
    // once its test is over, and answers 0 then and during the dwell.
    double Output(double now);
    // How long the test has run at a time, from the end of its dwell (negative
    // during the dwell).
    double Elapsed(double now) const { return now - start_ - settings_.dwell; }

private:
    Settings settings_;
    bool running_ = false;
    double start_ = 0;
};

}  // namespace jov::motion::drivesim
