/*
 * Translates between the codes and bit fields of control object 47 and the DriveConfiguration
 * model, which exists as a reference (copy 0) and a working copy (copy 1). FromCache loads flags,
 * options and drive-level sources first and then both command configurations. ToCache writes the
 * working copy into the cache, brings the reference up to date along the way and sends the control
 * object near the end, so that one transfer carries the collected changes. Whether an encoder
 * port's Hall sensors give the velocity is kept in that port's commutation word, which is
 * therefore read and written alongside the source codes.
 */
#include "transfer/control/DriveConfigurationTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/commutation/CommutationConfigFactory.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "model/DriveModel.h"
#include "transfer/IStorageRecordSwitches.h"
#include "transfer/control/DriveSourceCodes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <optional>
#include <stdexcept>

namespace jov::motion::drive::transfer::control {
namespace {

namespace kind = model::control::SourceKind;
using model::CommandConfiguration;
using model::DriveConfiguration;

constexpr std::array<int, 2> kConfigurationDependencies{11, 12};

constexpr int kControlObject = 47;
using jov::motion::drive::config::kSetupData;
constexpr int kGainSwitchParameter = 22;
constexpr int kCanOpenObject = 71;
using jov::motion::drive::config::kFileTransferStructs;
constexpr int kCommutationWordParameter = 0;

// Parameters of the control object.
constexpr int kOptionWord = 0;
// Configuration i has its word at 1 + i, so the two configurations take parameters 1 and 2.
constexpr int kFirstConfigurationWord = 1;
constexpr int kDriveSlot2Code = 3;
constexpr int kDriveSlot1Code = 4;
constexpr int kVelocityFeedbackCodes = 5;  // and 6: the same code for both configurations
constexpr int kPositionFeedbackCodes = 7;  // and 8
constexpr int kFirstCommandSourceCode = 9;
constexpr int kFirstFilterMask = 11;  // location l of configuration i: 11 + 2 (l - 1) + i
constexpr int kCommutationSourceCode = 32;

// Fields of a configuration word.
constexpr unsigned kModeField = 0;
constexpr unsigned kLimiterField = 1;
// Feature bit 0 of the model is field 3 of the word and feature bit 1 is field 4.
constexpr std::array<unsigned, 2> kFeatureFields{3, 4};
constexpr unsigned kGainSetField = 6;

// Drive-level slots this group loads and stores.
constexpr int kDriveSlot1 = 1;
constexpr int kDriveSlot2 = 2;
constexpr int kPositionFeedbackSlot = 3;
constexpr int kVelocityFeedbackSlot = 4;
constexpr int kCurrentSenseSlot = 5;
constexpr int kCommutationSlot = 6;
constexpr int kHallSensorSlot = 7;

// Configuration slots with a code in the control object: the command source and four auxiliary
// sources (parameters 23/24, 25/26, 27/28, 29/30).
constexpr std::array<int, 4> kAuxiliarySlots{8, 9, 10, 11};
constexpr int kFirstAuxiliaryCode = 23;
// The same number as kCommutationSlot, but it indexes the sources of a command configuration
// rather than the drive-level ones.
constexpr int kConfigurationCommutationSlot = 6;

// The hardware options of the option word, bits 0 to 5.
constexpr std::array<int, 6> kHardwareOptions{0, 1, 2, 4, 5, 6};
// Its first three: the capture units A to C.
constexpr std::size_t kCaptureOptions = 3;
// This option is also the fifth entry of kHardwareOptions, so FromCache fills it from bit 4 of the
// option word.
constexpr int kPwmForwardOption = 5;
constexpr int kThermistorOption = 7;
constexpr std::array<int, 2> kAnalogOutputOptions{8, 9};
constexpr int kEncoderOutputOption = 10;

// Signal kinds of the signal set.
constexpr int kEncoderOutputKind = 9;
constexpr int kThermistorKind = 14;
constexpr int kAnalogOutputCount = 1;

// Codes whose meaning depends on the commutation words.
constexpr int kEncoderPort0Velocity = 4;
constexpr int kEncoderPort1Velocity = 5;
constexpr int kEncoderPort0Commutation = 8;
constexpr int kEncoderPort1Commutation = 9;
// Any value other than 0 and 1 means that no port is named; CheckAndAssignHallSensor then does
// nothing.
constexpr int kNoHallPort = 3;

constexpr int kSecondSetFlagsInStorage = 15;
constexpr int kPrivateRecordVersion = 26;
constexpr int kNewCanOptionsVersion = 9;

constexpr int kFilterLocations = 6;

// The Hall-velocity bit is the first source select of the trapezoidal and sinusoidal words;
// the sinusoidal word's rotor-feedback flag is its encoder bit (rotor-feedback codes 2 and 3).
struct HallSettings {
    // Stays false for a word that is neither trapezoidal nor sinusoidal. The other members then
    // keep their defaults, so hallVelocity can be tested without looking at this one.
    bool present = false;
    bool hallVelocity = false;
    bool rotorFeedback = false;
    std::uint32_t hallMask = 0;
};

// Accepts a null pointer: dynamic_cast passes null through and the all-false default is returned.
// A trapezoidal word counts as having rotor feedback in every case, a sinusoidal one only with its
// encoder bit.
HallSettings HallSettingsOf(const config::CommutationConfigBase* configuration)
{
    if (const auto* trap = dynamic_cast<const config::TrapIncCommutationConfig*>(configuration))
        return {true, trap->GetSourceSelect1() != 0, true, trap->GetHallStateMask()};
    if (const auto* sine = dynamic_cast<const config::SineIncCommutationConfig*>(configuration))
        return {true, sine->GetSourceSelect1() != 0, sine->HasEncoder(), sine->GetHallStateMask()};
    return {};
}

// Changes the decoded object alone; the caller still has to encode it and store the word.
// Configurations of other types are left as they are.
void SetHallVelocity(config::CommutationConfigBase& configuration, bool on)
{
    if (auto* trap = dynamic_cast<config::TrapIncCommutationConfig*>(&configuration))
        trap->SetSourceSelect1(on ? 1 : 0);
    else if (auto* sine = dynamic_cast<config::SineIncCommutationConfig*>(&configuration))
        sine->SetSourceSelect1(on ? 1 : 0);
}

// Every port but 0 maps to the second object, so callers must rule out kNoHallPort first.
int FeedbackObjectOfPort(int port)
{
    return port == 0 ? config::kIncrementalMotorFeedbackObjectId1 : config::kIncrementalMotorFeedbackObjectId2;
}

// The model stores a location for each stage, the drive a mask of stages for each location. With
// stages 0 and 3 at location 2, the mask for location 2 is 1 | 8 = 9.
std::uint16_t FilterMask(const CommandConfiguration& configuration, int location)
{
    std::uint16_t mask = 0;
    for (int stage = 0; stage < CommandConfiguration::kFilterStageCount; ++stage)
        if (configuration.GetFilterLocation(stage) == location)
            mask = static_cast<std::uint16_t>(mask | (1u << stage));
    return mask;
}

}  // namespace

DriveConfigurationTransfer::DriveConfigurationTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kDriveConfigurationGroup, host)
{}

