#pragma once

#include "config/fields/FieldEditor_BitField.h"

namespace jov::motion::drive::config {

/// The power-up word: field 0 is bit 0; field 1 is accepted for get and set but holds no bit.
class PowerUpRTTEditor : public FieldEditor_BitField<unsigned short> {
public:
    explicit PowerUpRTTEditor(int parameterId, VersionRange versions = {}) : FieldEditor_BitField(parameterId, versions)
    {}

    bool GetField(unsigned field, unsigned short word, unsigned short& value) const override;
    bool SetField(unsigned field, unsigned short& word, unsigned short value) const override;
};

}  // namespace jov::motion::drive::config
