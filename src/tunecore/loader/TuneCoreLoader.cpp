// The program's way to the auto-tune library: the library's functions, each loading the library
// (libtunecore.so beside the program) at its first call, so that the program starts without it
// and the numerical libraries it brings (FFTW, NLopt, Boost.Serialization, OpenMP).
//
// Where the library cannot be loaded, or lacks a function, the functions that give a result code
// give 1, "a failure was caught", and AutoTuneDLL_GetLastError tells why; the others do nothing
// (nothing could have been made by the library that they would free).
#include "tunecore/AutoTuneDLL.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kNotLoaded = 1;
constexpr const char* kLibrary = "libtunecore.so";

struct Library {
    void* handle = nullptr;
    std::string failure;
};

// The folder of the running program, with its closing slash; empty when unknown.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

const Library& TuneCore()
{
    static const Library library = [] {
        Library loaded;
        // Beside the program, as it is installed and built; else wherever the loader finds it.
        const std::string beside = ProgramFolder() + kLibrary;
        loaded.handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (loaded.handle == nullptr)
            loaded.handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (loaded.handle == nullptr) {
            const char* why = dlerror();
            loaded.failure =
                std::string("The auto-tune library could not be loaded: ") + (why != nullptr ? why : kLibrary);
        }
        return loaded;
    }();
    return library;
}

template <typename Function>
Function Resolve(const char* name)
{
    void* handle = TuneCore().handle;
    return handle != nullptr ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

}  // namespace

// The library's function of that name, looked up once; null when it cannot be had.
#define TUNECORE_FUNCTION(name)                                                                                        \
    [] {                                                                                                               \
        static const auto resolved = Resolve<decltype(&::name)>(#name);                                                \
        return resolved;                                                                                               \
    }()

extern "C" {

int32_t AutoTuneDLL_CreateTransferFunction(AutoTuneDLL_TransferFunction** record, uint32_t count)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateTransferFunction);
    return function != nullptr ? function(record, count) : kNotLoaded;
}

void AutoTuneDLL_DestroyTransferFunction(AutoTuneDLL_TransferFunction* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyTransferFunction))
        function(record);
}

int32_t AutoTuneDLL_CreateFrequencyRespData(AutoTuneDLL_FrequencyRespData** record, uint32_t count)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateFrequencyRespData);
    return function != nullptr ? function(record, count) : kNotLoaded;
}

void AutoTuneDLL_DestroyFrequencyRespData(AutoTuneDLL_FrequencyRespData* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyFrequencyRespData))
        function(record);
}

int32_t AutoTuneDLL_CreateOpenLoopData(AutoTuneDLL_OpenLoopData** record, uint32_t count)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateOpenLoopData);
    return function != nullptr ? function(record, count) : kNotLoaded;
}

void AutoTuneDLL_DestroyOpenLoopData(AutoTuneDLL_OpenLoopData* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyOpenLoopData))
        function(record);
}

int32_t AutoTuneDLL_CreateComplexArray(AutoTuneDLL_ComplexArray** record, uint32_t count)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateComplexArray);
    return function != nullptr ? function(record, count) : kNotLoaded;
}

void AutoTuneDLL_DestroyComplexArray(AutoTuneDLL_ComplexArray* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyComplexArray))
        function(record);
}

int32_t AutoTuneDLL_CreateMagPhaseArray(AutoTuneDLL_MagPhaseArray** record, uint32_t count)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateMagPhaseArray);
    return function != nullptr ? function(record, count) : kNotLoaded;
}

void AutoTuneDLL_DestroyMagPhaseArray(AutoTuneDLL_MagPhaseArray* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyMagPhaseArray))
        function(record);
}

int32_t AutoTuneDLL_CreateDoubleArray(AutoTuneDLL_DoubleArray** record, uint32_t count)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateDoubleArray);
    return function != nullptr ? function(record, count) : kNotLoaded;
}

void AutoTuneDLL_DestroyDoubleArray(AutoTuneDLL_DoubleArray* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyDoubleArray))
        function(record);
}

int32_t AutoTuneDLL_CreateCurrentLoopGains(AutoTuneDLL_CurrentLoopGains** record)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateCurrentLoopGains);
    return function != nullptr ? function(record) : kNotLoaded;
}

void AutoTuneDLL_DestroyCurrentLoopGains(AutoTuneDLL_CurrentLoopGains* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyCurrentLoopGains))
        function(record);
}

int32_t AutoTuneDLL_CreateVelocityLoopGains(AutoTuneDLL_VelocityLoopGains** record)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateVelocityLoopGains);
    return function != nullptr ? function(record) : kNotLoaded;
}

void AutoTuneDLL_DestroyVelocityLoopGains(AutoTuneDLL_VelocityLoopGains* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyVelocityLoopGains))
        function(record);
}

int32_t AutoTuneDLL_CreatePositionLoopGains(AutoTuneDLL_PositionLoopGains** record)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreatePositionLoopGains);
    return function != nullptr ? function(record) : kNotLoaded;
}

