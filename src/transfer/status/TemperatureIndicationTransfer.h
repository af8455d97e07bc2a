#pragma once

#include "transfer/status/IndicationTransfer.h"

#include <optional>

namespace jov::motion::drive::model {
class TemperatureSettings;
}
namespace jov::motion::drive::model::electrical {
class Motor;
}

namespace jov::motion::drive::transfer::status {

// The drive's temperature protection: the external analog temperature's disable and enable
// levels, the thermistor's resistances and, from protocol-version index 23, the thermal
// regulator (object 27 below 23, object 185 from 23).
//
// The drive works in degrees Celsius; the model holds the three levels in the user's temperature
// unit (working units). Loading converts to it, storing converts back from it, display shows the
// model value, and the limits are given in it, so that a level survives a store and a reload
// unchanged whatever the unit.
class TemperatureIndicationTransfer : public IndicationTransfer {
public:
    TemperatureIndicationTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;

    // The thermal regulator's time constant word: tenths of a second above 0.1 s.
    static unsigned short TimeConstantWord(double seconds);
    // The motor's maximum temperature in degrees Celsius; none while the motor names none (0, as
    // a motor that was never loaded has).
    static std::optional<double> MotorMaxCelsius(const model::electrical::Motor& motor);
    static double TimeConstantOf(unsigned short word);

private:
    model::TemperatureSettings& Settings(int copy) const;
    double ToUser(double celsius) const;
    double FromUser(double value) const;
    // Stores a level when the copies differ; both copies take the value read back.
    bool StoreLevel(double (model::TemperatureSettings::*get)() const, void (model::TemperatureSettings::*set)(double),
                    int objectId, int parameter);
};

}  // namespace jov::motion::drive::transfer::status