std::span<const int> DriveConfigurationTransfer::GetDependencies() const
{
    return kConfigurationDependencies;
}

DriveConfiguration& DriveConfigurationTransfer::Configuration(int copy) const
{
    return GetModel(copy).GetControl().driveConfiguration;
}

void DriveConfigurationTransfer::Report(const std::string& prefix, const char* what) const
{
    ReportCaught("DriveConfigurationTransfer", prefix, what);
}

// On failure code keeps its previous value. FromCache relies on this for the commutation code,
// whose starting value 0 names no Hall port.
bool DriveConfigurationTransfer::ReadCode(int parameter, int& code) const
{
    unsigned short value = 0;
    if (GetCacheEditor() == nullptr || !GetCacheEditor()->getValue<unsigned short>(kControlObject, parameter, value))
        return false;
    code = value;
    return true;
}

// Works on the selected copy, so SelectModel has to come first. The present source is the starting
// point, and anything SourceFromCode does not set is therefore retained.
void DriveConfigurationTransfer::LoadDriveSource(int slot, int code, int hallNumber)
{
    DriveConfiguration& configuration = Configuration(GetSelectedModelIndex());
    model::control::ControlSource source = configuration.GetControlSource(slot);
    DriveSourceCodes(GetSelectedModel(), GetConfigVersion()).SourceFromCode(code, source, hallNumber);
    configuration.SetControlSource(slot, source);
}

int DriveConfigurationTransfer::FlagThreeParameter() const
{
    // The flag is field 0 of parameter 5 below version index 9 and of parameter 12 from there on;
    // loading and storing both ask here, so they stay on the same parameter.
    return GetVersionIndex() < kNewCanOptionsVersion ? 5 : 12;
}

