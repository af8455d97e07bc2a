#pragma once

#include "transfer/ClassTransfer.h"

#include <cstdint>

namespace jov::motion::drive::model {
class CANopenSettings;
}

namespace jov::motion::drive::transfer::protocol {

// The drive's CANopen node settings: protocol word, node guarding (guard time and life-time
// factor) and the cyclic period, in object 71 below protocol-version index 9 and in objects 141
// to 143 (the CiA 301 and CiA 402 objects) from then on.
class CANOpenTransfer : public ClassTransfer {
public:
    CANOpenTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetScale(int objectId, int parameter) override;

    // A period in seconds as mantissa × 10^exponent, the mantissa at most 256 and no multiple of
    // 10, to the microsecond. False for a period that is not positive to the microsecond, or too
    // long to count in microseconds.
    static bool SplitCyclicPeriod(double period, std::uint16_t& mantissa, std::int16_t& exponent);

private:
    model::CANopenSettings& Record(int copy) const;
    bool NewLayout() const;
};

}  // namespace jov::motion::drive::transfer::protocol
