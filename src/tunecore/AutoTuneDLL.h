// Exported interface of the auto-tune computation library: plain records and
// extern "C" functions. Every record and every array a record points to is
// allocated and freed by the library; callers obtain records from the create
// functions and hand them back to the matching destroy function.
//
// Result codes of the functions returning int32_t: 0 success, 1 a failure was
// caught inside the computation (its text is now the last error), 2 the
// arguments were rejected before any work.
#ifndef TUNECORE_AUTOTUNEDLL_H
#define TUNECORE_AUTOTUNEDLL_H

#include <stdint.h>

#define TUNECORE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AutoTuneDLL_Complex {
    double re;
    double im;
} AutoTuneDLL_Complex;

typedef struct AutoTuneDLL_MagPhase {
    double mag;    // linear magnitude
    double phase;  // radians
} AutoTuneDLL_MagPhase;

typedef struct AutoTuneDLL_ComplexArray {
    AutoTuneDLL_Complex* data;
    uint32_t count;
} AutoTuneDLL_ComplexArray;

typedef struct AutoTuneDLL_MagPhaseArray {
    AutoTuneDLL_MagPhase* data;
    uint32_t count;
} AutoTuneDLL_MagPhaseArray;

typedef struct AutoTuneDLL_DoubleArray {
    double* data;
    uint32_t count;
} AutoTuneDLL_DoubleArray;

// Coefficients in ascending powers of z; both arrays hold `count` values, the
// shorter polynomial padded with zeros at the high end.
typedef struct AutoTuneDLL_TransferFunction {
    double* num;
    double* den;
    uint32_t count;
    double sampleTime;  // seconds
} AutoTuneDLL_TransferFunction;

typedef struct AutoTuneDLL_FrequencyRespData {
    double* freq;               // Hz
    AutoTuneDLL_Complex* resp;  // linear complex response
    uint32_t count;             // length of both arrays
    double bandwidth;           // Hz
} AutoTuneDLL_FrequencyRespData;

typedef struct AutoTuneDLL_OpenLoopData {
    double frequency;  // excitation frequency, Hz
    double* time;      // seconds, equally spaced
    double* input;     // excitation
    double* output;    // response
    uint32_t count;    // length of the three arrays
} AutoTuneDLL_OpenLoopData;

typedef struct AutoTuneDLL_CurrentLoopGains {
    double kp;
    double kiFrequency;  // Hz
} AutoTuneDLL_CurrentLoopGains;

typedef struct AutoTuneDLL_VelocityLoopGains {
    double kp;
    double kiFrequency;  // Hz
    double kdTerm;
    double scaleRatio;
    double bandwidthLimit;  // Hz
} AutoTuneDLL_VelocityLoopGains;

typedef struct AutoTuneDLL_PositionLoopGains {
    double kp;
    double kiFrequency;  // Hz
    double kdTerm;
    double scaleRatio;
    double innerBandwidth;  // Hz
} AutoTuneDLL_PositionLoopGains;

typedef struct AutoTuneDLL_CurrentLoopID {
    double naturalFrequency;  // Hz
    double damping;
    double gain;
    double inverseGain;
    double dampingTerm;
} AutoTuneDLL_CurrentLoopID;

typedef struct AutoTuneDLL_VelocityLoopID {
    double gain;
    double timeConstant;  // seconds
} AutoTuneDLL_VelocityLoopID;

typedef struct AutoTuneDLL_PositionLoopID {
    double gain;
    double timeConstant;  // seconds
} AutoTuneDLL_PositionLoopID;

