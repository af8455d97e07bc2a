// Project file keys of the current monitor, the control-loop configuration, the current, velocity and
// position loops with their limits, and the command profilers (the biquad and current-parameter keys
// are generated, see ProjectKeyMap.cpp).
// Keys are file-format names and stay exactly as written, misspellings included.

#include "files/keys/KeyTables.h"

namespace jov::motion::persist {

namespace {

// CurrentMonitorConfig
constexpr KeyRow kCurrentMonitorConfig186[] = {
    {0, "Current_Monitor_Config", ValueForm::U16},
    {1, "Current_Monitor_Warning_Delay", ValueForm::U16},
    {2, "Current_Monitor_Fault_Enable_Level", ValueForm::I32Raw},
    {3, "Current_Monitor_Warning_Enable_Level", ValueForm::I32Raw},
    {4, "Current_Monitor_Warning_Disable_Level", ValueForm::I32Raw},
};

// ConfigObject_Control
constexpr KeyRow kConfigObject_Control47[] = {
    {0, "P_H_A", ValueForm::U16},
    {1, "D_C_M_C0", ValueForm::U16},
    {2, "D_C_M_C1", ValueForm::U16},
    {3, "M_T_F", ValueForm::U16},
    {4, "C_LMT_S", ValueForm::U16},
    {5, "V_L_F_C0", ValueForm::U16},
    {6, "V_L_F_C1", ValueForm::U16},
    {7, "P_L_F_C0", ValueForm::U16},
    {8, "P_L_F_C1", ValueForm::U16},
    {9, "C_S_C0", ValueForm::U16},
    {10, "C_S_C1", ValueForm::U16},
    {11, "B_V_F_C0", ValueForm::U16},
    {12, "B_V_F_C1", ValueForm::U16},
    {13, "B_P_F_C0", ValueForm::U16},
    {14, "B_P_F_C1", ValueForm::U16},
    {15, "B_S_C0", ValueForm::U16},
    {16, "B_S_C1", ValueForm::U16},
    {17, "B_C_I_C0", ValueForm::U16},
    {18, "B_C_I_C1", ValueForm::U16},
    {19, "B_V_I_C0", ValueForm::U16},
    {20, "B_V_I_C1", ValueForm::U16},
    {21, "B_P_I_C0", ValueForm::U16},
    {22, "B_P_I_C1", ValueForm::U16},
    {23, "S_N_O_S_C0", ValueForm::U16},
    {24, "S_N_O_S_C1", ValueForm::U16},
    {25, "D_C_T_C_O_S_C0", ValueForm::U16},
    {26, "D_C_T_C_O_S_C1", ValueForm::U16},
    {27, "D_C_V_O_S_C0", ValueForm::U16},
    {28, "D_C_V_O_S_C1", ValueForm::U16},
    {29, "D_C_P_O_S_C0", ValueForm::U16},
    {30, "D_C_P_O_S_C1", ValueForm::U16},
    {31, "D_C_D_I_C_A", ValueForm::U16},
    {32, "COMMUTATION_SRC", ValueForm::U16},
};

// CurrentLoopConfig
constexpr KeyRow kCurrentLoopConfig3[] = {
    {0, "Nominal_Bus_Voltage", ValueForm::F64Scaled},
    {1, "Torque_Loop_Proportional_Gain", ValueForm::F64Scaled},
    {2, "Torque_Loop_Integral_Gain", ValueForm::F64Scaled},
    {3, "Torque_Target_Offset", ValueForm::F64Scaled},
    {4, "Peak_Current_Limit", ValueForm::F64Scaled},
    {5, "Peak_Current_Hold_Time", ValueForm::U16},
    {6, "Continuous_Current_Limit", ValueForm::F64Scaled},
    {7, "Peak_to_Continuous_Current_Tansition_Time", ValueForm::U16},
    {8, "Id_Loop_Proportional_Gain", ValueForm::F64Scaled},
    {9, "Id_Loop_Integral_Gain", ValueForm::F64Scaled},
    {10, "Flux_Ref_Proportional_Gain", ValueForm::F64Scaled},
    {11, "Flux_Ref_Integral_Gain", ValueForm::F64Scaled},
    {12, "Rated_Line_Current", ValueForm::F64Scaled},
    {13, "NoLoad_Magnetization_Current", ValueForm::F64Scaled},
    {14, "Rated_Line_Frequency_Variable", ValueForm::I16},
    {15, "Rated_Rotor_Base_Speed", ValueForm::U16},
    {16, "F_W_Threshold_Speed", ValueForm::U16},
    {17, "Motor_Type", ValueForm::U16},
    {18, "Auxiliary_Commutation_Mode", ValueForm::U16},
    {19, "Encoder_Direction", ValueForm::U16},
    {20, "S_Mode", ValueForm::U16},
    {21, "E_Counts/E_Cycle", ValueForm::I32},
    {22, "H_S_Angle1", ValueForm::U16},
    {23, "H_S_Angle2", ValueForm::U16},
    {24, "Index_S_Angle1", ValueForm::U16},
    {25, "Index_S_Angle2", ValueForm::U16},
    {26, "N_T_A_At_E_Z_P", ValueForm::U16},
    {27, "Max_S_P_A_Error", ValueForm::U16},
    {28, "Max_S_P_A_Adj", ValueForm::U16},
    {29, "E_Cycle_Adj_Count", ValueForm::U16},
    {30, "E_Counts/Cycles_Adj", ValueForm::I16},
    {31, "V_H_S_Mask", ValueForm::U16},
    {32, "H_Angle1", ValueForm::U16},
    {33, "H_Angle2", ValueForm::U16},
    {34, "H_Angle3", ValueForm::U16},
    {35, "H_Angle4", ValueForm::U16},
    {36, "H_Angle5", ValueForm::U16},
    {37, "H_Angle6", ValueForm::U16},
    {38, "H_Angle7", ValueForm::U16},
    {39, "H_Angle8", ValueForm::U16},
    {40, "Phase_Detect_Control", ValueForm::U16},
    {41, "Phase_Offset", ValueForm::I16},
    {42, "Current_Limiting_Control", ValueForm::U16},
    {43, "Torque_At_Command_Window", ValueForm::F64Scaled},
};

// CurrentLoopConfig2
constexpr KeyRow kCurrentLoopConfig2178[] = {
    {0, "Nominal_Bus_Voltage", ValueForm::F64Scaled},
    {1, "Loop1_Gain", ValueForm::F64Scaled},
    {2, "Loop1_Cutoff", ValueForm::F64Scaled},
    {3, "Loop2_Gain", ValueForm::F64Scaled},
    {4, "Loop2_Cutoff", ValueForm::F64Scaled},
    {5, "Flux_Kp", ValueForm::F64Scaled},
    {6, "Flux_Ki", ValueForm::F64Scaled},
};

// CurrentLoopLimitsConfig
constexpr KeyRow kCurrentLoopLimitsConfig11[] = {
    {0, "Current_Limiting_Control", ValueForm::U16},
    {1, "Peak_Current_Limit", ValueForm::F64Scaled},
    {2, "Continuous_Current_Limit", ValueForm::F64Scaled},
    {3, "Peak_Current_Hold_Time", ValueForm::U16},
    {4, "Peak_to_Continuous_Current_Tansition_Time", ValueForm::U16},
    {5, "Torque_At_Command_Window", ValueForm::F64Scaled},
    {6, "Command_Qualification_Time", ValueForm::U16},
    {7, "Torque_Target_Offset", ValueForm::F64Scaled},
    {8, "Commutation_Offset", ValueForm::I16},
    {9, "Torque_Pruducing_Current_Limit_Config0", ValueForm::F64Scaled},
    {10, "Torque_Pruducing_Current_Limit_Config1", ValueForm::F64Scaled},
    {11, "User_Current_Slew_Rate_Limit", ValueForm::F64Scaled},
};

// CurrentLoopState
constexpr KeyRow kCurrentLoopState2[] = {
    {19, "Present_DQ_Current_Limit", ValueForm::F64Scaled},
    {20, "DQ_Current_Rating", ValueForm::F64Scaled},
};

// VelocityLimitsConfig
constexpr KeyRow kVelocityLimitsConfig51[] = {
    {0, "Motor_Over_Speed_Limit", ValueForm::F64Scaled},
    {1, "Zero_Speed_Limit", ValueForm::F64Scaled},
    {2, "Velocity_At_Speed_Limit", ValueForm::F64Scaled},
    {3, "Velocity_Loop_Following_Error_Limit", ValueForm::F64Scaled},
    {4, "Positive_Velocity_Limit", ValueForm::F64Scaled},
    {5, "Negative_Velocity_Limit", ValueForm::F64Scaled},
    {6, "Velocity_Loop_Integrator_Decay_Window", ValueForm::F64Scaled},
};

// VelocityLoopConfig
constexpr KeyRow kVelocityLoopConfig31[] = {
    {0, "Feedback_Direction", ValueForm::U16},
    {1, "Feedback_Filter_Coefficient", ValueForm::F64Scaled},
    {2, "Proportional_Gain", ValueForm::F64Scaled},
    {3, "Integral_Gain", ValueForm::F64Scaled},
    {4, "Derivative_Gain", ValueForm::F64Scaled},
    {5, "Acceleration_Feed_Forward_Gain", ValueForm::F64Scaled},
    {6, "Integrator_Decay_Rate", ValueForm::F64Scaled},
    {7, "Proportional_Gain_Set1", ValueForm::F64Scaled},
    {8, "Integral_Gain_Set1", ValueForm::F64Scaled},
    {9, "Derivative_Gain_Set1", ValueForm::F64Scaled},
    {10, "Acceleration_Feed_Forward_Gain_Set1", ValueForm::F64Scaled},
};

// VelocityLoopConfig2
constexpr KeyRow kVelocityLoopConfig2179[] = {
    {0, "Gain_G0", ValueForm::F64Scaled},      {1, "Cutoff_G0", ValueForm::F64Scaled},
    {2, "Kd_G0", ValueForm::F64Scaled},        {3, "Kd_Cutoff_G0", ValueForm::F64Scaled},
    {4, "Aff_G0", ValueForm::F64Scaled},       {5, "Gain_G1", ValueForm::F64Scaled},
    {6, "Cutoff_G1", ValueForm::F64Scaled},    {7, "Kd_G1", ValueForm::F64Scaled},
    {8, "Kd_Cutoff_G1", ValueForm::F64Scaled}, {9, "Aff_G1", ValueForm::F64Scaled},
};

// VelocityLimitsConfig2
constexpr KeyRow kVelocityLimitsConfig2180[] = {
    {0, "Configuration_Control", ValueForm::U16},
    {1, "Feedback_Filter_Coefficient", ValueForm::F64Scaled},
    {2, "Integrator_Decay_Rate", ValueForm::F64Scaled},
    {3, "Motor_Over_Speed_Limit", ValueForm::U32},
    {4, "Velocity_Loop_Following_Error_Window", ValueForm::U32},
    {5, "Positive_Target_Velocity_Limit", ValueForm::U32},
    {6, "Negative_Target_Velocity_Limit", ValueForm::U32},
    {7, "Integrator_Decay_Active_Window", ValueForm::U32},
};

// PositionLoopConfig
constexpr KeyRow kPositionLoopConfig1[] = {
    {0, "Proportional_Gain", ValueForm::F64Scaled},
    {1, "Integral_Gain", ValueForm::F64Scaled},
    {2, "Derivative_Gain", ValueForm::F64Scaled},
    {3, "Velocity_Feed_Forward_Gain", ValueForm::F64Scaled},
    {4, "Acceleration_Feed_Forward_Gain", ValueForm::F64Scaled},
    {5, "Feedback_Direction", ValueForm::U16},
    {6, "Integrator_Decay_Rate", ValueForm::F64Scaled},
    {7, "Proportional_Gain_Set1", ValueForm::F64Scaled},
    {8, "Integral_Gain_Set1", ValueForm::F64Scaled},
    {9, "Derivative_Gain_Set1", ValueForm::F64Scaled},
    {10, "Velocity_Feed_Forward_Gain_Set1", ValueForm::F64Scaled},
    {11, "Acceleration_Feed_Forward_Gain_Set1", ValueForm::F64Scaled},
};

// PositionLoopConfig2
constexpr KeyRow kPositionLoopConfig2187[] = {
    {0, "Gain", ValueForm::F64Scaled},
    {1, "Cutoff", ValueForm::F64Scaled},
    {2, "Dampening", ValueForm::F64Scaled},
    {3, "Velocity_Feed_Forward_Gain", ValueForm::F64Scaled},
    {4, "Acceleration_Feed_Forward_Gain", ValueForm::F64Scaled},
    {5, "Feedback_Direction", ValueForm::U16},
    {6, "Integrator_Decay_Rate", ValueForm::F64Scaled},
    {7, "Gain1", ValueForm::F64Scaled},
    {8, "Cutoff1", ValueForm::F64Scaled},
    {9, "Dampening1", ValueForm::F64Scaled},
    {10, "Velocity_Feed_Forward_Gain_Set1", ValueForm::F64Scaled},
    {11, "Acceleration_Feed_Forward_Gain_Set1", ValueForm::F64Scaled},
};

// ProfilerConfig
constexpr KeyRow kProfilerConfig55[] = {
    {0, "Positive_Target_Positve_Change_Config0", ValueForm::F64Scaled},
    {1, "Positive_Target_Negative_Change_Config0", ValueForm::F64Scaled},
    {2, "Negative_Target_Negative_Change_Config0", ValueForm::F64Scaled},
    {3, "Negative_Target_Positive_Change_Config0", ValueForm::F64Scaled},
    {4, "Positive_Target_Positve_Change_Config1", ValueForm::F64Scaled},
    {5, "Positive_Target_Negative_Change_Config1", ValueForm::F64Scaled},
    {6, "Negative_Target_Negative_Change_Config1", ValueForm::F64Scaled},
    {7, "Negative_Target_Positive_Change_Config1", ValueForm::F64Scaled},
    {8, "S_Curve_Max_Velocity_Config0", ValueForm::F64Scaled},
    {9, "S_Curve_Max_Acceleration_Config0", ValueForm::F64Scaled},
    {10, "S_Curve_Max_Deceleration_Config0", ValueForm::F64Scaled},
    {11, "S_Curve_Max_Velocity_Config1", ValueForm::F64Scaled},
    {12, "S_Curve_Max_Acceleration_Config1", ValueForm::F64Scaled},
    {13, "S_Curve_Max_Deceleration_Config1", ValueForm::F64Scaled},
    {14, "Jerk_Smoothing_Config0", ValueForm::U16},
    {15, "Jerk_Smoothing_Config1", ValueForm::U16},
};

// JerkLimitVelProfilerConfig
constexpr KeyRow kJerkLimitVelProfilerConfig177[] = {
    {0, "Jerk_Time_Config0", ValueForm::U16},          {1, "Max_Positive_Accel_Config0", ValueForm::U32},
    {2, "Max_Negative_Accel_Config0", ValueForm::U32}, {3, "Max_Velocity_Config0", ValueForm::U32},
    {4, "Jerk_Time_Config1", ValueForm::U16},          {5, "Max_Positive_Accel_Config1", ValueForm::U32},
    {6, "Max_Negative_Accel_Config1", ValueForm::U32}, {7, "Max_Velocity_Config1", ValueForm::U32},
};

// PVTConfig
constexpr KeyRow kPVTConfig64[] = {
    {0, "Minimum_Point_In_Buffer", ValueForm::U16},
    {1, "Input_Mode", ValueForm::U16},
    {2, "Firing_Key", ValueForm::U16},
};

}  // namespace

std::span<const ObjectKeyTable> FilterLoopKeyTables()
{
    static constexpr ObjectKeyTable kTables[] = {
        {186, "Current Monitor Config", kCurrentMonitorConfig186},
        {47, "Control Loops Configuration Section", kConfigObject_Control47},
        {3, "Current Section", kCurrentLoopConfig3},
        {178, "Updated Current Section", kCurrentLoopConfig2178},
        {11, "Current Limits Section", kCurrentLoopLimitsConfig11},
        {2, "Current Loop Status", kCurrentLoopState2},
        {51, "Velocity Section", kVelocityLimitsConfig51},
        {31, "Velocity Section", kVelocityLoopConfig31},
        {179, "Velocity Section", kVelocityLoopConfig2179},
        {180, "Velocity Section 2", kVelocityLimitsConfig2180},
        {1, "Position Section", kPositionLoopConfig1},
        {187, "New Position Section", kPositionLoopConfig2187},
        {55, "Command Profiler Section", kProfilerConfig55},
        {177, "Jerk Limited Velocity Profiler Section", kJerkLimitVelProfilerConfig177},
        {64, "PVT Generator Section", kPVTConfig64},
    };
    return kTables;
}

}  // namespace jov::motion::persist
