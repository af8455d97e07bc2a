#include "transfer/digital/ControlBoardTransfers.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitIds.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/digital/ControlSignal.h"
#include "model/digital/Functionality.h"
#include "model/digital/SignalSet.h"

#include <bit>
#include <memory>
#include <utility>

namespace jov::motion::drive::transfer::digital {

namespace {

namespace md = model::digital;

using jov::motion::drive::config::kControlBoardConfig;
using jov::motion::drive::config::kFirmwareConfig208D;
using jov::motion::drive::config::kFirmwareConfig2090;
using jov::motion::drive::config::kSignalConfig;
constexpr int kGroupedLayoutProbe = 108;
constexpr int kSupportedAlgorithms = 192;
// The group that stands for the second encoder's fixed resource in the grouped layout.
constexpr int kSecondEncoderGroup = 193;

// Reads one function group of the drive's functionality table into a pin slot of a signal, in the
// table's legacy layout (five 16-bit words per function) or its grouped layout (support word,
// consumed inputs, consumed outputs).
class PinDecoder {
public:
    PinDecoder(const config::CacheEditor& editor, bool grouped) : editor_(editor), grouped_(grouped) {}

    bool Grouped() const { return grouped_; }

    void Decode(md::DigitalSignal& signal, std::uint32_t slot, int first) const
    {
        if (grouped_)
            DecodeGrouped(signal, slot, first);
        else
            DecodeLegacy(signal, slot, first);
    }

    // A parameter of the table that reads non-zero.
    bool IsSet(int parameter) const
    {
        unsigned short value = 0;
        return editor_.getValue<unsigned short>(kSignalConfig, parameter, value) && value != 0;
    }

private:
    void DecodeLegacy(md::DigitalSignal& signal, std::uint32_t slot, int first) const
    {
        if (!IsSet(first))
            return;
        std::array<unsigned short, 4> words{};
        for (int i = 0; i < 4; ++i)
            editor_.getValue<unsigned short>(kSignalConfig, first + 1 + i, words[i]);
        signal.SetElement(slot, words[0], 0, words[1], words[2], words[3]);
    }

    void DecodeGrouped(md::DigitalSignal& signal, std::uint32_t slot, int first) const
    {
        if (first == kSecondEncoderGroup) {
            signal.SetElement(slot, 0, 0, 255, 0, 0);
            return;
        }
        unsigned short supported = 0;
        if (!editor_.getField<unsigned short>(kSignalConfig, first, 0, supported) || supported == 0)
            return;
        unsigned short shared = 0;
        unsigned short consumed = 0;
        editor_.getField<unsigned short>(kSignalConfig, first, 1, shared);
        editor_.getField<unsigned short>(kSignalConfig, first, 3, consumed);
        unsigned short inputs = 0;
        unsigned short outputs = 0;
        editor_.getValue<unsigned short>(kSignalConfig, first + 1, inputs);
        editor_.getValue<unsigned short>(kSignalConfig, first + 2, outputs);
        signal.SetElement(slot, inputs, outputs, consumed, 0, shared);
    }

