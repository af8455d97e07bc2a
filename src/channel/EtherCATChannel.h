#pragma once

#include "channel/Channel.h"

namespace jov::motion::fieldbus {

// An EtherCAT network; its address text is the name of the network adapter the
// master runs on.
class EtherCATChannel : public Channel {
public:
    EtherCATChannel() : Channel(channel_type::EtherCAT) {}
    ~EtherCATChannel() override;

    void GetAddressText(std::string& out) const override;
    void SetAddressText(const std::string& text) override;

    const std::string& GetAdapterName() const { return adapterName_; }
    void SetAdapterName(const std::string& adapterName) { adapterName_ = adapterName; }
    // Cycle time in seconds; the plug-in cycles every round(cycleTime x 1000) ms.
    double GetCycleTime() const { return cycleTime_; }
    void SetCycleTime(double cycleTime) { cycleTime_ = cycleTime; }

private:
    std::string adapterName_;
    double cycleTime_ = 0.0;
};

}  // namespace jov::motion::fieldbus
