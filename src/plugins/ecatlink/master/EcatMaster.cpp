#include "plugins/ecatlink/master/EcatMaster.h"

#include "plugins/ecatlink/master/CoeSdoClient.h"
#include "plugins/ecatlink/master/EcatWire.h"
#include "plugins/ecatlink/master/Mailbox.h"
#include "plugins/ecatlink/master/SiiReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace jov::motion::fieldbus::ecatlink {

namespace {

using Clock = std::chrono::steady_clock;

// EtherCAT system time counts nanoseconds from 2000-01-01.
std::int64_t NowSince2000()
{
    constexpr std::int64_t kSeconds1970To2000 = 946684800;
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    return sinceEpoch.count() - kSeconds1970To2000 * 1000000000;
}

// An entry of the FMMU or sync manager table.
void PutSyncManager(std::uint8_t* entry, const SyncManagerSetting& setting, bool enabled)
{
    PutLe16(entry + syncm::PhysicalStart, setting.start);
    PutLe16(entry + syncm::Length, setting.length);
    entry[syncm::Control] = setting.control;
    entry[syncm::Status] = 0;
    entry[syncm::Activate] = enabled ? 1 : 0;
    entry[syncm::PdiControl] = 0;
}

std::string Hex(unsigned int value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// "0x1C12:00"
std::string ObjectName(std::uint16_t index, std::uint8_t subIndex)
{
    return Hex(index, 4) + ":" + Hex(subIndex, 2).substr(2);
}

// Why an SDO failed, from the error it filed; no error: it was not answered.
std::string Reason(const std::optional<EcatError>& error)
{
    if (!error)
        return "no answer";
    switch (error->kind) {
        case EcatError::Kind::SdoAbort: return "SDO abort " + Hex(error->code, 8);
        case EcatError::Kind::Protocol: return "protocol fault " + Hex(error->code, 8);
        case EcatError::Kind::Mailbox: return "mailbox error " + Hex(error->code, 4);
        default: return "error " + Hex(error->code, 4);
    }
}

void PutFmmu(std::uint8_t* entry, std::size_t logicalStart, int length, std::uint16_t physicalStart, std::uint8_t type)
{
    PutLe32(entry + fmmu::LogicalStart, static_cast<std::uint32_t>(logicalStart));
    PutLe16(entry + fmmu::Length, static_cast<std::uint16_t>(length));
    entry[fmmu::LogicalStartBit] = 0;
    entry[fmmu::LogicalStopBit] = 7;
    PutLe16(entry + fmmu::PhysicalStart, physicalStart);
    entry[fmmu::PhysicalStartBit] = 0;
    entry[fmmu::Type] = type;
    entry[fmmu::Activate] = length > 0 ? 1 : 0;
}

}  // namespace

EcatMaster::EcatMaster(std::unique_ptr<IFrameLink> link, MasterTimings timings)
    : port_(std::move(link), timings.replyTimeout), timings_(timings), slaves_(1), states_(1, al_state::None),
      mailboxCounters_(1, 0)
{}

EcatMaster::~EcatMaster()
{
    ReleasePending();
}

bool EcatMaster::ConfigFailure(int position, const std::string& what)
{
    configError_ = "slave " + std::to_string(position) + ": " + what;
    return false;
}

int EcatMaster::ConfigInit()
{
    configError_.clear();
    slaves_.assign(1, EcatSlave{});
    states_.assign(1, al_state::None);
    mailboxCounters_.assign(1, 0);

    std::uint8_t type = 0;
    const int found = port_.Read(Command::BRD, PhysicalAddress(0, reg::Type), &type, 1);
    if (found <= 0) {
        configError_ = "no slave answered";
        return 0;
    }

    // Back to INIT with every FMMU and sync manager cleared; the master owns the EEPROMs.
    WriteState(0, al_state::Init);
    const std::vector<std::uint8_t> fmmus(kFmmuSize * kFmmuCount, 0);
    const std::vector<std::uint8_t> syncManagers(kSyncManagerSize * kSyncManagerCount, 0);
    const std::uint8_t masterOwnsEeprom = 0;
    port_.Write(Command::BWR, PhysicalAddress(0, reg::Fmmu0), fmmus.data(), static_cast<std::uint16_t>(fmmus.size()));
    port_.Write(Command::BWR, PhysicalAddress(0, reg::SyncManager0), syncManagers.data(),
                static_cast<std::uint16_t>(syncManagers.size()));
    port_.Write(Command::BWR, PhysicalAddress(0, reg::EepromConfig), &masterOwnsEeprom, 1);

    // A slave's record is made once it answers at its position: the count
    // is only what the broadcast's working counter claims.
    states_.assign(static_cast<std::size_t>(found) + 1, al_state::Init);
    mailboxCounters_.assign(static_cast<std::size_t>(found) + 1, 0);
    StateCheck(0, al_state::Init, timings_.configStateTimeout);

    for (int position = 1; position <= found; ++position) {
        EcatSlave& slave = slaves_.emplace_back();
        slave.position = position;
        slave.station = static_cast<std::uint16_t>(kStationAddressBase + position);
        std::uint8_t features[2] = {};
        const bool ready = (AssignStation(position) ||
                            ConfigFailure(position, "did not take its station address " + Hex(slave.station, 4))) &&
                           (port_.Read(Command::FPRD, PhysicalAddress(slave.station, reg::Features), features, 2) > 0 ||
                            ConfigFailure(position, "did not answer at its station address")) &&
                           (SiiReader(port_, slave.station, timings_).ReadInto(slave) ||
                            ConfigFailure(position, "its EEPROM could not be read")) &&
                           (!slave.HasMailbox() ||
                            (CheckMailboxes(slave) &&
                             (SetUpMailbox(slave) || ConfigFailure(position, "did not take its mailbox settings"))));
        if (!ready) {
            slaves_.assign(1, EcatSlave{});
            states_.assign(1, al_state::None);
            mailboxCounters_.assign(1, 0);
            return 0;
        }
        slave.hasDistributedClock = (GetLe16(features) & kFeatureDistributedClocks) != 0;
    }

    WriteState(0, al_state::PreOp);
    StateCheck(0, al_state::PreOp, timings_.configStateTimeout);
    return found;
}

bool EcatMaster::AssignStation(int position)
{
    std::uint8_t address[2];
    PutLe16(address, static_cast<std::uint16_t>(kStationAddressBase + position));
    // Auto-increment addressing: the slave that sees address 0 is the one addressed.
    const auto autoIncrement = static_cast<std::uint16_t>(1 - position);
    return port_.Write(Command::APWR, PhysicalAddress(autoIncrement, reg::StationAddress), address, 2) == 1;
}

bool EcatMaster::CheckMailboxes(const EcatSlave& slave)
{
    // Each mailbox starts with its header, and the master reads or writes a
    // whole mailbox in one datagram.
    const struct {
        const SyncManagerSetting& setting;
        const char* name;
    } mailboxes[] = {{slave.mailboxOut, "mailbox for the master's requests (sync manager 0)"},
                     {slave.mailboxIn, "mailbox for its answers (sync manager 1)"}};
    for (const auto& mailbox : mailboxes) {
        const std::string named =
            "its EEPROM names a " + std::to_string(mailbox.setting.length) + "-byte " + mailbox.name + ", ";
        if (mailbox.setting.length < mbx::HeaderSize)
            return ConfigFailure(slave.position, named + "smaller than the " + std::to_string(mbx::HeaderSize) +
                                                     "-byte mailbox header");
        if (mailbox.setting.length > kMaxDatagramData)
            return ConfigFailure(slave.position, named + "larger than the " + std::to_string(kMaxDatagramData) +
                                                     " bytes a datagram carries");
    }
    return true;
}

bool EcatMaster::SetUpMailbox(const EcatSlave& slave)
{
    std::uint8_t entries[2 * kSyncManagerSize] = {};
    PutSyncManager(entries, slave.mailboxOut, true);
    PutSyncManager(entries + kSyncManagerSize, slave.mailboxIn, true);
    return port_.Write(Command::FPWR, PhysicalAddress(slave.station, reg::SyncManager0), entries, sizeof entries) == 1;
}

int EcatMaster::FindSlave(std::uint16_t station) const
{
    for (int position = 1; position <= SlaveCount(); ++position)
        if (Slave(position).station == station)
            return position;
    return 0;
}

bool EcatMaster::ReadAssignedBytes(int position, std::uint16_t assignment, int& bytes)
{
    const char* side = assignment == pdo::OutputAssignment ? "output" : "input";
    const auto read = [&](std::uint16_t index, std::uint8_t subIndex, std::uint8_t* data, int size) {
        const std::uint64_t pushed = errors_.Pushed();
        if (SdoRead(position, index, subIndex, size, data, timings_.configSdoTimeout) > 0)
            return true;
        const std::optional<EcatError> error = errors_.TakeNewestAfter(pushed);
        return ConfigFailure(position, std::string("reading ") + ObjectName(index, subIndex) + " of its " + side +
                                           " process data failed: " + Reason(error));
    };
    bytes = 0;
    std::uint8_t count = 0;
    {
        // A slave without the assignment object has no process data on that side.
        const std::uint64_t pushed = errors_.Pushed();
        int size = 1;
        if (SdoRead(position, assignment, 0, size, &count, timings_.configSdoTimeout) <= 0) {
            const std::optional<EcatError> error = errors_.TakeNewestAfter(pushed);
            if (error && error->kind == EcatError::Kind::SdoAbort && error->code == abort_code::ObjectDoesNotExist)
                return true;
            return ConfigFailure(position, std::string("reading ") + ObjectName(assignment, 0) + " of its " + side +
                                               " process data failed: " + Reason(error));
        }
    }
    unsigned int bits = 0;
    for (std::uint8_t pdoAt = 1; pdoAt <= count; ++pdoAt) {
        std::uint8_t pdo[2] = {};
        std::uint8_t entries = 0;
        if (!read(assignment, pdoAt, pdo, 2) || !read(GetLe16(pdo), 0, &entries, 1))
            return false;
        for (std::uint8_t entryAt = 1; entryAt <= entries; ++entryAt) {
            std::uint8_t entry[4] = {};
            if (!read(GetLe16(pdo), entryAt, entry, 4))
                return false;
            bits += entry[0];  // bits 0..7 of a mapping entry: its length in bits
        }
    }
    bytes = static_cast<int>((bits + 7) / 8);
    return true;
}

bool EcatMaster::ConfigMap()
{
    configError_.clear();
    // A failed read of an assignment fails the mapping: a slave mapped without
    // its process data would drop out of SAFE-OP or OPERATIONAL.
    for (int position = 1; position <= SlaveCount(); ++position) {
        EcatSlave& slave = slaves_[static_cast<std::size_t>(position)];
        slave.outputBytes = 0;
        slave.inputBytes = 0;
        const bool hasCoe = slave.HasMailbox() && (slave.mailboxProtocols & sii::ProtocolCoe) != 0;
        if (hasCoe && (!ReadAssignedBytes(position, pdo::OutputAssignment, slave.outputBytes) ||
                       !ReadAssignedBytes(position, pdo::InputAssignment, slave.inputBytes)))
            return false;
    }

    // Outputs of every slave first, then the inputs.
    std::size_t offset = 0;
    for (std::size_t position = 1; position < slaves_.size(); ++position) {
        slaves_[position].outputOffset = offset;
        offset += static_cast<std::size_t>(slaves_[position].outputBytes);
    }
    inputsStart_ = offset;
    for (std::size_t position = 1; position < slaves_.size(); ++position) {
        slaves_[position].inputOffset = offset;
        offset += static_cast<std::size_t>(slaves_[position].inputBytes);
    }
    if (offset > kImageSize) {
        configError_ = "the process data of all slaves takes " + std::to_string(offset) + " bytes, more than the " +
                       std::to_string(kImageSize) + " of the process image";
        return false;
    }
    mappedBytes_ = offset;

    for (std::size_t position = 1; position < slaves_.size(); ++position) {
        EcatSlave& slave = slaves_[position];
        slave.outputs.length = static_cast<std::uint16_t>(slave.outputBytes);
        slave.inputs.length = static_cast<std::uint16_t>(slave.inputBytes);
        if (slave.outputBytes == 0 && slave.inputBytes == 0)
            continue;
        if (!slave.hasProcessDataSyncManagers)
            return ConfigFailure(slave.position, "has process data but its EEPROM names no sync managers for it");
        if (!SetUpProcessData(slave))
            return ConfigFailure(slave.position, "did not take its process data settings");
    }
    return true;
}

bool EcatMaster::SetUpProcessData(const EcatSlave& slave)
{
    std::uint8_t syncManagers[2 * kSyncManagerSize] = {};
    PutSyncManager(syncManagers, slave.outputs, slave.outputBytes > 0);
    PutSyncManager(syncManagers + kSyncManagerSize, slave.inputs, slave.inputBytes > 0);
    std::uint8_t fmmus[2 * kFmmuSize] = {};
    PutFmmu(fmmus, slave.outputOffset, slave.outputBytes, slave.outputs.start, fmmu::TypeWrite);
    PutFmmu(fmmus + kFmmuSize, slave.inputOffset, slave.inputBytes, slave.inputs.start, fmmu::TypeRead);
    const auto syncManager2 = static_cast<std::uint16_t>(reg::SyncManager0 + 2 * kSyncManagerSize);
    return port_.Write(Command::FPWR, PhysicalAddress(slave.station, syncManager2), syncManagers,
                       sizeof syncManagers) == 1 &&
           port_.Write(Command::FPWR, PhysicalAddress(slave.station, reg::Fmmu0), fmmus, sizeof fmmus) == 1;
}

bool EcatMaster::ConfigDc()
{
    referenceClock_ = 0;
    const std::uint8_t latch[4] = {};
    if (port_.Write(Command::BWR, PhysicalAddress(0, reg::DcReceiveTimes), latch, sizeof latch) <= 0)
        return false;
    const std::int64_t masterTime = NowSince2000();

    int previous = 0;
    std::uint32_t previousLoop = 0;
    for (int position = 1; position <= SlaveCount(); ++position) {
        EcatSlave& slave = slaves_[static_cast<std::size_t>(position)];
        if (!slave.hasDistributedClock)
            continue;
        std::uint8_t portTimes[16] = {};
        std::uint8_t localTime[8] = {};
        if (port_.Read(Command::FPRD, PhysicalAddress(slave.station, reg::DcReceiveTimes), portTimes, 16) <= 0 ||
            port_.Read(Command::FPRD, PhysicalAddress(slave.station, reg::DcReceiveTimeUnit), localTime, 8) <= 0)
            return false;
        // Time from the frame passing port 0 to its return through port 1: the
        // loop through everything behind the slave (none behind the last one).
        const std::uint32_t loop = position < SlaveCount() ? GetLe32(portTimes + 4) - GetLe32(portTimes) : 0;
        // The slave adds the offset to its local time modulo 2^64: the difference
        // is taken the same way, so that no clock value can overflow it.
        slave.dcOffset = static_cast<std::int64_t>(static_cast<std::uint64_t>(masterTime) - GetLe64(localTime));
        slave.dcDelay = previous == 0 ? 0 : Slave(previous).dcDelay + (previousLoop - loop) / 2;
        std::uint8_t offset[8];
        std::uint8_t delay[4];
        PutLe64(offset, static_cast<std::uint64_t>(slave.dcOffset));
        PutLe32(delay, slave.dcDelay);
        if (port_.Write(Command::FPWR, PhysicalAddress(slave.station, reg::DcSystemTimeOffset), offset, 8) != 1 ||
            port_.Write(Command::FPWR, PhysicalAddress(slave.station, reg::DcSystemTimeDelay), delay, 4) != 1)
            return false;
        if (referenceClock_ == 0)
            referenceClock_ = position;
        previous = position;
        previousLoop = loop;
    }
    return referenceClock_ != 0;
}

std::uint16_t EcatMaster::State(int position) const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return position >= 0 && static_cast<std::size_t>(position) < states_.size()
               ? states_[static_cast<std::size_t>(position)]
               : al_state::None;
}

