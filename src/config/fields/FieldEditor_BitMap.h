#pragma once

#include "config/fields/FieldBits.h"
#include "config/fields/FieldEditor_BitField.h"

#include <vector>

namespace jov::motion::drive::config {

/// Consecutive fields given by their start bits, ascending: field f covers bits starts[f] up to
/// the next start (the last one up to the word's top bit). Values wider than a field are cut.
template <class T>
class FieldEditor_BitMap : public FieldEditor_BitField<T> {
public:
    FieldEditor_BitMap(int parameterId, std::vector<int> starts, VersionRange versions = {})
        : FieldEditor_BitField<T>(parameterId, versions), starts_(std::move(starts))
    {}

    bool SetField(unsigned field, T& word, unsigned short value) const override
    {
        int first = 0;
        int count = 0;
        if (!Locate(field, first, count)) {
            return false;
        }
        word = InsertBits(word, first, count, value);
        return true;
    }

    bool GetField(unsigned field, T word, unsigned short& value) const override
    {
        int first = 0;
        int count = 0;
        if (!Locate(field, first, count)) {
            return false;
        }
        value = static_cast<unsigned short>(ExtractBits(word, first, count));
        return true;
    }

private:
    static constexpr int kWordBits = static_cast<int>(8 * sizeof(T));

    /// False for a field the table does not have, or one the table cannot place in the word.
    bool Locate(unsigned field, int& first, int& count) const
    {
        if (field >= starts_.size()) {
            return false;
        }
        first = starts_[field];
        const int end = field + 1 < starts_.size() ? starts_[field + 1] : kWordBits;
        count = end - first;
        return first >= 0 && count > 0 && end <= kWordBits;
    }

    std::vector<int> starts_;
};

}  // namespace jov::motion::drive::config
