#include "drivesim/CatalogueIdentity.h"

#include "config/cache/CacheEditor.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/VersionDecoding.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/NumberText.h"

#include <stdexcept>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

// Object and parameter ids of the catalogue that hold the identity.
constexpr int kModeControl = 32;
constexpr int kOperationMode = 127;
constexpr int kControlBoard = 35;
constexpr int kHardwareTypeParameter = 0;
constexpr int kBoardNameParameter = 1;
constexpr int kHardwareValueParameter = 23;
constexpr int kBoardVersionParameter = 2;
constexpr int kBoardSerialParameter = 3;
constexpr int kPartNumberParameter = 13;
constexpr int kSerialNumberParameter = 15;
// The power board (0x20D8): name, version and serial number from parameter 1, from parameter 47
// in the grouped layout (protocol index 7 on).
constexpr int kPowerBoard = 25;
constexpr int kLegacyPowerBoardTexts = 1;
constexpr int kGroupedPowerBoardTexts = 47;
constexpr int kFirstGroupedPowerBoardIndex = 7;
constexpr int kDigitalInputsParameter = 6;
constexpr int kDigitalOutputsParameter = 7;
constexpr int kAnalogInputsParameter = 8;
constexpr int kAnalogOutputsParameter = 9;
constexpr int kSignalConfig = 77;
constexpr int kSupportedAlgorithmsParameter = 192;
constexpr int kModeParameter = 0;
constexpr int kMainTextParameter = 0;
constexpr int kBootLoaderTextParameter = 1;

// From protocol index 6 on the firmware configuration is object 0x2090.
constexpr int kFirstIndexWith2090 = 6;
constexpr int kFirmwareConfig2090 = 135;
constexpr int kProtocolWordsParameter2090 = 6;
constexpr int kInterfaceParameter2090 = 8;
constexpr int kCapabilitiesParameter2090 = 9;
constexpr int kFirmwareConfig208D = 44;
constexpr int kEngineVersionParameter2090 = 11;
constexpr int kScriptAreaParameter = 19;
constexpr int kEngineVersionParameter208D = 19;
constexpr int kProtocolTypeParameter208D = 7;
constexpr int kInterfaceParameter208D = 9;
constexpr int kCapabilitiesParameter208D = 21;

constexpr std::size_t kTextSize = 32;
// The protocol a boot loader speaks, and the version a host takes it for.
constexpr std::uint16_t kBootLoaderProtocolType = 1;
constexpr int kBootLoaderProtocolIndex = 1;

// The two capability words of the oldest drives, and the code that reports the second.
constexpr std::uint64_t kPlainCapabilities = 185;
constexpr std::uint64_t kExtendedCapabilities = 1081;
constexpr std::uint16_t kExtendedCapabilitiesCode = 7;

// Sets the parameter when the version has it; a value the version has but
// does not take is a fault of this program.
template <class T>
void SetIfPresent(cfg::CacheEditor& editor, int objectId, int parameterId, const T& value)
{
    if (!editor.GetConfigVersion().FindParameter(objectId, parameterId))
        return;
    if (!editor.setValue<T>(objectId, parameterId, value))
        throw std::logic_error("the identity does not fit object " + std::to_string(objectId) + " parameter " +
                               std::to_string(parameterId));
}

template <class T>
void SetIfGiven(cfg::CacheEditor& editor, int objectId, int parameterId, const std::optional<T>& value)
{
    if (value)
        SetIfPresent(editor, objectId, parameterId, *value);
}

// The factory's text for a board's name or number, unless the drive's own settings (a test's
// factory settings, an image) already hold one.
void SetTextIfEmpty(cfg::CacheEditor& editor, int objectId, int parameterId, const std::string& text)
{
    std::string held;
    if (editor.GetConfigVersion().FindParameter(objectId, parameterId) &&
        editor.getValue<std::string>(objectId, parameterId, held) && !held.empty())
        return;
    SetIfPresent(editor, objectId, parameterId, text);
}

}  // namespace