int EcatMaster::WriteState(int position, std::uint16_t state)
{
    if (position < 0 || position > SlaveCount())
        return 0;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        states_[static_cast<std::size_t>(position)] = state;
    }
    std::uint8_t control[2];
    PutLe16(control, static_cast<std::uint16_t>(state | al_state::Acknowledge));
    return position == 0
               ? port_.Write(Command::BWR, PhysicalAddress(0, reg::AlControl), control, 2)
               : port_.Write(Command::FPWR, PhysicalAddress(Slave(position).station, reg::AlControl), control, 2);
}

std::uint16_t EcatMaster::StateCheck(int position, std::uint16_t state, std::chrono::microseconds timeout)
{
    if (position < 0 || position > SlaveCount())
        return al_state::None;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        std::uint8_t raw[2] = {};
        std::uint16_t status = al_state::None;
        if (position == 0) {
            // Every slave ORs its status in: the network is in a state when all are.
            // (While the network is set up, not every slave has its record yet.)
            const auto slaves = static_cast<int>(states_.size()) - 1;
            if (port_.Read(Command::BRD, PhysicalAddress(0, reg::AlStatus), raw, 2) == slaves)
                status = GetLe16(raw);
        } else if (port_.Read(Command::FPRD, PhysicalAddress(Slave(position).station, reg::AlStatus), raw, 2) > 0) {
            status = GetLe16(raw);
        }
        {
            std::lock_guard<std::mutex> guard(stateLock_);
            states_[static_cast<std::size_t>(position)] = status;
        }
        if ((status & al_state::Mask) == state || Clock::now() >= deadline)
            return status;
        std::this_thread::sleep_for(timings_.pollInterval);
    }
}

