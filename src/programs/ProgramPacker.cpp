#include "programs/ProgramPacker.h"

#include "comm/IDataRequester.h"
#include "comm/IStorageTransfer.h"
#include "comm/LittleEndian.h"
#include "model/DriveModelRegistry.h"
#include "programs/IProgramDrives.h"
#include "storage/Crc16.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/TransferSet.h"
#include "transfer/control/DriveConfigurationTransfer.h"
#include "transfer/digital/ControlBoardTransfers.h"
#include "transfer/motion/MotionEngineTransfers.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace jov::motion::drive::programs {

using jov::motion::host::Messages::GetU16;
using jov::motion::host::Messages::GetU32;
using jov::persist::storagearea::Record;
using jov::persist::storagearea::RecordItem;
using jov::persist::storagearea::RecordKey;
using jov::persist::storagearea::RecordStore;

namespace {

constexpr double kLongestMillisecondField = 65.535;  // seconds in a 16-bit millisecond field

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

const action::Action* ActionOf(const Step* item)
{
    const auto* holder = dynamic_cast<const ActionStep*>(item);
    return holder ? holder->GetAction() : nullptr;
}

bool IsLabel(const Step* item)
{
    const auto* action = ActionOf(item);
    return action && action->KindCode() == action::Action::kStepLabel;
}

bool AllowedIn(int sequence, std::uint8_t code)
{
    return sequence == 0 ? code == kIndexRecord : RecordWords(code) != 0;
}

bool HasItems(const SequenceStep* step)
{
    return step && !step->Items().empty();
}

/// Copies every record of one store into another.
class RecordCopier : public jov::persist::storagearea::RecordWorker {
public:
    explicit RecordCopier(RecordStore& target) : target_(target) {}
    void Visit(const Record& record) override
    {
        auto items = record.items;
        target_.ReplaceItems(RecordKey{record.recordClass, record.id, record.tag, record.key}, std::move(items));
    }

private:
    RecordStore& target_;
};

}  // namespace

ProgramPacker::ProgramPacker(IStorageTransfer& transfer, MotionCache& cache, RecordStore& texts, MotionScales scales,
                             std::uint16_t pageSize)
    : transfer_(transfer), cache_(cache), texts_(&texts), scales_(scales), pageSize_(pageSize)
{}

ProgramPacker::~ProgramPacker() = default;

// --- the registry of the drives' packers

namespace {

struct PackerRegistry {
    IProgramDrives* drives = nullptr;
    std::map<host::DriveController*, std::unique_ptr<ProgramPacker>> packers;
};

std::unique_ptr<PackerRegistry>& TheRegistry()
{
    static std::unique_ptr<PackerRegistry> registry;
    return registry;
}

}  // namespace

ProgramPacker::ProgramPacker(host::DriveController* drive, IDataRequester& requester)
    : drive_(drive), requester_(&requester), transfer_(*requester.GetStorageTransfer()),
      cache_(MotionCache::ForDrive(drive)), texts_(nullptr), pageSize_(kDefaultPageSize)
{
    // The texts live in the drive's storage area 0, read from the drive the first time.
    jov::persist::storagearea::StorageAreaRegistry::GetReader(requester_);
    RefreshFromDrive();
}

void ProgramPacker::RefreshFromDrive()
{
    transfer::TransferSet* set = transfer::TransferSet::Get(drive_);
    if (set != nullptr) {
        set->EnsureTransfer(transfer::kControlBoardGroup);
        set->EnsureTransfer(transfer::kDriveConfigurationGroup);
        set->EnsureTransfer(transfer::kMotionEngineGroup);
        set->EnsureTransfer(transfer::kPowerBoardGroup);
    }
    const std::shared_ptr<model::DriveModel> drive = model::GetDriveModel(drive_, model::kReferenceModel);
    const std::int32_t area =
        drive->GetDigital().GetSignalSet().GetStorageAreaSize(model::SignalSet::MotionEngineScripts);
    scriptAreaSize_ = area > 0 ? static_cast<std::size_t>(area) : 0;
    const std::int32_t page = set != nullptr ? set->CopyEngineState(model::kReferenceModel).programPageSize : 0;
    pageSize_ = page > 0 && page <= 0xFFFF ? static_cast<std::uint16_t>(page) : kDefaultPageSize;
    const double rate = drive->GetElectrical().GetServoTiming().GetPositionLoopRate();
    const double scale = drive->GetSourceScale(3, 2);
    // A drive model not filled yet has no loop rate; the records cannot be scaled by nothing.
    scales_ = MotionScales{scale > 0 ? scale : 1.0, rate > 0 ? rate : 1.0};
}

