#pragma once

#include "config/version/TargetVariant.h"
#include "drivesim/DriveIdentity.h"

#include <optional>
#include <string>
#include <string_view>

namespace jov::motion::drivesim {

class CatalogueDictionary;

// The protocol-version index a text names: the index itself ("42") or the
// version's name ("KALMIR 3.8.5"). Throws std::invalid_argument for a text
// that names no protocol version.
int ParseProtocolVersion(std::string_view text);

// The four-part firmware version of the protocol version as drives and firmware packages write
// it: the protocol type's high and low byte, then the version word's ("3.8.5.0"). Throws
// std::invalid_argument for an index no protocol type decodes to.
std::string FirmwareVersionText(int protocolIndex);

// The identity of a drive that plays the protocol version: the protocol type
// and version word that decode to it, the firmware text ("DRIVESIM " and
// FirmwareVersionText unless one is given) and the boot
// loader's text, whose version is its command set. Drives before protocol
// index 6 report their capabilities as one of two words, 1081 or 185: any
// other word asked becomes 185. Throws std::invalid_argument for an index no
// protocol type decodes to.
DriveIdentity IdentityForProtocol(int protocolIndex, DriveIdentity identity,
                                  const std::optional<std::string>& firmwareText = std::nullopt);

// The protocol version whose dictionary the drive serves: its main firmware's, or, in its boot
// loader, the first protocol generation's, which a boot loader speaks.
int DictionaryProtocolIndex(const DriveIdentity& identity, int protocolIndex);

// The target variants a host derives from the identity, as it decodes them:
// the communication interface (interface id 0 in boot-loader mode) and the
// run mode. Throws std::runtime_error, as the host's decoding does, for an
// interface id or boot-loader command set it does not know.
drive::config::TargetVariantList VariantsOf(const DriveIdentity& identity);

// Writes the identity into the objects a host reads on connecting, as far as
// the dictionary's version has them: the mode of the mode control and
// operation mode objects, the firmware configuration (0x2090 from protocol
// index 6, 0x208D before), the control board's hardware type and value and
// its input and output counts, and the supported-algorithm word.
void WriteIdentity(CatalogueDictionary& dictionary, const DriveIdentity& identity);

}  // namespace jov::motion::drivesim