// The kind of call a capture file holds.
typedef enum AutoTuneDLL_InputDataType {
    AutoTuneDLL_InputDataType_ProcessData = 0,
    AutoTuneDLL_InputDataType_IdentifyCurrentLoop = 1,
    AutoTuneDLL_InputDataType_IdentifyVelocityLoop = 2,
    AutoTuneDLL_InputDataType_CreateClosedLoopCurrentTransferFunction = 3,
    AutoTuneDLL_InputDataType_CreateClosedLoopVelocityTransferFunction = 4,
    AutoTuneDLL_InputDataType_CalculateCurrentLoopGains = 5,
    AutoTuneDLL_InputDataType_CalculateVelocityLoopGains = 6,
    AutoTuneDLL_InputDataType_ConvertToMagAndPhase = 7,
    AutoTuneDLL_InputDataType_ConvertToComplex = 8,
    AutoTuneDLL_InputDataType_CalculateFreqResp = 9,
    AutoTuneDLL_InputDataType_CalculateStepResp = 10,
    AutoTuneDLL_InputDataType_CalculateCoherence = 11,
    AutoTuneDLL_InputDataType_IdentifyPositionLoop = 12,
    AutoTuneDLL_InputDataType_CreateClosedLoopPositionAroundVelocityTransferFunction = 13,
    AutoTuneDLL_InputDataType_CalculatePositionAroundVelocityLoopGains = 14,
    AutoTuneDLL_InputDataType_IdentifyPositionAroundVelLoop = 15,
    AutoTuneDLL_InputDataType_CreateClosedLoopPositionAroundCurrentTransferFunction = 16,
    AutoTuneDLL_InputDataType_CalculatePositionAroundCurrentLoopGains = 17
} AutoTuneDLL_InputDataType;

// The inputs of one call, as a capture file holds them. Which slots a type
// uses follows the arguments of its call:
//   0: slot1 array of AutoTuneDLL_OpenLoopData pointers, slot2Count their number
//   1, 2, 12: slot1 measured AutoTuneDLL_FrequencyRespData
//   3, 13: slot1 plant; slot3, slot4, slot5 the three numbers of the call
//   4, 16: slot1 inner loop, slot2 plant; slot3 kp, slot4 kiFrequency, slot5 kdTerm
//   5, 10: slot1 transfer function; slot3, slot4 the two numbers of the call
//   6, 17: slot1 plant; slot3 scaleNumerator, slot4 scaleDenominator,
//          slot5Pointer inner loop, slot6 damping, slot7 bandwidth
//   7: slot1 AutoTuneDLL_ComplexArray; 8: slot1 AutoTuneDLL_MagPhaseArray
//   9: slot1 transfer function; 11: slot1 AutoTuneDLL_OpenLoopData
//   14: slot1 plant; slot3 scaleNumerator, slot4 scaleDenominator, slot5 damping, slot6 bandwidth
//   15: slot1 velocity loop; slot3 scale
// A record read back owns its records; unused slots are zero.
typedef struct AutoTuneDLL_InputData {
    uint16_t type;  // AutoTuneDLL_InputDataType
    void* slot1;
    union {
        void* slot2;
        uint32_t slot2Count;
    };
    double slot3;
    double slot4;
    union {
        double slot5;
        void* slot5Pointer;
    };
    double slot6;
    double slot7;
} AutoTuneDLL_InputData;

// Create functions return 2 when `record` is null or already points at a
// record; otherwise they store a zeroed record (with zeroed arrays of `count`
// elements, null arrays for 0) and return 0. Destroy functions accept null.
TUNECORE_API int32_t AutoTuneDLL_CreateTransferFunction(AutoTuneDLL_TransferFunction** record, uint32_t count);
TUNECORE_API void AutoTuneDLL_DestroyTransferFunction(AutoTuneDLL_TransferFunction* record);
TUNECORE_API int32_t AutoTuneDLL_CreateFrequencyRespData(AutoTuneDLL_FrequencyRespData** record, uint32_t count);
TUNECORE_API void AutoTuneDLL_DestroyFrequencyRespData(AutoTuneDLL_FrequencyRespData* record);
TUNECORE_API int32_t AutoTuneDLL_CreateOpenLoopData(AutoTuneDLL_OpenLoopData** record, uint32_t count);
TUNECORE_API void AutoTuneDLL_DestroyOpenLoopData(AutoTuneDLL_OpenLoopData* record);
TUNECORE_API int32_t AutoTuneDLL_CreateComplexArray(AutoTuneDLL_ComplexArray** record, uint32_t count);
TUNECORE_API void AutoTuneDLL_DestroyComplexArray(AutoTuneDLL_ComplexArray* record);
TUNECORE_API int32_t AutoTuneDLL_CreateMagPhaseArray(AutoTuneDLL_MagPhaseArray** record, uint32_t count);
TUNECORE_API void AutoTuneDLL_DestroyMagPhaseArray(AutoTuneDLL_MagPhaseArray* record);
TUNECORE_API int32_t AutoTuneDLL_CreateDoubleArray(AutoTuneDLL_DoubleArray** record, uint32_t count);
TUNECORE_API void AutoTuneDLL_DestroyDoubleArray(AutoTuneDLL_DoubleArray* record);
TUNECORE_API int32_t AutoTuneDLL_CreateCurrentLoopGains(AutoTuneDLL_CurrentLoopGains** record);
TUNECORE_API void AutoTuneDLL_DestroyCurrentLoopGains(AutoTuneDLL_CurrentLoopGains* record);
TUNECORE_API int32_t AutoTuneDLL_CreateVelocityLoopGains(AutoTuneDLL_VelocityLoopGains** record);
TUNECORE_API void AutoTuneDLL_DestroyVelocityLoopGains(AutoTuneDLL_VelocityLoopGains* record);
TUNECORE_API int32_t AutoTuneDLL_CreatePositionLoopGains(AutoTuneDLL_PositionLoopGains** record);
TUNECORE_API void AutoTuneDLL_DestroyPositionLoopGains(AutoTuneDLL_PositionLoopGains* record);
TUNECORE_API int32_t AutoTuneDLL_CreateCurrentLoopID(AutoTuneDLL_CurrentLoopID** record);
TUNECORE_API void AutoTuneDLL_DestroyCurrentLoopID(AutoTuneDLL_CurrentLoopID* record);
TUNECORE_API int32_t AutoTuneDLL_CreateVelocityLoopID(AutoTuneDLL_VelocityLoopID** record);
TUNECORE_API void AutoTuneDLL_DestroyVelocityLoopID(AutoTuneDLL_VelocityLoopID* record);
TUNECORE_API int32_t AutoTuneDLL_CreatePositionLoopID(AutoTuneDLL_PositionLoopID** record);
TUNECORE_API void AutoTuneDLL_DestroyPositionLoopID(AutoTuneDLL_PositionLoopID* record);

