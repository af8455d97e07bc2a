#pragma once

#include "gui/driveconfig/units/UserUnitsEditor.h"

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace jov::setup::qor::guitest {

// Velocities in "rpm", 60 a turn a second, chosen on the units form's editor and applied to the
// drive; the drive (shared by a suite's tests) gets its units back when this goes, whatever the
// test found. Call Apply in ASSERT_NO_FATAL_FAILURE.
class RpmVelocityUnits {
public:
    explicit RpmVelocityUnits(mfcext::mvc::IFormSession& session) : units_(session) {}
    ~RpmVelocityUnits()
    {
        if (applied_) {
            units_.setEnumParam(UserUnitsEditor::CustomUnits, 0);
            units_.apply();
        }
    }
    RpmVelocityUnits(const RpmVelocityUnits&) = delete;
    RpmVelocityUnits& operator=(const RpmVelocityUnits&) = delete;

    void Apply()
    {
        using UU = UserUnitsEditor;
        ASSERT_TRUE(units_.initialize());
        applied_ = true;
        ASSERT_TRUE(units_.setEnumParam(UU::CustomUnits, 1));
        ASSERT_TRUE(units_.setStringParam(UU::CustomVelocityLabel, QStringLiteral("rpm")));
        ASSERT_TRUE(units_.setDoubleParam(UU::CustomVelocityLoadAmount, 1.0));
        ASSERT_TRUE(units_.setDoubleParam(UU::CustomVelocityAmount, 60.0));
        ASSERT_TRUE(units_.apply());
    }

private:
    UserUnitsEditor units_;
    bool applied_ = false;
};

// The numbers of each remaining line of a comma-separated text, as a spreadsheet reads them.
inline std::vector<std::vector<double>> ReadCsvRows(std::istream& in)
{
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<double> row;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');)
            row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace jov::setup::qor::guitest