void AutoTuneDLL_DestroyPositionLoopGains(AutoTuneDLL_PositionLoopGains* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyPositionLoopGains))
        function(record);
}

int32_t AutoTuneDLL_CreateCurrentLoopID(AutoTuneDLL_CurrentLoopID** record)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateCurrentLoopID);
    return function != nullptr ? function(record) : kNotLoaded;
}

void AutoTuneDLL_DestroyCurrentLoopID(AutoTuneDLL_CurrentLoopID* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyCurrentLoopID))
        function(record);
}

int32_t AutoTuneDLL_CreateVelocityLoopID(AutoTuneDLL_VelocityLoopID** record)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateVelocityLoopID);
    return function != nullptr ? function(record) : kNotLoaded;
}

void AutoTuneDLL_DestroyVelocityLoopID(AutoTuneDLL_VelocityLoopID* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyVelocityLoopID))
        function(record);
}

int32_t AutoTuneDLL_CreatePositionLoopID(AutoTuneDLL_PositionLoopID** record)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreatePositionLoopID);
    return function != nullptr ? function(record) : kNotLoaded;
}

void AutoTuneDLL_DestroyPositionLoopID(AutoTuneDLL_PositionLoopID* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyPositionLoopID))
        function(record);
}

int32_t AutoTuneDLL_ProcessData(AutoTuneDLL_OpenLoopData** records, uint32_t count, AutoTuneDLL_FrequencyRespData* out)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_ProcessData);
    return function != nullptr ? function(records, count, out) : kNotLoaded;
}

int32_t AutoTuneDLL_CalculateCoherence(AutoTuneDLL_OpenLoopData* record, double* result)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CalculateCoherence);
    return function != nullptr ? function(record, result) : kNotLoaded;
}

int32_t AutoTuneDLL_IdentifyCurrentLoop(AutoTuneDLL_FrequencyRespData* measured, AutoTuneDLL_CurrentLoopID* id,
                                        AutoTuneDLL_TransferFunction* plant)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_IdentifyCurrentLoop);
    return function != nullptr ? function(measured, id, plant) : kNotLoaded;
}

int32_t AutoTuneDLL_IdentifyVelocityLoop(AutoTuneDLL_FrequencyRespData* measured, AutoTuneDLL_VelocityLoopID* id,
                                         AutoTuneDLL_TransferFunction* plant)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_IdentifyVelocityLoop);
    return function != nullptr ? function(measured, id, plant) : kNotLoaded;
}

int32_t AutoTuneDLL_IdentifyPositionLoop(AutoTuneDLL_FrequencyRespData* measured, AutoTuneDLL_PositionLoopID* id,
                                         AutoTuneDLL_TransferFunction* plant)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_IdentifyPositionLoop);
    return function != nullptr ? function(measured, id, plant) : kNotLoaded;
}

int32_t AutoTuneDLL_IdentifyPositionAroundVelLoop(AutoTuneDLL_TransferFunction* velocityLoop, double scale,
                                                  AutoTuneDLL_TransferFunction* out)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_IdentifyPositionAroundVelLoop);
    return function != nullptr ? function(velocityLoop, scale, out) : kNotLoaded;
}

int32_t AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(AutoTuneDLL_TransferFunction* plant, double forwardGain,
                                                            double kp, double kiFrequency,
                                                            AutoTuneDLL_TransferFunction* out)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateClosedLoopCurrentTransferFunction);
    return function != nullptr ? function(plant, forwardGain, kp, kiFrequency, out) : kNotLoaded;
}

int32_t AutoTuneDLL_CreateClosedLoopVelocityTransferFunction(AutoTuneDLL_TransferFunction* innerLoop,
                                                             AutoTuneDLL_TransferFunction* plant, double kp,
                                                             double kiFrequency, double kdTerm,
                                                             AutoTuneDLL_TransferFunction* out)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateClosedLoopVelocityTransferFunction);
    return function != nullptr ? function(innerLoop, plant, kp, kiFrequency, kdTerm, out) : kNotLoaded;
}

int32_t AutoTuneDLL_CreateClosedLoopPositionAroundCurrentTransferFunction(AutoTuneDLL_TransferFunction* innerLoop,
                                                                          AutoTuneDLL_TransferFunction* plant,
                                                                          double kp, double kiFrequency, double kdTerm,
                                                                          AutoTuneDLL_TransferFunction* out)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateClosedLoopPositionAroundCurrentTransferFunction);
    return function != nullptr ? function(innerLoop, plant, kp, kiFrequency, kdTerm, out) : kNotLoaded;
}

int32_t AutoTuneDLL_CreateClosedLoopPositionAroundVelocityTransferFunction(AutoTuneDLL_TransferFunction* plant,
                                                                           double kp, double kiFrequency, double kdTerm,
                                                                           AutoTuneDLL_TransferFunction* out)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateClosedLoopPositionAroundVelocityTransferFunction);
    return function != nullptr ? function(plant, kp, kiFrequency, kdTerm, out) : kNotLoaded;
}

