/*
 * Moves the drive's network type, addressing and bit rate between the configuration cache and two
 * copies of the network record, copy 0 being the reference and copy 1 the working copy. FromCache
 * settles the network type first, because the type decides which object and parameters are read.
 * ToCache makes the same choice from the working copy and gives the work to one of three store
 * helpers, which fill the cache and bring the reference into line. Exchange reads the objects from
 * the drive, so FromCache sees the drive's current values only after it.
 */
#include "transfer/protocol/NetworkTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/ConfigVersion.h"
#include "model/DriveModel.h"
#include "transfer/ValueStore.h"

#include <algorithm>
#include <utility>

namespace jov::motion::drive::transfer::protocol {

namespace {

using jov::motion::drive::config::kPrimaryChannelConfig;
// Parameters 2 to 5 belong to kPrimaryChannelConfig; the numbers from kLegacyCANAddress to
// kSerialAddress belong to kLinkObject, and kNetworkProtocol to kSetupData.
constexpr int kIpAddress = 2;
constexpr int kNetMask = 3;
constexpr int kGateway = 4;
constexpr int kNodeId = 5;
constexpr int kLinkObject = 71;
constexpr int kLegacyCANAddress = 1;
constexpr int kCANBitRate = 8;
constexpr int kCANAddress = 9;
constexpr int kSerialConnection = 13;
constexpr int kSerialBitRate = 14;
constexpr int kSerialAddress = 15;
using jov::motion::drive::config::kSetupData;
constexpr int kNetworkProtocol = 26;

// Protocol-version indexes from which the CAN and the serial link keep their settings in object 71.
constexpr int kCANSettingsVersion = 9;
constexpr int kSerialSettingsVersion = 10;

constexpr std::int32_t kSerialInterface = 1;
constexpr std::int32_t kCANInterface = 2;
// Interface 4 runs the Ethernet protocol that the setup data selects.
constexpr std::int32_t kSelectableInterface = 4;
// Three bits can hold 0 to 7, but FromCache accepts only 0 to kLastConnectionType.
constexpr unsigned short kConnectionTypeMask = 0x7;
constexpr unsigned kSerialOptionBit = 4;
constexpr unsigned short kLastConnectionType = 2;

// The setup-data code of each selectable network type.
constexpr std::array<std::pair<std::int32_t, unsigned short>, 3> kProtocolCodes{{
    {model::NetworkType::PowerLink, 0},
    {model::NetworkType::Ethernet, 1},
    {model::NetworkType::Modbus, 2},
}};

using RateTable = std::array<std::pair<std::int32_t, std::int32_t>, 12>;
// Each pair is {drive code, bit rate}. Both columns must stay free of duplicates, since Look
// searches either one and stops at the first match.
constexpr RateTable kSerialRates{{{0, 9600},
                                  {1, 19200},
                                  {2, 38400},
                                  {3, 57600},
                                  {4, 115200},
                                  {5, 230400},
                                  {6, 460800},
                                  {7, 921600},
                                  {8, 1000000},
                                  {9, 1250000},
                                  {10, 1470000},
                                  {11, 1923000}}};
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 4> kCANRates{
    {{0, 1000000}, {1, 500000}, {2, 250000}, {3, 125000}}};

// Searches a table in either direction: byCode matches the first column and gives the second,
// otherwise the reverse. With kSerialRates, key 4 by code gives 115200, and key 115200 by rate
// gives 4. The match is exact, so a rate between two entries gives nullopt rather than the nearest
// one.
template <class Table>
std::optional<std::int32_t> Look(const Table& table, std::int32_t key, bool byCode)
{
    for (const auto& [code, rate] : table)
        if ((byCode ? code : rate) == key)
            return byCode ? rate : code;
    return std::nullopt;
}

// The same code means different rates on the two links: code 1 is 19200 on interface 1 and 500000
// on interface 2. The interface number therefore has to come with every lookup.
std::optional<std::int32_t> Convert(std::int32_t interfaceNumber, std::int32_t key, bool byCode)
{
    if (interfaceNumber == kSerialInterface)
        return Look(kSerialRates, key, byCode);
    if (interfaceNumber == kCANInterface)
        return Look(kCANRates, key, byCode);
    return std::nullopt;
}

}  // namespace

NetworkTransfer::NetworkTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kNetworkGroup, host)
{}

