#include "comm/DriveConnector.h"

#include "channel/Channel.h"
#include "channel/ChannelFactory.h"
#include "channel/ICommInterface.h"
#include "channel/StatusClass.h"
#include "comm/LittleEndian.h"
#include "comm/StatusTexts.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

namespace jov::motion::host::comm {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Messages::GetU16;
using Messages::GetU32;
using Messages::GetU64;

// The identity objects and the sizes a drive answers them with.
constexpr std::uint16_t kModeControl = 0x2081;
constexpr std::uint16_t kOperationMode = 0x2088;
constexpr std::uint16_t kFirmwareConfig2090 = 0x2090;
constexpr std::uint16_t kFirmwareConfig208D = 0x208D;
constexpr std::uint16_t kControlBoardConfig = 0x208C;

constexpr int kModeControlSize = 6;
constexpr int kOperationModeSize = 2;
constexpr int kBootLoaderMode = 2;  // a mode below this runs the boot loader
constexpr int kBootLoaderRecordSize = 160;
constexpr int kBootLoaderCommandSetOffset = 40;
constexpr int kBootLoaderTextOffset = 48;
constexpr int kVersionTextSize = 32;
constexpr int kHardwareInfoSize = 390;
constexpr int kHardwareValueOffset = 382;
// Older drives name a feature level; the capability words it stands for.
constexpr std::uint16_t kFullFeatureLevel = 7;
constexpr std::uint64_t kFullFeatureCapabilities = 1081;
constexpr std::uint64_t kBasicCapabilities = 185;

// The data of one object, or nothing when the drive did not give it.
std::optional<Bytes> ReadObject(fieldbus::ICommInterface& channel, std::uint16_t index, std::uint8_t subIndex, int size,
                                int* status = nullptr)
{
    Bytes data(static_cast<std::size_t>(size), 0);
    int received = 0;
    const int result = channel.ReadObject(index, subIndex, data.data(), size, &received);
    if (status != nullptr)
        *status = result;
    if (result != fieldbus::status_class::Success || received != size)
        return std::nullopt;
    return data;
}

// A text field of a drive's object: at most maxLength bytes, ending at the
// first NUL. Only printable ASCII is kept as it is: the text is shown and
// stored, never trusted.
std::string TextField(const Bytes& data, std::size_t offset, std::size_t maxLength)
{
    std::string text;
    for (std::size_t i = offset; i < data.size() && i < offset + maxLength && data[i] != 0; ++i)
        text += (data[i] >= 0x20 && data[i] < 0x7F) ? static_cast<char>(data[i]) : '?';
    return text;
}

// The raw version field as ParseVersionText reads it: the bytes up to the first NUL.
std::string_view RawText(const Bytes& data)
{
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(data.data()), static_cast<std::size_t>(end - data.begin())};
}

int ToNumber(std::string_view text)
{
    try {
        return std::stoi(std::string(text));
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoi argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    }
}

struct FirmwareConfig {
    std::uint16_t commandSetId = 0;
    std::string text;
    std::uint16_t protocolHigh = 0;
    std::uint16_t protocolLow = 0;
    std::uint16_t interfaceId = 0;
    std::uint64_t capabilities = 0;
};

// Several objects of one index, all of them or none.
std::optional<std::vector<Bytes>> ReadAll(fieldbus::ICommInterface& channel, std::uint16_t index,
                                          std::initializer_list<std::pair<std::uint8_t, int>> objects)
{
    std::vector<Bytes> values;
    for (const auto& [subIndex, size] : objects) {
        auto value = ReadObject(channel, index, subIndex, size);
        if (!value)
            return std::nullopt;
        values.push_back(std::move(*value));
    }
    return values;
}

// The firmware configuration of newer drives (object 0x2090): version text,
// protocol version, interface id and capability word.
std::optional<FirmwareConfig> ReadFirmwareConfig2090(fieldbus::ICommInterface& channel)
{
    const auto values = ReadAll(channel, kFirmwareConfig2090, {{2, kVersionTextSize}, {7, 4}, {9, 4}, {10, 8}});
    if (!values)
        return std::nullopt;
    const Bytes& text = (*values)[0];
    const std::uint32_t protocol = GetU32((*values)[1].data());
    return FirmwareConfig{ParseVersionText(RawText(text)),
                          TextField(text, 0, kVersionTextSize),
                          static_cast<std::uint16_t>(protocol >> 16),
                          static_cast<std::uint16_t>(protocol & 0xFFFF),
                          static_cast<std::uint16_t>(GetU32((*values)[2].data()) >> 16),
                          GetU64((*values)[3].data())};
}

// The firmware configuration of older drives (object 0x208D): version text,
// protocol generation, interface id and feature level.
std::optional<FirmwareConfig> ReadFirmwareConfig208D(fieldbus::ICommInterface& channel)
{
    const auto values = ReadAll(channel, kFirmwareConfig208D, {{2, kVersionTextSize}, {8, 2}, {10, 2}, {11, 2}});
    if (!values)
        return std::nullopt;
    const Bytes& text = (*values)[0];
    const bool fullFeatures = GetU16((*values)[3].data()) == kFullFeatureLevel;
    return FirmwareConfig{
        ParseVersionText(RawText(text)), TextField(text, 0, kVersionTextSize),
        GetU16((*values)[1].data()),     0,
        GetU16((*values)[2].data()),     fullFeatures ? kFullFeatureCapabilities : kBasicCapabilities};
}

}  // namespace