RecordStore& ProgramPacker::Texts()
{
    if (texts_ != nullptr)
        return *texts_;
    return jov::persist::storagearea::StorageAreaRegistry::GetArea(requester_).Records();
}

void ProgramPacker::CreateRegistry(IProgramDrives* drives)
{
    auto& registry = TheRegistry();
    if (registry == nullptr)
        registry = std::make_unique<PackerRegistry>();
    registry->drives = drives;
}

ProgramPacker* ProgramPacker::ForDrive(host::DriveController* drive)
{
    auto& registry = TheRegistry();
    if (registry == nullptr || drive == nullptr)
        return nullptr;
    if (const auto found = registry->packers.find(drive); found != registry->packers.end())
        return found->second.get();
    IDataRequester* requester = registry->drives != nullptr ? registry->drives->RequesterOf(drive) : nullptr;
    if (requester == nullptr || requester->GetStorageTransfer() == nullptr)
        return nullptr;
    std::unique_ptr<ProgramPacker> made(new ProgramPacker(drive, *requester));
    ProgramPacker* packer = made.get();
    registry->packers[drive] = std::move(made);
    if (packer->Unpack())
        return packer;
    // A packer that could not read the drive's program must never store over it: the next call
    // reads again.
    registry->packers.erase(drive);
    return nullptr;
}

bool ProgramPacker::Reload(host::DriveController* drive)
{
    auto& registry = TheRegistry();
    if (registry == nullptr || drive == nullptr)
        return false;
    const bool existed = registry->packers.count(drive) != 0;
    ProgramPacker* packer = ForDrive(drive);
    if (!existed)
        return packer != nullptr;  // its first read has just run
    packer = registry->packers[drive].get();
    packer->RefreshFromDrive();
    return packer->Unpack();
}

void ProgramPacker::ReleaseDrive(host::DriveController* drive)
{
    if (auto& registry = TheRegistry(); registry != nullptr)
        registry->packers.erase(drive);
}

void ProgramPacker::ReleaseAll()
{
    TheRegistry().reset();
}

std::vector<std::string> ProgramPacker::StoreProblems()
{
    std::vector<std::string> problems;
    const auto where = [](int sequence, int step) {
        return (sequence == 0 ? std::string("Index ") : std::string("Step ")) + std::to_string(step) + ": ";
    };
    for (int sequence = 0; sequence < 2; ++sequence) {
        for (const auto& step : cache_.GetSequence(static_cast<unsigned>(sequence))->Steps()) {
            const auto& items = step.Items();
            for (std::size_t i = 0; i < items.size(); ++i) {
                const Step* item = items[i].get();
                const std::string at = where(sequence, step.Number());
                if (const auto* move = dynamic_cast<const MoveStep*>(item)) {
                    const auto* index = move->GetIndex();
                    if (index &&
                        (index->GetKind() == index::Index::kRotary || index->GetKind() == index::Index::kRegistration))
                        problems.push_back(at + "rotary and registration indexes cannot be stored in the drive.");
                    if (index && index->Dwell() > kLongestMillisecondField)
                        problems.push_back(at + "a dwell time above 65.535 s cannot be stored.");
                    continue;
                }
                if (sequence == 0) {
                    problems.push_back(at + "the index table holds only moves.");
                    continue;
                }
                const auto* action = ActionOf(item);
                if (!action)
                    continue;
                switch (action->KindCode()) {
                    case action::Action::kStop: problems.push_back(at + "a Stop cannot be stored in a program."); break;
                    case action::Action::kStepLabel:
                        if (i + 1 == items.size() || IsLabel(items[i + 1].get()))
                            problems.push_back(at + "a label must be followed by an item that is not a label.");
                        break;
                    case action::Action::kBitSetWait:
                    case action::Action::kRegisterWait: {
                        const auto& wait = static_cast<const action::WaitLimiter&>(*action);
                        if (wait.LimiterOn() && wait.Timeout() > kLongestMillisecondField)
                            problems.push_back(at + "a wait time-out above 65.535 s cannot be stored.");
                        const auto* registerWait = dynamic_cast<const action::RegisterWait*>(action);
                        if (registerWait && registerWait->Selector() == 0)
                            problems.push_back(at + "a wait on register 0 cannot be stored.");
                        break;
                    }
                    case action::Action::kTestNext: {
                        const auto* compare = static_cast<const action::TestNext&>(*action).Comparison();
                        if (compare && (compare->Code() == 4 || compare->Code() == 5))
                            problems.push_back(at + "a test of the next value cannot compare for equality.");
                        break;
                    }
                    default: break;
                }
            }
        }
    }
    return problems;
}

