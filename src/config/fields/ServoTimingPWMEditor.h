#pragma once

#include "config/fields/FieldEditor_BitField.h"

namespace jov::motion::drive::config {

/// The 32-bit PWM timing word of the servo-timing configuration.
class ServoTimingPWMEditor : public FieldEditor_BitField<unsigned int> {
public:
    explicit ServoTimingPWMEditor(int parameterId, VersionRange versions = {})
        : FieldEditor_BitField(parameterId, versions)
    {}

    bool GetField(unsigned field, unsigned int word, unsigned short& value) const override;
    /// Field 0 takes 0 to 5; the others cut the value to their width.
    bool SetField(unsigned field, unsigned int& word, unsigned short value) const override;
};

}  // namespace jov::motion::drive::config