// Flags 0 and 1 come from the gain-switch word below version index 15 and from the host's storage
// record after that. Without a host, without its switches or after a failed read, the flags keep
// their values. The caller must have checked the cache editor.
void DriveConfigurationTransfer::LoadSecondSetFlags(DriveConfiguration& configuration)
{
    config::CacheEditor& editor = *GetCacheEditor();
    const int version = GetVersionIndex();
    if (version < kSecondSetFlagsInStorage) {
        unsigned short field = 0;
        // The order is crossed: field 1 of the word is flag 0 and field 0 is flag 1, as in
        // StoreSecondSetFlags.
        if (editor.getField<unsigned short>(kSetupData, kGainSwitchParameter, 1, field))
            configuration.SetFlag(0, static_cast<std::uint8_t>(field));
        if (editor.getField<unsigned short>(kSetupData, kGainSwitchParameter, 0, field))
            configuration.SetFlag(1, static_cast<std::uint8_t>(field));
        return;
    }
    IStorageRecordSwitches* switches = GetHost() != nullptr ? GetHost()->GetStorageRecordSwitches() : nullptr;
    IStorageRecordSwitches::Switches read;
    if (switches != nullptr && switches->Read(editor, version >= kPrivateRecordVersion, read)) {
        configuration.SetFlag(0, read.secondConfiguration ? 1 : 0);
        configuration.SetFlag(1, read.secondGainSet ? 1 : 0);
    }
}

// Returns true when the copies differ after a complete load. False can mean equal copies or a load
// that stopped early, in which case the parts after the stop keep their earlier values.
bool DriveConfigurationTransfer::FromCache(int model)
{
    SelectModel(model);
    const int version = GetVersionIndex();
    if (GetConfigVersion() == nullptr || version == -1 || GetCacheEditor() == nullptr)
        return false;
    config::CacheEditor& editor = *GetCacheEditor();
    model::DriveModel& selected = GetSelectedModel();
    DriveConfiguration& configuration = selected.GetControl().driveConfiguration;
    DriveConfiguration& reference = Configuration(0);

    LoadSecondSetFlags(configuration);

    // Hardware options go to the reference whichever copy is being loaded. Bit position and option
    // number part ways after bit 2: a word of 0x12 has bits 1 and 4 set and switches on options 1
    // and 5.
    unsigned short options = 0;
    if (editor.getValue<unsigned short>(kControlObject, kOptionWord, options))
        for (std::size_t bit = 0; bit < kHardwareOptions.size(); ++bit)
            reference.activateOption(kHardwareOptions[bit], (options >> bit) & 1u);
    const model::SignalSet& referenceSignals = GetModel(0).GetDigital().GetSignalSet();
    reference.activateOption(kThermistorOption, referenceSignals.FindSignal(kThermistorKind, 0) != nullptr);
    reference.activateOption(kEncoderOutputOption, referenceSignals.FindSignal(kEncoderOutputKind, 0) != nullptr);
    // Analog outputs are only ever switched on here: a form may have switched one off.
    const int analogOutputs = selected.GetDigital().GetSignalSet().GetSignalCount(kAnalogOutputCount);
    // Two options exist for analog outputs, so a larger count is cut to 2. One output switches on
    // option 8 alone.
    for (int n = 0; n < std::min(analogOutputs, 2); ++n)
        reference.activateOption(kAnalogOutputOptions[static_cast<std::size_t>(n)], 1);

    // The default must be set before the test below: when copy 0 is loaded, reference and
    // configuration are the same object, and a later default would overwrite a cleared flag.
    reference.SetFlag(3, 1);
    const std::int32_t interfaceNumber = selected.GetDigital().GetFunctionality().firmwareValue;
    if (interfaceNumber != 0 && interfaceNumber != 1) {
        // Starting from 1 means that a failed read cannot clear the flag.
        unsigned short canOption = 1;
        if (editor.getField<unsigned short>(kCanOpenObject, FlagThreeParameter(), 0, canOption) && canOption == 0)
            configuration.SetFlag(3, 0);
    }

    int code = 0;
    // Parameter 7 is enough, because ToCache stores the same position feedback code in parameters
    // 7 and 8.
    if (ReadCode(kPositionFeedbackCodes, code))
        LoadDriveSource(kPositionFeedbackSlot, code, kNoHallPort);

    // The commutation code is read ahead of its source because it also tells which port's Hall
    // sensors to examine: 8 means port 0, 9 means port 1. The velocity source needs that port
    // number further down.
    int commutationCode = 0;
    const bool commutationRead = ReadCode(kCommutationSourceCode, commutationCode);
    const int hallPort = commutationCode == kEncoderPort0Commutation   ? 0
                         : commutationCode == kEncoderPort1Commutation ? 1
                                                                       : kNoHallPort;
    if (!CheckAndAssignHallSensor(hallPort))
        return false;
    if (commutationRead)
        LoadDriveSource(kCommutationSlot, commutationCode, kNoHallPort);

    // InterpretFeedbackSource may replace the encoder code with the Hall sensor code, so it has to
    // run before the source is loaded. hallPort then goes along as the number of the Hall sensors.
    if (!ReadCode(kVelocityFeedbackCodes, code) || !InterpretFeedbackSource(code))
        return false;
    LoadDriveSource(kVelocityFeedbackSlot, code, hallPort);

    // No code is read for the current sense slot; it gets the same fixed source on every load.
    configuration.SetControlSource(kCurrentSenseSlot, model::control::ControlSource::CurrentSenseSource());
    if (ReadCode(kDriveSlot2Code, code))
        LoadDriveSource(kDriveSlot2, code, kNoHallPort);
    if (ReadCode(kDriveSlot1Code, code))
        LoadDriveSource(kDriveSlot1, code, kNoHallPort);

    LoadConfiguration(0);
    LoadConfiguration(1);
    return !(Configuration(0) == Configuration(1));
}