// Measured frequency response of a stepped-sine run: one point per distinct
// excitation frequency, ascending (the first record of a frequency wins; null
// entries are skipped). Records of 256 samples or fewer are refused (2).
TUNECORE_API int32_t AutoTuneDLL_ProcessData(AutoTuneDLL_OpenLoopData** records, uint32_t count,
                                             AutoTuneDLL_FrequencyRespData* out);
// The largest magnitude-squared coherence between excitation and response
// over the lower half of the spectrum.
TUNECORE_API int32_t AutoTuneDLL_CalculateCoherence(AutoTuneDLL_OpenLoopData* record, double* result);

// Plant identification from a measured response. The measured record's
// arrays are replaced by new ones holding the same values.
TUNECORE_API int32_t AutoTuneDLL_IdentifyCurrentLoop(AutoTuneDLL_FrequencyRespData* measured,
                                                     AutoTuneDLL_CurrentLoopID* id,
                                                     AutoTuneDLL_TransferFunction* plant);
TUNECORE_API int32_t AutoTuneDLL_IdentifyVelocityLoop(AutoTuneDLL_FrequencyRespData* measured,
                                                      AutoTuneDLL_VelocityLoopID* id,
                                                      AutoTuneDLL_TransferFunction* plant);
TUNECORE_API int32_t AutoTuneDLL_IdentifyPositionLoop(AutoTuneDLL_FrequencyRespData* measured,
                                                      AutoTuneDLL_PositionLoopID* id,
                                                      AutoTuneDLL_TransferFunction* plant);
// The position plant of a closed velocity loop: the loop, an integrator and 1 / scale.
TUNECORE_API int32_t AutoTuneDLL_IdentifyPositionAroundVelLoop(AutoTuneDLL_TransferFunction* velocityLoop, double scale,
                                                               AutoTuneDLL_TransferFunction* out);

// Closed loops for given gains (kiFrequency in Hz, kdTerm = derivative time x 2 pi).
TUNECORE_API int32_t AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(AutoTuneDLL_TransferFunction* plant,
                                                                         double forwardGain, double kp,
                                                                         double kiFrequency,
                                                                         AutoTuneDLL_TransferFunction* out);
TUNECORE_API int32_t AutoTuneDLL_CreateClosedLoopVelocityTransferFunction(AutoTuneDLL_TransferFunction* innerLoop,
                                                                          AutoTuneDLL_TransferFunction* plant,
                                                                          double kp, double kiFrequency, double kdTerm,
                                                                          AutoTuneDLL_TransferFunction* out);