int EcatMaster::FileRefusals(int position, std::uint16_t requested)
{
    if (position < 0 || position > SlaveCount())
        return 0;
    // AL status (2 bytes), 2 reserved, AL status code (2 bytes).
    constexpr std::uint16_t kStatusBytes = reg::AlStatusCode + 2 - reg::AlStatus;
    int filed = 0;
    for (int slave = position == 0 ? 1 : position; slave <= (position == 0 ? SlaveCount() : position); ++slave) {
        std::uint8_t raw[kStatusBytes] = {};
        if (port_.Read(Command::FPRD, PhysicalAddress(Slave(slave).station, reg::AlStatus), raw, kStatusBytes) <= 0 ||
            (GetLe16(raw) & al_state::Error) == 0)
            continue;
        const std::uint16_t code = GetLe16(raw + (reg::AlStatusCode - reg::AlStatus));
        errors_.Push({Clock::now(), slave, requested, 0, EcatError::Kind::AlStatus, code});
        ++filed;
    }
    return filed;
}

int EcatMaster::SdoRead(int position, std::uint16_t index, std::uint8_t subIndex, int& size, void* data,
                        std::chrono::microseconds timeout)
{
    if (position < 1 || position > SlaveCount() || data == nullptr)
        return 0;
    const EcatSlave& slave = Slave(position);
    std::lock_guard<std::mutex> guard(mailboxLock_);
    Mailbox mailbox(port_, errors_, slave, mailboxCounters_[static_cast<std::size_t>(position)], timings_);
    CoeSdoClient client(mailbox, errors_, position, slave.mailboxOut.length);
    return client.Upload(index, subIndex, static_cast<std::uint8_t*>(data), size, timeout) ? 1 : 0;
}

