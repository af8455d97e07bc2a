/*
 * Simulates one EtherCAT slave on a 64 KB memory that holds registers, mailboxes and process data.
 * Process takes datagrams, directly or through Logical, to Read and Write, which check access and
 * set off side effects: register writes reach the state machine, the EEPROM and the clock latch, a
 * completed mailbox reaches TakeMailbox, outputs reach the process data handler. Answers go
 * through QueueMailbox and DeliverMailbox back into memory, where the master reads them. Nothing
 * runs on its own; a delayed state change takes effect when a datagram arrives. The class has no
 * lock, so callers must serialise access as SimulatedNetwork does.
 */
#include "ecatsim/SimulatedSlave.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace jov::motion::ecatsim {

namespace {

using namespace fieldbus::ecatlink;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMemorySize = 0x10000;
constexpr std::uint16_t kProcessRam = 0x1000;
constexpr std::uint8_t kEscType = 0x11;
// 0x80 words: 2 KBit, written in the EEPROM as its size in KBit less 1.
constexpr std::size_t kEepromWords = 0x80;
constexpr std::uint16_t kEepromSizeWord = 1;

// AL status codes a slave reports with a refused state change.
constexpr std::uint16_t kUnspecifiedError = 0x0001;
constexpr std::uint16_t kInvalidStateChange = 0x0011;
constexpr std::uint16_t kInvalidMailboxConfiguration = 0x0016;
constexpr std::uint16_t kInvalidOutputConfiguration = 0x001D;
constexpr std::uint16_t kInvalidInputConfiguration = 0x001E;

// Mailbox errors: the command word of an error mailbox, then its code.
constexpr std::uint16_t kMailboxErrorCommand = 0x0001;
constexpr std::uint16_t kMailboxErrorUnsupportedProtocol = 0x0002;
constexpr std::uint16_t kMailboxErrorNoMoreMemory = 0x0007;

// A mailbox lies in the process memory and holds at least an SDO with its headers.
void CheckMailbox(const char* name, std::uint16_t start, std::uint16_t size)
{
    if (size < coe::InitiateOverhead)
        throw std::invalid_argument(std::string("the ") + name + " mailbox of " + std::to_string(size) +
                                    " bytes cannot hold an SDO (" + std::to_string(coe::InitiateOverhead) +
                                    " bytes with its headers)");
    if (start < kProcessRam || start + std::size_t{size} > kMemorySize)
        throw std::invalid_argument(std::string("the ") + name + " mailbox lies outside the process memory");
}

bool Overlaps(std::uint32_t address, std::size_t length, std::uint32_t start, std::size_t size)
{
    return address < start + size && start < address + length;
}

std::uint16_t SyncManagerRegister(int syncManager, std::size_t field)
{
    return static_cast<std::uint16_t>(reg::SyncManager0 + syncManager * kSyncManagerSize + field);
}

// Decides byte by byte what the master may change in the registers. The status byte of a sync
// manager is left out because the slave itself keeps the mailbox-full flag there. WriteRegisters
// drops refused bytes silently, so a write across both kinds still stores its writable ones.
bool IsWritableRegister(std::uint32_t address)
{
    if (address >= reg::SyncManager0 && address < reg::SyncManager0 + kSyncManagerSize * kSyncManagerCount)
        return (address - reg::SyncManager0) % kSyncManagerSize != syncm::Status;
    return (address >= reg::StationAddress && address < reg::StationAddress + 2) ||
           (address >= reg::AlControl && address < reg::AlControl + 2) || address == reg::EepromConfig ||
           (address >= reg::EepromControl && address < reg::EepromData) ||
           (address >= reg::Fmmu0 && address < reg::Fmmu0 + kFmmuSize * kFmmuCount) ||
           (address >= reg::DcSystemTimeOffset && address < reg::DcSystemTimeDelay + 4);
}

}  // namespace

