#include "persist/motordb/ManufacturerMerge.h"

#include <algorithm>

#include "persist/motordb/AsciiCase.h"

namespace jov::persist::motordb {

using motordbio::MotorEntry;
using motordbio::MotorManufacturer;

bool NamesEqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

void MergeManufacturerLists(std::vector<MotorManufacturer> loaded, std::vector<MotorManufacturer>& target)
{
    for (MotorManufacturer& manufacturer : loaded) {
        const auto match = std::find_if(target.begin(), target.end(), [&](const MotorManufacturer& existing) {
            return NamesEqualNoCase(existing.name, manufacturer.name);
        });
        if (match == target.end()) {
            target.push_back(std::move(manufacturer));
            continue;
        }
        for (MotorEntry& motor : manufacturer.motors) {
            const bool known = std::any_of(match->motors.begin(), match->motors.end(), [&](const MotorEntry& existing) {
                return NamesEqualNoCase(existing.name, motor.name);
            });
            if (!known) {
                match->motors.push_back(std::move(motor));
            }
        }
    }
}

}  // namespace jov::persist::motordb
