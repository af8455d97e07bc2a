#pragma once

namespace jov::motion::drivesim {

// The drive's thermal regulation: the share of its current limit it lets through (the output
// rating factor) as temperatures rise. Each regulated temperature has three levels: below the
// start-limiting temperature the whole limit; from it the share falls linearly to none at the
// cutoff temperature; once cut off it stays at none until the temperature has fallen to the
// re-enable temperature, and then follows the line again. The regulation option says which
// temperatures are judged with which levels:
//   0 none: the whole limit always;
//   1 the motor's temperature (the external temperature input) with the user's levels;
//   2 the power stage's with the board's levels;
//   3 the power stage's with the lesser of the user's and the board's levels;
//   4 both: the motor's with the user's levels and the power stage's with the board's, the
//     smaller share.
// A temperature is judged through a first-order filter of its time constant (0: as it is).
class ThermalRegulator {
public:
    enum Option { None = 0, External = 1, Board = 2, LesserOfBoth = 3, Both = 4 };
    struct Levels {
        double limiting = 0;  // degrees Celsius
        double reEnable = 0;
        double cutoff = 0;
        double timeConstant = 0;  // s
    };
    struct Settings {
        int option = None;
        Levels user;
        Levels board;
    };

    void SetSettings(const Settings& settings) { settings_ = settings; }
    const Settings& GetSettings() const { return settings_; }
    // A cycle of `seconds` at these temperatures.
    void Cycle(double motorCelsius, double stageCelsius, double seconds);
    // The share of the current limit (0 to 1).
    double Factor() const { return factor_; }
    bool Active() const { return factor_ < 1; }

private:
    // One temperature and its levels: its filtered value and whether it has cut off.
    struct Judged {
        double celsius = 0;
        bool started = false;
        bool cutOff = false;
        double Share(double present, const Levels& levels, double seconds);
    };

    Settings settings_;
    Judged motor_;
    Judged stage_;
    double factor_ = 1;
};

}  // namespace jov::motion::drivesim