SimulatedSlave::SimulatedSlave(SimulatedSlaveConfig config, std::shared_ptr<ICoeDictionary> dictionary)
    : config_(config), dictionary_(std::move(dictionary)), memory_(kMemorySize, 0), eeprom_(kEepromWords, 0)
{
    // Later code relies on these checks: mailbox copies stay inside memory_, and subtracting the
    // header size from a mailbox size cannot go below zero.
    CheckMailbox("receive", config_.mailboxOutStart, config_.mailboxOutSize);
    CheckMailbox("send", config_.mailboxInStart, config_.mailboxInSize);
    sdoServer_ = std::make_unique<CoeSdoServer>(dictionary_, config_.mailboxInSize, config_.echoRequestBits);
    memory_[reg::Type] = kEscType;
    PutLe16(memory_.data() + reg::Features, config_.distributedClock ? kFeatureDistributedClocks : 0);
    SetAlStatus(al_state::Init, 0);

    const auto put32 = [&](std::uint16_t word, std::uint32_t value) {
        // Low word first: 0x12345678 is stored as 0x5678, then 0x1234.
        eeprom_[word] = static_cast<std::uint16_t>(value);
        eeprom_[word + 1u] = static_cast<std::uint16_t>(value >> 16);
    };
    put32(sii::VendorId, config_.vendorId);
    put32(sii::ProductCode, config_.productCode);
    put32(sii::RevisionNumber, config_.revision);
    put32(sii::SerialNumber, config_.serialNumber);
    eeprom_[sii::MailboxOutStart] = config_.mailboxOutStart;
    eeprom_[sii::MailboxOutSize] = config_.mailboxOutSize;
    eeprom_[sii::MailboxInStart] = config_.mailboxInStart;
    eeprom_[sii::MailboxInSize] = config_.mailboxInSize;
    eeprom_[sii::MailboxProtocols] = sii::ProtocolCoe;
    eeprom_[sii::EepromSize] = kEepromSizeWord;
    // The sync manager category: four entries of start, length, control and status, enable and type.
    std::vector<std::uint16_t> category = {
        sii::CategorySyncManagers,  16,     config_.mailboxOutStart, config_.mailboxOutSize,
        syncm::ControlMailboxWrite, 0x0101, config_.mailboxInStart,  config_.mailboxInSize,
        syncm::ControlMailboxRead,  0x0201, config_.outputsStart,    0,
        syncm::ControlOutputs,      0x0301, config_.inputsStart,     0,
        syncm::ControlInputs,       0x0401, sii::CategoryEnd,        0};
    // The process data entries carry length 0; the real lengths come from AssignedBytes on the way
    // to SafeOp.
    std::copy(category.begin(), category.end(), eeprom_.begin() + sii::FirstCategory);
}

// Clock registers count modulo 2^64, as the slave controller's do.
std::int64_t SimulatedSlave::LocalTime() const
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) + static_cast<std::uint64_t>(config_.clockBase));
}

std::int64_t SimulatedSlave::SystemTime() const
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(LocalTime()) +
                                     GetLe64(memory_.data() + reg::DcSystemTimeOffset));
}

std::uint16_t SimulatedSlave::AlStatus() const
{
    return GetLe16(memory_.data() + reg::AlStatus);
}

std::uint16_t SimulatedSlave::StationAddress() const
{
    return GetLe16(memory_.data() + reg::StationAddress);
}

// A word past the end grows the EEPROM, with 0xFFFF in the gap: with 0x80 words, setting word 0x90
// leaves 0x80 to 0x8F reading 0xFFFF, as ReadEeprom gave before.
void SimulatedSlave::SetEepromWord(std::uint16_t word, std::uint16_t value)
{
    if (word >= eeprom_.size())
        eeprom_.resize(std::size_t{word} + 1, 0xFFFF);
    eeprom_[word] = value;
}