int32_t AutoTuneDLL_CalculateFreqResp(AutoTuneDLL_TransferFunction* transferFunction,
                                      AutoTuneDLL_FrequencyRespData* out)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CalculateFreqResp);
    return function != nullptr ? function(transferFunction, out) : kNotLoaded;
}

int32_t AutoTuneDLL_CalculateStepResp(AutoTuneDLL_TransferFunction* transferFunction, double span, double amplitude,
                                      AutoTuneDLL_DoubleArray* out)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CalculateStepResp);
    return function != nullptr ? function(transferFunction, span, amplitude, out) : kNotLoaded;
}

int32_t AutoTuneDLL_ConvertToMagAndPhase(AutoTuneDLL_ComplexArray* input, AutoTuneDLL_MagPhaseArray* output)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_ConvertToMagAndPhase);
    return function != nullptr ? function(input, output) : kNotLoaded;
}

int32_t AutoTuneDLL_ConvertToComplex(AutoTuneDLL_MagPhaseArray* input, AutoTuneDLL_ComplexArray* output)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_ConvertToComplex);
    return function != nullptr ? function(input, output) : kNotLoaded;
}

int32_t AutoTuneDLL_CalculateCurrentLoopGains(AutoTuneDLL_TransferFunction* plant, double forwardGain,
                                              double dampingTarget, AutoTuneDLL_CurrentLoopGains* gains,
                                              AutoTuneDLL_TransferFunction* closedLoop)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CalculateCurrentLoopGains);
    return function != nullptr ? function(plant, forwardGain, dampingTarget, gains, closedLoop) : kNotLoaded;
}

int32_t AutoTuneDLL_CalculateVelocityLoopGains(AutoTuneDLL_TransferFunction* plant, double scaleNumerator,
                                               double scaleDenominator, AutoTuneDLL_TransferFunction* innerLoop,
                                               double damping, double bandwidth, AutoTuneDLL_VelocityLoopGains* gains,
                                               AutoTuneDLL_TransferFunction* closedLoop)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CalculateVelocityLoopGains);
    return function != nullptr
               ? function(plant, scaleNumerator, scaleDenominator, innerLoop, damping, bandwidth, gains, closedLoop)
               : kNotLoaded;
}

int32_t AutoTuneDLL_CalculatePositionAroundCurrentLoopGains(AutoTuneDLL_TransferFunction* plant, double scaleNumerator,
                                                            double scaleDenominator,
                                                            AutoTuneDLL_TransferFunction* innerLoop, double damping,
                                                            double bandwidth, AutoTuneDLL_PositionLoopGains* gains,
                                                            AutoTuneDLL_TransferFunction* closedLoop)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CalculatePositionAroundCurrentLoopGains);
    return function != nullptr
               ? function(plant, scaleNumerator, scaleDenominator, innerLoop, damping, bandwidth, gains, closedLoop)
               : kNotLoaded;
}

int32_t AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(AutoTuneDLL_TransferFunction* plant,
                                                             AutoTuneDLL_TransferFunction* innerLoop,
                                                             double scaleNumerator, double scaleDenominator,
                                                             double damping, double bandwidth,
                                                             AutoTuneDLL_PositionLoopGains* gains,
                                                             AutoTuneDLL_TransferFunction* closedLoop)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CalculatePositionAroundVelocityLoopGains);
    return function != nullptr
               ? function(plant, innerLoop, scaleNumerator, scaleDenominator, damping, bandwidth, gains, closedLoop)
               : kNotLoaded;
}

int32_t AutoTuneDLL_SetDebugMode(int32_t mode)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_SetDebugMode);
    return function != nullptr ? function(mode) : kNotLoaded;
}

int32_t AutoTuneDLL_SetDebugDirectory(const char* path, int32_t length)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_SetDebugDirectory);
    return function != nullptr ? function(path, length) : kNotLoaded;
}

int32_t AutoTuneDLL_CreateInputData(AutoTuneDLL_InputData** record, const char* path, int32_t length)
{
    const auto function = TUNECORE_FUNCTION(AutoTuneDLL_CreateInputData);
    return function != nullptr ? function(record, path, length) : kNotLoaded;
}

void AutoTuneDLL_DestroyAutoTuneDLL_InputData(AutoTuneDLL_InputData* record)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_DestroyAutoTuneDLL_InputData))
        function(record);
}

int32_t AutoTuneDLL_GetLastError(char* buffer, uint32_t size)
{
    if (const auto function = TUNECORE_FUNCTION(AutoTuneDLL_GetLastError))
        return function(buffer, size);
    if (buffer == nullptr || size == 0)
        return 2;
    std::string text = TuneCore().failure;
    if (text.empty())
        text = "The auto-tune library lacks the function asked for.";
    const std::size_t length = std::min<std::size_t>(size, text.size());
    std::memcpy(buffer, text.data(), length);
    if (length < size)
        buffer[length] = '\0';
    return 0;
}

}  // extern "C"
