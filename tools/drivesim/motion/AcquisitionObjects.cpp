/*
 * Answers requests for the acquisition objects from a ScopeRecorder and passes the others to the
 * store behind. The recorder and the state of the file transfer are used inside motion_.With, the
 * same way by which the sampler that feeds the recorder is installed. After a request that can
 * start or end sampling, FollowCapture brings the sampler and the follower in line with the
 * recorder. Read and Write are shells around ReadHere and WriteHere that refresh the recorded
 * status words around the request.
 */
#include "drivesim/motion/AcquisitionObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/DriveError.h"
#include "drivesim/motion/DriveEvents.h"
#include "drivesim/motion/DriveMotion.h"

#include <algorithm>

namespace jov::motion::drivesim {

namespace {

constexpr std::uint16_t kModule = 0x2100;
constexpr std::uint16_t kFileTransfer = 0x2200;
constexpr std::uint8_t kTransferStatus = 1;
constexpr std::uint8_t kTransferCommand = 2;
constexpr std::uint8_t kAcquisitionBlock = 11;

// File-transfer command word fields and the values this module answers.
constexpr unsigned kResetAction = 0;
constexpr unsigned kReadAction = 2;
constexpr unsigned kAcquisitionFile = 2;
constexpr unsigned kDeepTraceTransfer = 8;
// File-transfer states.
constexpr std::uint8_t kIdle = 0;
constexpr std::uint8_t kReadComplete = 3;
constexpr std::uint8_t kReadError = 9;

// Takes the low byte first and needs at least four bytes; WriteHere calls WriteCommand only with
// exactly four.
std::uint32_t U32(std::span<const std::uint8_t> data)
{
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// How far a capture's motion may fall behind the clock between two requests:
// a fraction of the shortest buffer's fill time (5 ms).
constexpr std::chrono::microseconds kFollowPeriod{500};

// The lambda returns the settings by value, so the constructor can initialise signals_ from them
// without keeping a reference into the simulation.
SimulationSettings SettingsOf(DriveMotion& motion)
{
    return motion.With([](MotionSimulation& drive) { return drive.Settings(); });
}

}  // namespace

// recorder_ is built from signals_, so signals_ must stay declared before it.
AcquisitionObjects::AcquisitionObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion), signals_(SettingsOf(motion)),
      recorder_(signals_), follower_(motion, kFollowPeriod)
{}

AcquisitionObjects::~AcquisitionObjects()
{
    // The motion outlives the module: nothing may sample into it any more.
    follower_.Stop();
    // The installed sampler holds this object's address, so it has to be taken out before
    // recorder_ is destroyed.
    motion_.With([](MotionSimulation& drive) { drive.SetSampler({}); });
}

// Doubles as the test of whether an object belongs to this module: an empty result sends Lookup to
// the store behind. The transfer's status and command (0x2200, 1 and 2) are left out on purpose of
// this table, so their sizes and access come from that store although ReadHere and WriteHere step
// in for them.
std::optional<int> AcquisitionObjects::SizeOf(ObjectAddress address)
{
    if (address.index == kModule) {
        switch (address.subIndex) {
            case 1:
            case 2:
            case 3: return 2;
            case 4:
            case 5:
            case 6: return 16;
            default: return std::nullopt;
        }
    }
    if (address.index == kFileTransfer && address.subIndex == kAcquisitionBlock)
        return ScopeRecorder::kBlockSize;
    return std::nullopt;
}

ObjectLookup AcquisitionObjects::Lookup(ObjectAddress address) const
{
    const auto size = SizeOf(address);
    if (!size)
        return Next().Lookup(address);
    // The index alone is enough for 0x2200, since SizeOf lets only the block's sub-index through;
    // in 0x2100 only the status word is read-only.
    const bool readOnly = address.index == kFileTransfer || address.subIndex == 1;
    return {true, ObjectInfo{*size, readOnly ? ObjectAccess::ReadOnly : ObjectAccess::ReadWrite}};
}

// The sampling state is read and the sampler set in one With call, so the two agree; the follower
// is switched after that call has returned. This runs after every read and write of the module's
// set-up, so Start and Stop must bear being called again in the state they are already in.
void AcquisitionObjects::FollowCapture()
{
    const bool sampling = motion_.With([this](MotionSimulation& drive) {
        if (recorder_.IsSampling())
            drive.SetSampler([this](const DriveSignals& signals) { recorder_.Cycle(signals); });
        else
            drive.SetSampler({});
        return recorder_.IsSampling();
    });
    if (sampling)
        follower_.Start();
    else
        follower_.Stop();
}

StoreResult AcquisitionObjects::ReadModule(std::uint8_t subIndex, std::vector<std::uint8_t>& value)
{
    // SizeOf is dereferenced unchecked: ReadHere has made sure that the sub-index exists. The zero
    // fill matters as well, as bytes not set below, such as 4 to 7 of a trigger, are read as zero.
    value.assign(static_cast<std::size_t>(*SizeOf({kModule, subIndex})), 0);
    motion_.With([&](MotionSimulation&) {
        switch (subIndex) {
            case 1: {
                const std::uint16_t status = recorder_.StatusWord();
                value[0] = static_cast<std::uint8_t>(status);
                value[1] = static_cast<std::uint8_t>(status >> 8);
                break;
            }
            case 2:
                value[0] = recorder_.OperationalMode();
                value[1] = recorder_.Decimation();
                break;
            case 3:
                value[0] = static_cast<std::uint8_t>(recorder_.EventTrigger());
                value[1] = static_cast<std::uint8_t>(recorder_.EventTrigger() >> 8);
                break;
            case 4:
            case 5: {
                // Sub-index 4 is trigger 0 and sub-index 5 is trigger 1.
                const int number = subIndex - 4;
                const ScopeRecorder::Trigger& trigger = recorder_.GetTrigger(number);
                value[0] = trigger.type;
                value[1] = trigger.signal;
                // The two count bytes are kept in this class, not in the recorder's trigger.
                value[2] = triggerCounts_[number][0];
                value[3] = triggerCounts_[number][1];
                // The threshold fills bytes 8 to 15, low byte first: 0x0102 puts 0x02 in byte 8
                // and 0x01 in byte 9, and -1 gives eight bytes of 0xFF.
                for (int byte = 0; byte < 8; ++byte)
                    value[8 + byte] =
                        static_cast<std::uint8_t>(static_cast<std::uint64_t>(trigger.threshold) >> (8 * byte));
                break;
            }
            case 6: std::copy(recorder_.TraceTable().begin(), recorder_.TraceTable().end(), value.begin()); break;
            default: break;
        }
    });
    // Reads do this too, because the cycles run since the last request may have changed whether
    // the recorder is sampling.
    FollowCapture();
    return {};
}

// The fixed positions read from data are in range because WriteHere has compared its length with
// SizeOf. The recorder judges the values, and its refusal becomes ParameterOutOfRange.
StoreResult AcquisitionObjects::WriteModule(std::uint8_t subIndex, std::span<const std::uint8_t> data)
{
    const bool taken = motion_.With([&](MotionSimulation&) {
        switch (subIndex) {
            case 2: return recorder_.SetMode(data[0], data[1]);
            case 3: return recorder_.SetEventTrigger(static_cast<std::uint16_t>(data[0] | data[1] << 8));
            case 4:
            case 5: {
                ScopeRecorder::Trigger trigger;
                trigger.type = data[0];
                trigger.signal = data[1];
                std::uint64_t threshold = 0;
                for (int byte = 0; byte < 8; ++byte)
                    threshold |= static_cast<std::uint64_t>(data[8 + byte]) << (8 * byte);
                trigger.threshold = static_cast<std::int64_t>(threshold);
                // The counts are stored only once the recorder has taken the trigger, so a refused
                // write leaves the old ones readable.
                if (!recorder_.SetTrigger(subIndex - 4, trigger))
                    return false;
                triggerCounts_[subIndex - 4] = {data[2], data[3]};
                return true;
            }
            case 6: {
                std::array<std::uint8_t, ScopeRecorder::kSignalCount> ids{};
                // Relies on kSignalCount being no more than the 16 bytes of the object, as does
                // the copy back in ReadModule.
                std::copy_n(data.begin(), ids.size(), ids.begin());
                return recorder_.SetTraceTable(ids);
            }
            default: return false;
        }
    });
    FollowCapture();
    if (!taken)
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};
    return {};
}