std::optional<std::int32_t> NetworkTransfer::CodeToRate(std::int32_t interfaceNumber, std::int32_t code)
{
    return Convert(interfaceNumber, code, true);
}

std::optional<std::int32_t> NetworkTransfer::RateToCode(std::int32_t interfaceNumber, std::int32_t rate)
{
    return Convert(interfaceNumber, rate, false);
}

model::Network& NetworkTransfer::Record(int copy) const
{
    return GetModel(copy).GetProtocol().network;
}

// Reads the selected model, so SelectModel has to run before this.
std::int32_t NetworkTransfer::InterfaceNumber() const
{
    // The firmware transfer keeps the drive's interface number in the functionality record.
    return GetSelectedModel().GetDigital().GetFunctionality().firmwareValue;
}

// Fills one copy of the record. A parameter that can't be read leaves its field as it was. True
// means that the load succeeded and the two copies now differ; false covers both a failed load and
// equal copies, so a caller can't tell these apart from the result.
bool NetworkTransfer::FromCache(int model)
{
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    model::Network& network = Record(model);
    const int version = GetVersionIndex();
    std::int32_t type = InterfaceNumber();
    if (type == kSelectableInterface) {
        unsigned short selection = 0;
        // A failed read leaves the protocol unreported and the type at 4. A reported code 2 turns
        // the type into Modbus, while code 0 is passed over by the loop below and also leaves the
        // type at 4.
        network.SetProtocolReported(editor->getValue<unsigned short>(kSetupData, kNetworkProtocol, selection));
        for (const auto& [selectable, code] : kProtocolCodes)
            if (network.GetProtocolReported() && code == selection && code != 0)
                type = selectable;
    }
    // Has to precede the link settings, because the branches below ask the record itself which
    // kind of link it has.
    network.SetType(type);

    bool ok = true;
    if (!network.UsesCommunicationTwo()) {
        unsigned short word = 0;
        if (network.CarriesSerialLink() && version >= kSerialSettingsVersion) {
            if (editor->getValue<unsigned short>(kLinkObject, kSerialConnection, word)) {
                // Checked before either field is assigned, so a word such as 0x13 (connection 3,
                // option on) leaves both the connection and the option unchanged.
                if ((word & kConnectionTypeMask) > kLastConnectionType)
                    return false;
                network.serialConnection = word & kConnectionTypeMask;
                network.serialOption = ((word >> kSerialOptionBit) & 1u) != 0;
            }
            if (editor->getValue<unsigned short>(kLinkObject, kSerialBitRate, word)) {
                const auto rate = CodeToRate(kSerialInterface, word);
                // An unknown code keeps the old rate but clears ok. The address is still read, and
                // the failure is returned only at the end.
                network.baudRate = rate.value_or(network.baudRate);
                ok = rate.has_value();
            }
            if (editor->getValue<unsigned short>(kLinkObject, kSerialAddress, word))
                network.address = word;
        } else if (type == model::NetworkType::CANOpen) {
            // Below version 9 the address is in parameter 1 and no bit rate is read; from version
            // 9 on the address is in parameter 9 and the rate code in parameter 8.
            const bool settingsObject = version >= kCANSettingsVersion;
            if (editor->getValue<unsigned short>(kLinkObject, settingsObject ? kCANAddress : kLegacyCANAddress, word))
                network.address = word;
            if (settingsObject && editor->getValue<unsigned short>(kLinkObject, kCANBitRate, word)) {
                // The type serves as the interface number here, so the CAN table is found only
                // while the CANOpen type has the value of kCANInterface.
                const auto rate = CodeToRate(type, word);
                network.baudRate = rate.value_or(network.baudRate);
                ok = rate.has_value();
            }
        }
    } else {
        unsigned int address = 0;
        if (editor->getValue<unsigned int>(kPrimaryChannelConfig, kIpAddress, address))
            network.ipAddress = address;
        // The mask and gateway are read for EthernetIP only; the other Ethernet-type networks
        // leave these two fields untouched. StoreEthernetLink keeps to the same rule when writing.
        if (type == model::NetworkType::EthernetIP) {
            if (editor->getValue<unsigned int>(kPrimaryChannelConfig, kNetMask, address))
                network.netMask = address;
            if (editor->getValue<unsigned int>(kPrimaryChannelConfig, kGateway, address))
                network.gateway = address;
        }
        unsigned short nodeId = 0;
        if (editor->getValue<unsigned short>(kPrimaryChannelConfig, kNodeId, nodeId))
            network.address = nodeId;
    }
    if (!ok)
        return false;
    return !(Record(0) == Record(1));
}

