#include "drivesim/CatalogueDrive.h"

#include "config/cache/CacheEditor.h"
#include "drivesim/CatalogueIdentity.h"
#include "drivesim/FactoryValues.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/StartupValues.h"
#include "drivesim/ValueImageFile.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace jov::motion::drivesim {

namespace {

constexpr std::uint16_t kSerialInterfaceId = 1;
constexpr int kLinkObject = 71;
constexpr int kSerialConnectionParameter = 13;
constexpr int kSerialRateParameter = 14;
// The serial link's rates by the code the drive keeps them under.
constexpr std::array<int, 12> kSerialRates{9600,   19200,  38400,   57600,   115200,  230400,
                                           460800, 921600, 1000000, 1250000, 1470000, 1923000};

// An RS232 line (with the option bits the drive's settings hold) at the rate of the code.
void WriteSerialRate(CatalogueDictionary& dictionary, std::uint16_t code)
{
    dictionary.WithEditor([code](drive::config::CacheEditor& editor) {
        std::uint16_t connection = 0;
        return editor.getValue<std::uint16_t>(kLinkObject, kSerialConnectionParameter, connection) &&
               editor.setValue<std::uint16_t>(kLinkObject, kSerialConnectionParameter,
                                              static_cast<std::uint16_t>(connection & ~0x7u)) &&
               editor.setValue<std::uint16_t>(kLinkObject, kSerialRateParameter, code);
    });
}

// The dictionary with its starting values: the catalogue's defaults with the
// factory's settings, or the image, the timing the drive runs, then the identity, which the image
// cannot change.
CatalogueDictionary& Prepared(CatalogueDictionary& dictionary, const CatalogueDriveSettings& settings,
                              const DriveIdentity& identity)
{
    if (settings.factorySettings)
        settings.factorySettings(dictionary);
    if (settings.serialRateCode)
        WriteSerialRate(dictionary, *settings.serialRateCode);
    if (!settings.imageFile.empty())
        dictionary.SetWords(ReadValueImage(settings.imageFile, dictionary.WordCount()));
    else
        SetFactoryValues(dictionary);
    SetDefaultTiming(dictionary);
    WriteIdentity(dictionary, identity);
    return dictionary;
}

}  // namespace

void ServeOnSerialLine(CatalogueDriveSettings& settings, int baudRate, bool keepInterface)
{
    if (!keepInterface)
        settings.identity.interfaceId = kSerialInterfaceId;
    if (baudRate == 0)
        return;
    const auto* found = std::find(kSerialRates.begin(), kSerialRates.end(), baudRate);
    if (found == kSerialRates.end())
        throw std::invalid_argument(std::to_string(baudRate) + " baud is no rate of a drive's serial link");
    settings.serialRateCode = static_cast<std::uint16_t>(found - kSerialRates.begin());
}

CatalogueDrive::CatalogueDrive(const CatalogueDriveSettings& settings, SimulatorLog& log)
    : identity_(IdentityForProtocol(settings.protocolIndex, settings.identity, settings.firmwareText)),
      dictionary_(DictionaryProtocolIndex(identity_, settings.protocolIndex), VariantsOf(identity_),
                  identity_.capabilities),
      memory_(Prepared(dictionary_, settings, identity_), dictionary_, log, settings.memory),
      flash_(StorageFlash::BesideMemory(settings.memory.file)), overlay_(memory_)
{
    AddProtocolRecords(overlay_.Objects(), identity_);
    if (identity_.bootLoader)
        return;
    SetFactoryRecords(files_, settings.protocolIndex);
    if (settings.factoryRecords)
        settings.factoryRecords(files_, settings.protocolIndex);
    // What the host stored replaces the factory's records.
    for (const int fileType : {StorageFlash::kConfigurationFile, StorageFlash::kSharedDataFile}) {
        if (auto stored = flash_.Area(fileType))
            files_.SetFile(fileType, std::move(*stored));
    }
    files_.SetKeeper([this, &log](int fileType, const std::vector<std::uint8_t>& bytes) {
        std::string error;
        if (flash_.Keep(fileType, bytes, &error))
            return true;
        log.Write("a storage file could not be kept: " + error);
        return false;
    });
}

}  // namespace jov::motion::drivesim
