#pragma once

#include "config/fields/FieldEditor_BitField.h"

namespace jov::motion::drive::config {

/// One-bit fields: field f is bit f of the word, where bit f of the mask is set. A field takes
/// only 0 or 1.
template <class T>
class FieldEditor_ControlVector : public FieldEditor_BitField<T> {
public:
    FieldEditor_ControlVector(int parameterId, T mask, VersionRange versions = {})
        : FieldEditor_BitField<T>(parameterId, versions), mask_(mask)
    {}

    bool SetField(unsigned field, T& word, unsigned short value) const override
    {
        const unsigned bit = BitOf(field);
        if (!IsValidBit(bit) || value > 1) {
            return false;
        }
        const T bitMask = static_cast<T>(T{1} << bit);
        word = static_cast<T>(value != 0 ? (word | bitMask) : (word & static_cast<T>(~bitMask)));
        return true;
    }

    bool GetField(unsigned field, T word, unsigned short& value) const override
    {
        const unsigned bit = BitOf(field);
        if (!IsValidBit(bit)) {
            return false;
        }
        value = static_cast<unsigned short>((word >> bit) & 1u);
        return true;
    }

protected:
    /// The bit that field f stands for.
    virtual unsigned BitOf(unsigned field) const { return field; }

private:
    bool IsValidBit(unsigned bit) const { return bit < 8 * sizeof(T) && ((mask_ >> bit) & 1u) != 0; }

    T mask_;
};

/// A 16-bit control vector whose field ids are mapped to bit numbers by `BitIndexOf` (the id
/// itself here); a bit number of 16 or more fails.
template <class T>
class FieldEditor_BitArray : public FieldEditor_ControlVector<T> {
public:
    using FieldEditor_ControlVector<T>::FieldEditor_ControlVector;

    virtual unsigned BitIndexOf(unsigned field) const { return field; }

protected:
    unsigned BitOf(unsigned field) const override { return BitIndexOf(field); }
};

}  // namespace jov::motion::drive::config
