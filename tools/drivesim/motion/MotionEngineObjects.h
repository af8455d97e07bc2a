#pragma once

#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/EngineProgramRunner.h"

#include <cstdint>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;
class MotionScriptArea;

// The drive's motion engine as a host commands it: the command channel
// (0x20C9, command code and argument), the engine's state (0x2029, its program
// state in parameter 3) and the immediate-move record a host writes into
// 0x20CA before command 4 executes it (a homing move or an absolute or
// relative index). Command 6 loads a page of the program stored in the
// motion-script area and command 1 runs a step of it (EngineProgramRunner).
// The engine runs while its enable bit (bit 4 of the amplifier control) is
// set.
class MotionEngineObjects : public ObjectStoreDecorator {
public:
    // Program states as the drive reports them.
    static constexpr std::uint16_t kDisabled = 0;
    static constexpr std::uint16_t kReady = 1;
    static constexpr std::uint16_t kExecuting = 2;
    static constexpr std::uint16_t kLoading = 3;
    // How long loading a sequence takes.
    static constexpr double kLoadSeconds = 0.1;

    MotionEngineObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion,
                        MotionScriptArea& script);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // What the sequences the engine ran left on the outputs and logic bits (tests).
    std::uint16_t Outputs() const { return program_.Sequences().Outputs(); }
    std::uint16_t LogicBits() const { return program_.Sequences().LogicBits(); }

private:
    StoreResult Command(std::uint16_t code, std::uint16_t argument);
    // Latches "Motion Engine Executing" in the event history when the command started the engine.
    StoreResult Latched(StoreResult started);
    StoreResult ExecuteImmediate();
    StoreResult Run(std::uint16_t step);
    bool Enabled();
    void ReportState();
    // "Execute Sequence on First Enable": the first time the bridge is on after the drive started,
    // the drive enters its motion engine and runs the sequence its start-up settings name.
    void StartOnFirstEnable();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    MotionScriptArea& script_;
    EngineProgramRunner program_;
    double loadingUntil_ = -1;  // s of simulated time
    bool firstEnableSeen_ = false;
};

}  // namespace jov::motion::drivesim
