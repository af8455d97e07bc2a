#pragma once

#include "comm/DataAcquisitionEnums.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

// The catalogue of the scope's signals: every id's display name, the ids the
// scope can record or trigger on, and the map from the classic scope's signal
// numbers. Ids below 1024 are drive signals, 1025 to 1119 single bits of the
// drive's status words, 1057 and 1058 values the host computes.

namespace jov::motion::host::DataAcquisition {

// A drive signal id as the acquisition messages carry it; prints its name.
class C_HiResSignals : public HiResSignal {
public:
    using HiResSignal::HiResSignal;
    std::unique_ptr<FancyEnum> Clone() const override { return std::make_unique<C_HiResSignals>(*this); }
    std::ostream& Print(std::ostream& stream, unsigned char value) const override;
};

// The name of an id as a signal id prints: from 1024 on that of GetSignalName
// (throwing as it does), below it the catalogue name or nothing.
std::string HiResSignalText(std::int32_t id);

// The catalogue name; "Digital Input n" for 1025 to 1040 and "Digital Output n"
// for 1041 to 1056. Throws DataAcquisitionException code 2 for an id without one.
std::string GetSignalName(std::int32_t id);

// The id of a catalogue name, or of a composed digital input or output name
// ("... Input n" gives n + 1024, "... Output n" n + 1040); 0 for anything else.
std::int32_t GetSignalIdByName(const std::string& name);

// Whether the scope offers the id. The computed signals (1057, 1058) are
// offered only when excludeManufactured is false: the drive cannot trigger on them.
bool IsSupportedSignal(std::int32_t id, bool excludeManufactured);

// A classic scope signal number as a catalogue id (0 when it has none);
// numbers above 1024 are already ids.
std::int32_t ToHiResSignalId(std::int32_t classicNumber);

// The smallest classic number of an id; without one the id itself for the
// status bits (1025 to 1119) and 164 for anything else.
std::int32_t ToClassicSignalNumber(std::int32_t id);

}  // namespace jov::motion::host::DataAcquisition
