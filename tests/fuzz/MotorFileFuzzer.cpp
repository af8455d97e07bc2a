// Feeds arbitrary text to the simulated drive's motor-file reader. Beyond what the sanitizers
// catch, it checks what the reader promises: a file it takes describes a motor the drive can
// simulate, and that drive, enabled in velocity mode, never produces a value that is not a number
// (its temperatures included).

#include "drivesim/motion/MotionSimulation.h"
#include "drivesim/motion/MotorParameters.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace jov::motion::drivesim;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "motor file fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    SimulationSettings settings;
    try {
        settings = ReadMotorFile(file, "fuzz.motor");
    } catch (const std::runtime_error& error) {
        Require(std::string(error.what()).rfind("fuzz.motor", 0) == 0, "a refusal does not name the file");
        return 0;
    }
    Require(SettingsProblems(settings).empty(), "a file was taken with problems");
    MotionSimulation drive(settings);
    drive.SetMode(CommandMode::Velocity);
    for (const std::uint16_t word : {0x06, 0x07, 0x0F})
        drive.WriteControlword(word);
    drive.SetVelocityTarget(1e5);
    for (int cycle = 0; cycle < 200; ++cycle) {
        drive.Step();
        const DriveSignals& signals = drive.Signals();
        Require(std::isfinite(signals.iq) && std::isfinite(signals.vq) && std::isfinite(signals.velocity) &&
                    std::isfinite(drive.Motor().State().motorAngle) && std::isfinite(drive.MotorTemperature()) &&
                    std::isfinite(drive.StageTemperature()) && std::isfinite(drive.RatingFactor()),
                "the drive produced a value that is not a number");
    }
    return 0;
}