void SimulatedSlave::Process(Command command, std::uint32_t& address, std::uint8_t* data, std::uint16_t length,
                             std::uint16_t& workingCounter)
{
    // A delayed state change takes effect here, so that this datagram already meets the new state.
    ApplyPendingState();
    const auto position = static_cast<std::uint16_t>(address & 0xFFFF);
    const auto offset = static_cast<std::uint16_t>(address >> 16);
    const bool autoIncrement = command == Command::APRD || command == Command::APWR || command == Command::APRW;
    const bool configured =
        command == Command::FPRD || command == Command::FPWR || command == Command::FPRW || command == Command::FRMW;
    // Auto-increment commands count the position up at each slave, and the one that sees 0 is
    // meant: the third slave is addressed with 0xFFFE.
    const bool addressed = (autoIncrement && position == 0) || (configured && position == StationAddress());
    std::vector<std::uint8_t> buffer(length);

    switch (command) {
        case Command::APRD:
        case Command::FPRD:
        case Command::FRMW:
            if (addressed && Read(offset, data, length))
                ++workingCounter;
            break;
        case Command::APWR:
        case Command::FPWR:
            if (addressed && Write(offset, data, length))
                ++workingCounter;
            break;
        case Command::APRW:
        case Command::FPRW:
            // The old contents go to buffer first, as data still holds what is to be written. An
            // exchange counts 3: 1 for the read and 2 for the write.
            if (addressed && Read(offset, buffer.data(), length)) {
                Write(offset, data, length);
                std::copy(buffer.begin(), buffer.end(), data);
                workingCounter = static_cast<std::uint16_t>(workingCounter + 3);
            }
            break;
        case Command::BRD:
            // Each slave ORs its bytes in, so the master gets the union: AL states 1 and 2 on two
            // slaves arrive as 3, with a counter of 2.
            if (Read(offset, buffer.data(), length)) {
                for (std::size_t i = 0; i < length; ++i)
                    data[i] |= buffer[i];
                ++workingCounter;
            }
            break;
        case Command::BWR:
            if (Write(offset, data, length))
                ++workingCounter;
            break;
        case Command::LRD:
        case Command::LWR:
        case Command::LRW: Logical(command, address, data, length, workingCounter); break;
        default: break;
    }
    if (autoIncrement || command == Command::BRD || command == Command::BWR || command == Command::BRW)
        address = (address & 0xFFFF0000u) | static_cast<std::uint16_t>(position + 1);
}

// Maps a logical address range onto physical memory through the FMMUs the master has set up.
// However many entries match, the slave counts once for reading and once for writing; in an LRW
// the write counts 2, so both together add 3.
void SimulatedSlave::Logical(Command command, std::uint32_t address, std::uint8_t* data, std::uint16_t length,
                             std::uint16_t& workingCounter)
{
    bool readHit = false;
    bool writeHit = false;
    for (std::size_t i = 0; i < kFmmuCount; ++i) {
        const std::uint8_t* entry = memory_.data() + reg::Fmmu0 + i * kFmmuSize;
        const std::uint32_t start = GetLe32(entry + fmmu::LogicalStart);
        const std::uint16_t size = GetLe16(entry + fmmu::Length);
        if ((entry[fmmu::Activate] & 1) == 0 || !Overlaps(address, length, start, size))
            continue;
        // Only the shared part is moved. With an entry of 8 bytes at logical 0x10000 and physical
        // 0x1800, a datagram of 8 bytes at 0x10004 gives from 0x10004 and to 0x10008: 4 bytes at
        // 0x1804, the first in data.
        const std::uint32_t from = std::max(address, start);
        const std::uint32_t to = std::min(address + length, start + size);
        const auto physical = static_cast<std::uint16_t>(GetLe16(entry + fmmu::PhysicalStart) + (from - start));
        std::uint8_t* bytes = data + (from - address);
        // The call stands left of ||, so an earlier hit does not skip this access.
        if ((entry[fmmu::Type] & fmmu::TypeRead) != 0 && command != Command::LWR)
            readHit = Read(physical, bytes, to - from) || readHit;
        if ((entry[fmmu::Type] & fmmu::TypeWrite) != 0 && command != Command::LRD)
            writeHit = Write(physical, bytes, to - from) || writeHit;
    }
    workingCounter = static_cast<std::uint16_t>(workingCounter + (readHit ? 1 : 0) +
                                                (writeHit ? (command == Command::LRW ? 2 : 1) : 0));
}

