#pragma once

// A simulated drive with a motor, reached over UDP by a connected drive
// controller with its transfer set, for the tuning procedures' end-to-end
// tests. A fault can be armed to refuse one chosen access of the drive.

#include "control/ControlTestSupport.h"

#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace jov::motion::host::AutoTune::testing {

// How long a test waits for a tuning engine or commander on the simulated drive to end: a whole
// run, on a busy machine.
inline constexpr std::chrono::seconds kTuningRunWait{240};

template <class Done>
bool WaitUntil(Done&& done, std::chrono::seconds limit = kTuningRunWait)
{
    return qortest::WaitUntil(std::forward<Done>(done), limit);
}

// Refuses the n-th access of the drive (reads and writes counted together)
// once armed, and the host's repetitions of it that follow at once (the link
// sends a refused write up to five times); every other access passes.
class RefusingStore : public drivesim::ObjectStoreDecorator {
public:
    using ObjectStoreDecorator::ObjectStoreDecorator;

    // index 0: any object.
    void Arm(int nth, std::uint16_t index = 0)
    {
        std::lock_guard guard(lock_);
        repeats_ = 0;
        count_ = 0;
        index_ = index;
        refuseAt_ = nth;
        refused_ = false;
    }
    void Disarm()
    {
        std::lock_guard guard(lock_);
        refuseAt_ = -1;
        repeats_ = 0;
    }
    bool Refused() const { return refused_; }

    drivesim::StoreResult Read(drivesim::ObjectAddress address, std::vector<std::uint8_t>& value) override
    {
        return Refuse(address) ? Refusal() : Next().Read(address, value);
    }
    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        return Refuse(address) ? Refusal() : Next().Write(address, data);
    }

private:
    // Parameter out of range.
    static drivesim::StoreResult Refusal() { return {drivesim::StoreStatus::Refused, 5, {}}; }
    bool Refuse(drivesim::ObjectAddress address)
    {
        std::lock_guard guard(lock_);
        if (repeats_ > 0) {
            if (address == refusedAddress_) {
                --repeats_;
                return true;
            }
            repeats_ = 0;
        }
        if (refuseAt_ < 0 || (index_ != 0 && address.index != index_) || ++count_ != refuseAt_)
            return false;
        refused_ = true;
        refusedAddress_ = address;
        repeats_ = kRepeats;
        return true;
    }
    static constexpr int kRepeats = 4;
    std::mutex lock_;
    drivesim::ObjectAddress refusedAddress_;
    int repeats_ = 0;
    std::atomic<int> count_{0};
    std::atomic<int> refuseAt_{-1};
    std::atomic<std::uint16_t> index_{0};
    std::atomic<bool> refused_{false};
};

// The complex amplitude of a sine of angular frequency w in samples (time, value), by least squares with an offset.
inline std::complex<double> Phasor(const std::vector<std::pair<double, double>>& samples, double w)
{
    double m[3][4] = {};
    for (const auto& [t, y] : samples) {
        const double basis[3] = {1.0, std::cos(w * t), std::sin(w * t)};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * y;
        }
    }
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 3; ++r)
            if (r != p) {
                const double factor = m[r][p] / m[p][p];
                for (int c = p; c < 4; ++c)
                    m[r][c] -= factor * m[p][c];
            }
    return {m[1][3] / m[1][1], -m[2][3] / m[2][2]};
}

inline drivesim::CatalogueDriveSettings TunedFor(const drivesim::SimulationSettings& motion,
                                                 int protocolIndex = drive::config::kLastProtocolVersion)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = protocolIndex;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

// A simulated motor read from the text of a motor file.
inline drivesim::SimulationSettings MotorFromText(const std::string& text)
{
    std::istringstream file(text);
    return drivesim::ReadMotorFile(file, "motor");
}

class DriveFixture : public ::testing::Test {
protected:
    explicit DriveFixture(bool realTime = false, const drivesim::SimulationSettings& settings = {},
                          int protocolIndex = drive::config::kLastProtocolVersion)
        : motion(settings), protocol(protocolIndex),
          moving(catalogue, motion, realTime ? static_cast<const drivesim::ISimulationClock&>(wallClock) : clock, log)
    {
        drive::transfer::TransferSet::SetEnvironment(&host, &factory);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        ready = connected.Connect() && connected.controller.UploadAll() == 1;
        // The rating and loop rate that scale the gains in the model, in both copies.
        for (const int copy : {0, 1}) {
            auto model = drive::model::GetDriveModel(&connected.controller, copy);
            model->GetElectrical().GetPowerBoard().ratedPeakCurrent = kPeakCurrent;
            model->GetElectrical().GetServoTiming().SetServoPeriod(kServoPeriod);
        }
    }

    static constexpr double kPeakCurrent = 20.0;  // A
    static constexpr double kServoPeriod = 5e-5;  // s

    void SetUp() override { ASSERT_TRUE(ready); }
    void TearDown() override
    {
        drive::transfer::TransferSet::Remove(nullptr);
        drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }

    HostResources& Resources() { return connected.controller.GetHostResources(); }
    ChannelResources* Link() { return Resources().GetLink(0); }

    // The bytes of a drive object, read past the line.
    std::vector<std::uint8_t> OnDrive(std::uint16_t index, std::uint8_t subIndex)
    {
        std::vector<std::uint8_t> value;
        // Under the server's lock, past the test's refusals.
        served.drive.Server().WithStore([&](drivesim::IObjectStore&) {
            moving.Store().Read({index, subIndex}, value);
        });
        return value;
    }
    // The gains the drive's current loop runs with: proportional gain and integrator cutoff.
    std::pair<double, double> RunningCurrentGains()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) {
            return std::pair(drive.Gains().currentKp, drive.Gains().currentCutoff);
        });
    }
    bool BridgeEnabled()
    {
        bool enabled = false;
        bool positive = false;
        bool negative = false;
        EXPECT_TRUE(Link()->GetBridgeController().ReadBridgeState(enabled, positive, negative));
        return enabled;
    }
    int DriveMode()
    {
        ModeConfiguration configuration;
        int mode = -1;
        std::uint16_t status = 0;
        EXPECT_TRUE(Link()->GetModeController().ReadSupervisorStatus(configuration, mode, status));
        return mode;
    }
    // The drive's current-loop gains of types 0 to 2.
    std::vector<std::vector<std::uint8_t>> DriveGains()
    {
        return {OnDrive(0x2034, 2), OnDrive(0x2034, 3), OnDrive(0x2034, 4)};
    }

    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::WallClock wallClock;
    int protocol;  // the drive's protocol version index
    drivesim::CatalogueDrive catalogue{TunedFor(motion, protocol), log};
    drivesim::MovingDrive moving;
    RefusingStore refusing{moving.Store()};
    drivesim::RunningUdpDrive served{refusing, "127.0.0.1", 0};
    fieldbus::EthernetChannel channel;
    host::testing::ConnectedController connected{channel};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    bool ready = false;
};

}  // namespace jov::motion::host::AutoTune::testing
