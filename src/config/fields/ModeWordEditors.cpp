#include "config/fields/ModeWordEditors.h"

#include "config/fields/FieldBits.h"

namespace jov::motion::drive::config {

namespace {

constexpr int kBankFirstBit = 8;
constexpr int kBankBits = 5;

unsigned Bank(unsigned short word)
{
    return ExtractBits(word, kBankFirstBit, kBankBits);
}

/// Bit `bit` of n - 1 as 0 or 1; false (value 0) when no bank is set.
bool BankSelector(unsigned short word, unsigned bit, unsigned short& value)
{
    const unsigned n = Bank(word);
    if (n == 0) {
        value = 0;
        return false;
    }
    value = static_cast<unsigned short>(((n - 1) >> bit) & 1u);
    return true;
}

/// Writes `value` into the bits if it lies in [minimum, maximum].
bool SetRange(unsigned short& word, int first, int count, unsigned short value, unsigned minimum, unsigned maximum)
{
    if (value < minimum || value > maximum) {
        return false;
    }
    word = InsertBits(word, first, count, value);
    return true;
}

bool Get(unsigned short word, int first, int count, unsigned short& value)
{
    value = static_cast<unsigned short>(ExtractBits(word, first, count));
    return true;
}

/// The fields the active mode's state and control words lay out alike: 0 bit 0, 1 bits 1-3,
/// 2 bits 4-7, 3 the bank (bits 8-12), 7 bits 13-14. False for any other field.
bool GetActiveModeField(unsigned field, unsigned short word, unsigned short& value)
{
    switch (field) {
        case 0: return Get(word, 0, 1, value);
        case 1: return Get(word, 1, 3, value);
        case 2: return Get(word, 4, 4, value);
        case 3: return Get(word, kBankFirstBit, kBankBits, value);
        case 7: return Get(word, 13, 2, value);
        default: return false;
    }
}

}  // namespace

bool ActiveModeStateModeEditor::GetField(unsigned field, unsigned short word, unsigned short& value) const
{
    if (field >= 4 && field <= 6) {
        return BankSelector(word, field - 4, value);
    }
    return GetActiveModeField(field, word, value);
}

bool ActiveModeStateBankActivation::GetField(unsigned field, unsigned short word, unsigned short& value) const
{
    if (field > 2) {
        return false;
    }
    const unsigned pair = ExtractBits(word, static_cast<int>(2 * field), 2);
    if (pair == 0b01) {
        value = 0;
        return true;
    }
    if (pair == 0b10) {
        value = 1;
        return true;
    }
    return false;
}

bool ControlObjectModeEditor::GetField(unsigned field, unsigned short word, unsigned short& value) const
{
    switch (field) {
        case 0: return Get(word, 1, 3, value);
        case 1: return Get(word, 4, 4, value);
        case 2: return Get(word, kBankFirstBit, kBankBits, value);
        case 3:
        case 4:
        case 5: return BankSelector(word, field - 3, value);
        case 6: return Get(word, 13, 1, value);
        case 7: return Get(word, 14, 1, value);
        case 8: return Get(word, 15, 1, value);
        default: return false;
    }
}

bool ControlObjectModeEditor::SetField(unsigned field, unsigned short& word, unsigned short value) const
{
    switch (field) {
        case 0: return SetRange(word, 1, 3, value, 1, 4);
        case 1: return SetRange(word, 4, 4, value, 1, 6);
        case 2: return SetRange(word, kBankFirstBit, kBankBits, value, 1, 8);
        case 3:
        case 4:
        case 5: {
            if (value > 1) {
                return false;
            }
            // Work on n - 1 modulo 32, so that a word without a bank (n = 0) stays consistent.
            const unsigned selectorBit = 1u << (field - 3);
            unsigned m = (Bank(word) + 31) % 32;
            m = value != 0 ? (m | selectorBit) : (m & ~selectorBit);
            word = InsertBits(word, kBankFirstBit, kBankBits, (m + 1) % 32);
            return true;
        }
        case 6: return SetRange(word, 13, 1, value, 0, 1);
        case 7: return SetRange(word, 14, 1, value, 0, 1);
        case 8: return SetRange(word, 15, 1, value, 0, 1);
        default: return false;
    }
}

bool ActiveModeControlModeEditor::GetField(unsigned field, unsigned short word, unsigned short& value) const
{
    if (field >= 4 && field <= 6) {
        const unsigned selectorBit = field - 4;
        if (!BankSelector(word, selectorBit, value)) {
            return false;
        }
        value = static_cast<unsigned short>(value << selectorBit);
        return true;
    }
    return GetActiveModeField(field, word, value);
}

bool ActiveModeControlModeEditor::SetField(unsigned field, unsigned short& word, unsigned short value) const
{
    switch (field) {
        case 0: return SetRange(word, 0, 1, value, 0, 1);
        case 1: return SetRange(word, 1, 3, value, 0, 4);
        case 2: return SetRange(word, 4, 4, value, 0, 5);
        case 3: return SetRange(word, kBankFirstBit, kBankBits, value, 0, 8);
        case 4:
        case 5:
        case 6: return Bank(word) != 0 && value <= 1;
        case 7: return SetRange(word, 13, 2, value, 0, 3);
        default: return false;
    }
}

}  // namespace jov::motion::drive::config
