#pragma once

#include <array>
#include <memory>
#include <string>

namespace jov::motion::drive::programs::index {

/// Root of the motion programs' moves: a move type (1 index, 2 jog) and a number (the index
/// number, 0..15 in the index table).
class Move {
public:
    Move(int moveType, int number) : moveType_(moveType), number_(number) {}
    virtual ~Move() = default;
    virtual bool Equals(const Move& other) const;
    virtual void CopyFrom(const Move& other);
    virtual bool IsValid() const = 0;

    int MoveType() const { return moveType_; }
    int Number() const { return number_; }
    void SetNumber(int number) { number_ = number; }

protected:
    int moveType_;
    int number_;
};

/// A move with dynamics; the setters refuse values that are not above 0 and keep the old one.
class DynMove : public Move {
public:
    using Move::Move;
    bool Equals(const Move& other) const override;
    void CopyFrom(const Move& other) override;
    bool IsValid() const override;

    double Velocity() const { return velocity_; }
    double Acceleration() const { return acceleration_; }
    double Deceleration() const { return deceleration_; }
    double Jerk() const { return jerk_; }
    bool SetVelocity(double value) { return SetPositive(velocity_, value); }
    bool SetAcceleration(double value) { return SetPositive(acceleration_, value); }
    bool SetDeceleration(double value) { return SetPositive(deceleration_, value); }
    bool SetJerk(double value) { return SetPositive(jerk_, value); }

private:
    static bool SetPositive(double& field, double value);

    double velocity_ = 0.0;
    double acceleration_ = 0.0;
    double deceleration_ = 0.0;
    double jerk_ = 0.0;
};

/// One point-to-point move of the index table or of a program step.
class Index : public DynMove {
public:
    enum Kind { kAbsolute = 0, kRelative = 1, kRotary = 2, kRegistration = 3 };

    Index(int kind, int number) : DynMove(1, number), kind_(kind) {}
    bool Equals(const Move& other) const override;
    void CopyFrom(const Move& other) override;
    bool IsValid() const override;

    int GetKind() const { return kind_; }
    double Dwell() const { return dwell_; }
    /// Refuses negative dwell times.
    bool SetDwell(double seconds);
    const std::string& Name() const { return name_; }
    const std::string& Comment() const { return comment_; }
    void SetName(std::string name) { name_ = std::move(name); }
    void SetComment(std::string comment) { comment_ = std::move(comment); }

protected:
    /// True when the other move is an index of this one's kind (the kinds copy only then).
    bool SameKind(const Move& other) const;

private:
    int kind_;
    double dwell_ = 0.0;
    std::string name_;
    std::string comment_;
};

class AbsoluteIndex : public Index {
public:
    explicit AbsoluteIndex(int number) : Index(kAbsolute, number) {}
    bool Equals(const Move& other) const override;
    void CopyFrom(const Move& other) override;

    double Target() const { return target_; }
    void SetTarget(double position) { target_ = position; }
    /// Display data of the move calculator, kept with the index's texts.
    double Start() const { return start_; }
    void SetStart(double position) { start_ = position; }

private:
    double target_ = 0.0;
    double start_ = 0.0;
};

class RelativeIndex : public Index {
public:
    explicit RelativeIndex(int number) : Index(kRelative, number) {}
    bool Equals(const Move& other) const override;
    void CopyFrom(const Move& other) override;
    bool IsValid() const override;

    double Distance() const { return distance_; }
    void SetDistance(double distance) { distance_ = distance; }
    /// Taken from the drive record when read and written back unchanged.
    unsigned ModeWord() const { return modeWord_; }
    void SetModeWord(unsigned mode) { modeWord_ = mode & 0xFFFFu; }

private:
    double distance_ = 0.0;
    unsigned modeWord_ = 0;
};

class RotaryIndex : public Index {
public:
    explicit RotaryIndex(int number) : Index(kRotary, number) {}
    bool Equals(const Move& other) const override;
    void CopyFrom(const Move& other) override;

    double Position() const { return position_; }
    void SetPosition(double position) { position_ = position; }
    int RotaryMode() const { return rotaryMode_; }
    void SetRotaryMode(int mode) { rotaryMode_ = mode; }

private:
    double position_ = 0.0;
    int rotaryMode_ = 1;
};

class RegistrationIndex : public Index {
public:
    explicit RegistrationIndex(int number) : Index(kRegistration, number) {}
    bool Equals(const Move& other) const override;
    void CopyFrom(const Move& other) override;
    bool IsValid() const override;

    double SearchDistance() const { return searchDistance_; }
    void SetSearchDistance(double distance) { searchDistance_ = distance; }
    int CaptureSource() const { return captureSource_; }
    void SetCaptureSource(int source) { captureSource_ = source; }
    double PostCaptureDistance() const { return postCapture_; }
    void SetPostCaptureDistance(double distance) { postCapture_ = distance; }
    /// 1: no window; 0: the window is in use.
    int WindowOff() const { return windowOff_; }
    void SetWindowOff(int off) { windowOff_ = off; }
    double WindowStart() const { return windowStart_; }
    double WindowEnd() const { return windowEnd_; }
    /// Both store the value; with the window in use they report false unless it lies between
    /// zero and the window end (start) or the search distance (end), on the search's side.
    bool SetWindowStart(double start);
    bool SetWindowEnd(double end);
    double CalculationDistance() const { return calculation_; }
    void SetCalculationDistance(double distance) { calculation_ = distance; }

private:
    double Sign() const { return searchDistance_ >= 0.0 ? 1.0 : -1.0; }

    double searchDistance_ = 0.0;
    int captureSource_ = 0;
    double postCapture_ = 0.0;
    int windowOff_ = 1;
    double windowStart_ = 0.0;
    double windowEnd_ = 0.0;
    double calculation_ = 0.0;
};

/// An index of the given kind (0..3) for move type 1; null for anything else.
std::unique_ptr<Index> MakeIndex(int moveType, int kind, int number);

}  // namespace jov::motion::drive::programs::index

namespace jov::motion::drive::programs {

/// A speed-driven move: up to four speeds, of which the first speed-count are used.
class Jog : public index::DynMove {
public:
    Jog() : DynMove(2, 0) {}
    bool Equals(const index::Move& other) const override;
    void CopyFrom(const index::Move& other) override;
    bool IsValid() const override;

    int SpeedCount() const { return speedCount_; }
    void SetSpeedCount(int count) { speedCount_ = count < 0 ? 0 : (count > 4 ? 4 : count); }
    /// Speed i for i up to 3, else 0.0.
    double GetValue(unsigned i) const { return i < 4 ? speeds_[i] : 0.0; }
    bool SetValue(unsigned i, double speed);
    double Duration() const { return duration_; }
    void SetDuration(double seconds) { duration_ = seconds; }

private:
    int speedCount_ = 2;
    std::array<double, 4> speeds_{};
    double duration_ = 0.0;
};

}  // namespace jov::motion::drive::programs
