#pragma once

#include "config/fields/FieldEditor_BitField.h"

namespace jov::motion::drive::config {

/// The CANopen control word: command bits 0-3, single flags, and the homing/motion bits 4-6 and 9
/// that some fields read and write together. Fields 3 and 6 are both bit 11.
class ControlWordEditor : public FieldEditor_BitField<unsigned short> {
public:
    explicit ControlWordEditor(int parameterId, VersionRange versions = {})
        : FieldEditor_BitField(parameterId, versions)
    {}

    bool GetField(unsigned field, unsigned short word, unsigned short& value) const override;
    /// Field 8 writes bit 4 and clears bits 5 and 6; field 9 writes bits 5-6; field 10 writes bit 4
    /// (value bit 0) and bit 9 (value bit 1).
    bool SetField(unsigned field, unsigned short& word, unsigned short value) const override;
};

}  // namespace jov::motion::drive::config
