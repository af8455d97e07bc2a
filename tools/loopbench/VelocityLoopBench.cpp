#include "loopbench/VelocityLoopBench.h"

#include "loopbench/BenchSupport.h"

#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "control/controller/DriveController.h"
#include "control/resources/DriveTransferHost.h"
#include "control/resources/HostResources.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"
#include "procedures/autotune/VelocityLoopAutoTune.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <thread>

namespace jov::motion::loopbench {

namespace {

using namespace host::AutoTune;

TransferFunctionData FactoryCurrentLoop(double currentLoopRate)
{
    const double sampleTime = 1.0 / currentLoopRate;
    const double k = std::tan(std::numbers::pi * currentLoopRate / 16 * sampleTime);
    const double g = k / (k + 1);
    return {{g, g}, {(k - 1) / (k + 1), 1.0}, sampleTime};
}

}  // namespace

void BenchVelocityLoop(drivesim::SimulationSettings motion, const VelocitySweep& sweep, TransferFunctionData innerLoop)
{
    // The velocity loop is tuned on a turning rotor.
    motion.motor.rotorLocked = false;
    drivesim::CatalogueDriveSettings settings;
    drivesim::MovingDrive::Prepare(settings, motion);
    drivesim::SimulatorLog log;
    drivesim::WallClock clock;
    drivesim::CatalogueDrive catalogue(settings, log);
    drivesim::MovingDrive moving(catalogue, motion, clock, log);
    drivesim::RunningUdpDrive drive(moving.Store(), "127.0.0.1", 0);

    host::DriveTransferHost transferHost;
    drive::transfer::DriveTransferFactory factory;
    drive::transfer::TransferSet::SetEnvironment(&transferHost, &factory);
    host::DriveController controller;
    drive::IDriveConnector& connector = *controller.GetConnector(0);
    fieldbus::EthernetChannel ethernet;
    ethernet.SetAddress(0x7F000001);
    ethernet.SetPort(drive.server.Port());
    connector.SetChannel(&ethernet);
    connector.SetNodeAddress(1);
    if (!connector.PrepareLink({}) || !connector.Connect() || controller.UploadAll() != 1)
        throw std::runtime_error("the drive controller did not connect");
    for (const int copy : {drive::model::kReferenceModel, drive::model::kWorkingModel}) {
        auto model = drive::model::GetDriveModel(&controller, copy);
        model->GetElectrical().GetPowerBoard().ratedPeakCurrent = motion.hardware.currentScale;
        model->GetElectrical().GetServoTiming().SetServoPeriod(1.0 / motion.hardware.currentLoopRate);
    }
    if (innerLoop.denominator.empty())
        innerLoop = FactoryCurrentLoop(motion.hardware.currentLoopRate);

    AutoTuneTestSettings test;
    test.busVoltage = motion.hardware.busVoltage;
    test.maxAmplitude = 0.1 * motion.hardware.currentScale;
    test.peakCurrentLimit = 0.75 * motion.hardware.currentScale;
    // Ten turns a second, stepped by a tenth of it (counts per second).
    test.velocity1 = 10.0 * 4 * motion.hardware.encoderLines;
    test.velocity2 = test.velocity1;
    const FrequencySweepFrequenciesConfig frequencies(sweep.start, sweep.end, sweep.count);

    ErrorKeeper subscriber;
    VelocityLoopAutoTune engine(&subscriber, test, frequencies, frequencies, &controller.GetHostResources(), innerLoop,
                                {});
    const double run = Seconds([&] {
        engine.SetRunMode(0);
        engine.Start();
        while (!engine.IsIdle())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const std::string runError = subscriber.Error();
    AutoTuneResults results = engine.GetResults();
    std::printf("velocity loop, %d frequencies from %g to %g Hz\n", sweep.count, sweep.start, sweep.end);
    LoopGains gains;
    std::string calculationError;
    // The bandwidth a velocity loop is commonly tuned for, well below the current loop's.
    const double calculation = Seconds([&] {
        try {
            gains = engine.CalculateGains(results, 30.0, 0.7);
        } catch (const std::exception& failure) {
            calculationError = failure.what();
        }
    });
    if (!calculationError.empty()) {
        std::printf("  %-22s %8.3f s%s%s\n", "open-loop run", run,
                    runError.empty() ? "" : "  failed: ", runError.c_str());
        std::printf("  gain calculation failed: %s\n", calculationError.c_str());
    } else {
        results.gains = gains;
        const double analysis = Seconds([&] { engine.AnalyzeClosedLoop(results); });
        std::printf("  reference: the gain calculation, %.6f s\n", calculation);
        Report("open-loop run", run, calculation, runError);
        Report("gain calculation", calculation, calculation, "");
        Report("closed-loop analysis", analysis, calculation,
               subscriber.Error() == runError ? std::string() : subscriber.Error());
    }
    drive::transfer::TransferSet::Remove(nullptr);
    drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    drive::model::ReleaseAllDriveModels();
}

}  // namespace jov::motion::loopbench
