/*
 * Copies, compares and creates waveform settings, and works out two shape values from the symmetry
 * on request; setting the symmetry alone leaves them as they were.
 */
#include "model/status/Waveform.h"

namespace jov::motion::drive::model::status {

Waveform::~Waveform() = default;

// Because type_ is not copied, a waveform assigned from one of another shape still compares
// unequal to it.
void Waveform::Assign(const Waveform& other)
{
    period_ = other.period_;
    symmetry_ = other.symmetry_;
    amplitude_ = other.amplitude_;
    offset_ = other.offset_;
    shapeValue1_ = other.shapeValue1_;
    shapeValue2_ = other.shapeValue2_;
    target_ = other.target_;
}

bool Waveform::operator==(const Waveform& other) const
{
    return period_ == other.period_ && amplitude_ == other.amplitude_ && symmetry_ == other.symmetry_ &&
           offset_ == other.offset_ && shapeValue1_ == other.shapeValue1_ && shapeValue2_ == other.shapeValue2_ &&
           target_ == other.target_ && type_ == other.type_;
}

void Waveform::DeriveShapeFromSymmetry()
{
    // Zeroed before the early return, so no old values survive it. A sawtooth with symmetry 0.25
    // gets 4 and about 1.33.
    shapeValue1_ = 0.0;
    shapeValue2_ = 0.0;
    if (!HasShape2() || symmetry_ == 0.0 || symmetry_ == 1.0) {
        return;
    }
    shapeValue1_ = 1.0 / symmetry_;
    shapeValue2_ = 1.0 / (1.0 - symmetry_);
}

std::unique_ptr<Waveform> CreateWaveform(std::int32_t type)
{
    switch (type) {
        case Waveform::kSawtooth: return std::make_unique<SawtoothWave>();
        case Waveform::kSine: return std::make_unique<SineWave>();
        case Waveform::kDC: return std::make_unique<DCWave>();
        // Also serves kSquare, so the result is never null.
        default: return std::make_unique<SquareWave>();
    }
}

}  // namespace jov::motion::drive::model::status
