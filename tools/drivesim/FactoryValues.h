#pragma once

namespace jov::motion::drivesim {

class CatalogueDictionary;
class FileTransferStore;

// Where a drive keeps the address it answers on its serial line (its link settings, object 71),
// and the address it leaves the factory with: 63, the address a host connects with when it knows
// no other (a connect dialog's default, every USB and Ethernet connect).
constexpr int kSerialAddressObject = 71;
constexpr int kSerialAddressParameter = 15;
constexpr unsigned short kFactorySerialAddress = 63;

// A drive leaves the factory with a value in every stored parameter that its
// own checks take. A fresh value cache holds zeros, and zero is no value for
// some parameters (an encoder resolution, a gear ratio's input count, the
// action of a fault that must be acted on, a deceleration limit, a homing
// method); the drive starts those with the lowest value their check takes.
// A serial address of 0 is none: the drive answers at the factory's address.
// Returns how many parameters it set.
int SetFactoryValues(CatalogueDictionary& dictionary);

// A drive leaves the factory with sound storage records that hold their defaults, as a host
// writes them: the user record in the configuration file (protocol indexes 15 to 25), or the
// private record there and the shared record in the shared-data file (from 26 on). Drives before
// index 15 keep no records; their files stay blank.
void SetFactoryRecords(FileTransferStore& files, int protocolIndex);

}  // namespace jov::motion::drivesim