    const config::CacheEditor& editor_;
    bool grouped_;
};

// Keeps the signal when its pin slot passes the check.
void AddIfValid(model::SignalSet& set, std::unique_ptr<md::DigitalSignal> signal, std::uint32_t slot)
{
    if (signal->IsElementValid(slot))
        set.AddSignal(std::move(signal));
}

std::uint32_t InputMaskOfValidSlots(const md::DigitalSignal& signal)
{
    std::uint32_t mask = 0;
    for (std::uint32_t slot = 0; slot < signal.GetElementCount(); ++slot)
        if (signal.IsElementValid(slot))
            mask |= signal.GetElement(slot).inputsConsumed;
    return mask;
}

template <class T>
T ReadCount(const config::CacheEditor& editor, int parameter, T absent, T current)
{
    T value = current;
    if (!editor.getValue<T>(kControlBoardConfig, parameter, value))
        return current;
    return value == absent ? T{0} : value;
}

// The drive's current sensor, bound to its current-sense signal: counts of the current sense to
// amperes, one count being the rated peak current of the power board.
void AddCurrentSensor(model::DriveModel& model, const config::ConfigVersion* version)
{
    std::unique_ptr<model::Device> device =
        model::CreateDevice(model::DeviceType::CurrentSensor, 0, 0, &model.GetDigital().GetSignalSet(), version);
    model::electrical::Sensor* sensor = device->GetSensor(0);
    sensor->SetRawUnit(config::QuantityIds::Rate);
    sensor->SetUnit(config::QuantityIds::Current);
    auto calibration = std::make_unique<model::electrical::Calibration_Linear>();
    calibration->setUnit(model::electrical::Calibration::kInputUnit,
                         config::PredefinedUnits::Get(config::UnitIds::Count));
    calibration->setUnit(model::electrical::Calibration::kOutputUnit,
                         config::PredefinedUnits::Get(config::UnitIds::Ampere));
    calibration->SetOffset(0.0);
    calibration->SetGain(model.GetElectrical().GetPowerBoard().ratedPeakCurrent);
    sensor->SetCalibration(std::move(calibration));
    model.GetElectrical().GetDeviceSet().AddDevice(std::move(device), model::DeviceSet::kDriveLevel);
}

}  // namespace

std::string FormatHardwareId(std::uint16_t id)
{
    return std::to_string(id >> 6) + "." + std::to_string(id & 0x3F);
}

ControlBoardTransfer::ControlBoardTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kControlBoardGroup, host)
{}

model::SignalSet& ControlBoardTransfer::Signals(int copy) const
{
    return GetModel(copy).GetDigital().GetSignalSet();
}