std::uint16_t ProgramPacker::ReferenceOf(const Step& item, const SequenceStep& /*step*/,
                                         const std::vector<WorkItem>& work, int sequence)
{
    const auto offsetOf = [&work](const Step* target) -> std::uint16_t {
        for (const auto& w : work)
            if (w.item == target)
                return static_cast<std::uint16_t>(w.wordOffset);
        return 0xFFFF;
    };
    const auto numberOf = [this, sequence](const SequenceStep* target) -> std::uint16_t {
        if (!HasItems(target) || target->SequenceNumber() != sequence)
            return 0xFFFF;
        const auto* packed =
            cache_.GetSequence(static_cast<unsigned>(sequence))->FindStep(static_cast<unsigned>(target->Number()));
        return packed == target ? static_cast<std::uint16_t>(target->Number()) : std::uint16_t{0xFFFF};
    };
    const auto* action = ActionOf(&item);
    if (!action)
        return 0xFFFF;
    if (const auto* jump = dynamic_cast<const action::StepJump*>(action))
        return jump->Target() ? offsetOf(jump->Target()) : std::uint16_t{0xFFFF};
    if (const auto* start = dynamic_cast<const action::SeqStart*>(action))
        return numberOf(start->TargetStep());
    if (const auto* test = dynamic_cast<const action::Test*>(action)) {
        if (test->OutcomeAction() == 3 && test->OutcomeItem())
            return offsetOf(test->OutcomeItem());
        if (test->OutcomeAction() == 2 && test->OutcomeStep())
            return numberOf(test->OutcomeStep());
        return 0;
    }
    return 0xFFFF;
}

