#include "transfer/control/StartupOptionsTransfer.h"

#include "model/DriveModel.h"

namespace jov::motion::drive::transfer::control {

namespace {

// Fields of the start-up sequence word.
constexpr unsigned kSequenceField0 = 0;
constexpr unsigned kSequenceField1 = 1;
constexpr unsigned kPhaseDetectOn = 2;
constexpr unsigned kSequenceField3 = 3;
constexpr unsigned kSequenceField4 = 4;
// Phase-detect choices of the model: off, or one of the two methods the drive offers.
constexpr std::int32_t kPhaseDetectOff = 0;
constexpr std::int32_t kFirstPhaseDetectMethod = 1;
constexpr std::int32_t kLastPhaseDetectMethod = 2;

}  // namespace

StartupOptionsTransfer::StartupOptionsTransfer(DriveController* drive, ITransferHost* host)
    : ControlTransfer(drive, kStartupOptionsGroup, host)
{}

model::StartupOptions& StartupOptionsTransfer::Options(int copy) const
{
    return GetModel(copy).GetControl().startupOptions;
}

bool StartupOptionsTransfer::ReadField(int parameter, unsigned field, unsigned short& value) const
{
    return GetCacheEditor() != nullptr &&
           GetCacheEditor()->getField<unsigned short>(kPowerUpObject, parameter, field, value);
}

void StartupOptionsTransfer::WriteField(int parameter, unsigned field, unsigned short value)
{
    if (GetCacheEditor() != nullptr)
        GetCacheEditor()->setField<unsigned short>(kPowerUpObject, parameter, field, value);
}

bool StartupOptionsTransfer::FromCache(int model)
{
    SelectModel(model);
    model::StartupOptions& options = Options(model);
    unsigned short field = 0;
    if (ReadField(kSequenceParameter, kSequenceField0, field))
        options.sequenceField0Inverted = field == 0 ? 1 : 0;
    if (ReadField(kSequenceParameter, kSequenceField1, field))
        options.sequenceField1 = field != 0 ? 1 : 0;
    if (ReadField(kSequenceParameter, kPhaseDetectOn, field)) {
        unsigned short method = 0;
        if (field == 0)
            options.startupPhaseDetect = kPhaseDetectOff;
        else if (GetCacheEditor()->getValue<unsigned short>(kPowerUpObject, kPhaseDetectParameter, method))
            options.startupPhaseDetect = method <= 1 ? kFirstPhaseDetectMethod + method : kPhaseDetectOff;
    }
    if (ReadField(kSequenceParameter, kSequenceField3, field))
        options.sequenceField3 = field == 1 ? 1 : 0;
    if (ReadField(kSequenceParameter, kSequenceField4, field))
        options.sequenceField4 = field == 1 ? 1 : 0;

    const int version = GetVersionIndex();
    if (version >= kFirstRealtimeTriggerVersion && ReadField(kRealtimeTriggerParameter, 0, field))
        options.realtimeTrigger = field == 1 ? 1 : 0;
    if (version >= kFirstCrashStopVersion) {
        for (unsigned k = 1; k <= options.crashStopDetection.size(); ++k) {
            if (ReadField(kCrashStopParameter, k, field))
                options.crashStopDetection[k - 1] = field == 1 ? 1 : 0;
        }
    }
    return !(Options(0) == Options(1));
}

bool StartupOptionsTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    if (Options(0) == Options(1))
        return true;
    SelectModel(1);
    const model::StartupOptions& options = Options(1);
    WriteField(kSequenceParameter, kSequenceField0, options.sequenceField0Inverted ? 0 : 1);
    WriteField(kSequenceParameter, kSequenceField1, options.sequenceField1 == 1 ? 1 : 0);
    if (options.startupPhaseDetect == kPhaseDetectOff) {
        WriteField(kSequenceParameter, kPhaseDetectOn, 0);
        if (GetCacheEditor() != nullptr)
            GetCacheEditor()->setValue<unsigned short>(kPowerUpObject, kPhaseDetectParameter, 0);
    } else if (options.startupPhaseDetect >= kFirstPhaseDetectMethod &&
               options.startupPhaseDetect <= kLastPhaseDetectMethod) {
        WriteField(kSequenceParameter, kPhaseDetectOn, 1);
        if (GetCacheEditor() != nullptr)
            GetCacheEditor()->setValue<unsigned short>(
                kPowerUpObject, kPhaseDetectParameter,
                static_cast<unsigned short>(options.startupPhaseDetect - kFirstPhaseDetectMethod));
    }
    WriteField(kSequenceParameter, kSequenceField3, options.sequenceField3 ? 1 : 0);
    WriteField(kSequenceParameter, kSequenceField4, options.sequenceField4 ? 1 : 0);

    const int version = GetVersionIndex();
    if (version >= kFirstRealtimeTriggerVersion)
        WriteField(kRealtimeTriggerParameter, 0, options.realtimeTrigger ? 1 : 0);
    if (version >= kFirstCrashStopVersion) {
        WriteField(kCrashStopParameter, 0, 0);
        for (unsigned k = 1; k <= options.crashStopDetection.size(); ++k)
            WriteField(kCrashStopParameter, k, options.crashStopDetection[k - 1] ? 1 : 0);
    }
    Options(0) = options;
    // The drive takes the start-up options as one object, whatever the write flag says.
    return TransferObject(kPowerUpObject, kDirectionWrite, wait);
}

bool StartupOptionsTransfer::Exchange(bool wait)
{
    return TransferObject(kPowerUpObject, kDirectionRead, wait);
}

void StartupOptionsTransfer::Sync()
{
    Options(1) = Options(0);
}

}  // namespace jov::motion::drive::transfer::control
