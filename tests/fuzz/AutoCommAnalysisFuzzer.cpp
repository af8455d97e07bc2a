// The rows of an automatic-commutation trace as a drive sends them: any angles, Hall states,
// positions and captures, any reversal, through every pass of the edge analysis and the
// judgements drawn from it.
#include "gui/commutation/AutoCommConfirmation.h"
#include "gui/commutation/AutoCommEdgeAnalysis.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace jov::setup::qor;
    if (size < 2)
        return 0;
    // Byte 0 and 1: where the field turned back; then rows of 7 bytes: angle, position and
    // capture as 16-bit numbers, the Hall state.
    const std::size_t reversedAt = static_cast<std::size_t>(data[0] | data[1] << 8);
    std::vector<AutoCommTraceRow> rows;
    for (std::size_t at = 2; at + 7 <= size; at += 7) {
        const auto word = [&](std::size_t offset) {
            return static_cast<std::int16_t>(data[at + offset] | data[at + offset + 1] << 8);
        };
        rows.push_back({word(0) / 64.0, data[at + 6] & 7, static_cast<double>(word(2)), static_cast<double>(word(4))});
    }
    const AutoCommEdgeAnalysis analysis(std::move(rows), reversedAt);
    if (!analysis.IsUsable())
        return 0;
    CommutationCheckData check;
    std::ostringstream report;
    analysis.SlopePass(check, &report);
    analysis.HallPass(check, &report);
    analysis.IndexPass(check, &report);
    analysis.HallEdgePass(check, &report);
    std::string lines;
    confirmation::IndexCountCheck(check, 4, false, lines);
    confirmation::HallPhasing(check.hallSequence, check.hallCentres, confirmation::kDefaultHallTolerance);
    confirmation::HallMessage(check.hallMask, check.hallSequence);
    confirmation::CountsToCommutationAngle(check.hallEdge0, check.countsPerCycle);
    confirmation::FoundResolution({1000, true, true, false, false, 4, analysis.Slope() * 360, check.indexCounts});
    return 0;
}