bool ControlBoardTransfer::FromCache(int model)
{
    SelectModel(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    model::SignalSet& set = Signals(model);

    const std::pair<int, void (model::SignalSet::*)(const std::string&)> texts[] = {
        {1, &model::SignalSet::SetBoardName},
        {2, &model::SignalSet::SetBoardVersion},
        {4, &model::SignalSet::SetBuildDate},
        {5, &model::SignalSet::SetBuildTime},
        {3, &model::SignalSet::SetSerialNumber},
        {13, &model::SignalSet::SetProductName},
        {15, &model::SignalSet::SetProductSerialNumber},
    };
    for (const auto& [parameter, setter] : texts) {
        std::string text;
        if (editor->getValue<std::string>(kControlBoardConfig, parameter, text))
            (set.*setter)(text);
    }
    const std::pair<int, void (model::SignalSet::*)(const std::string&)> hardwareIds[] = {
        {0, &model::SignalSet::SetControlBoardHardwareId},
        {25, &model::SignalSet::SetCommBoardHardwareId},
        {26, &model::SignalSet::SetFeedbackBoardHardwareId},
    };
    for (const auto& [parameter, setter] : hardwareIds) {
        unsigned short id = 0;
        if (editor->getValue<unsigned short>(kControlBoardConfig, parameter, id))
            (set.*setter)(FormatHardwareId(id));
    }
    constexpr int countParameters[model::SignalSet::kCountCount] = {8, 9, 6, 7};
    for (int n = 0; n < model::SignalSet::kCountCount; ++n) {
        unsigned short count = 0;
        if (editor->getValue<unsigned short>(kControlBoardConfig, countParameters[n], count))
            set.SetSignalCount(n, count == 0xFFFF ? 0 : count);
    }

    // The grouped layout of the functionality table is told by its first group being readable.
    unsigned short probe = 0;
    const PinDecoder pins(*editor, editor->getValue<unsigned short>(kSignalConfig, kGroupedLayoutProbe, probe));
    const bool grouped = pins.Grouped();

    set.AddSignal(std::make_unique<md::CurrentSense>());
    AddCurrentSensor(GetSelectedModel(), GetConfigVersion());

    set.AddSignal(std::make_unique<md::EncoderInput>(0));
    auto secondEncoder = std::make_unique<md::EncoderInput>(1);
    if (grouped)
        pins.Decode(*secondEncoder, 0, kSecondEncoderGroup);
    set.AddSignal(std::move(secondEncoder));
    for (int n = 0; n < 3; ++n)
        set.AddSignal(std::make_unique<md::CommutationInput>(n));

    auto timing = std::make_unique<md::CommutationTiming>();
    pins.Decode(*timing, 0, grouped ? 135 : 56);
    AddIfValid(set, std::move(timing), 0);

    const int captureUnit = grouped ? 117 : 76;
    if (pins.IsSet(captureUnit)) {
        constexpr int legacyCaptures[] = {26, 31, 36};
        constexpr int groupedCaptures[] = {120, 123, 126};
        for (int k = 0; k < 3; ++k) {
            auto capture = std::make_unique<md::CaptureInput>(k);
            pins.Decode(*capture, 0, captureUnit);
            pins.Decode(*capture, 1, grouped ? groupedCaptures[k] : legacyCaptures[k]);
            AddIfValid(set, std::move(capture), 1);
        }
    }

    const int emulation = grouped ? 138 : 61;
    if (pins.IsSet(emulation)) {
        auto output = std::make_unique<md::EncoderOutput>();
        pins.Decode(*output, 0, emulation);
        AddIfValid(set, std::move(output), 0);
    }

    const int pwm = grouped ? 129 : 41;
    auto pwmInput = std::make_unique<md::PWMInput>();
    pins.Decode(*pwmInput, 0, pwm);
    if (pwmInput->IsElementValid(0)) {
        set.AddSignal(std::move(pwmInput));
        auto pwmDir = std::make_unique<md::PWMDirInput>();
        pins.Decode(*pwmDir, 0, pwm);
        pins.Decode(*pwmDir, 1, grouped ? 132 : 46);
        if (std::popcount(InputMaskOfValidSlots(*pwmDir)) == 2)
            set.AddSignal(std::move(pwmDir));
    }

    set.AddSignal(std::make_unique<md::StepAndDirInput>());

    bool thermistor = false;
    if (grouped) {
        unsigned short field = 0;
        thermistor = editor->getField<unsigned int>(kSignalConfig, kSupportedAlgorithms, 30, field) && field != 0;
    } else {
        thermistor = pins.IsSet(51);
    }
    if (thermistor)
        set.AddSignal(std::make_unique<md::ThermistorInput>());

    constexpr int storageParameters[model::SignalSet::kStorageAreaCount] = {19, 20, 21, 18};
    for (int area = 0; area < model::SignalSet::kStorageAreaCount; ++area) {
        unsigned int size = 0;
        if (editor->getValue<unsigned int>(kControlBoardConfig, storageParameters[area], size))
            set.SetStorageAreaSize(area, size == 0xFFFFFFFFu ? 0 : static_cast<std::int32_t>(size));
    }
    return !(Signals(0) == Signals(1));
}

bool ControlBoardTransfer::Exchange(bool wait)
{
    return TransferObject(kControlBoardConfig, kDirectionRead, wait);
}

void ControlBoardTransfer::Sync()
{
    Signals(1) = Signals(0);
    // The working copy gets copy 0's current sensor when it has none or another.
    const model::control::ControlSource currentSense = model::control::ControlSource::CurrentSenseSource();
    const model::Device* reference =
        GetModel(0).GetElectrical().GetDeviceSet().GetDevice(currentSense, model::DeviceSet::kDriveLevel);
    model::DeviceSet& workingDevices = GetModel(1).GetElectrical().GetDeviceSet();
    const model::Device* working = workingDevices.GetDevice(currentSense, model::DeviceSet::kDriveLevel);
    if (reference == nullptr || (working != nullptr && working->Equals(reference)))
        return;
    // Assigned rather than cloned: a clone of a simple device takes its class's raw unit again.
    std::unique_ptr<model::Device> copy =
        model::CreateDevice(model::DeviceType::CurrentSensor, 0, 0, &Signals(1), GetConfigVersion());
    copy->Assign(reference);
    workingDevices.AddDevice(std::move(copy), model::DeviceSet::kDriveLevel);
}

ControlBoardFirmwareTransfer::ControlBoardFirmwareTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kControlBoardFirmwareGroup, host)
{}

