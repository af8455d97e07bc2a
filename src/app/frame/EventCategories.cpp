#include "app/frame/EventCategories.h"

#include <array>

namespace jov::setup::qor {

namespace {

using Info = EventCategories::EventInfo;

// S: listed in the status pane; F: a drive fault.
constexpr bool S = true;
constexpr bool F = true;
constexpr bool _ = false;

constexpr Info kDrive[] = {{80, "Bridge Active", _, _},
                           {81, "Dynamic Brake Active", _, _},
                           {82, "Stop Active", _, _},
                           {83, "Positive Stop Active", _, _},
                           {84, "Negative Stop Active", _, _},
                           {85, "Positive Torque Inhibit Active", _, _},
                           {86, "Negative Torque Inhibit Active", _, _}};
constexpr Info kFault[] = {{64, "Drive Reset", S, F},           {65, "Drive Internal Error", S, F},
                           {70, "Drive Over Temp", S, F},       {67, "Over Current", S, F},
                           {68, "Under Voltage", S, F},         {69, "Over Voltage", S, F},
                           {66, "Short Circuit", S, F},         {50, "Hall State Error", S, F},
                           {53, "Phase Detect Error", S, F},    {48, "Parameter Restore Error", S, F},
                           {49, "Parameter Store Error", S, F}, {29, "Safe Torque Off", S, _}};
constexpr Info kUser[] = {{2, "User Disable", S, _},
                          {13, "User Aux Disable", S, _},
                          {39, "User Stop", S, _},
                          {3, "User Positive Limit", S, _},
                          {4, "User Negative Limit", S, _}};
constexpr Info kSoftware[] = {{9, "Software Over Voltage", S, _},    {8, "Software Under Voltage", S, _},
                              {1, "Software Disable", S, _},         {38, "Software Stop", S, _},
                              {43, "Software Positive Limit", S, _}, {44, "Software Negative Limit", S, _}};
constexpr Info kMotor[] = {{87, "Brake Active", S, _}, {55, "Motor Over Speed", S, _}, {52, "Motor Over Temp", S, _}};
constexpr Info kFeedback[] = {{54, "Feedback Sensor Error", S, _},
                              {10, "Non-Sinusoidal Commutation", S, _},
                              {11, "Phase Detect Active", S, _},
                              {15, "Phase Detect Done", S, _},
                              {51, "Phase Sync Error", S, F}};
constexpr Info kCommand[] = {{17, "At Command", S, _},
                             {58, "Comm Channel Error", S, _},
                             {21, "Command Limiter Active", S, _},
                             {59, "PWM and Direction Broken Wire", S, _},
                             {33, "PVT Buffer Empty", S, _},
                             {36, "PVT Buffer Empty Stop", S, _},
                             {35, "PVT Buffer Failure", S, _},
                             {32, "PVT Buffer Full", S, _},
                             {34, "PVT Buffer Threshold", S, _},
                             {37, "PVT Sequence Number Error", S, _}};
constexpr Info kCurrent[] = {{6, "Continuous Current Foldback", S, _}, {5, "Current Limit Active", S, _},
                             {7, "Current Loop Saturated", S, _},      {42, "Thermal Regulator Active", S, _},
                             {47, "High Current Indicator", S, _},     {27, "Sustained Current Indicator", S, _}};
constexpr Info kVelocity[] = {{18, "Velocity Following Error", S, _},
                              {16, "Zero Velocity", S, _},
                              {19, "Positive Velocity Limit", S, _},
                              {20, "Negative Velocity Limit", S, _}};
constexpr Info kPosition[] = {{23, "Position Following Error", S, _},    {56, "Max Measured Position Limit", S, _},
                              {57, "Min Measured Position Limit", S, _}, {24, "Max Target Position Limit", S, _},
                              {25, "Min Target Position Limit", S, _},   {96, "Absolute Position Valid", S, _}};
constexpr Info kCapture[] = {{40, "Capture A Complete", S, _}, {41, "Capture B Complete", S, _}};
constexpr Info kHome[] = {{28, "Home Active", S, _}, {30, "Home Done", S, _}, {22, "In Home Position", S, _}};
constexpr Info kMotionEngine[] = {{12, "Motion Engine Executing", S, _}, {60, "Motion Engine Error", S, _},
                                  {61, "Motion Engine Abort", S, _},     {114, "Index Active", S, _},
                                  {115, "Index Motion Done", S, _},      {117, "Index Done", S, _},
                                  {118, "Index Aborted", S, _},          {119, "Active Index Error", S, _}};
constexpr Info kJog[] = {{99, "Jog Active", S, _}};
constexpr Info kShunt[] = {{14, "Shunt Regulator Active", S, _}};

// Categories whose entries are all input or output functions list no status event.
constexpr std::array<EventCategories::Category, EventCategories::kCategoryCount> kCategories{{
    {"Drive", kDrive},
    {"Fault", kFault},
    {"User", kUser},
    {"Software", kSoftware},
    {"Motor", kMotor},
    {"Feedback", kFeedback},
    {"Command", kCommand},
    {"Current", kCurrent},
    {"Velocity", kVelocity},
    {"Position", kPosition},
    {"Capture", kCapture},
    {"Home", kHome},
    {"Motion Engine", kMotionEngine},
    {"Jog", kJog},
    {"User Bits", {}},
    {"Shunt Regulator", kShunt},
    {"Events", {}},
    {"Mode", {}},
    {"Gains", {}},
    {"Programmable Limit Switch", {}},
}};

}  // namespace

std::span<const EventCategories::Category> EventCategories::Categories()
{
    return kCategories;
}

const EventCategories::EventInfo* EventCategories::getEvent(int number)
{
    static const std::array<const EventInfo*, 128> byNumber = [] {
        std::array<const EventInfo*, 128> table{};
        for (const Category& category : kCategories)
            for (const EventInfo& info : category.events)
                table[static_cast<std::size_t>(info.number)] = &info;
        return table;
    }();
    return number >= 0 && number < 128 ? byNumber[static_cast<std::size_t>(number)] : nullptr;
}

}  // namespace jov::setup::qor
