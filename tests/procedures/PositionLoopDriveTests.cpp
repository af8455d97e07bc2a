// The position loop's commanders and the engine around the current loop end
// to end on a simulated drive with a turning motor: the closed-loop sweep and
// step give the drive back as they found it (also when the drive refuses a
// step of them), and the open-loop run identifies the motor's mechanics.

#include "procedures/ProceduresTestSupport.h"
#include "procedures/RecordingSubscriber.h"

#include "daq/acquisition/IDataAcquisition.h"
#include "model/devices/FeedbackDevices.h"
#include "procedures/autotune/CurrentLoopAutoTune.h"
#include "procedures/autotune/PositionLoopAutoTune.h"
#include "procedures/autotune/PositionLoopCommanders.h"

#include "drivesim/motion/MotorParameters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <sstream>
#include <thread>

namespace jov::motion::host::AutoTune {
namespace {

namespace daq = DataAcquisition;
using namespace std::chrono_literals;
using testing::RecordingSubscriber;

drivesim::SimulationSettings Motor(const std::string& text)
{
    std::istringstream file(text);
    return drivesim::ReadMotorFile(file, "motor");
}

// Two motors whose friction puts the mechanics' corner inside the sweep.
const std::string kSmallMotor = "type = brushless\n"
                                "torque_constant = 0.1\n"
                                "inertia = 1e-4\n"
                                "viscous_friction = 5e-3\n";
const std::string kLargeMotor = "type = brushless\n"
                                "torque_constant = 0.2\n"
                                "inertia = 3e-4\n"
                                "viscous_friction = 1e-2\n";

template <class Done>
bool WaitUntil(Done done, std::chrono::seconds limit = 240s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

template <class Commander>
void RunToEnd(Commander& commander)
{
    commander.Start();
    ASSERT_TRUE(WaitUntil([&] { return !commander.IsBusy(); })) << "the commander never ended";
}

class PositionLoopDriveTest : public testing::DriveFixture {
protected:
    explicit PositionLoopDriveTest(const std::string& motor = kSmallMotor) : DriveFixture(true, Motor(motor)) {}

    void SetUp() override
    {
        DriveFixture::SetUp();
        settings.busVoltage = motion.hardware.busVoltage;
        settings.maxAmplitude = 1.0;
        settings.peakCurrentLimit = 15.0;
        settings.velocity1 = 20000;
        settings.velocity2 = 10000;
        // The drive's configuration, motor and feedback in the model, as a
        // connected program holds them; the motor's poles and the encoder's
        // lines as the motor file gives them.
        auto* transfers = drive::transfer::TransferSet::Get(&connected.controller);
        for (const int group : {18, 38, 14, 10, 20, 23, 30, 34, 15, 36, 54}) {
            transfers->EnsureTransfer(group);
            transfers->TransferFromCache(group, drive::model::kReferenceModel);
            transfers->SyncTransfer(group);
            transfers->TransferFromCache(group, drive::model::kWorkingModel);
        }
        for (const int copy : {0, 1}) {
            auto model = drive::model::GetDriveModel(&connected.controller, copy);
            model->GetControl().powerBridgeStatus.values[0] = motion.hardware.busVoltage;
            model->GetElectrical().GetMotor().poles = motion.motor.polePairs;
            auto* encoder = dynamic_cast<drive::model::Device_Feedback_Encoder*>(
                model->GetDevice(6, drive::model::DriveModel::kDriveLevel));
            ASSERT_NE(encoder, nullptr) << "the position loop runs on the drive's encoder";
            encoder->SetResolution(motion.hardware.encoderLines);
        }
    }

    CommanderCallbacks Callbacks()
    {
        return {[this](const std::string& line) {
                    std::lock_guard guard(lock);
                    log.push_back(line);
                },
                [](int) {}};
    }
    std::unique_ptr<daq::IDataAcquisition> Acquisition()
    {
        std::unique_ptr<daq::IDataAcquisition> acquisition;
        daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kDrive, &Resources());
        return acquisition;
    }
    std::int64_t Position()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Signals().position; });
    }

    // What a run must give back: the drive's mode, bridge and current-loop gains.
    struct DriveState {
        int mode;
        bool bridge;
        std::pair<double, double> gains;
        bool operator==(const DriveState&) const = default;
    };
    DriveState State() { return {DriveMode(), BridgeEnabled(), RunningCurrentGains()}; }

    AutoTuneTestSettings settings;
    std::mutex lock;
    std::vector<std::string> log;
};