StoreResult AcquisitionObjects::WriteCommand(std::span<const std::uint8_t> data)
{
    // Bits 0 to 3 hold the action, 4 to 7 the file and 8 to 15 the transfer type: 0x0822 is action
    // 2, file 2, type 8.
    const std::uint32_t word = U32(data);
    const unsigned action = word & 0x0F;
    const unsigned fileType = (word >> 4) & 0x0F;
    const unsigned transferType = (word >> 8) & 0xFF;
    // Tested before the file type, so a reset for whichever file ends the acquisition transfer
    // here and still reaches the store behind, which may have a transfer of its own.
    if (action == kResetAction) {
        motion_.With([this](MotionSimulation&) {
            transferring_ = false;
            status_ = kIdle;
            block_.reset();
        });
        return Next().Write({kFileTransfer, kTransferCommand}, data);
    }
    if (fileType != kAcquisitionFile)
        return Next().Write({kFileTransfer, kTransferCommand}, data);
    // For the acquisition file only a read with the deep trace type is taken. A refused command
    // leaves the transfer's state and block as they were.
    if (action != kReadAction || transferType != kDeepTraceTransfer)
        return {StoreStatus::Refused, application_error::InvalidParameter};
    // With no full buffer the command is still accepted: the host learns of it from the error
    // status, and a read of the block is then refused because block_ is empty.
    motion_.With([&](MotionSimulation&) {
        transferring_ = true;
        command_ = word;
        block_ = recorder_.TakeFullBuffer();
        status_ = block_ ? kReadComplete : kReadError;
    });
    // Taking a buffer may change whether the recorder samples.
    FollowCapture();
    return {};
}

