#pragma once

#include <cstdint>
#include <memory>

namespace jov::motion::drive::model::status {

// The settings of the drive's waveform generator. The shape (the concrete class) tells which
// settings apply; the transfer writes 0 for a setting whose query is false.
class Waveform {
public:
    // Shapes.
    static constexpr std::int32_t kSquare = 1;
    static constexpr std::int32_t kSawtooth = 2;  // shown as "Triangle"
    static constexpr std::int32_t kSine = 3;
    static constexpr std::int32_t kDC = 4;
    // Targets.
    static constexpr std::int32_t kCurrent = 0;
    static constexpr std::int32_t kVelocity = 1;
    static constexpr std::int32_t kPosition = 2;
    static constexpr std::int32_t kActiveCommand = 3;
    static constexpr std::int32_t kCommutation = 4;  // used by the commutation procedures

    virtual ~Waveform();

    virtual bool HasPeriod() const = 0;
    virtual bool HasSymmetry() const = 0;
    virtual bool HasAmplitude() const = 0;
    virtual bool HasOffset() const = 0;
    virtual bool HasShape1() const = 0;
    virtual bool HasShape2() const = 0;

    // Copies the seven values and the target; the shape stays this waveform's.
    void Assign(const Waveform& other);
    // Shape, values and target, all exactly.
    bool operator==(const Waveform& other) const;

    // Shape values from the symmetry s: 1 / s and 1 / (1 - s) for shapes that use them, 0 when s
    // is 0 or 1; both 0 for the other shapes.
    void DeriveShapeFromSymmetry();

    std::int32_t GetType() const { return type_; }
    double GetPeriod() const { return period_; }
    void SetPeriod(double seconds) { period_ = seconds; }
    double GetSymmetry() const { return symmetry_; }
    void SetSymmetry(double fraction) { symmetry_ = fraction; }
    double GetAmplitude() const { return amplitude_; }
    void SetAmplitude(double amplitude) { amplitude_ = amplitude; }
    double GetOffset() const { return offset_; }
    void SetOffset(double offset) { offset_ = offset; }
    double GetShapeParameter1() const { return shapeValue1_; }
    void SetShapeParameter1(double value) { shapeValue1_ = value; }
    double GetShapeParameter2() const { return shapeValue2_; }
    void SetShapeParameter2(double value) { shapeValue2_ = value; }
    std::int32_t GetTarget() const { return target_; }
    void SetTarget(std::int32_t target) { target_ = target; }

protected:
    explicit Waveform(std::int32_t type) : type_(type) {}
    Waveform(const Waveform&) = default;

private:
    std::int32_t type_;
    double period_ = 1.0;
    double symmetry_ = 0.5;
    double amplitude_ = 0.0;
    double offset_ = 0.0;
    double shapeValue1_ = 0.0;
    double shapeValue2_ = 0.0;
    std::int32_t target_ = kCurrent;
};

class SquareWave : public Waveform {
public:
    SquareWave() : Waveform(kSquare) {}
    bool HasPeriod() const override { return true; }
    bool HasSymmetry() const override { return true; }
    bool HasAmplitude() const override { return true; }
    bool HasOffset() const override { return true; }
    bool HasShape1() const override { return false; }
    bool HasShape2() const override { return false; }
};

class SawtoothWave : public Waveform {
public:
    SawtoothWave() : Waveform(kSawtooth) {}
    bool HasPeriod() const override { return true; }
    bool HasSymmetry() const override { return true; }
    bool HasAmplitude() const override { return true; }
    bool HasOffset() const override { return true; }
    bool HasShape1() const override { return true; }
    bool HasShape2() const override { return true; }
};

class SineWave : public Waveform {
public:
    SineWave() : Waveform(kSine) {}
    bool HasPeriod() const override { return true; }
    bool HasSymmetry() const override { return true; }
    bool HasAmplitude() const override { return true; }
    bool HasOffset() const override { return true; }
    bool HasShape1() const override { return true; }
    bool HasShape2() const override { return true; }
};

class DCWave : public Waveform {
public:
    DCWave() : Waveform(kDC) {}
    bool HasPeriod() const override { return false; }
    bool HasSymmetry() const override { return false; }
    bool HasAmplitude() const override { return false; }
    bool HasOffset() const override { return true; }
    bool HasShape1() const override { return false; }
    bool HasShape2() const override { return false; }
};

// A sawtooth for 2, a sine for 3, a DC level for 4, a square wave for any other type.
std::unique_ptr<Waveform> CreateWaveform(std::int32_t type);

}  // namespace jov::motion::drive::model::status
