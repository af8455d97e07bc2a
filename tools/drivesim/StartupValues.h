#pragma once

#include <cstdint>
#include <optional>

namespace jov::motion::drivesim {

class CatalogueDictionary;

// A drive always reports the timing it runs. A servo-timing state that holds no periods (a fresh
// catalogue's zeros) gets the drive's default: switching at 20 kHz, a servo period of 50 us. Periods
// already there (a test's factory settings, a value image) are kept.
void SetDefaultTiming(CatalogueDictionary& dictionary);

// Values a drive takes up only when it starts. A host writes the switching
// frequency (the PWM selection of the servo-timing configuration) at any
// time, but the power stage keeps the frequency it started with until the
// drive restarts: the servo-timing state reports the period it runs.
class StartupValues {
public:
    // The dictionary's present PWM period counts as the drive's default (selection 0).
    explicit StartupValues(CatalogueDictionary& dictionary);

    // Puts the period of the configured selection into the servo-timing state.
    void TakeUp();

private:
    CatalogueDictionary& dictionary_;
    std::optional<std::uint16_t> defaultPeriod_;
};

}  // namespace jov::motion::drivesim
