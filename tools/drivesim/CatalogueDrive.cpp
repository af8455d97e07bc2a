#include "drivesim/CatalogueDrive.h"

#include "drivesim/CatalogueIdentity.h"
#include "drivesim/FactoryValues.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/StartupValues.h"
#include "drivesim/ValueImageFile.h"

namespace jov::motion::drivesim {

namespace {

// The dictionary with its starting values: the catalogue's defaults with the
// factory's settings, or the image, the timing the drive runs, then the identity, which the image
// cannot change.
CatalogueDictionary& Prepared(CatalogueDictionary& dictionary, const CatalogueDriveSettings& settings,
                              const DriveIdentity& identity)
{
    if (settings.factorySettings)
        settings.factorySettings(dictionary);
    if (!settings.imageFile.empty())
        dictionary.SetWords(ReadValueImage(settings.imageFile, dictionary.WordCount()));
    else
        SetFactoryValues(dictionary);
    SetDefaultTiming(dictionary);
    WriteIdentity(dictionary, identity);
    return dictionary;
}

}  // namespace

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