model::Functionality& ControlBoardFirmwareTransfer::Record(int copy) const
{
    return GetModel(copy).GetDigital().GetFunctionality();
}

int ControlBoardFirmwareTransfer::FirmwareObject() const
{
    return GetVersionIndex() < 6 ? kFirmwareConfig208D : kFirmwareConfig2090;
}

bool ControlBoardFirmwareTransfer::FromCache(int model)
{
    SelectModel(model);
    model::Functionality& record = Record(model);
    record.firmwareName = GetModel(model).GetApplication().userParameters.driveName;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr || GetVersionIndex() == -1)
        return false;

    const int object = FirmwareObject();
    const bool oldObject = object == kFirmwareConfig208D;
    std::string text;
    if (editor->getValue<std::string>(object, 0, text))
        record.SetFirmwareVersion(text);
    editor->getValue<std::string>(object, 1, record.bootLoaderVersion);
    editor->getValue<std::string>(object, oldObject ? 22 : 2, record.thirdFirmwareText);
    editor->getValue<std::string>(object, oldObject ? 23 : 3, record.fourthFirmwareText);
    if (oldObject) {
        unsigned short interfaceNumber = 0;
        if (editor->getValue<unsigned short>(object, 9, interfaceNumber))
            record.firmwareValue = interfaceNumber;
    } else {
        unsigned int word = 0;
        if (editor->getValue<unsigned int>(object, 8, word))
            record.firmwareValue = static_cast<std::int32_t>(word >> 16);
    }
    record.markerWord = 4;

    // Features the firmware lacks: by the supported-algorithm word where the drive has one,
    // otherwise by the legacy support flags (-1: no flag, the bit stays; 0: always lacking).
    constexpr int kFeatureCount = 14;
    constexpr int algorithmFields[kFeatureCount] = {1, 3, 8, 13, 5, 6, 4, 29, 7, 10, 11, 30, 12, 31};
    constexpr int legacyFlags[kFeatureCount] = {66, 71, -1, -1, -1, -1, -1, 76, 81, 86, 91, 51, 101, 0};
    unsigned int algorithms = 0;
    if (editor->getValue<unsigned int>(kSignalConfig, kSupportedAlgorithms, algorithms)) {
        for (int i = 0; i < kFeatureCount; ++i) {
            unsigned short field = 0;
            if (!editor->getField<unsigned int>(kSignalConfig, kSupportedAlgorithms,
                                                static_cast<unsigned>(algorithmFields[i]), field) ||
                field == 0)
                record.Disable(i);
        }
    } else {
        for (int i = 0; i < kFeatureCount; ++i) {
            if (legacyFlags[i] == -1)
                continue;
            unsigned short flag = 0;
            if (legacyFlags[i] == 0 || !editor->getValue<unsigned short>(kSignalConfig, legacyFlags[i], flag) ||
                flag == 0)
                record.Disable(i);
        }
    }
    return !(Record(0) == Record(1));
}

bool ControlBoardFirmwareTransfer::Exchange(bool wait)
{
    return TransferObject(FirmwareObject(), kDirectionRead, wait);
}

void ControlBoardFirmwareTransfer::Sync()
{
    Record(1) = Record(0);
}

}  // namespace jov::motion::drive::transfer::digital