void AcquisitionObjects::TakeStatusWords()
{
    namespace cfg = drive::config;
    // Asked first, so that requests cost no extra dictionary access while the set-up records no
    // status words.
    if (!motion_.With([this](MotionSimulation&) { return recorder_.UsesStatusWords(); }))
        return;
    // A read of the status object, as a host's, lets the stores below report into it first.
    if (const auto status = dictionary_.Layout().AddressOfObject(cfg::kStatusState)) {
        std::vector<std::uint8_t> ignored;
        // Goes to the store behind directly: this object's own Read would call TakeStatusWords
        // again without end.
        Next().Read(*status, ignored);
    }
    ScopeSignals::StatusWords words;
    // The words are gathered in a local and handed to signals_ afterwards, so the dictionary's
    // editor and the motion are not held one inside the other.
    dictionary_.WithEditor([&words](cfg::CacheEditor& editor) {
        for (std::size_t word = 0; word < words.events.size(); ++word)
            editor.getValue<std::uint16_t>(cfg::kStatusState, kEventWordParameters[word], words.events[word]);
        editor.getValue<std::uint16_t>(cfg::kDigitalInputState, 0, words.digitalInputs);
        editor.getValue<std::uint16_t>(cfg::kDigitalOutputState, 0, words.digitalOutputs);
        return true;
    });
    motion_.With([&](MotionSimulation&) { signals_.SetStatusWords(words); });
}

StoreResult AcquisitionObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    const StoreResult result = ReadHere(address, value);
    // Taken after the request has been served, since the read itself can make the stores behind
    // report new states.
    TakeStatusWords();
    return result;
}

StoreResult AcquisitionObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    // Before as well: a capture the write starts begins from the words as they are.
    TakeStatusWords();
    const StoreResult result = WriteHere(address, data);
    TakeStatusWords();
    return result;
}

StoreResult AcquisitionObjects::ReadHere(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    // A sub-index of 0x2100 outside 1 to 6 falls through to the store behind.
    if (address.index == kModule && SizeOf(address))
        return ReadModule(address.subIndex, value);
    if (address.index != kFileTransfer)
        return Next().Read(address, value);
    if (address.subIndex == kTransferStatus) {
        const auto status = motion_.With([this](MotionSimulation&) -> std::optional<std::uint8_t> {
            if (!transferring_)
                return std::nullopt;
            // The state goes in the low four bits and the file type above it: a completed read
            // answers 0x23, a failed one 0x29.
            return static_cast<std::uint8_t>(status_ | kAcquisitionFile << 4);
        });
        if (!status)
            return Next().Read(address, value);
        value = {*status, 0};
        return {};
    }
    if (address.subIndex == kAcquisitionBlock) {
        const bool ready = motion_.With([&](MotionSimulation&) {
            if (!block_)
                return false;
            // The host gets a copy whose first four bytes are overwritten with the command word,
            // low byte first; 0x0822 becomes 0x22, 0x08, 0, 0. The kept block is not used up, so a
            // host can read it again until a later command replaces or clears it.
            value = *block_;
            for (int byte = 0; byte < 4; ++byte)
                value[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(command_ >> (8 * byte));
            return true;
        });
        if (!ready)
            return {StoreStatus::Refused, application_error::ReadAccessError};
        return {};
    }
    return Next().Read(address, value);
}

StoreResult AcquisitionObjects::WriteHere(ObjectAddress address, std::span<const std::uint8_t> data)
{
    if (address.index == kModule && SizeOf(address)) {
        if (address.subIndex == 1)
            return {StoreStatus::NotWritable};
        // An exact match is required, as WriteModule indexes the data without checking.
        if (static_cast<int>(data.size()) != *SizeOf(address))
            return {StoreStatus::WrongSize};
        return WriteModule(address.subIndex, data);
    }
    // A command of another length is not judged here but passed to the store behind.
    if (address.index == kFileTransfer && address.subIndex == kTransferCommand && data.size() == 4)
        return WriteCommand(data);
    if (address.index == kFileTransfer && address.subIndex == kAcquisitionBlock)
        return {StoreStatus::NotWritable};
    return Next().Write(address, data);
}

}  // namespace jov::motion::drivesim