// Takes the write flags from WriteEachParameter() and WaitForDrive() instead of arguments, so
// ToCache must have recorded them first.
bool NetworkTransfer::StoreSerialLink(model::Network& reference, model::Network& working)
{
    // The serial settings go into the cache every time, without read-back.
    config::CacheEditor* editor = GetCacheEditor();
    // Packs the connection type into bits 0 to 2 and the option into bit 4: connection 2 with the
    // option on gives 0x12. FromCache unpacks the word the same way.
    const auto word =
        static_cast<unsigned short>((working.serialOption ? 1u << kSerialOptionBit : 0u) |
                                    (static_cast<unsigned>(working.serialConnection) & kConnectionTypeMask));
    bool ok = editor->setValue<unsigned short>(kLinkObject, kSerialConnection, word);
    const auto code = RateToCode(kSerialInterface, working.baudRate);
    // A rate outside the table writes nothing to the rate parameter and makes the result false.
    // Placing ok last here and below lets the later steps run after an earlier failure.
    ok = code.has_value() &&
         editor->setValue<unsigned short>(kLinkObject, kSerialBitRate, static_cast<unsigned short>(*code)) && ok;
    ok = editor->setValue<unsigned short>(kLinkObject, kSerialAddress, static_cast<unsigned short>(working.address)) &&
         ok;
    if (WriteEachParameter())
        for (int parameter : {kSerialConnection, kSerialBitRate, kSerialAddress})
            ok = TransferParameter(kLinkObject, parameter, kDirectionWrite, WaitForDrive()) && ok;
    // The reference follows only when every step succeeded. After a failure an edited field still
    // differs from it, so the next ToCache doesn't take the early exit for equal copies.
    if (ok) {
        reference.serialConnection = working.serialConnection;
        reference.serialOption = working.serialOption;
        reference.baudRate = working.baudRate;
        reference.address = working.address;
    }
    return ok;
}

// Writes the address, and from version 9 on also the bit rate if it was changed. Unlike the serial
// link, the rate is read back from the cache and put into both copies.
bool NetworkTransfer::StoreCANLink(model::Network& reference, model::Network& working, bool writeEachParameter,
                                   bool wait)
{
    const auto setAddress = [&](double address) {
        reference.address = static_cast<std::int32_t>(address);
        working.address = static_cast<std::int32_t>(address);
    };
    if (GetVersionIndex() < kCANSettingsVersion)
        return StoreScaledValue<unsigned short>(*this, working.address, reference.address, kLinkObject,
                                                kLegacyCANAddress, writeEachParameter, wait, setAddress);
    bool ok = true;
    if (working.baudRate != reference.baudRate) {
        config::CacheEditor* editor = GetCacheEditor();
        const auto code = RateToCode(working.GetType(), working.baudRate);
        ok = code.has_value() &&
             editor->setValue<unsigned short>(kLinkObject, kCANBitRate, static_cast<unsigned short>(*code));
        if (writeEachParameter)
            ok = TransferParameter(kLinkObject, kCANBitRate, kDirectionWrite, wait) && ok;
        // Both copies take the rate that the cache now holds. If the edited rate had no code,
        // nothing new was stored: with code 1 still in the cache, both copies go back to 500000
        // and the result is false.
        unsigned short stored = 0;
        if (editor->getValue<unsigned short>(kLinkObject, kCANBitRate, stored)) {
            if (const auto rate = CodeToRate(working.GetType(), stored)) {
                reference.baudRate = *rate;
                working.baudRate = *rate;
            }
        }
    }
    // The store call stands before ok so that the address is written even when the bit rate
    // failed.
    return StoreScaledValue<unsigned short>(*this, working.address, reference.address, kLinkObject, kCANAddress,
                                            writeEachParameter, wait, setAddress) &&
           ok;
}