// True means that loading may go on, including when there is no Hall port or the word describes no
// usable Hall sensors. False is left for a word that cannot be read or decoded.
bool DriveConfigurationTransfer::CheckAndAssignHallSensor(int port)
{
    if (port != 0 && port != 1)
        return true;
    const int object = FeedbackObjectOfPort(port);
    unsigned int word = 0;
    if (!GetCacheEditor()->getValue<unsigned int>(object, kCommutationWordParameter, word))
        return false;
    try {
        // The decoded configuration is destroyed at the end of this statement, so HallSettings has
        // to hold plain values and no pointer into it.
        const HallSettings hall = HallSettingsOf(config::CreateCommutationConfig(word, object).get());
        if (!hall.present || !hall.rotorFeedback)
            return true;
        // Three Hall sensors step through six valid states, so the mask must have exactly six bits
        // set: 0x7E passes, 0xFF with eight bits does not. Otherwise the slot keeps its previous
        // source.
        if (std::popcount(hall.hallMask) == 6)
            Configuration(GetSelectedModelIndex()).SetControlSource(kHallSensorSlot, {kind::CommutationSensor, port});
        return true;
    } catch (const std::invalid_argument& error) {
        Report("Failed to check and assign hall sensor: ", error.what());
        return false;
    }
}

// Undoes what ConfigureFeedbackDevice stores. Code 4 looks at the word of port 0 and code 5 at
// that of port 1; if the word's Hall-velocity bit is set, code is changed to the Hall sensor code,
// otherwise it stays.
bool DriveConfigurationTransfer::InterpretFeedbackSource(int& code)
{
    // Every code the drive holds is loaded, whatever it names: the drive-level sources and both
    // command configurations after it are the drive's all the same, and a form that showed them as
    // none would write none back over them. Only an encoder port's code asks whether its Hall
    // sensors give the velocity.
    if (code != kEncoderPort0Velocity && code != kEncoderPort1Velocity)
        return true;
    const int object = FeedbackObjectOfPort(code == kEncoderPort0Velocity ? 0 : 1);
    unsigned int word = 0;
    if (!GetCacheEditor()->getValue<unsigned int>(object, kCommutationWordParameter, word))
        return false;
    try {
        const auto configuration = config::CreateCommutationConfig(word, object);
        if (configuration == nullptr)
            return false;
        if (HallSettingsOf(configuration.get()).hallVelocity)
            code = DriveSourceCodes::kHallSensors;
        return true;
    } catch (const std::invalid_argument& error) {
        Report("Failed to interpret feedbacksource: ", error.what());
        return false;
    }
}

