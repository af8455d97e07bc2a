#include "transfer/digital/RegistersTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/digital/Registers.h"

#include <cmath>

namespace jov::motion::drive::transfer::digital {

namespace {

constexpr int kRegistersObject = 52;
constexpr int kRegisterCount = static_cast<int>(model::digital::Registers::kRegisterCount);

}  // namespace

RegistersTransfer::RegistersTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kRegistersGroup, host)
{}

model::digital::Registers& RegistersTransfer::Record(int copy) const
{
    return GetModel(copy).GetDigital().GetRegisters();
}

bool RegistersTransfer::FromCache(int model)
{
    SelectModel(model);
    model::digital::Registers& registers = Record(model);
    if (config::CacheEditor* editor = GetCacheEditor()) {
        for (int n = 0; n < kRegisterCount; ++n) {
            double value = 0.0;
            if (editor->getValue<double>(kRegistersObject, n, value))
                registers.SetCommandedInput(static_cast<std::size_t>(n), value * GetScale(kRegistersObject, n));
        }
    }
    registers.SetCount(kRegisterCount);
    return !(Record(0) == Record(1));
}

bool RegistersTransfer::ToCache(bool writeEachParameter, bool wait)
{
    if (Record(0) == Record(1))
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    bool ok = true;
    for (int n = 0; n < kRegisterCount; ++n) {
        const auto index = static_cast<std::size_t>(n);
        const double working = Record(1).GetCommandedInput(index);
        if (working == Record(0).GetCommandedInput(index))
            continue;
        const double scale = GetScale(kRegistersObject, n);
        double raw = working / scale;
        if (const config::FixedPointFormat* format = GetFormat(kRegistersObject, n))
            raw = format->Quantize(raw);
        bool stored = std::isfinite(raw) && editor->setValue<double>(kRegistersObject, n, raw);
        if (stored && writeEachParameter)
            stored = TransferParameter(kRegistersObject, n, kDirectionWrite, wait);
        double readBack = 0.0;
        if (editor->getValue<double>(kRegistersObject, n, readBack)) {
            Record(0).SetCommandedInput(index, readBack * scale);
            Record(1).SetCommandedInput(index, readBack * scale);
        } else {
            stored = false;
        }
        ok = stored && ok;
    }
    if (writeEachParameter)
        return ok;
    return TransferObject(kRegistersObject, kDirectionWrite, wait) && ok;
}

bool RegistersTransfer::Exchange(bool wait)
{
    return TransferObject(kRegistersObject, kDirectionRead, wait);
}

void RegistersTransfer::Sync()
{
    Record(1) = Record(0);
}

double RegistersTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (objectId != kRegistersObject || parameter < 0 || parameter >= kRegisterCount || format == nullptr)
        return 0.0;
    return format->RoundForDisplay(Record(1).GetCommandedInput(static_cast<std::size_t>(parameter)),
                                   GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::digital