int ParseProtocolVersion(std::string_view text)
{
    unsigned long long index = 0;
    if (ParseUnsigned(text, cfg::kLastProtocolVersion, index) &&
        !cfg::GetProtocolVersionName(static_cast<int>(index)).empty())
        return static_cast<int>(index);
    for (int candidate = cfg::kFirstProtocolVersion; candidate <= cfg::kLastProtocolVersion; ++candidate) {
        if (!text.empty() && cfg::GetProtocolVersionName(candidate) == text)
            return candidate;
    }
    throw std::invalid_argument("unknown protocol version \"" + std::string(text) +
                                "\": give an index from 1 to 42 (not 14) or a name such as \"KALMIR 3.8.5\"");
}

DriveIdentity IdentityForProtocol(int protocolIndex, DriveIdentity identity,
                                  const std::optional<std::string>& firmwareText)
{
    cfg::ProtocolVersionDescriptor protocol;
    std::string error;
    if (!cfg::EncodeProtocolVersion(protocolIndex, identity.protocolType, identity.protocolVersionWord) ||
        !cfg::DecodeProtocolVersion(identity.protocolType, identity.protocolVersionWord, protocol, error))
        throw std::invalid_argument("protocol-version index " + std::to_string(protocolIndex) +
                                    " names no protocol version (1 to 42, not 14)");
    identity.firmwareText = firmwareText.value_or("DRIVESIM " + FirmwareVersionText(protocolIndex));
    if (identity.firmwareText.size() > kTextSize)
        throw std::invalid_argument("the firmware text has more than 32 characters: " + identity.firmwareText);
    identity.bootLoaderText = "DRIVESIM-BOOT " + std::to_string(identity.bootLoaderCommandSet >> 8) + "." +
                              std::to_string(identity.bootLoaderCommandSet & 0xFF) + ".0";
    if (protocolIndex < kFirstIndexWith2090 && identity.capabilities != kExtendedCapabilities)
        identity.capabilities = kPlainCapabilities;
    if (identity.bootLoader)
        identity.capabilities = 0;
    return identity;
}

std::string FirmwareVersionText(int protocolIndex)
{
    std::uint16_t type = 0;
    std::uint16_t word = 0;
    if (!cfg::EncodeProtocolVersion(protocolIndex, type, word))
        throw std::invalid_argument("protocol-version index " + std::to_string(protocolIndex) +
                                    " names no protocol version (1 to 42, not 14)");
    return std::to_string(type >> 8) + "." + std::to_string(type & 0xFF) + "." + std::to_string(word >> 8) + "." +
           std::to_string(word & 0xFF);
}

int DictionaryProtocolIndex(const DriveIdentity& identity, int protocolIndex)
{
    return identity.bootLoader ? kBootLoaderProtocolIndex : protocolIndex;
}

cfg::TargetVariantList VariantsOf(const DriveIdentity& identity)
{
    cfg::TargetVariantList variants;
    cfg::VersionDescriptor bootLoader;
    cfg::ProtocolVersionDescriptor protocol;
    // A boot loader speaks the first protocol generation, whatever main firmware it starts.
    cfg::DecodeVersionIds(identity.bootLoaderCommandSet,
                          identity.bootLoader ? kBootLoaderProtocolType : identity.protocolType,
                          identity.bootLoader ? 0 : identity.protocolVersionWord,
                          identity.bootLoader ? 0 : identity.interfaceId, &bootLoader, protocol, variants);
    variants.emplace_back(cfg::kTargetRunMode,
                          identity.bootLoader ? cfg::kRunModeBootloader : cfg::kRunModeApplication);
    // The variants a host derives from the drive's hardware words.
    cfg::AddHardwareVariants(identity.hardwareType, identity.hardwareValue, protocol.index, variants);
    return variants;
}

