/*
 * Holds the rules for what each kind of network lets the user see and change, and edits the
 * network settings in the working model by them. A table keyed by network type gives names, labels
 * and address limits; the static functions answer from it or from the type number itself, so the
 * view can use them without an editor. The value getters and acceptors need initialize to have
 * attached the model's network. Accepted changes go straight into that object, and apply then acts
 * on the whole network group.
 */
#include "gui/network/ConnectionEditor.h"

#include "model/DriveModel.h"
#include "model/protocol/Protocol.h"
#include "transfer/TransferSet.h"

#include <array>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using motion::drive::transfer::kNetworkGroup;

struct NetworkKind {
    int type;
    const char* name;
    const char* addressLabel;
    int largestAddress;
};

// Types 8 and above have no address of their own here, except the hybrid CAN network, which is
// addressed by its CAN node id. A drive on USB keeps a serial drive's link settings and is
// addressed as one.
constexpr std::array<NetworkKind, 11> kNetworkKinds{{
    {0, "USB", "Drive Address", 63},
    {1, "Serial", "Drive Address", 63},
    {2, "CANopen", "Node ID", 127},
    {3, "EtherCAT", "Station Alias", 255},
    {4, "Ethernet Powerlink", "Node ID", 255},
    {5, "Ethernet", "Drive Addr ", 0},
    {6, "EthernetIP", "", 255},
    {7, "Modbus", "Drive Address", 0},
    {8, "", "", 0},
    {9, "CAN Hybrid", "", 0},
    {model::NetworkType::HybridCAN, "CAN Hybrid", "Node ID", 127},
}};

// Searches by type because position and type can differ, as they do for the hybrid network in the
// last entry. Null means an unknown type, such as the -1 of an editor without a network; the
// static functions turn it into an empty string or 0.
const NetworkKind* KindOf(int type)
{
    for (const NetworkKind& kind : kNetworkKinds) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

constexpr std::array<int, 5> kRs232Rates{9600, 19200, 38400, 57600, 115200};
constexpr std::array<int, 12> kRs485Rates{9600,   19200,  38400,   57600,   115200,  230400,
                                          460800, 921600, 1000000, 1250000, 1470000, 1923000};
constexpr std::array<int, 4> kCANRates{125000, 250000, 500000, 1000000};
// The position of a text is the value stored in serialConnection, so the order must not change.
const char* const kSerialTypes[] = {"RS232", "2-Wire RS485", "4-Wire RS485"};

// A PowerLink node's IP address is fixed by its node id: 192.168.100.<node id>.
constexpr std::uint32_t kPowerLinkNetwork = 0xC0A86400u;
constexpr int kFirstPowerLinkNode = 1;
constexpr int kLastPowerLinkNode = 254;

}  // namespace

ConnectionEditor::ConnectionEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

QString ConnectionEditor::NetworkName(int type)
{
    const NetworkKind* kind = KindOf(type);
    return kind != nullptr ? QString::fromLatin1(kind->name) : QString();
}

QString ConnectionEditor::AddressLabel(int type)
{
    const NetworkKind* kind = KindOf(type);
    return kind != nullptr ? QString::fromLatin1(kind->addressLabel) : QString();
}

int ConnectionEditor::LargestAddress(int type)
{
    const NetworkKind* kind = KindOf(type);
    return kind != nullptr ? kind->largestAddress : 0;
}

bool ConnectionEditor::IsEthernetBased(int type)
{
    // Relies on the types from EtherCAT to Modbus being consecutive; a new type numbered among
    // them would count as Ethernet-based.
    return (type >= model::NetworkType::EtherCAT && type <= model::NetworkType::Modbus) ||
           type == model::NetworkType::HybridCAN;
}

bool ConnectionEditor::CarriesCANopen(int type)
{
    return type == model::NetworkType::CANOpen || type == model::NetworkType::EtherCAT ||
           type == model::NetworkType::PowerLink || type == model::NetworkType::HybridCAN;
}

int ConnectionEditor::NetworkType() const
{
    return network_ != nullptr ? network_->GetType() : -1;
}

bool ConnectionEditor::CarriesSerialLink() const
{
    return network_ != nullptr && network_->CarriesSerialLink();
}

bool ConnectionEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr) {
        return false;
    }
    GetTransferSet()->EnsureTransfer(kNetworkGroup);
    // Borrowed from the model, not owned. The type is read from it at each query rather than kept
    // in the editor.
    network_ = &GetModel1()->GetProtocol().network;
    return true;
}

bool ConnectionEditor::apply()
{
    return ApplyGroup(kNetworkGroup);
}

bool ConnectionEditor::requiresParameter(int id)
{
    // With no network the type is -1, for which name, address and rate still count as required;
    // acceptIntParam therefore tests the pointer as well.
    const int type = NetworkType();
    switch (id) {
        case kNetworkName: return true;
        case kAddress: return type != model::NetworkType::EthernetIP;
        case kIpAddress: return IsEthernetBased(type) && type != model::NetworkType::EtherCAT;
        case kIpMask:
        case kIpGateway: return type == model::NetworkType::EthernetIP;
        case kRate: return !IsEthernetBased(type);
        default: return false;
    }
}

