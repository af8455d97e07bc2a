#include "config/fields/ServoTimingPWMEditor.h"

#include "config/fields/FieldBits.h"

#include <array>

namespace jov::motion::drive::config {

namespace {
// Field 7 holds no bits: both operations fail for it.
constexpr std::array<BitSpan, 10> kFields{
    {{0, 5}, {5, 3}, {8, 3}, {11, 2}, {13, 3}, {16, 3}, {19, 1}, {0, 0}, {24, 4}, {28, 4}}};
constexpr unsigned kLargestTimingCode = 5;

bool HasBits(unsigned field)
{
    return field < kFields.size() && kFields[field].count != 0;
}
}  // namespace

bool ServoTimingPWMEditor::GetField(unsigned field, unsigned int word, unsigned short& value) const
{
    if (!HasBits(field)) {
        return false;
    }
    value = static_cast<unsigned short>(ExtractBits(word, kFields[field].first, kFields[field].count));
    return true;
}

bool ServoTimingPWMEditor::SetField(unsigned field, unsigned int& word, unsigned short value) const
{
    if (!HasBits(field) || (field == 0 && value > kLargestTimingCode)) {
        return false;
    }
    word = InsertBits(word, kFields[field].first, kFields[field].count, value);
    return true;
}

}  // namespace jov::motion::drive::config