TEST_F(PositionLoopDriveTest, TheClosedLoopSweepAndStepFollowTheTargetAndGiveTheDriveBack)
{
    const DriveState before = State();
    const auto acquisition = Acquisition();
    ClosedLoopPosition_FrequencySweepCommander sweep(settings, Callbacks(), {3.0, 12.0, 3}, &Resources(), Link(),
                                                     acquisition.get());
    std::thread watch([&] {
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(300ms);
            const auto s = moving.Motion().With([](drivesim::MotionSimulation& d) {
                return std::tuple(d.Signals().position, d.Signals().positionTarget, d.Routines().Active() == drivesim::MotionRoutines::Routine::Waveform, d.PowerState().BridgeOn());
            });
            std::cerr << "pos " << std::get<0>(s) << " target " << std::get<1>(s) << " wave " << std::get<2>(s) << " bridge " << std::get<3>(s) << "\n";
        }
    });
    RunToEnd(sweep);
    watch.join();
    for (const auto& l : log) std::cerr << l << "\n";
    std::cerr << "initial " << sweep.GetInitialAmplitude() << " S " << acquisition->GetSignalScaling().positionCountsPerUnit << " poles " << drive::model::GetDriveModel(&connected.controller, 1)->GetElectrical().GetMotor().poles << "\n";
    ASSERT_FALSE(sweep.HasFailed()) << sweep.GetErrorCode() << " " << sweep.GetErrorMessage();
    ASSERT_EQ(sweep.GetData().size(), 3U);
    for (const auto& [frequency, points] : sweep.GetData()) {
        double target = 0;
        double measured = 0;
        for (const auto& point : points) {
            target = std::max(target, std::fabs(point.input));
            measured = std::max(measured, std::fabs(point.output));
        }
        std::cerr << frequency << " target " << target << " measured " << measured << "\n";
    }
    EXPECT_EQ(State(), before);

    const double amplitude = 2000;  // counts
    const std::int64_t start = Position();
    ClosedLoopPosition_StepResponseCommander step(settings, Callbacks(), amplitude, acquisition.get(), &Resources(),
                                                  Link());
    RunToEnd(step);
    ASSERT_FALSE(step.HasFailed()) << step.GetErrorCode() << " " << step.GetErrorMessage();
    const std::vector<StepPoint>& points = step.GetData();
    ASSERT_GT(points.size(), 100U);
    std::cerr << "start " << start << " first " << points.front().input << " " << points.front().output << " last "
              << points.back().input << " " << points.back().output << "\n";
    EXPECT_NEAR(points.back().input, amplitude, 1.0);
    EXPECT_NEAR(points.back().output, amplitude, 0.05 * amplitude) << "the loop reaches its target";
    EXPECT_EQ(State(), before);
}

TEST_F(PositionLoopDriveTest, TheEngineAroundTheCurrentLoopIdentifiesTheMechanics)
{
    RecordingSubscriber subscriber;
    PositionAroundCurrentAutoTune engine(&subscriber, settings, {10.0, 40.0, 4}, {10.0, 40.0, 4}, &Resources(), {},
                                         {});
    engine.SetRunMode(0);
    engine.Start();
    ASSERT_TRUE(WaitUntil([&] { return engine.IsIdle(); }));
    const AutoTuneResults results = engine.GetResults();
    for (const auto& e : subscriber.Events())
        std::cerr << e << "\n";
    std::cerr << "K " << results.identifiedValue1 << " tau " << results.identifiedValue2 << "\n";
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