// Fills one command configuration of the selected copy; index is 0 or 1. Each value is read on its
// own, so one that cannot be read keeps what the model held while the rest still load.
void DriveConfigurationTransfer::LoadConfiguration(int index)
{
    config::CacheEditor& editor = *GetCacheEditor();
    model::Control& control = GetSelectedModel().GetControl();
    CommandConfiguration& configuration = control.driveConfiguration.GetConfiguration(index);
    const int word = kFirstConfigurationWord + index;

    unsigned short field = 0;
    if (editor.getField<unsigned short>(kControlObject, word, kModeField, field))
        configuration.SetMode(field);
    if (editor.getField<unsigned short>(kControlObject, word, kLimiterField, field))
        configuration.SetLimiterType(field);
    for (std::size_t bit = 0; bit < kFeatureFields.size(); ++bit)
        if (editor.getField<unsigned short>(kControlObject, word, kFeatureFields[bit], field))
            configuration.SetFeatureBit(static_cast<int>(bit), field == 1);
    if (editor.getField<unsigned short>(kControlObject, word, kGainSetField, field)) {
        // The chosen gain set also records which configuration uses it. When both configurations
        // select the same set, the second one loaded, index 1, is the one recorded.
        configuration.SetGainSetSelect(field != 0 ? 1 : 0);
        (field != 0 ? control.gainSet1 : control.gainSet0).configurationInUse = index;
    }

    DriveSourceCodes codes(GetSelectedModel(), GetConfigVersion());
    auto loadSlot = [&](int slot, int parameter) {
        int code = 0;
        if (!ReadCode(parameter, code))
            return;
        model::control::ControlSource source = configuration.GetSource(slot);
        codes.SourceFromCode(code, source, kNoHallPort);
        configuration.SetSource(slot, source);
    };
    loadSlot(0, kFirstCommandSourceCode + index);
    // Codes of the two configurations alternate: slot 10 is entry n = 2, so configuration 1 reads
    // parameter 23 + 4 + 1 = 28.
    for (std::size_t n = 0; n < kAuxiliarySlots.size(); ++n)
        loadSlot(kAuxiliarySlots[n], kFirstAuxiliaryCode + 2 * static_cast<int>(n) + index);

    // The loop below only adds locations, so a stage that no mask mentions any more would
    // otherwise keep its old one.
    configuration.ClearFilterLocations();
    for (int location = 1; location <= kFilterLocations; ++location) {
        unsigned short mask = 0;
        // For location 3 of configuration 1 the parameter is 11 + 4 + 1 = 16. The last one,
        // location 6 of configuration 1, is 22, directly before the auxiliary codes.
        if (!editor.getValue<unsigned short>(kControlObject, kFirstFilterMask + 2 * (location - 1) + index, mask))
            continue;
        for (int stage = 0; stage < CommandConfiguration::kFilterStageCount; ++stage)
            if ((mask >> stage) & 1u)
                configuration.SetFilterLocation(stage, location);
    }
}

// Stores flags 0 and 1 where they differ from the reference. storageChanged tells ToCache whether
// the storage needs sending; with no difference it stays false and the result is true.
bool DriveConfigurationTransfer::StoreSecondSetFlags(bool& storageChanged)
{
    DriveConfiguration& working = Configuration(1);
    DriveConfiguration& reference = Configuration(0);
    config::CacheEditor& editor = *GetCacheEditor();
    const int version = GetVersionIndex();
    if (version < kSecondSetFlagsInStorage) {
        for (int flag = 0; flag < 2; ++flag) {
            if (working.GetFlag(flag) == reference.GetFlag(flag))
                continue;
            // Flag 0 is field 1 of the gain-switch word, flag 1 field 0.
            editor.setField<unsigned short>(kSetupData, kGainSwitchParameter, flag == 0 ? 1 : 0, working.GetFlag(flag));
            reference.SetFlag(flag, working.GetFlag(flag));
            storageChanged = true;
        }
        return true;
    }
    // An empty optional marks a flag that has not changed, which keeps it distinct from one that
    // was switched off.
    std::optional<bool> secondConfiguration;
    std::optional<bool> secondGainSet;
    if (working.GetFlag(0) != reference.GetFlag(0))
        secondConfiguration = working.GetFlag(0) != 0;
    if (working.GetFlag(1) != reference.GetFlag(1))
        secondGainSet = working.GetFlag(1) != 0;
    if (!secondConfiguration && !secondGainSet)
        return true;
    IStorageRecordSwitches* switches = GetHost() != nullptr ? GetHost()->GetStorageRecordSwitches() : nullptr;
    storageChanged = switches != nullptr &&
                     switches->Write(editor, version >= kPrivateRecordVersion, secondConfiguration, secondGainSet);
    // Leaving the reference untouched here keeps the difference visible, so the next ToCache tries
    // the write again.
    if (!storageChanged)
        return false;
    reference.SetFlag(0, working.GetFlag(0));
    reference.SetFlag(1, working.GetFlag(1));
    return true;
}

