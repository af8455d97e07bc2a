#pragma once

#include "config/fields/FieldEditor.h"

namespace jov::motion::drive::config {

/// A field editor on a raw word of type T (unsigned short or unsigned int). Field values are
/// 16-bit whatever the word's width. On false, `SetField` has left the word and `GetField` the
/// value unchanged, unless an editor says otherwise.
template <class T>
class FieldEditor_BitField : public FieldEditor {
public:
    using WordType = T;

    virtual bool SetField(unsigned field, T& word, unsigned short value) const = 0;
    virtual bool GetField(unsigned field, T word, unsigned short& value) const = 0;

protected:
    FieldEditor_BitField(int parameterId, VersionRange versions) noexcept : FieldEditor(parameterId, versions) {}
};

}  // namespace jov::motion::drive::config