int EcatMaster::SdoWrite(int position, std::uint16_t index, std::uint8_t subIndex, int size, const void* data,
                         std::chrono::microseconds timeout)
{
    if (position < 1 || position > SlaveCount() || (data == nullptr && size > 0))
        return 0;
    const EcatSlave& slave = Slave(position);
    std::lock_guard<std::mutex> guard(mailboxLock_);
    Mailbox mailbox(port_, errors_, slave, mailboxCounters_[static_cast<std::size_t>(position)], timings_);
    CoeSdoClient client(mailbox, errors_, position, slave.mailboxOut.length);
    return client.Download(index, subIndex, static_cast<const std::uint8_t*>(data), size, timeout) ? 1 : 0;
}

std::vector<std::size_t> EcatMaster::FrameLengths() const
{
    // The first frame also carries the reference clock's time, read with FRMW.
    const bool withDcTime = referenceClock_ != 0;
    std::vector<std::size_t> lengths;
    for (std::size_t offset = 0; offset < mappedBytes_ || (lengths.empty() && withDcTime);) {
        const std::size_t dcRoom = lengths.empty() && withDcTime ? kDatagramHeaderSize + 8 + kWorkingCounterSize : 0;
        lengths.push_back(std::min(mappedBytes_ - offset, kMaxDatagramData - dcRoom));
        offset += lengths.back();
    }
    return lengths;
}