bool ConnectionEditor::getLabel(int id, QString& text)
{
    text.clear();
    switch (id) {
        case kNetworkName: text = NetworkName(NetworkType()); return true;
        case kAddress: text = AddressLabel(NetworkType()); return true;
        default: return false;
    }
}

bool ConnectionEditor::getUnits(int id, QString& text)
{
    text.clear();
    if (id == kRate) {
        if (CarriesSerialLink()) {
            text = QStringLiteral("baud");
        } else if (NetworkType() == model::NetworkType::CANOpen) {
            text = QStringLiteral("kbits/s");
        }
    }
    return true;
}

bool ConnectionEditor::getEnumParam(int id, int& value)
{
    if (network_ == nullptr) {
        return false;
    }
    switch (id) {
        case kRate: value = network_->baudRate; return true;
        case kSerialType: value = network_->serialConnection; return true;
        default: return false;
    }
}

bool ConnectionEditor::acceptEnumParam(int id, int value)
{
    if (network_ == nullptr) {
        return false;
    }
    switch (id) {
        case kRate: network_->baudRate = value; return true;
        case kSerialType:
            network_->serialConnection = value;
            // Kept in step with the line type: RS232 (0) clears it, and both RS485 kinds (1 and 2)
            // set it.
            network_->serialOption = value != 0;
            return true;
        default: return false;
    }
}

bool ConnectionEditor::getIntParam(int id, int& value)
{
    if (network_ == nullptr) {
        return false;
    }
    switch (id) {
        case kAddress: value = network_->address; return true;
        case kIpAddress:
            if (NetworkType() != model::NetworkType::PowerLink) {
                // The 32 bits travel in an int, so an address whose first octet is 128 or more
                // appears negative; acceptIntParam casts it back to the same bits.
                value = static_cast<int>(network_->ipAddress);
                return true;
            }
            // Node id 0 is none (192.168.100.0 names the network) and 255 would be its broadcast.
            if (network_->address < kFirstPowerLinkNode || network_->address > kLastPowerLinkNode)
                return false;
            // The lowest byte of the network constant is zero, so OR puts the node id there: node
            // 10 makes it 0x0A. The range test above keeps the id from spilling into the higher
            // bytes.
            value = static_cast<int>(kPowerLinkNetwork | static_cast<std::uint32_t>(network_->address));
            return true;
        case kIpMask: value = static_cast<int>(network_->netMask); return true;
        case kIpGateway: value = static_cast<int>(network_->gateway); return true;
        default: return false;
    }
}

bool ConnectionEditor::acceptIntParam(int id, int value)
{
    // The second test turns away values the network type has no use for: a mask on anything but
    // EthernetIP, or a drive address on EthernetIP, even though the table lists 255 for it.
    if (network_ == nullptr || !requiresParameter(id)) {
        return false;
    }
    switch (id) {
        case kAddress: {
            const int largest = LargestAddress(NetworkType());
            // On CANopen 127 is accepted, while 128 is refused with "Node ID must be between 1 and
            // 127".
            if (value < 1 || value > largest) {
                // The message names the value even where the network has no label for it.
                const QString label = AddressLabel(NetworkType()).trimmed();
                setMessage(QStringLiteral("%1 must be between 1 and %2")
                               .arg(label.isEmpty() ? QStringLiteral("Address") : label)
                               .arg(largest));
                return false;
            }
            network_->address = value;
            return true;
        }
        case kIpAddress: network_->ipAddress = static_cast<std::uint32_t>(value); return true;
        case kIpMask: network_->netMask = static_cast<std::uint32_t>(value); return true;
        case kIpGateway: network_->gateway = static_cast<std::uint32_t>(value); return true;
        default: return false;
    }
}

bool ConnectionEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    const auto add = [&entries](int value, const QString& text) { entries.push_back(EnumEntry{value, text, false}); };
    if (id == kSerialType) {
        for (int type = 0; type < 3; ++type) {
            add(type, QString::fromLatin1(kSerialTypes[type]));
        }
        return true;
    }
    if (id != kRate) {
        return false;
    }
    if (CarriesSerialLink()) {
        // CarriesSerialLink is false without a network, so the pointer is not null here. The rates
        // follow the line type now in the model: 921600 is offered on RS485 but not on RS232, so
        // the list must be fetched again after the line type changes.
        if (network_->serialConnection == 0) {
            for (int rate : kRs232Rates) {
                add(rate, QString::number(rate));
            }
        } else {
            for (int rate : kRs485Rates) {
                add(rate, QString::number(rate));
            }
        }
    } else if (NetworkType() == model::NetworkType::CANOpen) {
        for (int rate : kCANRates) {
            // The entry's value stays in bits per second, the unit that acceptEnumParam stores;
            // only the text is divided, 125000 showing as 125 to suit the kbits/s of getUnits.
            add(rate, QString::number(rate / 1000));
        }
    }
    // A network with neither a serial link nor CANopen gets an empty list, and the call still
    // succeeds.
    return true;
}

}  // namespace jov::setup::qor
