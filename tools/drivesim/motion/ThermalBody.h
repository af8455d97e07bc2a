#pragma once

namespace jov::motion::drivesim {

// A body that the current heats and its surroundings cool, as a first-order model: its
// temperature rises towards the ambient temperature plus the power it takes times its thermal
// resistance, with its thermal time constant. A resistance of 0 is a body that does not heat.
class ThermalBody {
public:
    struct Properties {
        double resistance = 0;    // K/W, to the surroundings
        double timeConstant = 1;  // s
    };

    ThermalBody(const Properties& properties, double ambient);

    // `watts` taken for `seconds`: exact for a constant power, however long.
    void Heat(double watts, double seconds);
    double Temperature() const { return temperature_; }

private:
    Properties properties_;
    double ambient_;
    double temperature_;
};

}  // namespace jov::motion::drivesim