void SimulatedSlave::ReturnPass(bool hasSlaveBehind)
{
    // Only the frame that latched the times completes them. At the end of the line the second
    // receive time keeps its old value.
    if (!latchPending_)
        return;
    latchPending_ = false;
    if (hasSlaveBehind)
        PutLe32(memory_.data() + reg::DcReceiveTimes + 4, static_cast<std::uint32_t>(LocalTime()));
}

// A refused state change sets the error flag in the AL status, not in state_, so the mailbox goes
// on working.
bool SimulatedSlave::MailboxActive() const
{
    const std::uint16_t state = state_ & al_state::Mask;
    return state == al_state::PreOp || state == al_state::SafeOp || state == al_state::Operational;
}

bool SimulatedSlave::ProcessDataActive() const
{
    const std::uint16_t state = state_ & al_state::Mask;
    return state == al_state::SafeOp || state == al_state::Operational;
}

// A refused read returns before any side effect and adds nothing to the working counter, which is
// how the master learns of it. Polling an empty send mailbox is refused in this way.
bool SimulatedSlave::Read(std::uint16_t address, std::uint8_t* out, std::size_t length)
{
    if (address + length > memory_.size())
        return false;
    if (Overlaps(address, length, config_.mailboxOutStart, config_.mailboxOutSize))
        return false;
    const bool mailboxIn = Overlaps(address, length, config_.mailboxInStart, config_.mailboxInSize);
    if (mailboxIn && !mailboxInFull_)
        return false;
    if ((InSyncManager(2, address, length) || InSyncManager(3, address, length)) && !ProcessDataActive())
        return false;

    if (Overlaps(address, length, reg::AlStatus, 2))
        ++alStatusReads_;
    // The clock is put into memory just before the copy, since nothing else keeps this register
    // current.
    if (config_.distributedClock && Overlaps(address, length, reg::DcSystemTime, 8))
        PutLe64(memory_.data() + reg::DcSystemTime, static_cast<std::uint64_t>(SystemTime()));
    std::memcpy(out, memory_.data() + address, length);

    // Reading the last byte of the send mailbox empties it.
    if (mailboxIn && address + length >= config_.mailboxInStart + config_.mailboxInSize) {
        // This must follow the copy to out, because DeliverMailbox may put the next queued box
        // over the one just read. A read that stops short of the last byte leaves the mailbox
        // full.
        mailboxInFull_ = false;
        memory_[SyncManagerRegister(1, syncm::Status)] &= static_cast<std::uint8_t>(~syncm::StatusMailboxFull);
        DeliverMailbox();
    }
    return true;
}

