#pragma once

#include <array>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class FileTransferStore;

// Where a drive keeps the address it answers on its serial line (its link settings, object 71),
// and the address it leaves the factory with: 63, the address a host connects with when it knows
// no other (a connect dialog's default, every USB and Ethernet connect).
constexpr int kSerialAddressObject = 71;
constexpr int kSerialAddressParameter = 15;
constexpr unsigned short kFactorySerialAddress = 63;
// Where a drive keeps its CANopen node id (the same object, parameter 9, from protocol index 9), and
// the node id it leaves the factory with: 1, the node its factory PDO COB-IDs are made for (0x181,
// 0x201, ...); a CANopen node id is 1 to 127.
constexpr int kCANNodeIdParameter = 9;
constexpr int kFirstIndexWithCANSettings = 9;
constexpr unsigned short kFactoryCANNodeId = 1;

// Where a drive keeps the mode words of its two command configurations (the control object,
// parameters 1 and 2), and the fields a mode word has: its operating mode (1 the current loop
// alone), its command limiter (1 none) and its feature number (1 no feature).
constexpr int kControlObject = 47;
constexpr std::array<int, 2> kModeWordParameters{1, 2};
constexpr unsigned kOperatingModeField = 0;
constexpr unsigned kLimiterField = 1;
constexpr unsigned kFeatureField = 2;
constexpr unsigned short kFactoryOperatingMode = 1;

// Where a drive keeps the time its phase detection gives the rotor to settle (the incremental
// encoders' records, parameter 14, in ms), and the time it leaves the factory with: half a second.
// Its own check takes any count, but 0 is no time to settle in: hosts offer 1 ms upwards.
constexpr std::array<int, 2> kIncrementalEncoderObjects{124, 125};
constexpr int kPhaseDetectSettlingParameter = 14;
constexpr unsigned short kFactoryPhaseDetectSettlingMs = 500;

// A drive leaves the factory with a value in every stored parameter that its
// own checks take. A fresh value cache holds zeros, and zero is no value for
// some parameters (an encoder resolution, a gear ratio's input count, the
// action of a fault that must be acted on, a deceleration limit, a homing
// method); the drive starts those with the lowest value their check takes.
// A serial address of 0 is none: the drive answers at the factory's address; a CANopen node id of
// 0 is none either: the drive takes the factory's node id.
// A mode word of 0 names no loop: a configuration the factory's own settings
// left without one runs the current loop alone, with no limiter and no feature.
// A phase-detection settling time of 0 is none: the drive starts it at the factory's time.
// Returns how many parameters it set.
int SetFactoryValues(CatalogueDictionary& dictionary);

// A drive leaves the factory with sound storage records that hold their defaults, as a host
// writes them: the user record in the configuration file (protocol indexes 15 to 25), or the
// private record there and the shared record in the shared-data file (from 26 on). Drives before
// index 15 keep no records; their files stay blank.
void SetFactoryRecords(FileTransferStore& files, int protocolIndex);

}  // namespace jov::motion::drivesim