int EcatMaster::ExpectedWorkingCounter() const
{
    const auto overlaps = [](std::size_t from, std::size_t to, std::size_t start, int bytes) {
        return bytes > 0 && start < to && from < start + static_cast<std::size_t>(bytes);
    };
    int counter = 0;
    std::size_t from = 0;
    for (const std::size_t length : FrameLengths()) {
        const std::size_t to = from + length;
        for (int position = 1; position <= SlaveCount(); ++position) {
            const EcatSlave& slave = Slave(position);
            // LRW counts 2 at a slave that takes outputs and 1 at one that gives inputs.
            counter += (overlaps(from, to, slave.outputOffset, slave.outputBytes) ? 2 : 0) +
                       (overlaps(from, to, slave.inputOffset, slave.inputBytes) ? 1 : 0);
        }
        from = to;
    }
    return counter;
}

bool EcatMaster::SendProcessData()
{
    ReleasePending();
    std::size_t offset = 0;
    for (const std::size_t frameLength : FrameLengths()) {
        const std::optional<std::uint8_t> index = port_.AcquireIndex();
        if (!index)
            return !pending_.empty();
        const bool carriesDcTime = pending_.empty() && referenceClock_ != 0;
        const auto length = static_cast<std::uint16_t>(frameLength);
        DatagramFrame frame(*index);
        if (length > 0)
            frame.Add(Command::LRW, static_cast<std::uint32_t>(offset), image_.data() + offset, length);
        if (carriesDcTime)
            frame.Add(Command::FRMW, PhysicalAddress(Slave(referenceClock_).station, reg::DcSystemTime), nullptr, 8);
        pending_.push_back({*index, offset, length, carriesDcTime});
        if (!port_.Send(frame))
            return false;
        offset += length;
    }
    return !pending_.empty();
}

