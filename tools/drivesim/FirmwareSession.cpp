#include "drivesim/FirmwareSession.h"

#include "drivesim/DriveError.h"

namespace jov::motion::drivesim {

namespace {

bool IsBlockSubIndex(std::uint8_t subIndex)
{
    return subIndex == 5 || subIndex == 6 || subIndex == 7;
}

std::uint16_t Read16(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

}  // namespace

bool FirmwareSession::Serves(ObjectAddress address)
{
    return address.index == kIndex;
}

ObjectLookup FirmwareSession::Lookup(ObjectAddress address)
{
    if (address.subIndex == kOpenSubIndex)
        return {true, ObjectInfo{8, ObjectAccess::WriteOnly}};
    if (address.subIndex == kCloseSubIndex)
        return {true, ObjectInfo{2, ObjectAccess::WriteOnly}};
    if (IsBlockSubIndex(address.subIndex))
        return {true, ObjectInfo{static_cast<int>(kBlockSize), ObjectAccess::WriteOnly}};
    return {true, std::nullopt};
}

StoreResult FirmwareSession::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    const ObjectLookup lookup = Lookup(address);
    if (!lookup.info)
        return {StoreStatus::UnknownSubIndex};
    if (data.size() != static_cast<std::size_t>(lookup.info->size))
        return {StoreStatus::WrongSize};

    if (address.subIndex == kOpenSubIndex) {
        // A new session drops whatever an unfinished one had received.
        open_ = OpenSession{Read16(data, 6), std::nullopt, {}};
        return {};
    }
    if (!open_)
        return {StoreStatus::Refused, application_error::GenericVerificationFailure};
    if (address.subIndex == kCloseSubIndex) {
        if (Read16(data, 0) != open_->endId || !open_->subIndex)
            return {StoreStatus::Refused, application_error::GenericVerificationFailure};
        received_[*open_->subIndex] = std::move(open_->bytes);
        open_.reset();
        return {};
    }
    // One session carries one image: its blocks all go to one sub-index.
    if (open_->subIndex && *open_->subIndex != address.subIndex)
        return {StoreStatus::Refused, application_error::GenericVerificationFailure};
    open_->subIndex = address.subIndex;
    open_->bytes.insert(open_->bytes.end(), data.begin(), data.end());
    return {};
}

}  // namespace jov::motion::drivesim
