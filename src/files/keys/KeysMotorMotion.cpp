// Project file keys of commutation and encoder data, feedback configuration, motor data, the BiSS-C
// encoder, AC induction motors, homing, position limits, gear ratio, jogging, the motion engine and
// the programmable limit switches (the incremental feedback keys are generated, see
// ProjectKeyMap.cpp).
// Keys are file-format names and stay exactly as written, misspellings included.

#include "files/keys/KeyTables.h"

namespace jov::motion::persist {

namespace {

// EncoderData
constexpr KeyRow kEncoderData24[] = {
    {0, "E_Res", ValueForm::I32},
    {1, "E_Index_Offset", ValueForm::I32},
    {3, "Encoder_Data_Crc_Value", ValueForm::U16},
    {4, "Encoder_Res_F", ValueForm::F32},
    {5, "Analog_Feedback_Position_Scaling", ValueForm::F32},
    {6, "Analog_Feedback_Velocity_Scaling", ValueForm::F32},
    {7, "Analog_Feedback_Position_Coord", ValueForm::U16},
    {8, "Analog_Feedback_Velocity_Coord", ValueForm::U16},
    {9, "Analog_Feedback_Position_Geometry", ValueForm::U16},
    {10, "Analog_Feedback_Velocity_Geometry", ValueForm::U16},
    {11, "Analog_Feedback_Position_Unit_ID", ValueForm::U16},
    {12, "Analog_Feedback_Velocity_Unit_ID", ValueForm::U16},
    {13, "Encoder_Multi_Turn_Count", ValueForm::U16},
    {14, "Encoder_Version_Id", ValueForm::U16},
};

// FeedbackConfig
constexpr KeyRow kFeedbackConfig66[] = {
    {0, "Encoder_Wiring_Polarity", ValueForm::U16},
    {1, "Maximum_Phase_Detection_Current", ValueForm::F64Scaled},
    {2, "Maximum_Phase_Detection_Time_Limit", ValueForm::U32},
    {3, "Maximum_Phase_Detection_Brake_Limit", ValueForm::U32},
    {4, "Maximum_Phase_Detection_Motion", ValueForm::U16},
    {5, "Resolver_Resolution", ValueForm::U16},
    {6, "Serial_Encoder_Type", ValueForm::U16},
    {7, "Position_Interpolation", ValueForm::U16},
    {8, "Encoder_Steps_Per_Encoder_Sine_Period", ValueForm::U16},
    {9, "Secondary_Encoder_Position_Interpolation", ValueForm::U16},
    {10, "Torque_Constant_Over_Inertia", ValueForm::F64Scaled},
    {11, "Encoder_Emulation_Divide", ValueForm::U16},
    {12, "Encoder_SinCos_Error_Window", ValueForm::F64Scaled},
    {13, "Encoder_Emulation_Mode", ValueForm::U16},
    {14, "Encoder_Position_Of_Emulated_Index", ValueForm::I32},
    {15, "Encoder_Emulated_Counts_Per_Emulated_Index", ValueForm::U32},
    {16, "Serial_Encoder_Resolution", ValueForm::U16},
    {17, "Serial_Encoder_Format", ValueForm::U16},
};

// MotorData
constexpr KeyRow kMotorData30[] = {
    {0, "Motor_Manufacturer", ValueForm::Text},
    {1, "Motor_Model", ValueForm::Text},
    {2, "Motor_Back_EMF_Constant", ValueForm::F32},
    {3, "Motor_Torque_Constant", ValueForm::F32},
    {4, "Motor_resistance", ValueForm::F32},
    {5, "Motor_Inductance", ValueForm::F32},
    {6, "Motor_Thermal_Constant", ValueForm::F32},
    {7, "Motor_Maximum_Current", ValueForm::F32},
    {8, "Motor_Maximum_Speed", ValueForm::F32},
    {9, "Motor_Maximum_Current_At_Maximum_Velocity", ValueForm::F32},
    {10, "Motor_Continuous_Rated_Current", ValueForm::F32},
    {11, "Motor_Feedback_Model", ValueForm::Text},
    {12, "Motor_Number_of_Poles", ValueForm::F32},
    {13, "Motor_Hall_Phasing", ValueForm::Text},
    {14, "Motor_Phase_Pair", ValueForm::Text},
    {15, "Motor_Back_EMF_Constant_Units", ValueForm::Text},
    {16, "Motor_Power", ValueForm::U16},
    {17, "TModel_R2", ValueForm::F32},
    {18, "TModel_X1", ValueForm::F32},
    {19, "TModel_X2", ValueForm::F32},
    {20, "TModel_Xm", ValueForm::F32},
    {21, "Motor_Power_Factor", ValueForm::F32},
    {22, "Motor_Efficiency", ValueForm::F32},
    {23, "ACInduction_Motor_Model", ValueForm::I16},
    {24, "Motor_Power_Units", ValueForm::I16},
    {25, "Motor_Winding", ValueForm::I16},
    {26, "Rated_Bus_Voltage", ValueForm::I16},
    {28, "Stored_Motor_Parameters_Data_Crc_Value", ValueForm::U16},
    {29, "Stored_Motor_Parameters_Version_Id", ValueForm::U16},
};

// Motor2Data
constexpr KeyRow kMotor2Data45[] = {
    {0, "Motor_Torque_Constant_Units", ValueForm::Text},
    {1, "Motor_Pole_Pitch_Units", ValueForm::Text},
    {2, "Motor_Maximum_Speed_Units", ValueForm::Text},
    {3, "Motor_Feedback_Device", ValueForm::U16},
    {4, "Motor_Commutation_Type", ValueForm::U16},
    {5, "H_CW_S_Count", ValueForm::I32},
    {6, "H_CCW_S_Count", ValueForm::I32},
    {7, "E_C_S_Count", ValueForm::I32},
    {8, "E_CCW_S_Count", ValueForm::I32},
    {9, "H_S_P_A_Error", ValueForm::U16},
    {10, "H_S_P_A_Error_Adj", ValueForm::U16},
    {11, "E_S_P_A_Error", ValueForm::U16},
    {12, "E_S_P_A_Error_Adj", ValueForm::U16},
    {13, "Hall_One_Plus_Selection_One", ValueForm::U16},
    {14, "Hall_One_Minus_Selection_One", ValueForm::U16},
    {15, "Hall_One_Plus_Selection_Two", ValueForm::U16},
    {16, "Hall_One_Minus_Selection_Two", ValueForm::U16},
    {17, "Hall_One_Plus_Selection_Three", ValueForm::U16},
    {18, "Hall_One_Minus_Selection_Three", ValueForm::U16},
    {19, "Hall_One_Plus_Selection_Four", ValueForm::U16},
    {20, "Hall_One_Minus_Selection_Four", ValueForm::U16},
    {21, "Hall_Two_Plus_Selection_One", ValueForm::U16},
    {22, "Hall_Two_Minus_Selection_One", ValueForm::U16},
    {23, "Hall_Two_Plus_Selection_Two", ValueForm::U16},
    {24, "Hall_Two_Minus_Selection_Two", ValueForm::U16},
    {25, "Hall_Two_Plus_Selection_Three", ValueForm::U16},
    {26, "Hall_Two_Minus_Selection_Three", ValueForm::U16},
    {27, "Hall_Two_Plus_Selection_Four", ValueForm::U16},
    {28, "Hall_Two_Minus_Selection_Four", ValueForm::U16},
    {29, "Hall_Three_Plus_Selection_One", ValueForm::U16},
    {30, "Hall_Three_Minus_Selection_One", ValueForm::U16},
    {31, "Hall_Three_Plus_Selection_Two", ValueForm::U16},
    {32, "Hall_Three_Minus_Selection_Two", ValueForm::U16},
    {33, "Hall_Three_Plus_Selection_Three", ValueForm::U16},
    {34, "Hall_Three_Minus_Selection_Three", ValueForm::U16},
    {35, "Hall_Three_Plus_Selection_four", ValueForm::U16},
    {36, "Hall_Three_Minus_Selection_four", ValueForm::U16},
    {37, "Encoder_One_Plus_Selection_One", ValueForm::U16},
    {38, "Encoder_One_Minus_Selection_One", ValueForm::U16},
    {39, "Encoder_One_Plus_Selection_Two", ValueForm::U16},
    {40, "Encoder_One_Minus_Selection_Two", ValueForm::U16},
    {41, "Encoder_One_Plus_Selection_Three", ValueForm::U16},
    {42, "Encoder_One_Minus_Selection_Three", ValueForm::U16},
    {43, "Encoder_One_Plus_Selection_Four", ValueForm::U16},
    {44, "Encoder_One_Minus_Selection_Four", ValueForm::U16},
    {45, "Encoder_Two_Plus_Selection_One", ValueForm::U16},
    {46, "Encoder_Two_Minus_Selection_One", ValueForm::U16},
    {47, "Encoder_Two_Plus_Selection_Two", ValueForm::U16},
    {48, "Encoder_Two_Minus_Selection_Two", ValueForm::U16},
    {49, "Encoder_Two_Plus_Selection_Three", ValueForm::U16},
    {50, "Encoder_Two_Minus_Selection_Three", ValueForm::U16},
    {51, "Encoder_Two_Plus_Selection_Four", ValueForm::U16},
    {52, "Encoder_Two_Minus_Selection_Four", ValueForm::U16},
    {53, "Encoder_Index_Plus_Selection_One", ValueForm::U16},
    {54, "Encoder_Index_Minus_Selection_One", ValueForm::U16},
    {55, "Encoder_Index_Plus_Selection_Two", ValueForm::U16},
    {56, "Encoder_Index_Minus_Selection_Two", ValueForm::U16},
    {57, "Encoder_Index_Plus_Selection_Three", ValueForm::U16},
    {58, "encoder_Index_Minus_Selection_Three", ValueForm::U16},
    {59, "Encoder_Index_Plus_Selection_Four", ValueForm::U16},
    {60, "Encoder_Index_Minus_Selection_Four", ValueForm::U16},
    {61, "Motor_A_Selection_One", ValueForm::U16},
    {62, "Motor_A_Selection_Two", ValueForm::U16},
    {63, "Motor_A_Selection_Three", ValueForm::U16},
    {64, "Motor_A_Selection_Four", ValueForm::U16},
    {65, "Motor_B_Selection_One", ValueForm::U16},
    {66, "Motor_B_Selection_Two", ValueForm::U16},
    {67, "Motor_B_Selection_Three", ValueForm::U16},
    {68, "Motor_B_Selection_Four", ValueForm::U16},
    {69, "Motor_C_Selection_One", ValueForm::U16},
    {70, "Motor_C_Selection_Two", ValueForm::U16},
    {71, "Motor_C_Selection_Three", ValueForm::U16},
    {72, "Motor_C_Selection_Four", ValueForm::U16},
    {73, "Motor_number_of_Indices", ValueForm::U16},
    {74, "Motor_Maximum_temperature", ValueForm::F32},
    {75, "Aux_Encoder_One_Plus_Selection_One", ValueForm::U16},
    {76, "Aux_Encoder_One_Minus_Selection_One", ValueForm::U16},
    {77, "Aux_Encoder_One_Plus_Selection_Two", ValueForm::U16},
    {78, "Aux_Encoder_One_Minus_Selection_Two", ValueForm::U16},
    {79, "Aux_Encoder_One_Plus_Selection_Three", ValueForm::U16},
    {80, "Aux_Encoder_One_Minus_Selection_Three", ValueForm::U16},
    {81, "Aux_Encoder_One_Plus_Selection_Four", ValueForm::U16},
    {82, "Aux_Encoder_One_Minus_Selection_Four", ValueForm::U16},
    {83, "Aux_Encoder_Two_Plus_Selection_One", ValueForm::U16},
    {84, "Aux_Encoder_Two_Minus_Selection_One", ValueForm::U16},
    {85, "Aux_Encoder_Two_Plus_Selection_Two", ValueForm::U16},
    {86, "Aux_Encoder_Two_Minus_Selection_Two", ValueForm::U16},
    {87, "Aux_Encoder_Two_Plus_Selection_Three", ValueForm::U16},
    {88, "Aux_Encoder_Two_Minus_Selection_Three", ValueForm::U16},
    {89, "Aux_Encoder_Two_Plus_Selection_Four", ValueForm::U16},
    {90, "Aux_Encoder_Two_Minus_Selection_Four", ValueForm::U16},
    {91, "Aux_Encoder_Index_Plus_Selection_One", ValueForm::U16},
    {92, "Aux_Encoder_Index_Minus_Selection_One", ValueForm::U16},
    {93, "Aux_Encoder_Index_Plus_Selection_Two", ValueForm::U16},
    {94, "Aux_Encoder_Index_Minus_Selection_Two", ValueForm::U16},
    {95, "Aux_Encoder_Index_Plus_Selection_Three", ValueForm::U16},
    {96, "Aux_encoder_Index_Minus_Selection_Three", ValueForm::U16},
    {97, "Aux_Encoder_Index_Plus_Selection_Four", ValueForm::U16},
    {98, "Aux_Encoder_Index_Minus_Selection_Four", ValueForm::U16},
    {100, "Stored_Motor_2_Parameters_Data_Crc_Value", ValueForm::U16},
    {101, "Resolver_Cycles_Per_Rev", ValueForm::U16},
    {102, "Resolver_Multi_Speed", ValueForm::U16},
    {103, "Stored_Motor_2_Parameters_Version_Id", ValueForm::U16},
};

// IncrEncoderMotorFdbkConfig
constexpr KeyRow kIncrEncoderMotorFdbkConfig124[] = {
    {0, "Commutation_Configuration", ValueForm::U32},
    {1, "Commutation_Counts", ValueForm::U32},
    {2, "Number_of_PolePairs", ValueForm::F64Scaled},
    {3, "Motor_resistance", ValueForm::F32},
    {4, "Motor_Inductance", ValueForm::F32},
    {5, "H_Index_S_Angle1", ValueForm::U16},
    {6, "H_Index_S_Angle2", ValueForm::U16},
    {7, "H_S_P_A_Error", ValueForm::U16},
    {8, "H_S_P_A_Error_Adj", ValueForm::U16},
    {9, "HallsTable", ValueForm::U16},
    {10, "Torque_Constant_Over_Inertia", ValueForm::F64Scaled},
    {11, "NTAD_Selection", ValueForm::U16},
    {12, "Maximum_Phase_Detection_Motion", ValueForm::U16},
    {13, "Maximum_Phase_Detection_Current", ValueForm::F32},
    {14, "Maximum_Phase_Detection_Time_Limit", ValueForm::U16},
    {15, "Maximum_Phase_Detection_Brake_Limit", ValueForm::U16},
    {16, "Motor_Rated_Current", ValueForm::F64},
    {17, "NTAD_Start_Angle", ValueForm::F64},
    {18, "VelocitySenseConfig", ValueForm::U16},
};

// SerialEncoderConfig
constexpr KeyRow kSerialEncoderConfig126[] = {
    {0, "Commutation_Configuration", ValueForm::U32},
    {1, "Commutation_Counts", ValueForm::U32},
    {2, "Number_of_PolePairs", ValueForm::F64Scaled},
    {3, "Motor_resistance", ValueForm::F32},
    {4, "Motor_Inductance", ValueForm::F32},
    {5, "Null_Torque_At_Zero", ValueForm::U16},
    {6, "Encoder_Position_Data", ValueForm::U64},
    {7, "Encoder_Position_Data_UINT32_0", ValueForm::U32},
    {8, "Encoder_Position_Data_UINT32_1", ValueForm::U32},
    {9, "Encoder_Position_Data_UINT32_2", ValueForm::U32},
    {10, "Reference_Frame", ValueForm::U16},
    {11, "Position_Offset", ValueForm::I32},
    {12, "Position_Range", ValueForm::I32},
    {13, "Reference_Frame_Position_0", ValueForm::I32},
    {14, "Reference_Frame_Position_1", ValueForm::I32},
    {15, "Motor_Rated_Current", ValueForm::F64Scaled},
};

// ACInductionConfig
constexpr KeyRow kACInductionConfig131[] = {
    {0, "Rated_Line_Current", ValueForm::F64},    {1, "No_Load_Current", ValueForm::F64},
    {2, "Rated_Line_Frequency", ValueForm::I16},  {3, "Rated_No_Load_Speed", ValueForm::U16},
    {4, "Field_Weakening_Speed", ValueForm::U16},
};

// HomingConfig
constexpr KeyRow kHomingConfig63[] = {
    {0, "Speed_During_Search_for_Switch", ValueForm::F64Scaled},
    {1, "Speed_During_Search_for_Zero", ValueForm::F64Scaled},
    {2, "Homing_Method", ValueForm::U16},
    {3, "Acceleration", ValueForm::F64Scaled},
    {4, "Backoff Distance", ValueForm::F64Scaled},
};

// HomeOffsetConfig
constexpr KeyRow kHomeOffsetConfig175[] = {
    {0, "Home_Position", ValueForm::I32},
};

// PositionLimitsConfig
constexpr KeyRow kPositionLimitsConfig60[] = {
    {0, "Preset_Position_Value", ValueForm::I32},
    {1, "Home_Position_Value", ValueForm::I32},
    {2, "Upper_Measured_Position_Limit", ValueForm::I32},
    {3, "Lower_Measured_Position_Limit", ValueForm::I32},
    {4, "In_Home_Position_Window", ValueForm::I32},
    {5, "In_Position_Window", ValueForm::I32},
    {6, "Following_Error_Window", ValueForm::I32},
    {7, "Upper_Target_position_Limit", ValueForm::I32},
    {8, "Lower_Target_Position_Limit", ValueForm::I32},
    {9, "Position_Limits_Control", ValueForm::U16},
    {10, "Position_Loop_Integrator_Decay_Window", ValueForm::I32},
};

// GearRatioControl
constexpr KeyRow kGearRatioControl94[] = {
    {0, "Input_Count", ValueForm::U16},
    {1, "Output_Count", ValueForm::I16},
};

// JoggingConfig
constexpr KeyRow kJoggingConfig115[] = {
    {0, "Maximum_Acceleration", ValueForm::F64Scaled}, {1, "Maximum_Deceleration", ValueForm::F64Scaled},
    {2, "Jog_0_Speed", ValueForm::F64Scaled},          {3, "Jog_1_Speed", ValueForm::F64Scaled},
    {4, "Jog_2_Speed", ValueForm::F64Scaled},          {5, "Jog_3_Speed", ValueForm::F64Scaled},
};

// MotionEngineConfig
constexpr KeyRow kMotionEngineConfig108[] = {
    {0, "Motion_Engine_Config_Word", ValueForm::U16},
};

// PLSConfig
constexpr KeyRow kPLSConfig121[] = {
    {0, "Configuration", ValueForm::U16},
    {1, "RolloverPositionCount", ValueForm::I32},
    {2, "Pulse_Generator_One_Config", ValueForm::U16},
    {3, "Pulse_One_Lower_Position_Value", ValueForm::I32},
    {4, "Pusle_One_Upper_Position_Value", ValueForm::I32},
    {5, "Pulse_One_Repeat_Delta_Value", ValueForm::I32},
    {6, "Pulse_One_Pulse_Width_Time_Window", ValueForm::U16},
    {7, "Pulse_Generator_Two_Config", ValueForm::U16},
    {8, "Pulse_Two_Lower_Position_Value", ValueForm::I32},
    {9, "Pulse_Two_Upper_Position_Value", ValueForm::I32},
    {10, "Pulse_Two_Repeat_Delta_Value", ValueForm::I32},
    {11, "Pulse_Two_Width_Time_Window", ValueForm::U16},
};

}  // namespace

std::span<const ObjectKeyTable> MotorMotionKeyTables()
{
    static constexpr ObjectKeyTable kTables[] = {
        {24, "Commutation Section", kEncoderData24},
        {66, "Motor Parameters Section", kFeedbackConfig66},
        {30, "Motor Parameters Section", kMotorData30},
        {45, "Motor Parameters Section", kMotor2Data45},
        {126, "BiSS-C Feedback Section", kSerialEncoderConfig126},
        {131, "AC Induction Parameters", kACInductionConfig131},
        {63, "Position Section", kHomingConfig63},
        {175, "Position Section", kHomeOffsetConfig175},
        {60, "Position Section", kPositionLimitsConfig60},
        {94, "Next Gear Ratio", kGearRatioControl94},
        {115, "Jog Parameters", kJoggingConfig115},
        {108, "Motion Engine Configuration", kMotionEngineConfig108},
        {121, "Programmable limit Switch", kPLSConfig121},
    };
    return kTables;
}

std::span<const KeyRow> IncrementalFeedbackKeyRows()
{
    return kIncrEncoderMotorFdbkConfig124;
}

}  // namespace jov::motion::persist
