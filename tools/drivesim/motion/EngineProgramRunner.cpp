/*
 * Holds one checked section of an engine program area and runs steps from it: through sequences_
 * for the sequence page, or as a move followed by a dwell for the index table. Load has to succeed
 * before Run or StartSingleStep accepts anything, and both refuse while the bridge is off or a
 * routine is active. Executing is more than a query: its calls advance a sequence, notice the end
 * of a move and time the dwell, so it has to be called until it returns false.
 */
#include "drivesim/motion/EngineProgramRunner.h"

#include "drivesim/motion/EngineRecords.h"
#include "drivesim/motion/MotionSimulation.h"
#include "storage/Crc16.h"

namespace jov::motion::drivesim {

namespace {

constexpr std::size_t kHeaderBytes = 150;
constexpr std::size_t kSectionTable = 128;
constexpr std::size_t kCrcAt = 148;

// Low byte first. The caller checks the bounds, as both bytes are read unchecked.
unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t Long(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(Word(bytes, at)) | static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

}  // namespace

bool EngineProgramRunner::Load(unsigned page, std::span<const std::uint8_t> area)
{
    // Dropped first, so that a load that fails leaves no page to run.
    page_.reset();
    section_.clear();
    if (area.size() < kHeaderBytes)
        return false;
    const unsigned count = Word(area, 38);
    if (count == 0 || count > 2 || page >= count)
        return false;
    // The CRC covers the header's first part and every section, in order.
    std::vector<std::uint8_t> covered(area.begin(), area.begin() + kSectionTable);
    std::span<const std::uint8_t> wanted;
    for (unsigned i = 0; i < count; ++i) {
        // Offsets and lengths count 16-bit words: an offset of 75 is byte 150, the first one after
        // the header.
        const std::size_t offset = 2 * static_cast<std::size_t>(Long(area, kSectionTable + 8 * i));
        const std::size_t length = 2 * static_cast<std::size_t>(Long(area, kSectionTable + 8 * i + 4));
        if (offset < kHeaderBytes || offset > area.size() || length > area.size() - offset)
            return false;
        const auto section = area.subspan(offset, length);
        covered.insert(covered.end(), section.begin(), section.end());
        if (i == page)
            wanted = section;
    }
    // Stored high byte first, unlike the numbers read through Word.
    const auto crc = static_cast<std::uint16_t>(area[kCrcAt] << 8 | area[kCrcAt + 1]);
    if (jov::persist::storagearea::Crc16(covered.data(), covered.size()) != crc)
        return false;
    page_ = page;
    section_.assign(wanted.begin(), wanted.end());
    return true;
}

std::span<const std::uint8_t> EngineProgramRunner::Record(unsigned step) const
{
    const std::span<const std::uint8_t> section(section_);
    if (section.size() < 4 || step >= Word(section, 2))
        return {};
    // After the section's first two words comes a table of four bytes per step, start and length
    // in words: step 3 has its entry at byte 16, and 20 and 8 there mean bytes 40 to 55 of the
    // section.
    const std::size_t entry = 4 + 4 * static_cast<std::size_t>(step);
    if (entry + 4 > section.size())
        return {};
    const std::size_t first = 2 * static_cast<std::size_t>(Word(section, entry));
    const std::size_t words = Word(section, entry + 2);
    if (words == 0 || first > section.size() || 2 * words > section.size() - first)
        return {};
    return section.subspan(first, 2 * words);
}

bool EngineProgramRunner::Run(unsigned n, MotionSimulation& drive)
{
    if (page_ == kSequencePage) {
        if (!drive.PowerState().BridgeOn() || drive.Routines().Active() != MotionRoutines::Routine::None)
            return false;
        return sequences_.Start(n, section_, false, drive);
    }
    if (page_ != kIndexTable)
        return false;
    MotionRoutines& routines = drive.Routines();
    if (!drive.PowerState().BridgeOn() || routines.Active() != MotionRoutines::Routine::None)
        return false;
    const DriveHardware& hardware = drive.Settings().hardware;
    const double velocityRate = hardware.currentLoopRate / hardware.velocityLoopDivider;
    const auto position = static_cast<double>(drive.Signals().position);
    const std::span<const std::uint8_t> record = Record(n);
    const auto index = engine_record::DecodeIndex(record, position, velocityRate);
    // The record's second byte has to repeat the number asked for, so an n above 255 is always
    // refused. It is looked at after `index`, so that a record that did not decode is not indexed.
    if (!index || record[1] != n)
        return false;
    routines.StartMove(index->move, position, drive.Signals().velocity);
    // The mark by which Executing and Abort tell this move from a routine that is not the
    // engine's.
    routines.SetByEngine(true);
    step_ = n;
    moving_ = true;
    dwell_ = index->dwell;
    dwellEnds_.reset();
    return true;
}

bool EngineProgramRunner::StartSingleStep(unsigned n, MotionSimulation& drive)
{
    if (page_ != kSequencePage || !drive.PowerState().BridgeOn() ||
        drive.Routines().Active() != MotionRoutines::Routine::None)
        return false;
    return sequences_.Start(n, section_, true, drive);
}

bool EngineProgramRunner::Executing(MotionSimulation& drive)
{
    if (sequences_.Active()) {
        sequences_.Advance(drive);
        return sequences_.Active();
    }
    MotionRoutines& routines = drive.Routines();
    if (moving_ && !(routines.Active() == MotionRoutines::Routine::Move && routines.ByEngine())) {
        moving_ = false;
        // A move stopped before its target ends the program without its dwell.
        if (const auto ended = routines.MoveEnded())
            dwellEnds_ = *ended + dwell_;
    }
    // The dwell counts from the move's end, not from this call: for a move ended at 2.0 with a
    // dwell of 0.5, a first call at 3.0 sets the end to 2.5, clears it here and reports the
    // program over.
    if (dwellEnds_ && drive.Time() >= *dwellEnds_)
        dwellEnds_.reset();
    return moving_ || dwellEnds_.has_value();
}

void EngineProgramRunner::Abort(MotionSimulation& drive)
{
    sequences_.Abort(drive);
    // A routine without the engine's mark is left running.
    if (moving_ && drive.Routines().ByEngine())
        drive.Routines().Stop();
    moving_ = false;
    dwellEnds_.reset();
}

}  // namespace jov::motion::drivesim