// Carries out the steps even after one of them has failed and combines the results at the end. The
// cache writes have to precede the transfers that carry them to the drive.
bool DriveConfigurationTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    if (GetCacheEditor() == nullptr)
        return false;
    config::CacheEditor& editor = *GetCacheEditor();
    DriveConfiguration& working = Configuration(1);
    DriveConfiguration& reference = Configuration(0);
    // These four options lie outside the six that the option word holds, so nothing is written to
    // the cache for them; the reference just follows the working copy.
    for (int option : {kThermistorOption, kAnalogOutputOptions[0], kAnalogOutputOptions[1], kEncoderOutputOption})
        reference.activateOption(option, working.IsOptionActive(option));

    SelectModel(1);
    bool storageChanged = false;
    bool ok = StoreSecondSetFlags(storageChanged);
    StoreCaptureOptions(editor, working, reference);

    // Flag 3 belongs to object 71 and would not travel with the control object, hence its own
    // transfer. With interface number 0 or 1 nothing is sent, yet the reference still takes the
    // flag over.
    if (working.GetFlag(3) != reference.GetFlag(3)) {
        const std::int32_t interfaceNumber = GetModel(0).GetDigital().GetFunctionality().firmwareValue;
        if (interfaceNumber != 0 && interfaceNumber != 1) {
            editor.setField<unsigned short>(kCanOpenObject, FlagThreeParameter(), 0, working.GetFlag(3));
            ok = TransferParameter(kCanOpenObject, FlagThreeParameter(), kDirectionWrite, wait) && ok;
        }
        reference.SetFlag(3, working.GetFlag(3));
    }

    // The drive-level sources, written whatever the reference holds.
    const DriveSourceCodes codes(GetModel(1), GetConfigVersion());
    // Writes one code to all the listed parameters and returns it, because the velocity code is
    // needed again for the feedback device.
    auto storeSlot = [&](int slot, std::initializer_list<int> parameters) {
        const model::control::ControlSource& source = working.GetControlSource(slot);
        const int code = codes.CodeFromSource(source, slot);
        for (int parameter : parameters)
            editor.setValue<unsigned short>(kControlObject, parameter, static_cast<unsigned short>(code));
        reference.SetControlSource(slot, source);
        return code;
    };
    storeSlot(kPositionFeedbackSlot, {kPositionFeedbackCodes, kPositionFeedbackCodes + 1});
    const int velocityCode = storeSlot(kVelocityFeedbackSlot, {kVelocityFeedbackCodes, kVelocityFeedbackCodes + 1});
    // The velocity code can name the encoder port but not whether its Hall sensors are used, so
    // the port's commutation word is updated as well. The result is kept for the end rather than
    // ending the store here.
    const bool feedbackConfigured =
        ConfigureFeedbackDevice(working.GetControlSource(kVelocityFeedbackSlot).GetKind(), velocityCode);
    storeSlot(kDriveSlot2, {kDriveSlot2Code});
    storeSlot(kDriveSlot1, {kDriveSlot1Code});
    storeSlot(kCommutationSlot, {kCommutationSourceCode});
    // The Hall sensor slot has no code of its own to store, so only the reference is updated.
    reference.SetControlSource(kHallSensorSlot, working.GetControlSource(kHallSensorSlot));

    const bool firstStored = StoreConfiguration(0);
    // The call stands before && so that configuration 1 is stored even when configuration 0
    // failed.
    const bool configurationsStored = StoreConfiguration(1) && firstStored;

    // The option is derived anew on every store: it is on when slot 0 of either configuration is a
    // PWM and direction command. Without such a command the alternate option is switched off too;
    // with one it keeps its setting.
    working.activateOption(kPwmForwardOption, 0);
    const bool pwmCommand = working.GetConfiguration(0).GetSource(0).GetKind() == kind::PWMAndDirection ||
                            working.GetConfiguration(1).GetSource(0).GetKind() == kind::PWMAndDirection;
    if (pwmCommand)
        working.activateOption(kPwmForwardOption, 1);
    else
        working.activateOption(DriveSourceCodes::kPwmAlternateOption, 0);

    // Stays true when no storage flag changed, so skipping the transfer does not count as a
    // failure. Below version index 15 the flags are part of the setup data object, later of
    // parameter 0 of the file transfer object.
    bool storageSent = true;
    if (storageChanged)
        storageSent = GetVersionIndex() < kSecondSetFlagsInStorage
                          ? TransferObject(kSetupData, kDirectionWrite, wait)
                          : TransferParameter(kFileTransferStructs, 0, kDirectionWrite, wait);
    // Sends the codes, masks and option word collected above in one transfer, so any further write
    // to the control object belongs before this line.
    const bool controlSent = TransferObject(kControlObject, kDirectionWrite, wait);
    return ok && configurationsStored && storageSent && controlSent && feedbackConfigured;
}

