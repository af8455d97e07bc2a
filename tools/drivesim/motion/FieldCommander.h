#pragma once

#include <cstdint>

namespace jov::motion::drivesim {

// The drive's commutation commander: once started it puts a current of its
// own on the motor at an electrical angle of its own (the field), ramps the
// current towards a target and moves the field by a number of electrical
// turns or at a steady speed, independent of the encoder. Commutation and
// phase tests use it to pull the rotor to known angles.
class FieldCommander {
public:
    enum Action : std::uint16_t {
        EndAction = 1,
        HoldAction = 2,
        Continue = 3,
        RunPositive = 4,
        RunNegative = 5,
        LatchPosition = 6,
        Start = 7,
    };
    // Status bits, as the drive documents them. Latching (0x40), ending (0x200) and loading the
    // initial values (0x400) take the drive no cycle here, so they are never seen set.
    static constexpr std::uint16_t kActive = 0x0001;
    static constexpr std::uint16_t kIncrementingCurrent = 0x0002;
    static constexpr std::uint16_t kDecrementingCurrent = 0x0004;
    static constexpr std::uint16_t kStoppingAtLastCount = 0x0008;  // a move by the target
    static constexpr std::uint16_t kIncrementingAngle = 0x0010;
    static constexpr std::uint16_t kDecrementingAngle = 0x0020;
    static constexpr std::uint16_t kHoldingExecution = 0x0080;
    static constexpr std::uint16_t kRunningExecution = 0x0100;  // the field moves

    // Current ramp: milliseconds for a full-scale change; field ramp: milliseconds an electrical turn.
    void SetRampTimes(std::uint16_t currentMs, std::uint16_t fieldMs);
    // The current (fraction of the current scale) and angle (1/65536 of a turn) a start begins with.
    void SetInitial(double current, std::uint16_t angle);
    void SetTargetCurrent(double current) { targetCurrent_ = current; }
    // The field's next move, in electrical turns.
    void SetTarget(double turns) { targetTurns_ = turns; }
    // Actions other than those above are refused (false); LatchPosition is the drive's to carry out.
    bool Act(std::uint16_t action);
    void Stop();

    bool Active() const { return active_; }
    std::uint16_t Status() const;
    // One cycle of dt seconds.
    void Cycle(double dt);
    double Current() const { return current_; }        // of the current scale
    double FieldTurns() const { return fieldTurns_; }  // electrical turns

private:
    enum class Motion { None, Move, RunPositive, RunNegative };

    bool active_ = false;
    bool holding_ = false;
    Motion motion_ = Motion::None;
    double currentRamp_ = 0.1;  // s for a full-scale change
    double fieldRamp_ = 4.0;    // s an electrical turn
    double initialCurrent_ = 0;
    double initialTurns_ = 0;
    double targetCurrent_ = 0;
    double targetTurns_ = 0;
    double current_ = 0;
    double fieldTurns_ = 0;
    double remainingTurns_ = 0;
};

}  // namespace jov::motion::drivesim
