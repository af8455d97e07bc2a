/*
 * Holds the rules that depend on the network type and the copy and comparison of the whole
 * protocol model. ProcessDataSet owns its PDOs and finds them by direction and number; GetPdo
 * creates missing ones in the class that suits the network type. That type also decides whether
 * PDOs are copied and compared with their CAN fields, so it has to be set before PDOs are added.
 * Protocol joins the set with the CANopen settings, triggers and network.
 */
#include "model/protocol/Protocol.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drive::model {

using protocol::CANPDO;
using protocol::ProcessData;

namespace {

constexpr std::int32_t kFixedTransmitPdo = 26;

// Gives null for networks that get no process-data objects, so callers must test the result.
// CANopen gets the classes with CAN fields; any other type, EtherCAT or an unknown value included,
// gets a plain ProcessData.
std::unique_ptr<ProcessData> CreatePdo(std::int32_t networkType, std::int32_t direction)
{
    switch (networkType) {
        case NetworkType::USB:
        case NetworkType::Serial:
        case NetworkType::Ethernet:
        case NetworkType::Modbus: return nullptr;
        case NetworkType::CANOpen:
            if (direction == ProcessData::kReceive) {
                return std::make_unique<protocol::CANPDO_R>();
            }
            return std::make_unique<protocol::CANPDO_T>();
        default: return std::make_unique<ProcessData>(direction);
    }
}

}  // namespace

const char* NetworkTypeName(std::int32_t type)
{
    switch (type) {
        case NetworkType::USB: return "USB";
        case NetworkType::Serial: return "Serial";
        case NetworkType::CANOpen: return "CANOpen";
        case NetworkType::EtherCAT: return "EtherCAT";
        case NetworkType::PowerLink: return "PowerLink";
        case NetworkType::Ethernet: return "Ethernet";
        case NetworkType::EthernetIP: return "Ethernet-IP";
        case NetworkType::Modbus: return "Modbus";
        case NetworkType::SynqNET: return "SynqNET";
        case NetworkType::HybridCAN: return "Hybrid CAN";
        default: return "";
    }
}

bool Network::UsesCommunicationTwo() const
{
    switch (type) {
        case NetworkType::EtherCAT:
        case NetworkType::PowerLink:
        case NetworkType::Ethernet:
        case NetworkType::EthernetIP:
        case NetworkType::Modbus:
        case NetworkType::HybridCAN: return true;
        default: return false;
    }
}

// Wider than the test for NetworkType::CANOpen used in ProcessDataSet: EtherCAT gives true here,
// yet its PDOs are plain objects without CAN fields.
bool Network::IsCANopenNetwork() const
{
    return type == NetworkType::CANOpen || type == NetworkType::EtherCAT || type == NetworkType::PowerLink ||
           type == NetworkType::HybridCAN;
}

bool Network::CarriesSerialLink() const
{
    return type == NetworkType::Serial || type == NetworkType::USB;
}

// The two times are equal when they differ by no more than kTimeTolerance, so small rounding
// differences do not count as a change. The other fields must match exactly.
bool CANopenSettings::operator==(const CANopenSettings& other) const
{
    return modeOfOperation_ == other.modeOfOperation_ && lifetimeFactor_ == other.lifetimeFactor_ &&
           reserved_[0] == other.reserved_[0] && reserved_[1] == other.reserved_[1] &&
           std::fabs(cyclicPeriod_ - other.cyclicPeriod_) <= kTimeTolerance &&
           std::fabs(guardTime_ - other.guardTime_) <= kTimeTolerance;
}

ProcessDataSet& ProcessDataSet::operator=(const ProcessDataSet& other)
{
    // Must come before Clear(), which would otherwise act on the very list that is to be copied.
    if (this == &other) {
        return *this;
    }
    // The type is taken over first because GetPdo below chooses the class of each new object by
    // it.
    networkType_ = other.networkType_;
    Clear();
    for (const auto& source : other.pdos_) {
        ProcessData* target = GetPdo(source->GetDirection(), source->GetNumber());
        // The network type has no process-data objects, so this source entry is left out of the
        // copy.
        if (target == nullptr) {
            continue;
        }
        auto* canTarget = dynamic_cast<CANPDO*>(target);
        const auto* canSource = dynamic_cast<const CANPDO*>(source.get());
        // A plain Assign would leave the COB-ID, valid flag and transmission settings at their
        // defaults, so CANopen objects take the CAN path.
        if (networkType_ == NetworkType::CANOpen && canTarget != nullptr && canSource != nullptr) {
            canTarget->AssignCAN(*canSource);
        } else {
            target->Assign(*source);
        }
    }
    return *this;
}

