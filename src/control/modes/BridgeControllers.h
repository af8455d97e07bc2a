#pragma once

#include <atomic>
#include <cstdint>

namespace jov::motion::host {
class ChannelResources;
class DriveController;
class HostResources;
}  // namespace jov::motion::host

namespace jov::motion::host::control {

// Enables and disables a drive's power bridge and applies a stop, keeping
// the bridge state and the two software-limit flags it last saw. The link
// is the one SelectLink(0) picked when the controller was built.
class BridgeController {
public:
    explicit BridgeController(DriveController* drive);
    virtual ~BridgeController() = default;

    BridgeController(const BridgeController&) = delete;
    BridgeController& operator=(const BridgeController&) = delete;

    virtual bool SetStop(bool stop) = 0;
    virtual bool SetEnable(bool enable) = 0;

    // "Bridge Active" and whether the positive and negative software limits are clear, read from the drive.
    bool ReadBridgeState(bool& enabled, bool& positiveClear, bool& negativeClear);
    void Refresh();
    bool IsEnabled() const { return enabled_; }
    bool IsPositiveLimitClear() const { return positiveClear_; }
    bool IsNegativeLimitClear() const { return negativeClear_; }
    // Applies the flags at once when the bridge is enabled.
    bool SetLimitFlags(bool positiveClear, bool negativeClear);

protected:
    HostResources* Resources() const { return resources_; }
    ChannelResources* Link() const { return link_; }
    // Reads a parameter from the drive into the cache, then one field of it.
    bool ReadField(int objectId, int parameterId, unsigned field, unsigned short& value);
    bool SetAndSend(int objectId, int parameterId, std::uint16_t value);

    // Atomic: the motion pages' poll workers ask IsEnabled while the user-interface thread
    // enables, disables and refreshes.
    std::atomic<bool> enabled_ = false;
    std::atomic<bool> positiveClear_ = false;
    std::atomic<bool> negativeClear_ = false;

private:
    HostResources* resources_;
    ChannelResources* link_;
};

// The native protocol: the bridge commands are fields of AmplifierControl.
class JOVBridgeController : public BridgeController {
public:
    explicit JOVBridgeController(DriveController* drive) : BridgeController(drive) {}

    bool SetStop(bool stop) override;
    bool SetEnable(bool enable) override;

private:
    bool EditCommandWord(bool (*edit)(unsigned short& word, const JOVBridgeController& self, bool value), bool value);
};

// CANopen: the drive's power stage follows the CiA 402 state machine,
// driven through the controlword and watched through the statusword.
class CANOpenBridgeController : public BridgeController {
public:
    enum State : int {
        kNotReadyToSwitchOn = 0,
        kFault = 1,
        kSwitchOnDisabled = 2,
        kReadyToSwitchOn = 3,
        kSwitchedOn = 4,
        kOperationEnabled = 5,
        kQuickStopActive = 6,
        kUnknown = 7,
    };
    // Controlword commands.
    static constexpr std::uint16_t kDisableVoltage = 0x00;
    static constexpr std::uint16_t kQuickStop = 0x02;
    static constexpr std::uint16_t kShutdown = 0x06;
    static constexpr std::uint16_t kSwitchOn = 0x07;
    static constexpr std::uint16_t kEnableOperation = 0x0F;
    static constexpr std::uint16_t kFaultReset = 0x80;

    // The state a statusword shows; kUnknown for fault reaction active and for no state at all.
    static State DecodeStatusword(std::uint16_t statusword);

    explicit CANOpenBridgeController(DriveController* drive) : BridgeController(drive) {}

    bool SetStop(bool stop) override;
    // Walks the drive through the CiA 402 states to operation enabled, or to
    // switch on disabled. Gives up on a state seen five times, on quick stop
    // active, and when the state goes backwards.
    bool SetEnable(bool enable) override;
    bool ReadState(State& state);
    // Enable operation carries the software-limit bits 12 and 13.
    bool WriteControlword(std::uint16_t value);

private:
    // Clears bit 7 of the last controlword sent, so that a fault reset is a rising edge.
    void ClearFaultResetBit();
};

}  // namespace jov::motion::host::control