bool ProgramPacker::PackSection(int sequence, std::vector<std::uint8_t>& out, ProgramCodec& codec)
{
    auto* motionSequence = cache_.GetSequence(static_cast<unsigned>(sequence));
    int highest = -1;
    for (int s = 0; s < MotionSequence::kStepsPerSequence; ++s)
        if (HasItems(motionSequence->FindStep(static_cast<unsigned>(s))))
            highest = s;
    out.clear();
    if (highest < 0)
        return true;
    const int stepCount = highest + 1;
    out.assign(4 + 4 * static_cast<std::size_t>(stepCount), 0);
    PutU16(out, 0, static_cast<unsigned>(sequence));
    PutU16(out, 2, static_cast<unsigned>(stepCount));

    for (int s = 0; s < stepCount; ++s) {
        const std::size_t entryWords = out.size() / 2;
        const SequenceStep* step = motionSequence->FindStep(static_cast<unsigned>(s));
        codec.SetPosition(sequence, s);
        std::vector<WorkItem> work;
        int words = 0;
        if (step) {
            codec.StoreStepComment(*step);
            for (std::size_t i = 0; i < step->Items().size(); ++i) {
                Step* item = step->Items()[i].get();
                const std::uint8_t code = RecordCodeOf(*item);
                work.push_back({item, static_cast<int>(i), words, 0xFFFF});
                if (AllowedIn(sequence, code))
                    words += RecordWords(code);
            }
        }
        if (entryWords > 0xFFFF || words > 0xFFFF)
            return false;
        PutU16(out, 4 + 4 * static_cast<std::size_t>(s), static_cast<unsigned>(entryWords));
        PutU16(out, 6 + 4 * static_cast<std::size_t>(s), static_cast<unsigned>(words));
        for (const auto& w : work) {
            const std::uint8_t code = RecordCodeOf(*w.item);
            if (AllowedIn(sequence, code)) {
                const std::size_t at = out.size();
                out.resize(at + static_cast<std::size_t>(RecordWords(code)) * 2, 0);
                out[at] = code;
                out[at + 1] = static_cast<std::uint8_t>(sequence == 0 ? s : w.itemIndex);
                if (!codec.EncodeBody(*w.item, w.itemIndex, ReferenceOf(*w.item, *step, work, sequence),
                                      std::span<std::uint8_t>(out.data() + at, out.size() - at)))
                    return false;
            } else if (const auto* action = ActionOf(w.item); action && IsLabel(w.item)) {
                codec.StoreTexts(*action, w.itemIndex);
            }
        }
    }
    return true;
}

bool ProgramPacker::Pack(std::size_t areaSize, std::vector<std::uint8_t>& image, std::string& error)
{
    const auto problems = StoreProblems();
    if (!problems.empty()) {
        error = problems.front();
        return false;
    }
    RecordStore newTexts;
    ProgramCodec codec(scales_, &newTexts);
    std::vector<std::uint8_t> sections[2];
    for (int i = 0; i < 2; ++i) {
        if (!PackSection(i, sections[i], codec)) {
            error = "The program cannot be packed: an item could not be written.";
            return false;
        }
        if (sections[i].size() / 2 > pageSize_) {
            error = (i == 0 ? std::string("The index table") : std::string("The program")) + " needs " +
                    std::to_string(sections[i].size() / 2) + " words; the drive's page holds " +
                    std::to_string(pageSize_) + ".";
            return false;
        }
    }
    const std::size_t total = kHeaderBytes + sections[0].size() + sections[1].size();
    if (total > areaSize) {
        error = "The program needs " + std::to_string(total) + " bytes; the drive's script area holds " +
                std::to_string(areaSize) + ".";
        return false;
    }

    std::vector<std::uint8_t> packed(kHeaderBytes, 0);
    std::memcpy(packed.data(), kHeaderName, std::strlen(kHeaderName));
    PutU16(packed, 32, 1);
    PutU16(packed, 34, 1);
    PutU16(packed, 36, pageSize_);
    PutU16(packed, 38, 2);
    const auto wordsOf = [](const std::vector<std::uint8_t>& bytes) {
        return static_cast<std::uint32_t>(bytes.size() / 2);
    };
    PutU32(packed, 128, kHeaderBytes / 2);
    PutU32(packed, 132, wordsOf(sections[0]));
    PutU32(packed, 136, static_cast<std::uint32_t>(kHeaderBytes / 2) + wordsOf(sections[0]));
    PutU32(packed, 140, wordsOf(sections[1]));
    std::vector<std::uint8_t> covered(packed.begin(), packed.begin() + 128);
    for (const auto& section : sections) {
        covered.insert(covered.end(), section.begin(), section.end());
        packed.insert(packed.end(), section.begin(), section.end());
    }
    const std::uint16_t crc = jov::persist::storagearea::Crc16(covered.data(), covered.size());
    packed[148] = static_cast<std::uint8_t>(crc >> 8);
    packed[149] = static_cast<std::uint8_t>(crc);

    // Every check passed: only now are the old texts replaced.
    RecordStore& texts = Texts();
    texts.RemoveClass(0);
    texts.RemoveClass(1);
    RecordCopier copier(texts);
    newTexts.Visit(copier);
    cache_.SetHeaderName(kHeaderName);
    cache_.SetMajorVersion(1);
    cache_.SetMinorVersion(1);
    cache_.SetSectionCount(2);
    cache_.SetPageSize(pageSize_);
    image = std::move(packed);
    return true;
}