// Gives null when there is no match. The set keeps ownership, and the object can be changed
// through the pointer even though the method is const.
ProcessData* ProcessDataSet::FindPdo(std::int32_t direction, std::int32_t number) const
{
    const auto found = std::find_if(pdos_.begin(), pdos_.end(), [&](const auto& pdo) {
        return pdo->GetDirection() == direction && pdo->GetNumber() == number;
    });
    return found == pdos_.end() ? nullptr : found->get();
}

// The pointer stays good while further PDOs are added, because each object has its own allocation;
// RemovePdo on the same direction and number ends it.
ProcessData* ProcessDataSet::GetPdo(std::int32_t direction, std::int32_t number)
{
    if (ProcessData* existing = FindPdo(direction, number)) {
        return existing;
    }
    std::unique_ptr<ProcessData> pdo = CreatePdo(networkType_, direction);
    if (!pdo) {
        return nullptr;
    }
    // A new object has number 0, so without this step FindPdo would miss it and the next call
    // would add another one.
    pdo->SetNumber(number);
    return pdos_.emplace_back(std::move(pdo)).get();
}

bool ProcessDataSet::IsPdoValid(std::int32_t direction, std::int32_t number) const
{
    const ProcessData* pdo = FindPdo(direction, number);
    if (pdo == nullptr) {
        return false;
    }
    // A PDO normally needs at least one mapped object. Transmit PDO 26 counts without any, but it
    // must still exist in the set; receive PDO 26 gets no such exception. The valid flag of a
    // CANPDO plays no part here.
    return !pdo->GetMappedObjects().empty() || (direction == ProcessData::kTransmit && number == kFixedTransmitPdo);
}

void ProcessDataSet::RemovePdo(std::int32_t direction, std::int32_t number)
{
    std::erase_if(pdos_,
                  [&](const auto& pdo) { return pdo->GetDirection() == direction && pdo->GetNumber() == number; });
}

std::int32_t ProcessDataSet::CountPdos(std::int32_t direction) const
{
    return static_cast<std::int32_t>(
        std::count_if(pdos_.begin(), pdos_.end(), [&](const auto& pdo) { return pdo->GetDirection() == direction; }));
}

// The limit is only reported: GetPdo adds objects without consulting it.
std::int32_t ProcessDataSet::MaxPdos() const
{
    return networkType_ == NetworkType::CANOpen ? 8 : 32;
}

// Tests one way only: each PDO of the set must have an equal partner in the other, whose extra
// PDOs go unnoticed. Partners are found by direction and number, so the order in which PDOs were
// added does not matter.
bool ProcessDataSet::Covers(const ProcessDataSet& set, const ProcessDataSet& other)
{
    for (const auto& pdo : set.pdos_) {
        const ProcessData* match = other.FindPdo(pdo->GetDirection(), pdo->GetNumber());
        if (match == nullptr) {
            return false;
        }
        const auto* can = dynamic_cast<const CANPDO*>(pdo.get());
        const auto* canMatch = dynamic_cast<const CANPDO*>(match);
        // EqualsCAN is virtual, so receive and transmit PDOs also compare their own transmission
        // fields. Outside CANopen only the common fields count.
        const bool equal = (set.networkType_ == NetworkType::CANOpen && can != nullptr && canMatch != nullptr)
                               ? can->EqualsCAN(*canMatch)
                               : pdo->Equals(*match);
        if (!equal) {
            return false;
        }
    }
    return true;
}

bool ProcessDataSet::Equals(const ProcessDataSet& other) const
{
    // Both directions are needed. If this set holds receive PDO 1 and the other holds receive PDO
    // 1 and transmit PDO 1, the first Covers is true and only the second finds the difference.
    return networkType_ == other.networkType_ && Covers(*this, other) && Covers(other, *this);
}

Protocol& Protocol::operator=(const Protocol& other)
{
    if (this != &other) {
        canopenSettings = other.canopenSettings;
        // CANTriggers cannot be copied by operator=, so its Assign makes the deep copy; this is
        // also why the operator is written out by hand. A new member must be added both here and
        // in operator==.
        canTriggers.Assign(other.canTriggers);
        network = other.network;
        processData = other.processData;
    }
    return *this;
}

bool Protocol::operator==(const Protocol& other) const
{
    return canopenSettings == other.canopenSettings && canTriggers.Equals(other.canTriggers) &&
           network == other.network && processData.Equals(other.processData);
}

}  // namespace jov::motion::drive::model
