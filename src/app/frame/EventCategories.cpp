#include "app/frame/EventCategories.h"

#include <array>

namespace jov::setup::qor {

namespace {

using Info = EventCategories::EventInfo;

// S: listed in the status pane; F: a drive fault; N: the drive counts it in its fault log.
constexpr bool S = true;
constexpr bool F = true;
constexpr bool N = true;
constexpr bool _ = false;

constexpr Info kDrive[] = {{80, "Bridge Active", _, _, _},
                           {81, "Dynamic Brake Active", _, _, _},
                           {82, "Stop Active", _, _, _},
                           {83, "Positive Stop Active", _, _, _},
                           {84, "Negative Stop Active", _, _, _},
                           {85, "Positive Torque Inhibit Active", _, _, _},
                           {86, "Negative Torque Inhibit Active", _, _, _}};
constexpr Info kFault[] = {{64, "Drive Reset", S, F, N},           {65, "Drive Internal Error", S, F, N},
                           {70, "Drive Over Temp", S, F, N},       {67, "Over Current", S, F, N},
                           {68, "Under Voltage", S, F, N},         {69, "Over Voltage", S, F, N},
                           {66, "Short Circuit", S, F, N},         {50, "Hall State Error", S, F, N},
                           {53, "Phase Detect Error", S, F, N},    {48, "Parameter Restore Error", S, F, N},
                           {49, "Parameter Store Error", S, F, N}, {29, "Safe Torque Off", S, _, _}};
constexpr Info kUser[] = {{2, "User Disable", S, _, N},
                          {13, "User Aux Disable", S, _, N},
                          {39, "User Stop", S, _, N},
                          {3, "User Positive Limit", S, _, N},
                          {4, "User Negative Limit", S, _, N}};
constexpr Info kSoftware[] = {{9, "Software Over Voltage", S, _, N},    {8, "Software Under Voltage", S, _, N},
                              {1, "Software Disable", S, _, N},         {38, "Software Stop", S, _, N},
                              {43, "Software Positive Limit", S, _, N}, {44, "Software Negative Limit", S, _, N}};
constexpr Info kMotor[] = {
    {87, "Brake Active", S, _, _}, {55, "Motor Over Speed", S, _, N}, {52, "Motor Over Temp", S, _, N}};
constexpr Info kFeedback[] = {{54, "Feedback Sensor Error", S, _, N},
                              {10, "Non-Sinusoidal Commutation", S, _, _},
                              {11, "Phase Detect Active", S, _, _},
                              {15, "Phase Detect Done", S, _, _},
                              {51, "Phase Sync Error", S, F, N}};
constexpr Info kCommand[] = {{17, "At Command", S, _, N},
                             {58, "Comm Channel Error", S, _, N},
                             {21, "Command Limiter Active", S, _, _},
                             {59, "PWM and Direction Broken Wire", S, _, N},
                             {33, "PVT Buffer Empty", S, _, N},
                             {36, "PVT Buffer Empty Stop", S, _, N},
                             {35, "PVT Buffer Failure", S, _, N},
                             {32, "PVT Buffer Full", S, _, N},
                             {34, "PVT Buffer Threshold", S, _, N},
                             {37, "PVT Sequence Number Error", S, _, N}};
constexpr Info kCurrent[] = {{6, "Continuous Current Foldback", S, _, N}, {5, "Current Limit Active", S, _, N},
                             {7, "Current Loop Saturated", S, _, N},      {42, "Thermal Regulator Active", S, _, _},
                             {47, "High Current Indicator", S, _, N},     {27, "Sustained Current Indicator", S, _, N}};
constexpr Info kVelocity[] = {{18, "Velocity Following Error", S, _, N},
                              {16, "Zero Velocity", S, _, N},
                              {19, "Positive Velocity Limit", S, _, N},
                              {20, "Negative Velocity Limit", S, _, N}};
constexpr Info kPosition[] = {
    {23, "Position Following Error", S, _, N},    {56, "Max Measured Position Limit", S, _, N},
    {57, "Min Measured Position Limit", S, _, N}, {24, "Max Target Position Limit", S, _, N},
    {25, "Min Target Position Limit", S, _, N},   {96, "Absolute Position Valid", S, _, _}};
constexpr Info kCapture[] = {{40, "Capture A Complete", S, _, _}, {41, "Capture B Complete", S, _, _}};
constexpr Info kHome[] = {{28, "Home Active", S, _, _}, {30, "Home Done", S, _, _}, {22, "In Home Position", S, _, _}};
constexpr Info kMotionEngine[] = {{12, "Motion Engine Executing", S, _, _}, {60, "Motion Engine Error", S, _, _},
                                  {61, "Motion Engine Abort", S, _, _},     {114, "Index Active", S, _, _},
                                  {115, "Index Motion Done", S, _, _},      {117, "Index Done", S, _, _},
                                  {118, "Index Aborted", S, _, _},          {119, "Active Index Error", S, _, _}};
constexpr Info kJog[] = {{99, "Jog Active", S, _, _}};
constexpr Info kShunt[] = {{14, "Shunt Regulator Active", S, _, N}};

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