bool ProgramPacker::PackAndStore(std::string& error, bool* programWritten)
{
    if (programWritten != nullptr)
        *programWritten = false;
    const int areaSize = transfer_.GetStorageAreaSize(2);
    if (areaSize <= 0) {
        error = "The drive has no motion-script storage area.";
        return false;
    }
    std::vector<std::uint8_t> image;
    if (!Pack(static_cast<std::size_t>(areaSize), image, error))
        return false;
    if (!transfer_.WriteStorageArea(2, image.data(), image.size())) {
        error = "The drive did not take the program.";
        return false;
    }
    if (programWritten != nullptr)
        *programWritten = true;
    // The texts of the program go with the rest of storage area 0.
    if (requester_ != nullptr && !jov::persist::storagearea::StorageAreaRegistry::GetReader(requester_).Write()) {
        error = "The drive did not take the program's texts.";
        return false;
    }
    return true;
}

bool ProgramPacker::ClearAndStore(std::string& error)
{
    cache_.Clear();
    return PackAndStore(error);
}

bool ProgramPacker::PackImmediate(const Step& item)
{
    const std::uint8_t code = RecordCodeOf(item);
    if (code != kHomeRecord && code != kIndexRecord)
        return false;
    const int areaSize = transfer_.GetStorageAreaSize(1);
    const std::size_t recordBytes = static_cast<std::size_t>(RecordWords(code)) * 2;
    if (areaSize <= 0 || static_cast<std::size_t>(areaSize) < recordBytes)
        return false;
    std::vector<std::uint8_t> area(static_cast<std::size_t>(areaSize), 0);
    area[0] = code;
    ProgramCodec codec(scales_, nullptr);  // a single move keeps no texts
    if (!codec.EncodeBody(item, 0, 0xFFFF, std::span<std::uint8_t>(area.data(), recordBytes)))
        return false;
    return transfer_.WriteStorageArea(1, area.data(), area.size());
}

std::uint16_t ProgramPacker::SequenceWords(unsigned n)
{
    const MotionSequence* sequence = cache_.GetSequence(n);
    if (!sequence)
        return 0;
    const int table = cache_.GetMinorVersion() != 0 ? 1 : 0;
    unsigned words = 0;
    for (int s = 0; s < MotionSequence::kStepsPerSequence; ++s)
        if (const SequenceStep* step = sequence->FindStep(static_cast<unsigned>(s)))
            for (const auto& item : step->Items())
                if (const std::uint8_t code = RecordCodeOf(*item); AllowedIn(table, code))
                    words += static_cast<unsigned>(RecordWords(code));
    return static_cast<std::uint16_t>(words);
}

std::uint16_t ProgramPacker::ItemWordOffset(unsigned n, unsigned s, const Step* item)
{
    const MotionSequence* sequence = cache_.GetSequence(n);
    const SequenceStep* step = sequence ? sequence->FindStep(s) : nullptr;
    if (!step || !item)
        return 0;
    const int table = cache_.GetMinorVersion() != 0 ? 1 : 0;
    unsigned words = 0;
    for (const auto& candidate : step->Items()) {
        if (candidate.get() == item)
            return static_cast<std::uint16_t>(words);
        if (const std::uint8_t code = RecordCodeOf(*candidate); AllowedIn(table, code))
            words += static_cast<unsigned>(RecordWords(code));
    }
    return 0;
}

void ProgramPacker::ResetHeader()
{
    cache_.SetHeaderName(kHeaderName);
    cache_.SetMajorVersion(1);
    cache_.SetMinorVersion(1);
    cache_.SetSectionCount(2);
    cache_.SetPageSize(pageSize_);
}