// Changes bits 0 to 2 and leaves the others. With 0x15 in the cache, unit A off and units B and C
// on, the word becomes 0x16.
void DriveConfigurationTransfer::StoreCaptureOptions(config::CacheEditor& editor, const DriveConfiguration& working,
                                                     DriveConfiguration& reference)
{
    // The capture units switched on in the Digital Inputs form live in the drive's option word; the
    // word goes out with the control object, its other options as the drive reported them. Without
    // this the drive latches, but a new session finds no capture on the input.
    unsigned short options = 0;
    // Without the present word the other options are unknown, and writing from 0 would clear them,
    // so nothing is stored.
    if (!editor.getValue<unsigned short>(kControlObject, kOptionWord, options))
        return;
    for (std::size_t bit = 0; bit < kCaptureOptions; ++bit) {
        const int option = kHardwareOptions[bit];
        const auto mask = static_cast<unsigned short>(1u << bit);
        options = working.IsOptionActive(option) ? static_cast<unsigned short>(options | mask)
                                                 : static_cast<unsigned short>(options & ~mask);
        reference.activateOption(option, working.IsOptionActive(option));
    }
    editor.setValue<unsigned short>(kControlObject, kOptionWord, options);
}

// Sets or clears the Hall-velocity bit in the commutation word of the port named by the velocity
// code, 4 for port 0 and 5 for port 1. Any other code involves no encoder port and succeeds
// without a write.
bool DriveConfigurationTransfer::ConfigureFeedbackDevice(int sourceKind, int code)
{
    if (code != kEncoderPort0Velocity && code != kEncoderPort1Velocity)
        return true;
    config::CacheEditor& editor = *GetCacheEditor();
    const int own = FeedbackObjectOfPort(code == kEncoderPort0Velocity ? 0 : 1);
    const int other = FeedbackObjectOfPort(code == kEncoderPort0Velocity ? 1 : 0);
    unsigned int ownWord = 0;
    if (!editor.getValue<unsigned int>(own, kCommutationWordParameter, ownWord))
        return false;
    try {
        const auto ownConfiguration = config::CreateCommutationConfig(ownWord, own);
        // The Hall sensors feed one velocity loop only: the other port gives up the bit.
        unsigned int otherWord = 0;
        if (editor.getValue<unsigned int>(other, kCommutationWordParameter, otherWord)) {
            const auto otherConfiguration = config::CreateCommutationConfig(otherWord, other);
            // A true hallVelocity also proves that the pointer is not null, since HallSettingsOf
            // returns false for null; the dereference below depends on that.
            if (HallSettingsOf(otherConfiguration.get()).hallVelocity) {
                SetHallVelocity(*otherConfiguration, false);
                editor.setValue<unsigned int>(other, kCommutationWordParameter, otherConfiguration->Encode());
                TransferParameter(other, kCommutationWordParameter, kDirectionWrite, WaitForDrive());
            }
        }
        if (ownConfiguration == nullptr)
            return false;
        // The bit is written in both directions: choosing the plain encoder clears a bit left by
        // an earlier Hall selection, which InterpretFeedbackSource would otherwise read back as
        // Hall velocity.
        SetHallVelocity(*ownConfiguration, sourceKind == kind::CommutationSensor);
        editor.setValue<unsigned int>(own, kCommutationWordParameter, ownConfiguration->Encode());
        return TransferParameter(own, kCommutationWordParameter, kDirectionWrite, WaitForDrive());
    } catch (const std::invalid_argument& error) {
        Report("Failed to configure feedback device: ", error.what());
        return false;
    }
}

