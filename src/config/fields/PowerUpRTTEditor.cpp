#include "config/fields/PowerUpRTTEditor.h"

#include "config/fields/FieldBits.h"

namespace jov::motion::drive::config {

bool PowerUpRTTEditor::GetField(unsigned field, unsigned short word, unsigned short& value) const
{
    switch (field) {
        case 0: value = static_cast<unsigned short>(ExtractBits(word, 0, 1)); return true;
        case 1: return true;
        default: return false;
    }
}

bool PowerUpRTTEditor::SetField(unsigned field, unsigned short& word, unsigned short value) const
{
    switch (field) {
        case 0:
            if (value > 1) {
                return false;
            }
            word = InsertBits(word, 0, 1, value);
            return true;
        case 1: return true;
        default: return false;
    }
}

}  // namespace jov::motion::drive::config