bool ProgramPacker::Unpack()
{
    cache_.Clear();
    cache_.SetModified(false);
    const int size = transfer_.GetStorageAreaDataSize(2);
    if (size <= 0)
        return true;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size));
    if (!transfer_.ReadStorageArea(2, image.data(), image.size()))
        return false;
    const std::size_t areaSize =
        scriptAreaSize_ != 0 ? scriptAreaSize_ : static_cast<std::size_t>(transfer_.GetStorageAreaSize(2));
    return UnpackImage(image, areaSize);
}

bool ProgramPacker::UnpackImage(std::span<const std::uint8_t> image, std::size_t areaSize)
{
    cache_.Clear();
    cache_.SetModified(false);
    if (image.size() < 40) {
        ResetHeader();
        return true;
    }
    const std::uint8_t* bytes = image.data();
    const auto nameEnd = std::find(bytes, bytes + 32, std::uint8_t{0});
    const std::string name(bytes, nameEnd);
    const unsigned major = GetU16(bytes + 32);
    const unsigned minor = GetU16(bytes + 34);
    unsigned pageSize = GetU16(bytes + 36);
    const unsigned count = GetU16(bytes + 38);
    if (count == 0 || pageSize == 0 || count > 2 || image.size() < 134 + 8 * count) {
        ResetHeader();
        return true;
    }
    struct Section {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::vector<Section> sections;
    std::uint64_t largestOffset = 0;
    std::uint64_t lengths = 0;
    std::uint64_t end = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Section section{GetU32(bytes + 128 + 8 * i), GetU32(bytes + 132 + 8 * i)};
        if (section.offset < 64 || section.offset > areaSize / 2 || section.length > pageSize) {
            ResetHeader();
            return true;
        }
        largestOffset = std::max<std::uint64_t>(largestOffset, section.offset);
        lengths += section.length;
        end = std::max<std::uint64_t>(end, (static_cast<std::uint64_t>(section.offset) + section.length) * 2);
        sections.push_back(section);
    }
    const std::size_t crcAt = 132 + 8 * count;
    if (name == kHeaderName)
        pageSize = pageSize_;
    if ((pageSize > pageSize_ && name != "Compiler Header") || areaSize < 2 * largestOffset || areaSize < 2 * lengths) {
        ResetHeader();
        return true;
    }
    cache_.SetHeaderName(name);
    cache_.SetMajorVersion(static_cast<std::uint16_t>(major));
    cache_.SetMinorVersion(static_cast<std::uint16_t>(minor));
    cache_.SetSectionCount(static_cast<std::uint16_t>(count));
    cache_.SetPageSize(static_cast<std::uint16_t>(pageSize));
    if (end > image.size())
        return false;

    std::vector<std::uint8_t> covered(bytes, bytes + 128);
    for (const auto& section : sections)
        covered.insert(covered.end(), bytes + section.offset * 2, bytes + (section.offset + section.length) * 2);
    covered.push_back(bytes[crcAt]);
    covered.push_back(bytes[crcAt + 1]);
    if (jov::persist::storagearea::Crc16(covered.data(), covered.size()) != 0)
        return false;

    ProgramCodec codec(scales_, &Texts());
    for (unsigned i = 0; i < count; ++i)
        if (sections[i].length != 0)
            UnpackSection(static_cast<int>(i), image.subspan(sections[i].offset * 2, sections[i].length * 2), codec);
    return true;
}