// As with Read, false means nothing was changed. Register writes return true even when none of
// their bytes is writable, so they still count.
bool SimulatedSlave::Write(std::uint16_t address, const std::uint8_t* in, std::size_t length)
{
    if (address + length > memory_.size())
        return false;
    if (address < kProcessRam) {
        WriteRegisters(address, in, length);
        return true;
    }
    if (Overlaps(address, length, config_.mailboxInStart, config_.mailboxInSize) || InSyncManager(3, address, length))
        return false;
    const bool mailboxOut = Overlaps(address, length, config_.mailboxOutStart, config_.mailboxOutSize);
    const bool mailboxOutFull = (memory_[SyncManagerRegister(0, syncm::Status)] & syncm::StatusMailboxFull) != 0;
    if (mailboxOut && (!MailboxActive() || mailboxOutFull))
        return false;
    const bool outputs = InSyncManager(2, address, length);
    if (outputs && !ProcessDataActive())
        return false;

    std::memcpy(memory_.data() + address, in, length);
    // Writing the last byte hands the mailbox over; until then partial writes just collect in
    // memory.
    if (mailboxOut && address + length >= config_.mailboxOutStart + config_.mailboxOutSize)
        TakeMailbox();
    if (outputs) {
        // The handler runs inside the datagram and so, for frames from SimulatedNetwork, under
        // that network's lock: calling the network from it would deadlock. Without a handler the
        // outputs are echoed as far as the inputs reach, 4 bytes with 6 out and 4 in.
        ++outputWrites_;
        if (processDataHandler_)
            processDataHandler_(memory_.data() + config_.outputsStart, static_cast<std::size_t>(outputBytes_),
                                memory_.data() + config_.inputsStart, static_cast<std::size_t>(inputBytes_));
        else
            std::memcpy(memory_.data() + config_.inputsStart, memory_.data() + config_.outputsStart,
                        static_cast<std::size_t>(std::min(outputBytes_, inputBytes_)));
    }
    return true;
}

void SimulatedSlave::WriteRegisters(std::uint16_t address, const std::uint8_t* in, std::size_t length)
{
    // Bytes are stored before anything acts on them, as RequestState and ReadEeprom take their
    // values from memory. A write to the receive times only triggers the latch; its value is
    // dropped.
    for (std::size_t i = 0; i < length; ++i)
        if (IsWritableRegister(address + i))
            memory_[address + i] = in[i];
    if (Overlaps(address, length, reg::AlControl, 2))
        RequestState(GetLe16(memory_.data() + reg::AlControl));
    if (Overlaps(address, length, reg::EepromControl, 2))
        ReadEeprom();
    if (Overlaps(address, length, reg::DcReceiveTimes, 4))
        LatchReceiveTimes();
}

void SimulatedSlave::ReadEeprom()
{
    const std::uint16_t command = GetLe16(memory_.data() + reg::EepromControl);
    if ((command & eeprom::CommandRead) == 0)
        return;
    const std::uint32_t word = GetLe32(memory_.data() + reg::EepromAddress);
    for (std::uint32_t i = 0; i < 2; ++i)
        PutLe16(memory_.data() + reg::EepromData + 2 * i, word + i < eeprom_.size() ? eeprom_[word + i] : 0xFFFF);
    // Done at once: neither busy nor failed, 4 bytes per read.
    PutLe16(memory_.data() + reg::EepromControl, 0);
}

void SimulatedSlave::LatchReceiveTimes()
{
    if (!config_.distributedClock)
        return;
    // One time value serves both registers, the first keeping its low 32 bits. ReturnPass may add
    // the second port's time when the frame comes back.
    const std::int64_t now = LocalTime();
    PutLe32(memory_.data() + reg::DcReceiveTimes, static_cast<std::uint32_t>(now));
    PutLe64(memory_.data() + reg::DcReceiveTimeUnit, static_cast<std::uint64_t>(now));
    latchPending_ = true;
}

void SimulatedSlave::SetAlStatus(std::uint16_t status, std::uint16_t code)
{
    PutLe16(memory_.data() + reg::AlStatus, status);
    PutLe16(memory_.data() + reg::AlStatusCode, code);
}