void WriteIdentity(CatalogueDictionary& dictionary, const DriveIdentity& identity)
{
    dictionary.WithEditor([&](cfg::CacheEditor& editor) {
        SetIfPresent(editor, kModeControl, kModeParameter, std::uint16_t{identity.Mode()});
        SetIfPresent(editor, kOperationMode, kModeParameter, std::uint16_t{identity.OperationMode()});
        SetIfPresent(editor, kControlBoard, kHardwareTypeParameter, identity.hardwareType);
        SetIfPresent(editor, kControlBoard, kBoardNameParameter, identity.boardName);
        SetTextIfEmpty(editor, kControlBoard, kBoardVersionParameter, identity.boardVersion);
        SetTextIfEmpty(editor, kControlBoard, kBoardSerialParameter, identity.boardSerialNumber);
        SetTextIfEmpty(editor, kControlBoard, kPartNumberParameter, identity.partNumber);
        SetTextIfEmpty(editor, kControlBoard, kSerialNumberParameter, identity.serialNumber);
        // The power board's texts moved when its object took the grouped layout.
        const bool grouped = editor.GetConfigVersion().GetProtocolIndex() >= kFirstGroupedPowerBoardIndex;
        const int powerTexts = grouped ? kGroupedPowerBoardTexts : kLegacyPowerBoardTexts;
        SetTextIfEmpty(editor, kPowerBoard, powerTexts, identity.powerBoardName);
        SetTextIfEmpty(editor, kPowerBoard, powerTexts + 1, identity.powerBoardVersion);
        SetTextIfEmpty(editor, kPowerBoard, powerTexts + 2, identity.powerBoardSerialNumber);
        SetIfPresent(editor, kControlBoard, kHardwareValueParameter, identity.hardwareValue);
        SetIfGiven(editor, kControlBoard, kDigitalInputsParameter, identity.digitalInputs);
        SetIfGiven(editor, kControlBoard, kDigitalOutputsParameter, identity.digitalOutputs);
        SetIfGiven(editor, kControlBoard, kScriptAreaParameter, identity.scriptAreaBytes);
        SetIfGiven(editor, kControlBoard, kAnalogInputsParameter, identity.analogInputs);
        SetIfGiven(editor, kControlBoard, kAnalogOutputsParameter, identity.analogOutputs);
        SetIfGiven(editor, kSignalConfig, kSupportedAlgorithmsParameter, identity.supportedAlgorithms);

        const bool modern = editor.GetConfigVersion().GetProtocolIndex() >= kFirstIndexWith2090;
        const int firmware = modern ? kFirmwareConfig2090 : kFirmwareConfig208D;
        SetIfPresent(editor, firmware, kMainTextParameter, identity.firmwareText);
        SetIfGiven(editor, firmware, modern ? kEngineVersionParameter2090 : kEngineVersionParameter208D,
                   identity.motionEngineVersion);
        SetIfPresent(editor, firmware, kBootLoaderTextParameter, identity.bootLoaderText);
        if (modern) {
            SetIfPresent(editor, firmware, kProtocolWordsParameter2090,
                         std::uint32_t{identity.protocolType} << 16 | identity.protocolVersionWord);
            SetIfPresent(editor, firmware, kInterfaceParameter2090, std::uint32_t{identity.interfaceId} << 16);
            SetIfPresent(editor, firmware, kCapabilitiesParameter2090, identity.capabilities);
        } else {
            // The oldest drives report the protocol type alone; their patch level is 0.
            SetIfPresent(editor, firmware, kProtocolTypeParameter208D, identity.protocolType);
            SetIfPresent(editor, firmware, kInterfaceParameter208D, identity.interfaceId);
            SetIfPresent(editor, firmware, kCapabilitiesParameter208D,
                         static_cast<std::uint16_t>(
                             identity.capabilities == kExtendedCapabilities ? kExtendedCapabilitiesCode : 0));
        }
    });
}

}  // namespace jov::motion::drivesim
