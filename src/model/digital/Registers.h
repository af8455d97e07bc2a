#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace jov::motion::drive::model::digital {

// The drive's four commanded-input registers (drive object 52, "Commanded Input Section").
// Equality is field by field, doubles exact.
class Registers {
public:
    static constexpr std::size_t kRegisterCount = 4;

    bool operator==(const Registers& other) const = default;

    std::int32_t GetCount() const { return count_; }
    void SetCount(std::int32_t count) { count_ = count; }
    // Register 0 to 3; 0.0 for any other index.
    double GetCommandedInput(std::size_t index) const { return index < kRegisterCount ? inputs_[index] : 0.0; }
    // An index outside 0-3 changes nothing.
    void SetCommandedInput(std::size_t index, double value)
    {
        if (index < kRegisterCount) {
            inputs_[index] = value;
        }
    }

private:
    std::int32_t count_ = static_cast<std::int32_t>(kRegisterCount);
    std::array<double, kRegisterCount> inputs_{};
};

}  // namespace jov::motion::drive::model::digital