// A refused change keeps the state, sets the error flag and blocks further requests until the
// master acknowledges. SafeOp asked of a slave in Init gives Init with the error flag and code
// 0x0011; writing Init with the acknowledge bit clears both. An acknowledge that names another
// state requests that state in the same write.
void SimulatedSlave::RequestState(std::uint16_t control)
{
    std::uint16_t status = AlStatus();
    if ((control & al_state::Acknowledge) != 0 && (status & al_state::Error) != 0)
        SetAlStatus(status = static_cast<std::uint16_t>(status & al_state::Mask), 0);
    if ((status & al_state::Error) != 0)
        return;  // an unacknowledged error holds the slave where it is
    const std::uint16_t target = control & al_state::Mask;
    // A new request replaces one still waiting for its delay.
    pendingState_ = 0;
    if (target == state_)
        return;
    const std::uint16_t code = refused_.count(target) != 0 ? kUnspecifiedError : CheckTransition(state_, target);
    if (code != 0) {
        SetAlStatus(static_cast<std::uint16_t>(state_ | al_state::Error), code);
        return;
    }
    // The change is not checked again when it takes effect; until then the AL status shows the old
    // state.
    if (transitionDelay_.count() > 0) {
        pendingState_ = target;
        pendingAt_ = Clock::now() + transitionDelay_;
    } else {
        EnterState(target);
    }
}

void SimulatedSlave::ApplyPendingState()
{
    // 0 stands for no pending change; it cannot be a target, because CheckTransition refuses it.
    if (pendingState_ != 0 && Clock::now() >= pendingAt_) {
        EnterState(pendingState_);
        pendingState_ = 0;
    }
}

// Returns 0 for an allowed change, otherwise the AL status code to report. Going up takes one step
// at a time; going down may skip states, such as Operational to PreOp. It also changes the object:
// from PreOp to SafeOp it stores outputBytes_ and inputBytes_, on which Write relies later.
std::uint16_t SimulatedSlave::CheckTransition(std::uint16_t from, std::uint16_t to)
{
    switch (to) {
        case al_state::Init: return 0;
        case al_state::PreOp:
            if (from == al_state::Init)
                return SyncManagerIs(0, config_.mailboxOutStart, config_.mailboxOutSize) &&
                               SyncManagerIs(1, config_.mailboxInStart, config_.mailboxInSize)
                           ? 0
                           : kInvalidMailboxConfiguration;
            return from == al_state::SafeOp || from == al_state::Operational ? 0 : kInvalidStateChange;
        case al_state::SafeOp:
            if (from == al_state::PreOp) {
                outputBytes_ = AssignedBytes(pdo::OutputAssignment);
                inputBytes_ = AssignedBytes(pdo::InputAssignment);
                // The memory check has to come first, as the cast to 16 bits would turn 65540
                // bytes into 4.
                if (config_.outputsStart + static_cast<std::size_t>(outputBytes_) > kMemorySize ||
                    !SyncManagerIs(2, config_.outputsStart, static_cast<std::uint16_t>(outputBytes_)))
                    return kInvalidOutputConfiguration;
                if (config_.inputsStart + static_cast<std::size_t>(inputBytes_) > kMemorySize ||
                    !SyncManagerIs(3, config_.inputsStart, static_cast<std::uint16_t>(inputBytes_)))
                    return kInvalidInputConfiguration;
                return 0;
            }
            return from == al_state::Operational ? 0 : kInvalidStateChange;
        case al_state::Operational: return from == al_state::SafeOp ? 0 : kInvalidStateChange;
        default: return kInvalidStateChange;
    }
}

bool SimulatedSlave::InSyncManager(int syncManager, std::uint16_t address, std::size_t length) const
{
    const std::uint8_t* entry = memory_.data() + SyncManagerRegister(syncManager, 0);
    return Overlaps(address, length, GetLe16(entry + syncm::PhysicalStart), GetLe16(entry + syncm::Length));
}

bool SimulatedSlave::SyncManagerIs(int syncManager, std::uint16_t start, std::uint16_t length) const
{
    // A slave without process data in one direction accepts any setting of that sync manager.
    if (length == 0)
        return true;
    const std::uint8_t* entry = memory_.data() + SyncManagerRegister(syncManager, 0);
    return GetLe16(entry + syncm::PhysicalStart) == start && GetLe16(entry + syncm::Length) == length &&
           (entry[syncm::Activate] & 1) != 0;
}