bool ProgramPacker::UnpackSection(int sequence, std::span<const std::uint8_t> section, ProgramCodec& codec)
{
    if (section.size() < 4)
        return false;
    const unsigned stepCount = GetU16(section.data() + 2);
    if (stepCount > 16 || section.size() < 4 + 4 * static_cast<std::size_t>(stepCount))
        return false;
    for (unsigned s = 0; s < stepCount; ++s)
        cache_.GetStep(static_cast<unsigned>(sequence), s);

    for (unsigned s = 0; s < stepCount; ++s) {
        const std::size_t offset = static_cast<std::size_t>(GetU16(section.data() + 4 + 4 * s)) * 2;
        const std::size_t length = static_cast<std::size_t>(GetU16(section.data() + 6 + 4 * s)) * 2;
        if (offset + length > section.size())
            return false;
        if (offset == 0)
            continue;
        SequenceStep& step = *cache_.GetStep(static_cast<unsigned>(sequence), s);
        codec.SetPosition(sequence, static_cast<int>(s));
        codec.LoadStepComment(step);

        std::vector<WorkItem> work;
        std::size_t position = offset;
        const std::size_t stepEnd = offset + length;
        int expected = 0;
        while (position + 2 <= stepEnd) {
            const std::uint8_t code = section[position];
            const int tag = section[position + 1];
            const int wordOffset = static_cast<int>((position - offset) / 2);
            if (sequence != 0 && tag > expected) {
                auto label = std::make_unique<action::StepLabel>();
                codec.LoadTexts(*label, expected);
                Step* added = step.Append(std::make_unique<ActionStep>(std::move(label)));
                work.push_back({added, expected, wordOffset, 0xFFFF});
            }
            const std::size_t size = AllowedIn(sequence, code) ? static_cast<std::size_t>(RecordWords(code)) * 2 : 0;
            ProgramCodec::Decoded decoded;
            std::size_t advance = 2;
            if (size != 0 && position + size <= stepEnd) {
                decoded = codec.Decode(section.subspan(position, size), tag);
                advance = size;
            } else {
                decoded.item = std::make_unique<InvalidStep>();
                if (size != 0)
                    advance = stepEnd - position;
            }
            Step* added = step.Append(std::move(decoded.item));
            work.push_back({added, tag, wordOffset, decoded.reference});
            expected = tag + 1;
            position += advance;
        }
        ResolveReferences(sequence, step, work);
    }
    return true;
}

void ProgramPacker::ResolveReferences(int sequence, SequenceStep& step, std::vector<WorkItem>& work)
{
    const auto itemAt = [&work](unsigned wordOffset) -> Step* {
        for (const auto& w : work)
            if (static_cast<unsigned>(w.wordOffset) == wordOffset)
                return w.item;
        return nullptr;
    };
    const auto stepNumbered = [this, sequence](unsigned number) -> SequenceStep* {
        return number < 16 ? cache_.GetSequence(static_cast<unsigned>(sequence))->FindStep(number) : nullptr;
    };
    for (auto& w : work) {
        if (auto* move = dynamic_cast<MoveStep*>(w.item)) {
            if (w.reference == 0xFFFF || w.reference >= 16 || sequence == 0 || !move->GetIndex())
                continue;
            SequenceStep* entry = cache_.GetStep(0, w.reference);
            const auto* tableMove = HasItems(entry) ? dynamic_cast<MoveStep*>(entry->Items().front().get()) : nullptr;
            if (tableMove && tableMove->GetIndex()) {
                move->ReferIndex(tableMove->GetIndex());
            } else {
                index::Index* decoded = move->GetIndex();
                move->ReferIndex(decoded);
                auto owner = std::make_unique<MoveStep>();
                owner->AdoptIndex(std::unique_ptr<index::Index>(decoded));
                entry->Append(std::move(owner));
            }
            continue;
        }
        auto* holder = dynamic_cast<ActionStep*>(w.item);
        auto* action = holder ? holder->GetAction() : nullptr;
        if (!action)
            continue;
        if (auto* jump = dynamic_cast<action::StepJump*>(action)) {
            jump->SetTarget(itemAt(w.reference));
        } else if (auto* start = dynamic_cast<action::SeqStart*>(action)) {
            start->SetTargetSequence(sequence);
            start->SetTargetStep(stepNumbered(w.reference));
        } else if (auto* next = dynamic_cast<action::TestNext*>(action)) {
            next->SetOutcomeItem(itemAt(w.reference));
        } else if (auto* test = dynamic_cast<action::Test*>(action)) {
            if (test->OutcomeAction() == 2)
                test->SetOutcomeStep(stepNumbered(w.reference));
            else if (test->OutcomeAction() == 3)
                test->SetOutcomeItem(itemAt(w.reference));
        }
    }
    (void)step;
}

}  // namespace jov::motion::drive::programs
