#pragma once

#include "transfer/OptionTransfer.h"

namespace jov::motion::drive::transfer::electrical {

// The motor-temperature input of drive option 7: a thermistor, or a temperature switch active
// when closed or when open, as the one configuration value "Thermistor_Configuration_Option"
// tells it (object 27 below protocol-version index 23, field 0 of object 185 from then on).
class ThermistorTransfer : public OptionTransfer {
public:
    ThermistorTransfer(DriveController* drive, ITransferHost* host);

    // The option value is only ever written: nothing is read from the drive, and the result is
    // false so that a refresh of every group shows this one as not read.
    bool Exchange(bool) override { return false; }

    bool NextOption(OptionCursor& options) override;
    std::unique_ptr<model::Device> LoadOptionDevice(const OptionCursor& options) override;
    bool StoreOptionDevice(model::Device& device, const OptionCursor& options) override;
    bool ClearOption(const OptionCursor&) override { return true; }
    bool ClearAllOptions() override;
    bool WriteOptions(bool wait) override;

private:
    bool NewLayout() const;
    bool ReadOptionValue(unsigned short& value) const;
    bool WriteOptionValue(unsigned short value);
};

}  // namespace jov::motion::drive::transfer::electrical