// Follows the assignment object to its PDOs and those to their entries, and rounds the summed bits
// up to bytes: entries of 16, 8 and 1 bits make 25, so (25 + 7) / 8 = 4. An assignment or PDO that
// cannot be read makes the whole result 0, while an unreadable entry is skipped.
int SimulatedSlave::AssignedBytes(std::uint16_t assignment)
{
    std::vector<std::uint8_t> value;
    if (dictionary_->Upload(assignment, 0, value) != 0 || value.empty())
        return 0;
    int bits = 0;
    for (std::uint8_t pdoAt = 1; pdoAt <= value[0]; ++pdoAt) {
        std::vector<std::uint8_t> pdo;
        std::vector<std::uint8_t> count;
        if (dictionary_->Upload(assignment, pdoAt, pdo) != 0 || pdo.size() < 2 ||
            dictionary_->Upload(GetLe16(pdo.data()), 0, count) != 0 || count.empty())
            return 0;
        for (std::uint8_t entryAt = 1; entryAt <= count[0]; ++entryAt) {
            std::vector<std::uint8_t> entry;
            // The first byte of a mapping entry, its lowest one, is the length in bits.
            if (dictionary_->Upload(GetLe16(pdo.data()), entryAt, entry) == 0 && !entry.empty())
                bits += entry[0];
        }
    }
    return (bits + 7) / 8;
}

void SimulatedSlave::EnterState(std::uint16_t state)
{
    if (state == al_state::Init) {
        // Leaving the mailbox states drops whatever the mailbox held.
        mailboxQueue_.clear();
        mailboxInFull_ = false;
        // With 0 here, the first request after Init is never taken for a repeat, whatever its
        // counter.
        lastRequestCounter_ = 0;
        memory_[SyncManagerRegister(0, syncm::Status)] = 0;
        memory_[SyncManagerRegister(1, syncm::Status)] = 0;
        sdoServer_ = std::make_unique<CoeSdoServer>(dictionary_, config_.mailboxInSize, config_.echoRequestBits);
    }
    state_ = state;
    SetAlStatus(state, 0);
}

void SimulatedSlave::TakeMailbox()
{
    // The slave's application reads the mailbox at once, which frees it for the next one.
    const std::uint8_t* box = memory_.data() + config_.mailboxOutStart;
    // The length field comes from the master, so it is cut to what the mailbox can hold after its
    // header.
    const std::size_t length = std::min<std::size_t>(GetLe16(box), config_.mailboxOutSize - mbx::HeaderSize);
    const std::uint8_t type = box[5] & mbx::TypeMask;
    const auto counter = static_cast<std::uint8_t>((box[5] >> mbx::CounterShift) & mbx::CounterMask);
    const std::vector<std::uint8_t> payload(box + mbx::HeaderSize, box + mbx::HeaderSize + length);
    memory_[SyncManagerRegister(0, syncm::Status)] &= static_cast<std::uint8_t>(~syncm::StatusMailboxFull);
    // A mailbox with the counter of the last one is the master repeating it: taken once only.
    const bool repeated = counter != 0 && counter == lastRequestCounter_;
    // Counter 0 is never taken for a repeat. A repeat leaves before the loss count below and so
    // does not use it up.
    lastRequestCounter_ = counter;
    if (repeated)
        return;
    // A request is acted on even when its answer gets lost.
    bool lose = mailboxSilent_;
    // Counts down on each new request and then switches itself off: with 2, two requests go
    // through, the third finds 0 and loses its answer, and -1 disables the count. The comparison
    // stands before lose so that the decrement also happens in a silent slave.
    if (answersBeforeLoss_ >= 0)
        lose = answersBeforeLoss_-- == 0 || lose;

    if (type != mbx::TypeCoe) {
        if (!lose)
            QueueMailboxError(kMailboxErrorUnsupportedProtocol);
        return;
    }
    if (payload.size() < coe::HeaderSize || (GetLe16(payload.data()) >> coe::ServiceShift) != coe::ServiceSdoRequest)
        return;
    const std::uint8_t* request = payload.data() + coe::HeaderSize;
    const std::size_t requestLength = payload.size() - coe::HeaderSize;
    if (config_.blocksUntilAborted && sdoServer_->IsOtherThanTheOpenTransfer(request, requestLength)) {
        if (!lose)
            QueueMailboxError(kMailboxErrorNoMoreMemory);
        return;
    }
    const std::vector<std::uint8_t> answer = sdoServer_->Handle(request, requestLength);
    if (answer.empty() || lose)
        return;
    // An abort goes out under the service the configuration names, other answers as SDO responses.
    // The service sits in the top four bits: 3 becomes 0x3000.
    const bool abort = (answer[0] & coe::SpecifierMask) == coe::AbortTransfer;
    const std::uint16_t service = abort ? config_.abortService : coe::ServiceSdoResponse;
    std::vector<std::uint8_t> response(coe::HeaderSize);
    PutLe16(response.data(), static_cast<std::uint16_t>(service << coe::ServiceShift));
    response.insert(response.end(), answer.begin(), answer.end());
    QueueMailbox(mbx::TypeCoe, response);
}