int EcatMaster::ReceiveProcessData(std::chrono::microseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    int counter = 0;
    bool anyReply = false;
    std::vector<std::uint8_t> reply;
    std::vector<DatagramFrame::Datagram> datagrams;
    for (const PendingFrame& frame : pending_) {
        const auto left = std::max(std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()),
                                   std::chrono::microseconds(0));
        if (!port_.WaitReply(frame.index, reply, left) || !DatagramFrame::Parse(reply.data(), reply.size(), datagrams))
            continue;
        anyReply = true;
        for (const DatagramFrame::Datagram& datagram : datagrams) {
            const Command command = DatagramFrame::CommandOf(reply.data(), datagram);
            if (command == Command::LRW && datagram.length == frame.length) {
                // Only the inputs come back from the slaves; the outputs stay as the image holds them.
                const std::size_t end = frame.imageOffset + frame.length;
                const std::size_t from = std::max(frame.imageOffset, inputsStart_);
                if (from < end)
                    std::memcpy(image_.data() + from, reply.data() + datagram.DataOffset() + (from - frame.imageOffset),
                                end - from);
                counter += DatagramFrame::WorkingCounterOf(reply.data(), datagram);
            } else if (command == Command::FRMW && frame.carriesDcTime && datagram.length == 8) {
                dcTime_.store(static_cast<std::int64_t>(GetLe64(reply.data() + datagram.DataOffset())));
            }
        }
    }
    ReleasePending();
    return anyReply ? counter : EcatPort::kNoFrame;
}

void EcatMaster::ReleasePending()
{
    for (const PendingFrame& frame : pending_)
        port_.ReleaseIndex(frame.index);
    pending_.clear();
}

}  // namespace jov::motion::fieldbus::ecatlink