TUNECORE_API int32_t AutoTuneDLL_CreateClosedLoopPositionAroundCurrentTransferFunction(
    AutoTuneDLL_TransferFunction* innerLoop, AutoTuneDLL_TransferFunction* plant, double kp, double kiFrequency,
    double kdTerm, AutoTuneDLL_TransferFunction* out);
TUNECORE_API int32_t AutoTuneDLL_CreateClosedLoopPositionAroundVelocityTransferFunction(
    AutoTuneDLL_TransferFunction* plant, double kp, double kiFrequency, double kdTerm,
    AutoTuneDLL_TransferFunction* out);

// Response at 0, 1, 2, ... Hz up to the sample rate, with the bandwidth.
TUNECORE_API int32_t AutoTuneDLL_CalculateFreqResp(AutoTuneDLL_TransferFunction* transferFunction,
                                                   AutoTuneDLL_FrequencyRespData* out);
// Step response over one second (the first sample 0); `span` is checked only.
TUNECORE_API int32_t AutoTuneDLL_CalculateStepResp(AutoTuneDLL_TransferFunction* transferFunction, double span,
                                                   double amplitude, AutoTuneDLL_DoubleArray* out);
// Element-wise conversions; the output must have the input's count.
TUNECORE_API int32_t AutoTuneDLL_ConvertToMagAndPhase(AutoTuneDLL_ComplexArray* input,
                                                      AutoTuneDLL_MagPhaseArray* output);
TUNECORE_API int32_t AutoTuneDLL_ConvertToComplex(AutoTuneDLL_MagPhaseArray* input, AutoTuneDLL_ComplexArray* output);

// Loop gains for a damping or bandwidth target on an identified plant; the
// resulting closed loop is written too.
TUNECORE_API int32_t AutoTuneDLL_CalculateCurrentLoopGains(AutoTuneDLL_TransferFunction* plant, double forwardGain,
                                                           double dampingTarget, AutoTuneDLL_CurrentLoopGains* gains,
                                                           AutoTuneDLL_TransferFunction* closedLoop);
TUNECORE_API int32_t AutoTuneDLL_CalculateVelocityLoopGains(AutoTuneDLL_TransferFunction* plant, double scaleNumerator,
                                                            double scaleDenominator,
                                                            AutoTuneDLL_TransferFunction* innerLoop, double damping,
                                                            double bandwidth, AutoTuneDLL_VelocityLoopGains* gains,
                                                            AutoTuneDLL_TransferFunction* closedLoop);
TUNECORE_API int32_t AutoTuneDLL_CalculatePositionAroundCurrentLoopGains(AutoTuneDLL_TransferFunction* plant,
                                                                         double scaleNumerator, double scaleDenominator,
                                                                         AutoTuneDLL_TransferFunction* innerLoop,
                                                                         double damping, double bandwidth,
                                                                         AutoTuneDLL_PositionLoopGains* gains,
                                                                         AutoTuneDLL_TransferFunction* closedLoop);
TUNECORE_API int32_t AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(
    AutoTuneDLL_TransferFunction* plant, AutoTuneDLL_TransferFunction* innerLoop, double scaleNumerator,
    double scaleDenominator, double damping, double bandwidth, AutoTuneDLL_PositionLoopGains* gains,
    AutoTuneDLL_TransferFunction* closedLoop);

// Debug mode (on exactly when `mode` is 1) writes a capture file of every
// computing call's inputs into the debug directory; outside debug mode only
// failing calls are captured, when the directory exists. The directory starts
// empty; `path` is `length` bytes of a file-system path.
TUNECORE_API int32_t AutoTuneDLL_SetDebugMode(int32_t mode);
TUNECORE_API int32_t AutoTuneDLL_SetDebugDirectory(const char* path, int32_t length);
// Reads a capture file into a new record; a damaged file gives 1 with the
// reason as the last error (also written to standard output).
TUNECORE_API int32_t AutoTuneDLL_CreateInputData(AutoTuneDLL_InputData** record, const char* path, int32_t length);
TUNECORE_API void AutoTuneDLL_DestroyAutoTuneDLL_InputData(AutoTuneDLL_InputData* record);

// Copies min(size, length) bytes of the last error text into `buffer`, and a
// terminating zero when there is room for it. Returns 2 for a null buffer or
// a size of 0.
TUNECORE_API int32_t AutoTuneDLL_GetLastError(char* buffer, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
