#include "ecatsim/DriveCoeDictionary.h"

#include "drivesim/DriveError.h"
#include "drivesim/IObjectStore.h"
#include "plugins/ecatlink/master/EcatWire.h"

namespace jov::motion::ecatsim {

namespace {

namespace abort_code = fieldbus::ecatlink::abort_code;
using drivesim::ObjectAccess;
using drivesim::StoreResult;
using drivesim::StoreStatus;

// The abort code of a refused access.
std::uint32_t AbortCode(const StoreResult& result)
{
    switch (result.status) {
        case StoreStatus::Done: return 0;
        case StoreStatus::UnknownIndex: return abort_code::ObjectDoesNotExist;
        case StoreStatus::UnknownSubIndex: return abort_code::SubIndexDoesNotExist;
        case StoreStatus::WrongSize: return abort_code::LengthDoesNotMatch;
        case StoreStatus::NotReadable: return abort_code::ReadOfWriteOnly;
        case StoreStatus::NotWritable: return abort_code::WriteOfReadOnly;
        case StoreStatus::Refused: break;
    }
    switch (result.applicationError) {
        case drivesim::application_error::InvalidParameter:
        case drivesim::application_error::ParameterOutOfRange: return abort_code::ValueRangeExceeded;
        case drivesim::application_error::ReadAccessError: return abort_code::ReadOfWriteOnly;
        case drivesim::application_error::WriteAccessError: return abort_code::WriteOfReadOnly;
        case drivesim::application_error::GenericVerificationFailure:
        case drivesim::application_error::NonVolatileMemoryFailure: return abort_code::NotStoredByApplication;
        default: return abort_code::GeneralError;
    }
}

// The abort a look-up already decides, or 0.
std::uint32_t LookupAbort(const drivesim::ObjectLookup& lookup)
{
    if (!lookup.indexKnown)
        return abort_code::ObjectDoesNotExist;
    return lookup.info ? 0 : abort_code::SubIndexDoesNotExist;
}

}  // namespace

std::uint32_t DriveCoeDictionary::Upload(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>& data)
{
    // A drive that restarts has no application to answer from.
    if (!store_.Answering())
        return abort_code::NotStoredInDeviceState;
    const drivesim::ObjectLookup lookup = store_.Lookup({index, subIndex});
    if (const std::uint32_t refusal = LookupAbort(lookup))
        return refusal;
    if (lookup.info->access == ObjectAccess::WriteOnly)
        return abort_code::ReadOfWriteOnly;
    const StoreResult result = store_.Read({index, subIndex}, data);
    if (result.status != StoreStatus::Done)
        return AbortCode(result);
    data.resize(static_cast<std::size_t>(lookup.info->size), 0);
    return 0;
}

std::uint32_t DriveCoeDictionary::Download(std::uint16_t index, std::uint8_t subIndex,
                                           const std::vector<std::uint8_t>& data)
{
    if (!store_.Answering())
        return abort_code::NotStoredInDeviceState;
    const drivesim::ObjectLookup lookup = store_.Lookup({index, subIndex});
    if (const std::uint32_t refusal = LookupAbort(lookup))
        return refusal;
    if (lookup.info->access == ObjectAccess::ReadOnly)
        return abort_code::WriteOfReadOnly;
    const auto size = static_cast<std::size_t>(lookup.info->size);
    if (data.size() != size)
        return data.size() > size ? abort_code::LengthTooHigh : abort_code::LengthTooLow;
    return AbortCode(store_.Write({index, subIndex}, data));
}

}  // namespace jov::motion::ecatsim