// Writes the fields, codes and masks of one command configuration that differ from the reference,
// and moves the reference along with them. Fields that agree are not written to the cache.
bool DriveConfigurationTransfer::StoreConfiguration(int index)
{
    config::CacheEditor& editor = *GetCacheEditor();
    CommandConfiguration& working = Configuration(1).GetConfiguration(index);
    CommandConfiguration& reference = Configuration(0).GetConfiguration(index);
    const int word = kFirstConfigurationWord + index;

    // Remembered here because the reference's mode is changed further down, while the limiter and
    // the command source both depend on whether it differed.
    const bool modeDiffers = working.GetMode() != reference.GetMode();
    if (modeDiffers)
        editor.setField<unsigned short>(kControlObject, word, kModeField,
                                        static_cast<unsigned short>(working.GetMode()));
    if (working.GetLimiterType() != reference.GetLimiterType()) {
        editor.setField<unsigned short>(kControlObject, word, kLimiterField,
                                        static_cast<unsigned short>(working.GetLimiterType()));
        // With a new mode the limiter is copied after SetMode below, which would reset a value
        // copied here.
        if (!modeDiffers)
            reference.SetLimiterType(working.GetLimiterType());
    }
    for (std::size_t bit = 0; bit < kFeatureFields.size(); ++bit) {
        const bool on = working.HasFeatureBit(static_cast<int>(bit));
        if (on == reference.HasFeatureBit(static_cast<int>(bit)))
            continue;
        editor.setField<unsigned short>(kControlObject, word, kFeatureFields[bit], on ? 1 : 0);
        reference.SetFeatureBit(static_cast<int>(bit), on);
    }
    if (working.GetGainSetSelect() != reference.GetGainSetSelect()) {
        editor.setField<unsigned short>(kControlObject, word, kGainSetField,
                                        static_cast<unsigned short>(working.GetGainSetSelect()));
        reference.SetGainSetSelect(working.GetGainSetSelect());
    }

    // Each copy is encoded against its own model, because a code can depend on more of the model
    // than the source itself.
    const DriveSourceCodes newCodes(GetModel(1), GetConfigVersion());
    const DriveSourceCodes oldCodes(GetModel(0), GetConfigVersion());
    auto storeSlot = [&](int slot, int parameter) {
        const int newCode = newCodes.CodeFromSource(working.GetSource(slot), slot);
        // The codes are compared, not the sources: two sources with the same code cause no write,
        // and the reference keeps its own.
        if (newCode == oldCodes.CodeFromSource(reference.GetSource(slot), slot))
            return;
        editor.setValue<unsigned short>(kControlObject, parameter, static_cast<unsigned short>(newCode));
        reference.SetSource(slot, working.GetSource(slot));
    };
    // Must run before the reference's mode is set, as that resets the source the new code is
    // compared with.
    storeSlot(0, kFirstCommandSourceCode + index);
    if (modeDiffers) {
        // A new mode resets the command source and the limiter: take them over after the mode.
        reference.SetMode(working.GetMode());
        reference.SetSource(0, working.GetSource(0));
        reference.SetLimiterType(working.GetLimiterType());
    }
    for (std::size_t n = 0; n < kAuxiliarySlots.size(); ++n)
        storeSlot(kAuxiliarySlots[n], kFirstAuxiliaryCode + 2 * static_cast<int>(n) + index);
    // Parameter 32 has no offset for the configuration. Both configurations and the drive-level
    // commutation slot share it, so a later write replaces an earlier one.
    storeSlot(kConfigurationCommutationSlot, kCommutationSourceCode);

    // The old masks are computed before the reference is cleared, since FilterMask reads them from
    // it. Locations count from 1, so element 0 stays unused.
    std::array<std::uint16_t, kFilterLocations + 1> oldMasks{};
    for (int location = 1; location <= kFilterLocations; ++location)
        oldMasks[static_cast<std::size_t>(location)] = FilterMask(reference, location);
    reference.ClearFilterLocations();
    bool written = true;
    for (int location = 1; location <= kFilterLocations; ++location) {
        const std::uint16_t newMask = FilterMask(working, location);
        std::uint16_t cachedMask = oldMasks[static_cast<std::size_t>(location)];
        // After a failed write no further masks are written, and their old values go back into the
        // reference. Moving stage 2 from location 1 to 4 in configuration 0 takes two writes:
        // parameter 11 loses the bit of value 4 and parameter 17 gains it.
        if (newMask != cachedMask && written) {
            written =
                editor.setValue<unsigned short>(kControlObject, kFirstFilterMask + 2 * (location - 1) + index, newMask);
            if (written)
                cachedMask = newMask;
        }
        // The reference keeps what the cache holds for every location, written or not.
        for (int stage = 0; stage < CommandConfiguration::kFilterStageCount; ++stage)
            if ((cachedMask >> stage) & 1u)
                reference.SetFilterLocation(stage, location);
    }
    return written;
}

// Reads the control object alone. The flags, the CAN option and the commutation words that
// FromCache also uses come from other objects and are taken as the cache has them.
bool DriveConfigurationTransfer::Exchange(bool wait)
{
    return TransferObject(kControlObject, kDirectionRead, wait);
}

void DriveConfigurationTransfer::Sync()
{
    // Replaces the whole working copy, so edits that have not been stored are lost.
    Configuration(1) = Configuration(0);
}

}  // namespace jov::motion::drive::transfer::control
