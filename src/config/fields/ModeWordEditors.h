#pragma once

#include "config/fields/FieldEditor_BitField.h"

namespace jov::motion::drive::config {

// Editors of the drive's mode words. These words share one layout: bits 1-3 and 4-7 hold small
// mode numbers, bits 8-12 a 5-bit bank number n (1 to 8; 0 means no bank), and the three bits of
// n - 1 select the banks one by one. The configuration objects that carry these words name them as
// their nested editors.

/// The active-mode state word (read-only: every set fails).
class ActiveModeStateModeEditor : public FieldEditor_BitField<unsigned short> {
public:
    explicit ActiveModeStateModeEditor(int parameterId, VersionRange versions = {})
        : FieldEditor_BitField(parameterId, versions)
    {}

    /// 0 bit 0; 1 bits 1-3; 2 bits 4-7; 3 n; 4, 5, 6 bits 0, 1, 2 of n - 1 (fail, writing 0, when n
    /// is 0); 7 bits 13-14.
    bool GetField(unsigned field, unsigned short word, unsigned short& value) const override;
    bool SetField(unsigned, unsigned short&, unsigned short) const override { return false; }
};

/// The bank-activation state word (read-only): three selectors, each a pair of bits of which
/// exactly one is set; field f gives 0 when the lower bit of pair f is set, 1 for the upper one.
class ActiveModeStateBankActivation : public FieldEditor_BitField<unsigned short> {
public:
    explicit ActiveModeStateBankActivation(int parameterId, VersionRange versions = {})
        : FieldEditor_BitField(parameterId, versions)
    {}

    bool GetField(unsigned field, unsigned short word, unsigned short& value) const override;
    bool SetField(unsigned, unsigned short&, unsigned short) const override { return false; }
};

/// The mode words of the control configuration object. Fields 3 to 5 are the three bits of n - 1;
/// writing one of them recomputes n.
class ControlObjectModeEditor : public FieldEditor_BitField<unsigned short> {
public:
    explicit ControlObjectModeEditor(int parameterId, VersionRange versions = {})
        : FieldEditor_BitField(parameterId, versions)
    {}

    bool GetField(unsigned field, unsigned short word, unsigned short& value) const override;
    bool SetField(unsigned field, unsigned short& word, unsigned short value) const override;
};

/// The active-mode control word. Fields 4 to 6 read bits of n - 1 (as 0/1, 0/2 and 0/4); setting
/// them accepts 0 or 1 while a bank is set and leaves the word as it is, since n is written
/// through field 3.
class ActiveModeControlModeEditor : public FieldEditor_BitField<unsigned short> {
public:
    explicit ActiveModeControlModeEditor(int parameterId, VersionRange versions = {})
        : FieldEditor_BitField(parameterId, versions)
    {}

    bool GetField(unsigned field, unsigned short word, unsigned short& value) const override;
    bool SetField(unsigned field, unsigned short& word, unsigned short value) const override;
};

}  // namespace jov::motion::drive::config