std::uint16_t ParseVersionText(std::string_view text)
{
    text = text.substr(0, std::min<std::size_t>(text.size(), kVersionTextSize));
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return 0;
    const std::string_view numbers = text.substr(space + 1);
    const std::size_t majorEnd = numbers.find('.');
    if (majorEnd == std::string_view::npos)
        return 0;
    const std::size_t minorEnd = numbers.find('.', majorEnd + 1);
    if (minorEnd == std::string_view::npos)
        return 0;
    const auto major = static_cast<unsigned>(ToNumber(numbers.substr(0, majorEnd)));
    const auto minor = static_cast<unsigned>(ToNumber(numbers.substr(majorEnd + 1, minorEnd - majorEnd - 1)));
    return static_cast<std::uint16_t>((major << 8) + minor);
}

DriveConnector::DriveConnector(IConnectorHost& host, int linkIndex)
    : host_(host), linkIndex_(linkIndex), link_(host.GetLink(linkIndex))
{}

DriveConnector::~DriveConnector() = default;

bool DriveConnector::SetNodeAddress(int node)
{
    node_ = node;
    fieldbus::ICommInterface* object = link_ != nullptr ? link_->GetChannelObject({}) : nullptr;
    if (object == nullptr)
        return false;
    object->SetNodeAddress(node);
    return true;
}

void DriveConnector::SetChannel(fieldbus::Channel* channel)
{
    channel_ = channel;
    if (link_ != nullptr)
        link_->SetChannel(channel);
}

bool DriveConnector::PrepareLink(const std::string& folder)
{
    if (link_ == nullptr || link_->GetChannelObject(folder) == nullptr)
        return false;
    link_->StartRequestQueue();
    return true;
}

bool DriveConnector::Connect()
{
    fieldbus::ICommInterface* object = link_ != nullptr ? link_->GetChannelObject({}) : nullptr;
    if (object == nullptr)
        return false;
    if (object->IsOpen())
        return object->Configure(channel_) == fieldbus::open_result::Opened;
    object->SetNodeAddress(node_);
    if (object->Open(channel_) != fieldbus::open_result::Opened) {
        object->CloseTransport();
        return false;
    }
    try {
        const DriveVersionRecord version = ReadIdentity(*object);
        host_.SetDriveVersion(version);
    } catch (...) {
        object->CloseTransport();
        throw;
    }
    return true;
}

DriveVersionRecord DriveConnector::ReadIdentity(fieldbus::ICommInterface& channel)
{
    DriveVersionRecord version;

    int status = fieldbus::status_class::Success;
    auto mode = ReadObject(channel, kModeControl, 1, kModeControlSize);
    if (!mode)
        mode = ReadObject(channel, kOperationMode, 1, kOperationModeSize, &status);
    if (!mode)
        throw std::runtime_error(SdoStatusName(status));
    version.operationMode = (*mode)[0];
    version.bootLoaderMode = version.operationMode < kBootLoaderMode;

    if (version.bootLoaderMode) {
        if (const auto record = ReadObject(channel, kOperationMode, 3, kBootLoaderRecordSize)) {
            version.commandSetId = GetU16(record->data() + kBootLoaderCommandSetOffset);
            version.versionText = TextField(*record, kBootLoaderTextOffset, kVersionTextSize);
        } else if (const auto commandSet = ReadObject(channel, kOperationMode, 5, 2)) {
            version.commandSetId = GetU16(commandSet->data());
        } else {
            throw std::runtime_error("Cannot get Bootloader Version from drive");
        }
        // A boot loader speaks the first protocol generation.
        drive::config::DecodeVersionIds(version.commandSetId, 1, 0, 0, &version.commandSet, version.protocol,
                                        version.variants);
    } else {
        auto firmware = ReadFirmwareConfig2090(channel);
        if (!firmware)
            firmware = ReadFirmwareConfig208D(channel);
        if (!firmware)
            throw std::runtime_error("Cannot get FirmwareConfig from drive");
        version.commandSetId = firmware->commandSetId;
        version.versionText = firmware->text;
        version.interfaceId = firmware->interfaceId;
        version.capabilities = firmware->capabilities;
        // The application's text need not name a boot-loader command set: one
        // this program does not know leaves the descriptor empty (index -1).
        std::string unknownCommandSet;
        drive::config::DecodeBootloaderCommandSet(version.commandSetId, version.commandSet, unknownCommandSet);
        drive::config::DecodeVersionIds(version.commandSetId, firmware->protocolHigh, firmware->protocolLow,
                                        firmware->interfaceId, nullptr, version.protocol, version.variants);
    }
    version.commandSet.name = version.versionText;
    version.variants.emplace_back(drive::config::kTargetRunMode, version.bootLoaderMode
                                                                     ? drive::config::kRunModeBootloader
                                                                     : drive::config::kRunModeApplication);

    if (version.operationMode >= kBootLoaderMode) {
        const auto hardware = ReadObject(channel, kControlBoardConfig, 1, kHardwareInfoSize);
        if (!hardware)
            throw std::runtime_error("Cannot get Hardware Info from drive");
        version.hardwareType = GetU16(hardware->data());
        version.hardwareValue = GetU32(hardware->data() + kHardwareValueOffset);
    }
    host_.AddTargetVariants(version.hardwareType, version.hardwareValue, version.protocol.index, version.variants);
    return version;
}

bool DriveConnector::IsConnected()
{
    return link_ != nullptr && link_->IsOpen();
}

bool DriveConnector::Disconnect()
{
    if (!IsConnected())
        return true;
    fieldbus::ICommInterface* object = link_->GetChannelObject({});
    return object == nullptr || object->Close();
}

int DriveConnector::UsesCANopen() const
{
    if (channel_ == nullptr)
        return 2;
    return fieldbus::UsesCANopenCommands(channel_) ? 1 : 0;
}

bool DriveConnector::Reopen()
{
    return link_ != nullptr && link_->Open(node_);
}

}  // namespace jov::motion::host::comm