// Stores the node id and IP address for every Ethernet-type network, and the mask and gateway for
// EthernetIP alone. Each value is attempted even if an earlier one failed.
bool NetworkTransfer::StoreEthernetLink(model::Network& reference, model::Network& working, bool writeEachParameter,
                                        bool wait)
{
    bool ok = StoreScaledValue<unsigned short>(*this, working.address, reference.address, kPrimaryChannelConfig,
                                               kNodeId, writeEachParameter, wait, [&](double address) {
                                                   reference.address = static_cast<std::int32_t>(address);
                                                   working.address = static_cast<std::int32_t>(address);
                                               });
    // One routine serves the three address fields through a pointer to member. The value passes
    // through a double, which holds every 32-bit integer exactly, so no address bits are lost.
    const auto storeAddress = [&](std::uint32_t model::Network::*field, int parameter) {
        return StoreScaledValue<unsigned int>(*this, working.*field, reference.*field, kPrimaryChannelConfig, parameter,
                                              writeEachParameter, wait, [&](double value) {
                                                  reference.*field = static_cast<std::uint32_t>(value);
                                                  working.*field = static_cast<std::uint32_t>(value);
                                              });
    };
    ok = storeAddress(&model::Network::ipAddress, kIpAddress) && ok;
    if (working.GetType() == model::NetworkType::EthernetIP) {
        ok = storeAddress(&model::Network::netMask, kNetMask) && ok;
        ok = storeAddress(&model::Network::gateway, kGateway) && ok;
    }
    return ok;
}

// Writes the working copy's edits. Equal copies return true at once, without touching the cache or
// needing an editor.
bool NetworkTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    model::Network& reference = Record(0);
    model::Network& working = Record(1);
    if (reference == working)
        return true;
    SelectModel(1);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;

    bool ok = true;
    if (working.GetType() != reference.GetType()) {
        const auto* code = std::find_if(kProtocolCodes.begin(), kProtocolCodes.end(),
                                        [&](const auto& entry) { return entry.first == working.GetType(); });
        // Only the selectable Ethernet protocols have a setup code; another type is the
        // interface's own and needs none.
        if (code != kProtocolCodes.end()) {
            // Sent as a single parameter whatever writeEachParameter says, because the transfer at
            // the end covers only the link's own object and not the setup data.
            ok = editor->setValue<unsigned short>(kSetupData, kNetworkProtocol, code->second) &&
                 TransferParameter(kSetupData, kNetworkProtocol, kDirectionWrite, wait);
        }
        reference.SetType(working.GetType());
    }

    int objectToSend = kLinkObject;
    if (working.UsesCommunicationTwo()) {
        objectToSend = kPrimaryChannelConfig;
        ok = StoreEthernetLink(reference, working, writeEachParameter, wait) && ok;
    } else if (working.CarriesSerialLink() && GetVersionIndex() >= kSerialSettingsVersion) {
        ok = StoreSerialLink(reference, working) && ok;
    } else if (working.GetType() == model::NetworkType::CANOpen) {
        ok = StoreCANLink(reference, working, writeEachParameter, wait) && ok;
    }
    // With writeEachParameter the helpers have already sent their values one by one; otherwise the
    // whole object goes out once here. An object that the drive's configuration version lacks is
    // not sent.
    if (writeEachParameter || !HasObject(objectToSend))
        return ok;
    return TransferObject(objectToSend, kDirectionWrite, wait) && ok;
}

bool NetworkTransfer::HasObject(int objectId) const
{
    const config::ConfigVersion* version = GetConfigVersion();
    return version != nullptr && version->FindObjectVersion(objectId) != nullptr;
}

// Stops at the first read that fails; an object the drive lacks is skipped and is no failure.
bool NetworkTransfer::Exchange(bool wait)
{
    // A drive has the Ethernet object, the serial and CAN object, or both, by its interface.
    for (int object : {kPrimaryChannelConfig, kLinkObject})
        if (HasObject(object) && !TransferObject(object, kDirectionRead, wait))
            return false;
    return true;
}

void NetworkTransfer::Sync()
{
    // Overwrites the whole working copy, so edits not yet stored by ToCache are lost.
    Record(1) = Record(0);
}

}  // namespace jov::motion::drive::transfer::protocol