void SimulatedSlave::QueueMailboxError(std::uint16_t code)
{
    // For an unsupported protocol the bytes are 01 00 02 00.
    std::vector<std::uint8_t> error(4);
    PutLe16(error.data(), kMailboxErrorCommand);
    PutLe16(error.data() + 2, code);
    QueueMailbox(mbx::TypeError, error);
}

// Goes straight to QueueMailbox, so mailboxSilent_ and answersBeforeLoss_ do not hold an emergency
// back.
void SimulatedSlave::QueueEmergency(std::uint16_t errorCode)
{
    std::vector<std::uint8_t> emergency(coe::HeaderSize + 8, 0);
    PutLe16(emergency.data(), static_cast<std::uint16_t>(coe::ServiceEmergency << coe::ServiceShift));
    PutLe16(emergency.data() + coe::HeaderSize, errorCode);
    QueueMailbox(mbx::TypeCoe, emergency);
}

void SimulatedSlave::QueueMailbox(std::uint8_t type, const std::vector<std::uint8_t>& payload)
{
    // Runs from 1 to 7 and starts again at 1, independently of the counters in the requests.
    mailboxCounter_ = mailboxCounter_ >= 7 ? 1 : static_cast<std::uint8_t>(mailboxCounter_ + 1);
    // The box has the full mailbox size, so copying it into memory leaves nothing of the one
    // before. A longer payload is cut, and the length field gives the cut size.
    std::vector<std::uint8_t> box(config_.mailboxInSize, 0);
    const std::size_t length = std::min<std::size_t>(payload.size(), box.size() - mbx::HeaderSize);
    PutLe16(box.data(), static_cast<std::uint16_t>(length));
    box[5] = static_cast<std::uint8_t>(type | (mailboxCounter_ << mbx::CounterShift));
    std::copy_n(payload.begin(), length, box.begin() + mbx::HeaderSize);
    mailboxQueue_.push_back(std::move(box));
    DeliverMailbox();
}

// QueueMailbox calls this for a new box and Read after emptying the mailbox, so queued boxes
// follow one another in order. mailboxInFull_ and the status bit must change together: Read goes
// by the first, the master sees the second.
void SimulatedSlave::DeliverMailbox()
{
    if (mailboxInFull_ || mailboxQueue_.empty())
        return;
    std::copy(mailboxQueue_.front().begin(), mailboxQueue_.front().end(), memory_.begin() + config_.mailboxInStart);
    mailboxQueue_.pop_front();
    mailboxInFull_ = true;
    memory_[SyncManagerRegister(1, syncm::Status)] |= syncm::StatusMailboxFull;
}

}  // namespace jov::motion::ecatsim
