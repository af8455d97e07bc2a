// Project file keys of the CANopen settings: mode of operation, PDO identifiers and transmission
// types, PDO mappings, transmit timers and triggers, the second channel, guard time, life-time factor,
// cyclic period and the window settings.
// Keys are file-format names and stay exactly as written, misspellings included.

#include "files/keys/KeyTables.h"

namespace jov::motion::persist {

namespace {

// CANOpenConfig
constexpr KeyRow kCANOpenConfig71[] = {
    {0, "Mode_Of_Operation", ValueForm::U16},
    {1, "Stored_Drive_Address", ValueForm::U16},
    {2, "Guard_Time", ValueForm::U16},
    {3, "Life_Time_Factor", ValueForm::U16},
    {5, "Can_Options", ValueForm::U16},
    {6, "Cyclic_Period_Mantissa", ValueForm::U16},
    {7, "Cyclic_Period_Exponent", ValueForm::I16},
    {8, "CAN_BaudRate", ValueForm::U16},
    {9, "Node_Address", ValueForm::U16},
    {10, "Mode_Of_Operation_Display", ValueForm::U16},
    {11, "Size_Indicated_Answer", ValueForm::U16},
    {12, "CAN_Options_New", ValueForm::U16},
    {13, "Serial_Connection_Type", ValueForm::U16},
    {14, "Serial_Baud_Rate", ValueForm::U16},
    {15, "PID_Serial_Address", ValueForm::U16},
};

// COBIDConfig
constexpr KeyRow kCOBIDConfig73[] = {
    {0, "Rpdo 1", ValueForm::U32},
    {1, "Rpdo 2", ValueForm::U32},
    {2, "Rpdo 3", ValueForm::U32},
    {3, "Rpdo 4", ValueForm::U32},
    {4, "Rpdo 5", ValueForm::U32},
    {20, "Rpdo 21", ValueForm::U32},
    {21, "Rpdo 22", ValueForm::U32},
    {22, "Rpdo 23", ValueForm::U32},
    {23, "Rpdo 24", ValueForm::U32},
    {24, "Rpdo 25", ValueForm::U32},
    {25, "Rpdo 26", ValueForm::U32},
    {26, "Rpdo 27", ValueForm::U32},
    {27, "Rpdo 28", ValueForm::U32},
    {32, "Tpdo 1", ValueForm::U32},
    {34, "Tpdo 3", ValueForm::U32},
    {35, "Tpdo 4", ValueForm::U32},
    {36, "Tpdo 5", ValueForm::U32},
    {52, "Tpdo 21", ValueForm::U32},
    {53, "Tpdo 22", ValueForm::U32},
    {54, "Tpdo 23", ValueForm::U32},
    {55, "Tpdo 24", ValueForm::U32},
    {56, "Tpdo 25", ValueForm::U32},
    {57, "Tpdo 26", ValueForm::U32},
    {64, "RPdo_1_Transmission_Type", ValueForm::U16},
    {65, "RPdo_2_Transmission_Type", ValueForm::U16},
    {66, "RPdo_3_Transmission_Type", ValueForm::U16},
    {67, "RPdo_4_Transmission_Type", ValueForm::U16},
    {68, "RPdo_5_Transmission_Type", ValueForm::U16},
    {84, "RPdo_21_Transmission_Type", ValueForm::U16},
    {85, "RPdo_22_Transmission_Type", ValueForm::U16},
    {86, "RPdo_23_Transmission_Type", ValueForm::U16},
    {87, "RPdo_24_Transmission_Type", ValueForm::U16},
    {88, "RPdo_25_Transmission_Type", ValueForm::U16},
    {89, "RPdo_26_Transmission_Type", ValueForm::U16},
    {90, "RPdo_27_Transmission_Type", ValueForm::U16},
    {91, "RPdo_28_Transmission_Type", ValueForm::U16},
    {96, "TPdo_1_Transmission_Type", ValueForm::U16},
    {98, "TPdo_3_Transmission_Type", ValueForm::U16},
    {99, "TPdo_4_Transmission_Type", ValueForm::U16},
    {100, "TPdo_5_Transmission_Type", ValueForm::U16},
    {116, "TPdo_21_Transmission_Type", ValueForm::U16},
    {117, "TPdo_22_Transmission_Type", ValueForm::U16},
    {118, "TPdo_23_Transmission_Type", ValueForm::U16},
    {119, "TPdo_24_Transmission_Type", ValueForm::U16},
    {120, "TPdo_25_Transmission_Type", ValueForm::U16},
    {121, "TPdo_26_Transmission_Type", ValueForm::U16},
};

// ProcessDataConfig
constexpr KeyRow kProcessDataConfig1057[] = {
    {0, "Object_Count", ValueForm::Count16},   {1, "Object_1", ValueForm::U32}, {2, "Object_2", ValueForm::U32},
    {3, "Object_3", ValueForm::U32},           {4, "Object_4", ValueForm::U32}, {5, "Object_5", ValueForm::U32},
    {6, "Object_6", ValueForm::U32},           {7, "Object_7", ValueForm::U32}, {8, "Object_8", ValueForm::U32},
    {9, "Num_Mapped_Objects", ValueForm::U16},
};

// ProcessDataConfig
constexpr KeyRow kProcessDataConfig1000[] = {
    {0, "RPDO_1_Sub_Index_0", ValueForm::Count16}, {1, "RPDO_1_Object_1", ValueForm::U32},
    {2, "RPDO_1_Object_2", ValueForm::U32},        {3, "RPDO_1_Object_3", ValueForm::U32},
    {4, "RPDO_1_Object_4", ValueForm::U32},        {5, "RPDO_1_Object_5", ValueForm::U32},
    {6, "RPDO_1_Object_6", ValueForm::U32},        {7, "RPDO_1_Object_7", ValueForm::U32},
    {8, "RPDO_1_Object_8", ValueForm::U32},        {9, "RPDO_1_Object_9", ValueForm::U32},
    {10, "RPDO_1_Object_10", ValueForm::U32},      {11, "RPDO_1_Object_11", ValueForm::U32},
    {12, "RPDO_1_Object_12", ValueForm::U32},      {13, "RPDO_1_Object_13", ValueForm::U32},
    {14, "RPDO_1_Object_14", ValueForm::U32},      {15, "RPDO_1_Object_15", ValueForm::U32},
    {16, "RPDO_1_Object_16", ValueForm::U32},
};

// ProcessDataConfig
constexpr KeyRow kProcessDataConfig1032[] = {
    {0, "TPDO_1_Sub_Index_0", ValueForm::Count16}, {1, "TPDO_1_Object_1", ValueForm::U32},
    {2, "TPDO_1_Object_2", ValueForm::U32},        {3, "TPDO_1_Object_3", ValueForm::U32},
    {4, "TPDO_1_Object_4", ValueForm::U32},        {5, "TPDO_1_Object_5", ValueForm::U32},
    {6, "TPDO_1_Object_6", ValueForm::U32},        {7, "TPDO_1_Object_7", ValueForm::U32},
    {8, "TPDO_1_Object_8", ValueForm::U32},        {9, "TPDO_1_Object_9", ValueForm::U32},
    {10, "TPDO_1_Object_10", ValueForm::U32},      {11, "TPDO_1_Object_11", ValueForm::U32},
    {12, "TPDO_1_Object_12", ValueForm::U32},      {13, "TPDO_1_Object_13", ValueForm::U32},
    {14, "TPDO_1_Object_14", ValueForm::U32},      {15, "TPDO_1_Object_15", ValueForm::U32},
    {16, "TPDO_1_Object_16", ValueForm::U32},
};

// TPDOTimerConfig
constexpr KeyRow kTPDOTimerConfig72[] = {
    {0, "TPDO_1_Cycle_Time", ValueForm::U32},
    {1, "TPDO_1_Assigned", ValueForm::U32},
    {2, "TPDO_2_Cycle_Time", ValueForm::U32},
    {3, "TPDO_2_Assigned", ValueForm::U32},
};

// TPDOTriggerConfig
constexpr KeyRow kTPDOTriggerConfig74[] = {
    {0, "Object_Id", ValueForm::U32},
    {1, "Delta_Value", ValueForm::U32},
    {2, "Assigned_TPDO", ValueForm::U32},
    {3, "Bit_Change_1_Object_Id", ValueForm::U32},
    {4, "Bit_Change_1_Bit_Mask", ValueForm::U32},
    {5, "Bit_Change_1_Assigned_Tpdos", ValueForm::U32},
    {6, "Bit_Change_2_Object_Id", ValueForm::U32},
    {7, "Bit_Change_2_Bit_Mask", ValueForm::U32},
    {8, "Bit_Change_2_Assigned_Tpdos", ValueForm::U32},
    {9, "Value_Reached_Object_Id", ValueForm::U32},
    {10, "Value_Reached_Theshold", ValueForm::U32},
    {11, "Value_Reached_Assigned_Tpdos", ValueForm::U32},
    {12, "Value_Reached_Reached_Direction", ValueForm::U16},
};

// PrimaryChannelConfig
constexpr KeyRow kPrimaryChannelConfig70[] = {
    {0, "Drive Address", ValueForm::U16},      {1, "Baud Rate", ValueForm::U16},
    {2, "Ip Address", ValueForm::U32},         {3, "Ip Address Net Mask", ValueForm::U32},
    {4, "Ip Address Gateway", ValueForm::U32}, {5, "EPL Node Id", ValueForm::U16},
    {6, "NMT Cycle Length", ValueForm::U32},   {7, "Multiple Cycle Count", ValueForm::U16},
};

// GuardTimeConfig
constexpr KeyRow kGuardTimeConfig142[] = {
    {0, "Guard_Time", ValueForm::U16},
};

// LifetimeFactorConfig
constexpr KeyRow kLifetimeFactorConfig141[] = {
    {0, "Lifetime_Factor", ValueForm::U16},
};

// CyclicPeriodConfig
constexpr KeyRow kCyclicPeriodConfig143[] = {
    {0, "Cyclic_Mantissa", ValueForm::U16},
    {1, "Cyclic_Exponent", ValueForm::I16},
};

// CANAtVelocityWindowConfig
constexpr KeyRow kCANAtVelocityWindowConfig170[] = {
    {0, "At_Velocity_Window", ValueForm::U16},
};

// CANZeroVelocityWindowConfig
constexpr KeyRow kCANZeroVelocityWindowConfig171[] = {
    {0, "Zero_Velocity_Window", ValueForm::U16},
};

// CANZeroVelocityDelayConfig
constexpr KeyRow kCANZeroVelocityDelayConfig172[] = {
    {0, "Zero_Velocity_Delay", ValueForm::U16},
};

// CANAtVelocityDelayConfig
constexpr KeyRow kCANAtVelocityDelayConfig173[] = {
    {0, "At_Velocity_Delay", ValueForm::U16},
};

// CANAtPositionDelayConfig
constexpr KeyRow kCANAtPositionDelayConfig174[] = {
    {0, "At_Position_Delay", ValueForm::U16},
};

}  // namespace

std::span<const ObjectKeyTable> CanOpenKeyTables()
{
    static constexpr ObjectKeyTable kTables[] = {
        {71, "CanOpen Mode Of Operation", kCANOpenConfig71},
        {73, "CanOpen Commands", kCOBIDConfig73},
        {1057, "CanOpen Tpdo 26 Mapping", kProcessDataConfig1057},
        {1000, "CanOpen Pdo Mapping", kProcessDataConfig1000},
        {1032, "CanOpen Pdo Mapping", kProcessDataConfig1032},
        {72, "TPDO Timers", kTPDOTimerConfig72},
        {74, "TPDO Change", kTPDOTriggerConfig74},
        {70, "Communication Two Parameters", kPrimaryChannelConfig70},
        {142, "Guard Time Parameter", kGuardTimeConfig142},
        {141, "Lifetime Factor Parameter", kLifetimeFactorConfig141},
        {143, "Cyclic Period Parameters", kCyclicPeriodConfig143},
        {170, "CAN At Velocity Window Config", kCANAtVelocityWindowConfig170},
        {171, "CAN Zero Velocity Window Config", kCANZeroVelocityWindowConfig171},
        {172, "CAN Zero Velocity Delay Config", kCANZeroVelocityDelayConfig172},
        {173, "CAN At Velocity Delay Config", kCANAtVelocityDelayConfig173},
        {174, "CAN At Position Delay Config", kCANAtPositionDelayConfig174},
    };
    return kTables;
}

}  // namespace jov::motion::persist
