#include "config/fields/ControlWordEditor.h"

#include "config/fields/FieldBits.h"

#include <array>

namespace jov::motion::drive::config {

namespace {
// Fields 0 to 7 are plain bit runs.
constexpr std::array<BitSpan, 8> kPlainFields{{{0, 4}, {7, 1}, {8, 1}, {11, 1}, {12, 1}, {13, 1}, {11, 1}, {15, 1}}};
}  // namespace

bool ControlWordEditor::GetField(unsigned field, unsigned short word, unsigned short& value) const
{
    if (field < kPlainFields.size()) {
        value = static_cast<unsigned short>(ExtractBits(word, kPlainFields[field].first, kPlainFields[field].count));
        return true;
    }
    switch (field) {
        case 8: value = static_cast<unsigned short>(ExtractBits(word, 4, 1)); return true;
        case 9: value = static_cast<unsigned short>(ExtractBits(word, 5, 2)); return true;
        case 10:
            value = static_cast<unsigned short>(ExtractBits(word, 9, 1) * 2 + ExtractBits(word, 4, 1));
            return true;
        default: return false;
    }
}

bool ControlWordEditor::SetField(unsigned field, unsigned short& word, unsigned short value) const
{
    if (field < kPlainFields.size()) {
        const BitSpan bits = kPlainFields[field];
        if (value >= (1u << bits.count)) {
            return false;
        }
        word = InsertBits(word, bits.first, bits.count, value);
        return true;
    }
    switch (field) {
        case 8:
            if (value > 1) {
                return false;
            }
            word = InsertBits(InsertBits(word, 5, 2, 0), 4, 1, value);
            return true;
        case 9:
            if (value > 3) {
                return false;
            }
            word = InsertBits(word, 5, 2, value);
            return true;
        case 10:
            if (value > 3) {
                return false;
            }
            word = InsertBits(InsertBits(word, 4, 1, value & 1u), 9, 1, (value >> 1) & 1u);
            return true;
        default: return false;
    }
}

}  // namespace jov::motion::drive::config
